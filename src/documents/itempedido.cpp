/*
 * Order items: the order/note item joined with ItemPedido, which holds the billed quantity and the
 * index unit price, plus a child delivery schedule. Editing the index price converts it into the
 * unit price through the order's fixed index value. ValidaQuantidade ties the item quantity to the
 * schedule total, and SituacaoFaturamento classifies billing across every item row.
 */
#include "itempedido.h"

#include "itemprogramacaoentrega.h"
#include "pedido.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "indice.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"

TItemPedido::TItemPedido(QObject* owner)
    : TItemPedidoNota(owner)
{
    // The child is registered under the same name that GetProgramacaoEntrega looks up, so the two
    // names must stay equal.
    AddChild<TItemProgramacaoEntrega>(QStringLiteral("ProgramacaoEntrega"));
    SetFieldChangeEvent(vlrUnitarioIndice, [this](TBusinessFieldInfo*) { VlrUnitarioIndiceChange(); });
}

TItemPedido::~TItemPedido() = default;

void TItemPedido::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TItemPedidoNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedido"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNota");
    info->MasterField = QStringLiteral("PK_ItemPedidoNota");
    info->AggregateTable = QStringLiteral("ItemPedidoNota");
    info->AggregateKeyField = QStringLiteral("PK_ItemPedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_itemPedidoNota"), QStringLiteral("QuantFaturada"),
               QStringLiteral("vlrUnitarioIndice")});
}

TPedido* TItemPedido::GetPedido() const
{
    auto* pedido = qobject_cast<TPedido*>(GetParentBusiness());
    if (!pedido)
        throw EKxError(QStringLiteral("-Objeto Parent Pedido não encontrado."));
    return pedido;
}

TItemProgramacaoEntrega* TItemPedido::GetProgramacaoEntrega() const
{
    return m_filhoProgramacaoEntrega.Get(this, QStringLiteral("ProgramacaoEntrega"));
}

void TItemPedido::VlrUnitarioIndiceChange()
{
    TPedido* pedido = GetPedido();
    // The order's fixed index value and the item's index price are passed to
    // TIndice::ConverteValor, and its result overwrites the unit price.
    SetFieldDecimal(vlrUnitario, TIndice::ConverteValor(pedido->GetFieldAsDecimal(TPedido::vlrFixoIndice),
                                                        GetFieldAsDecimal(vlrUnitarioIndice)));
}

bool TItemPedido::ValidaQuantidade()
{
    // Point-of-sale quotations are typed without quantities.
    if (GetPedido()->GetFieldAsString(TPedidoNota::tipoDocumento).trimmed() == QLatin1String("6"))
        return true;
    if (!TItemPedidoNota::ValidaQuantidade())
        return false;
    // With validation disabled, the item passes once the base check has passed, and the schedule
    // is not touched.
    if (ValidationDisabled())
        return true;
    TItemProgramacaoEntrega* programacao = GetProgramacaoEntrega();
    // Both sides are rounded, so differences below quantity precision do not count as a mismatch.
    const TKxDecimal quantidadeItem = RoundQuantity(GetFieldAsDecimal(quantidade));
    const TKxDecimal programado = RoundQuantity(programacao->TotalProgramado());
    if (quantidadeItem == programado)
        return true;
    TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    // When prazoEntregaItem is anything but "0", a mismatch is refused. Otherwise, example: an
    // item of 10 against a schedule of 8 sets the current schedule row to 10 and posts it.
    if (preferencias->GetFieldAsString(TPrefComercial::prazoEntregaItem).trimmed() != QLatin1String("0")) {
        AddValidationMessage(quantidade,
                             QStringLiteral("-Quantidade do item diferente do total da Programacao de Entrega!"));
        return false;
    }
    // Without real schedules the one row simply follows the item.
    if (programacao->Active() && !programacao->IsEmpty()) {
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, GetFieldAsDecimal(quantidade));
        programacao->Post();
    }
    return true;
}

int TItemPedido::SituacaoFaturamento()
{
    int naoFaturados = 0;
    int parciais = 0;
    int totais = 0;
    int quantidadeItens = 0;
    if (!Active())
        return sfNaoFaturado;
    // The walk moves the cursor over every item, so the bookmark is pushed and restored, including
    // when an exception is rethrown.
    PushBookmark();
    try {
        for (First(); !Eof(); Next()) {
            ++quantidadeItens;
            const TKxDecimal faturada = GetFieldAsDecimal(QuantFaturada);
            const TKxDecimal pedida = GetFieldAsDecimal(quantidade);
            // A billed quantity of zero or less counts as unbilled, one below the ordered quantity
            // as partial, and anything else as total.
            if (faturada <= TKxDecimal())
                ++naoFaturados;
            else if (faturada < pedida)
                ++parciais;
            else
                ++totais;
        }
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
    if (quantidadeItens == 0)
        return sfNaoFaturado;
    if (quantidadeItens == 1)
        return parciais == 1 ? sfParcial : totais == 1 ? sfTotal : sfNaoFaturado;
    if (naoFaturados == quantidadeItens)
        return sfNaoFaturado;
    if (totais == quantidadeItens)
        return sfTotal;
    // Any mix is partial: two items, one fully billed and one unbilled, give sfParcial.
    return sfParcial;
}
