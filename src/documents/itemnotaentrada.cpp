/*
 * Incoming-note items: the note item joined one-to-one with the ItemNotaEntrada table through
 * PK_ItemPedidoNota, carrying import data. A product change takes the product's purchase unit.
 * ValidaQuantidade only checks that existing cost-centre rows add up to the item quantity. Saving
 * runs the base steps, then the formula's and the product's cost centres, then refuses the item
 * under the purchase parameter when no positive centre is set, and ends with the optional CSOSN
 * hook.
 */
#include "itemnotaentrada.h"

#include "itemcentrocusto.h"
#include "notaentrada.h"
#include "notasaida.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "formulafiscal.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "opernota.h"
#include "produto.h"

TItemNotaEntrada::TItemNotaEntrada(QObject* owner)
    : TItemNota(owner)
{
    ExigeCentroCusto = true;
}

TItemNotaEntrada::~TItemNotaEntrada() = default;

void TItemNotaEntrada::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    // The base datasets go first so that this table's fields are numbered from
    // itemNotaUltimaColuna + 1, as TColumnEntrada expects.
    TItemNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNotaEntrada"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNota");
    info->MasterField = QStringLiteral("PK_ItemPedidoNota");
    info->AggregateTable = QStringLiteral("ItemNota");
    info->AggregateKeyField = QStringLiteral("PK_ItemPedidoNota");
    // No key of its own: the row reuses the PK_ItemPedidoNota of the aggregate ItemNota row.
    info->GenerateKey = false;
    // The order of these names must match TColumnEntrada, which addresses them by position.
    AddFields({QStringLiteral("pk_itemPedidoNota"), QStringLiteral("VlrAdicionalMarinha"),
               QStringLiteral("ViaTransporte"), QStringLiteral("FormaImport"), QStringLiteral("CnpjAdquirente"),
               QStringLiteral("UfAdquirente"), QStringLiteral("NUMDI"), QStringLiteral("DATADI"),
               QStringLiteral("LOCALDESEMB"), QStringLiteral("CODEXPORTADOR"), QStringLiteral("DATADESEMB"),
               QStringLiteral("UFDESEMB")});
}

bool TItemNotaEntrada::ImportadoXml()
{
    // Only an incoming note that is open, has a current row and has ImportXml set counts as
    // imported; any other parent gives false.
    auto* nota = qobject_cast<TNotaEntrada*>(parent());
    return nota && nota->Active() && !nota->IsEmpty() && nota->GetFieldAsBoolean(TNotaEntrada::ImportXml);
}

void TItemNotaEntrada::ProdutoChange()
{
    TItemNota::ProdutoChange();
    TProduto* produto = GetProduto();
    // Runs after the base has handled the product; an empty product leaves the unit as it was.
    if (produto && !produto->IsEmpty())
        SetFieldAsString(fk_unidadeFisica, produto->GetFieldAsString(TProduto::fk_unidadeCompra));
}

bool TItemNotaEntrada::ValidaQuantidade()
{
    bool valido = TItemNota::ValidaQuantidade();
    if (ParametroGeral(QStringLiteral("CentroCustoItemPedidoCompra")) == QLatin1String("1")) {
        TItemCentroCusto* centros = GetCentroCustos();
        // An item without rows is left to the post, which gives it the
        // product's cost centre or refuses it.
        const bool temCentros = centros && centros->Active() && !centros->IsEmpty();
        // Example: centre rows of 3 and 2 against a quantity of 6 add a message and give false,
        // keeping any failure the base already reported.
        if (temCentros && centros->GetQuantidadeTotal() != GetFieldAsDecimal(quantidade)) {
            AddValidationMessage(quantidade, QStringLiteral("Quantidade do item diferente do total do Centro de Custo!"));
            valido = false;
        }
    }
    return valido;
}

void TItemNotaEntrada::AntesGravar()
{
    TItemNota::AntesGravar();
    // For an import-note operation, online calculation is switched off before the cost centres and
    // hook run.
    if (OperacaoCabecalho(TOperNota::NOTAIMPORTACAO))
        CalculoOnLine = false;
    // The formula goes first; the product's centre then only fills an item that still has no rows,
    // so an allowed formula centre wins.
    AtualizaCentroCustoFormula();
    AtualizaCentroCustoProduto();
    if (ParametroGeral(QStringLiteral("CentroCustoItemPedidoCompra")) == QLatin1String("1") && ExigeCentroCusto) {
        TItemCentroCusto* centros = GetCentroCustos();
        // Only the current centre row's key is checked, so one positive row is enough to pass.
        if (!centros || !centros->Active() || centros->IsEmpty() ||
            centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto) <= 0) {
            Mensagem(QStringLiteral("Obrigatório informar Centro de Custo !"));
            throw EKxAbort();
        }
    }
    // The hook is optional and runs last, after every refusal above.
    if (TNotaSaida::Hooks.AtualizaCSOSN)
        TNotaSaida::Hooks.AtualizaCSOSN(this);
}

void TItemNotaEntrada::AtualizaCentroCustoFormula()
{
    if (!ExigeCentroCusto)
        return;
    TFormulaFiscal* formula = GetFormulaFiscal();
    if (!formula || formula->IsEmpty())
        return;
    const int centroCusto = formula->GetFieldAsInteger(TFormulaFiscal::fk_centroCusto);
    // Nothing changes unless the formula names a positive centre that its financial appropriation
    // allows.
    if (centroCusto <= 0 ||
        !CentroCustoPermitido(formula->GetFieldAsInteger(TFormulaFiscal::fk_apropFinan), centroCusto))
        return;
    TItemCentroCusto* centros = GetCentroCustos();
    if (!centros || !centros->Active())
        return;
    // Without rows yet, the formula's cost centre takes the whole quantity.
    if (centros->IsEmpty()) {
        centros->Append();
        centros->SetFieldDecimal(TItemCentroCusto::quantidade, GetFieldAsDecimal(quantidade));
    } else if (!centros->IsEditing()) {
        centros->Edit();
    }
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, centroCusto);
    centros->Post();
}
