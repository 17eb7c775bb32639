/*
 * Purchase order items. Each item adds an ItemPedidoEntrada row on the item's key and takes the
 * product's purchase unit after the inherited product change. Before posting, it fills and checks
 * the cost-centre split. The split defaults come from the two static hooks, and each hook runs
 * only when it is assigned. The formula hook and the mandatory check apply only while
 * ExigeCentroCusto is set. Validating the quantity runs both the inherited check and the split
 * check every time, so each one adds its own message.
 */
#include "itempedidoentrada.h"

#include "itemcentrocusto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "produto.h"

// Shared by every purchase item; both functions stay empty until something assigns them.
TItemPedidoEntrada::THooks TItemPedidoEntrada::Hooks;

TItemPedidoEntrada::TItemPedidoEntrada(QObject* owner)
    : TItemPedido(owner)
{
}

TItemPedidoEntrada::~TItemPedidoEntrada() = default;

void TItemPedidoEntrada::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TItemPedido::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoEntrada"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNota");
    info->MasterField = QStringLiteral("PK_ItemPedidoNota");
    info->AggregateTable = QStringLiteral("ItemPedido");
    info->AggregateKeyField = QStringLiteral("PK_ItemPedidoNota");
    // No key of its own is generated: the row shares PK_ItemPedidoNota with the item row it is
    // aggregated to.
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_itemPedidoNota")});
}

void TItemPedidoEntrada::ProdutoChange()
{
    // The inherited handler runs first, so the sale unit it sets is replaced here by the product's
    // purchase unit.
    TItemPedido::ProdutoChange();
    TProduto* produto = GetProduto();
    if (produto && !produto->IsEmpty())
        SetFieldAsString(fk_unidadeFisica, produto->GetFieldAsString(TProduto::fk_unidadeCompra));
}

void TItemPedidoEntrada::AntesGravar()
{
    if (ExigeCentroCusto && Hooks.CentroCustoDaFormula)
        Hooks.CentroCustoDaFormula(*this);
    // The product's default is applied even while ExigeCentroCusto is off; only the formula's
    // default depends on it.
    if (Hooks.CentroCustoDoProduto)
        Hooks.CentroCustoDoProduto(*this);
    // Both parameters must be "1". A split list that is missing, closed or empty, or whose current
    // row has no positive cost centre, aborts the save after the message.
    if (ExigeCentroCusto && ParametroGeral(QStringLiteral("CentroCustoItemPedidoCompra")) == QLatin1String("1") &&
        ParametroGeral(QStringLiteral("OBRIGATORIOCENTROCUSTOCOMPRA")) == QLatin1String("1")) {
        TItemCentroCusto* centros = GetCentroCustos();
        if (!centros || !centros->Active() || centros->IsEmpty() ||
            centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto) <= 0) {
            Mensagem(QStringLiteral("Obrigatório informar Centro de Custo !"));
            throw EKxAbort();
        }
    }
    // The inherited checks run last, after the split defaults are in place.
    TItemPedido::AntesGravar();
}

bool TItemPedidoEntrada::ValidaQuantidade()
{
    // The inherited check runs first and is kept in a variable, so the split check still runs and
    // adds its message even when the quantity already failed.
    const bool valido = TItemPedido::ValidaQuantidade();
    return ValidaRateioCentroCusto() && valido;
}

bool TItemPedidoEntrada::ValidaRateioCentroCusto()
{
    if (ParametroGeral(QStringLiteral("CentroCustoItemPedidoCompra")) != QLatin1String("1"))
        return true;
    TItemCentroCusto* centros = GetCentroCustos();
    // An item without a split yet gets its default one when posted.
    if (!centros || !centros->Active() || centros->IsEmpty())
        return true;
    // Exact decimal comparison: a split of 3 + 2 for a quantity of 5 passes, 3 + 1,5 does not.
    if (centros->GetQuantidadeTotal() == GetFieldAsDecimal(quantidade))
        return true;
    AddValidationMessage(quantidade, QStringLiteral("Existe diferença no rateio de Centro de Custo."));
    return false;
}
