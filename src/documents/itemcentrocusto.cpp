/*
 * Keeps the cost-centre split of an order or note item, whose parent object must be a
 * TItemPedidoNota. Before a row is edited or inserted, DoEvent records in QuantidadeOutros what
 * the other rows take. ValidaQuantidade and GetQuantidadeRestante read that value, so they are
 * correct only after those events. The cost centre is checked against the item's fiscal-formula
 * appropriation unless CentroCustoSemAprop is set.
 */
#include "itemcentrocusto.h"

#include "itempedidonota.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "formulafiscal.h"
#include "kxdataset.h"
#include "kxexception.h"

#include <memory>

// Runs an existence query and returns true as soon as one matching row exists. The query object is
// freed on return or if Open throws.
bool CentroCustoPermitido(int apropFinan, int centroCusto)
{
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT 1 FROM FINAPROPFINANCCUSTO WHERE FK_APROPFINAN = :APROP AND FK_CENTROCUSTO = :CC")));
    consulta->SetParamByName(QStringLiteral("APROP"), qlonglong(apropFinan));
    consulta->SetParamByName(QStringLiteral("CC"), qlonglong(centroCusto));
    consulta->Open();
    return !consulta->IsEmpty();
}

TItemCentroCusto::TItemCentroCusto(QObject* owner)
    : TBusiness(owner)
{
    // Both validators are attached here, so each column is checked whenever the business layer
    // validates it.
    SetFieldValidateEvent(fk_centroCusto, [this](TBusinessFieldInfo*) { return ValidaCentroCusto(); });
    SetFieldValidateEvent(quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
}

TItemCentroCusto::~TItemCentroCusto() = default;

void TItemCentroCusto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemCentroCusto"));
    info->KeyField = QStringLiteral("PK_ItemCentroCusto");
    info->MasterField = QStringLiteral("FK_ItemPedidoNota");
    AddFields({QStringLiteral("pk_ItemCentroCusto"), QStringLiteral("fk_centroCusto"),
               QStringLiteral("fk_itemPedidoNota"), QStringLiteral("quantidade")});
}

// The split is valid only as a child of an item. Any other parent, or none, throws instead of
// returning null.
TItemPedidoNota* TItemCentroCusto::GetItem() const
{
    auto* item = qobject_cast<TItemPedidoNota*>(parent());
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
    return item;
}

// The scale-4 decimal starts at 0 and stays 0 when the dataset is closed. The cursor position is
// restored by PopBookmark whether the loop ends or throws.
TKxDecimal TItemCentroCusto::GetQuantidadeTotal()
{
    TKxDecimal total(0, 4);
    if (!Active())
        return total;
    PushBookmark();
    try {
        for (First(); !Eof(); Next())
            total += GetFieldAsDecimal(quantidade);
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
    return total;
}

// Example: item quantity 10 with others taking 7 gives 3. If others take 10 or more, the result is
// 0 rather than a negative number.
TKxDecimal TItemCentroCusto::GetQuantidadeRestante()
{
    const TKxDecimal quantidadeItem = GetItem()->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    if (quantidadeItem > QuantidadeOutros)
        return quantidadeItem - QuantidadeOutros;
    return TKxDecimal(0, 4);
}

// Skipped when validation is off or the preferences free the cost centres. Without a fiscal
// formula, or with an empty one, the appropriation passed to the item's check is 0.
bool TItemCentroCusto::ValidaCentroCusto()
{
    if (ValidationDisabled() || CentroCustoSemAprop)
        return true;
    TItemPedidoNota* item = GetItem();
    int apropFinan = 0;
    if (TFormulaFiscal* formula = item->GetFormulaFiscal())
        apropFinan = formula->IsEmpty() ? 0 : formula->GetFieldAsInteger(TFormulaFiscal::fk_apropFinan);
    if (!item->CentroCustoPermitidoLocal(apropFinan, GetFieldAsInteger(fk_centroCusto))) {
        AddValidationMessage(
            fk_centroCusto,
            QStringLiteral("-Centro de custo não está relacionado a Apropriação da Fórmula Fiscal do Item!"));
        return false;
    }
    return true;
}

// Uses QuantidadeOutros from the last edit or insert event. Example: item 10 with others at 6,667
// accepts 3,333, which reaches exactly 10. It rejects 3,334, and it rejects zero or a negative
// amount.
bool TItemCentroCusto::ValidaQuantidade()
{
    // Exact quantities: 3,333 + 3,333 + 3,334 make exactly 10.
    const TKxDecimal propria = GetFieldAsDecimal(quantidade);
    const TKxDecimal quantidadeItem = GetItem()->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    if (propria.Sign() <= 0 || propria + QuantidadeOutros > quantidadeItem) {
        AddValidationMessage(quantidade,
                             QStringLiteral("-Total dos Centro de Custo está ultrapassando a quantidade do Item!"));
        return false;
    }
    return true;
}

// The base handler runs first, then the split-specific bookkeeping for the event.
void TItemCentroCusto::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
        // Editing takes the row's own quantity out of the total. Rows 3, 3 and 4, editing the 4,
        // give others = 6.
        QuantidadeOutros = GetQuantidadeTotal() - GetFieldAsDecimal(quantidade);
        break;
    case beBeforeInsert:
        // A new row is not yet in the list, so the whole total counts as others.
        QuantidadeOutros = GetQuantidadeTotal();
        break;
    case beAfterInsert:
        // Proposes what is left: item 10 with rows totalling 7 starts the new row at 3.
        SetFieldDecimal(quantidade, GetQuantidadeRestante());
        break;
    default:
        break;
    }
}
