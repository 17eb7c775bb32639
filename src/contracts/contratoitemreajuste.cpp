/*
 * Holds the price-adjustment rows of one contract item as a child business object, keyed to the
 * item by fk_ContratoItem and ordered by date and active flag. Its QObject parent must be the
 * TContratoItem: GetContratoItem and GetContrato go through it and throw when it is missing.
 * UltimoReajuste and PrecoVigente scan the loaded rows inside a TBusinessPosicao scope. They fall
 * back to the contract's start date or the item's own price.
 */
#include "contratoitemreajuste.h"

#include "contrato.h"
#include "contratoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessguards.h"
#include "kxexception.h"

TContratoItemReajuste::TContratoItemReajuste(QObject* owner)
    : TBusiness(owner)
{
}

TContratoItemReajuste::~TContratoItemReajuste() = default;

void TContratoItemReajuste::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemReajuste"));
    info->KeyField = QStringLiteral("pk_ContratoItemReajuste");
    info->MasterField = QStringLiteral("fk_ContratoItem");
    // PrecoVigente depends on this order, because it reads the rows from the end.
    SetOrderField(QStringLiteral("dataReajuste;ativo"));
    AddFields({QStringLiteral("pk_contratoItemReajuste"), QStringLiteral("fk_ContratoItem"),
               QStringLiteral("precoUnitario"), QStringLiteral("ativo"), QStringLiteral("percentualAplicado"),
               QStringLiteral("Observacao"), QStringLiteral("dataReajuste")});
}

TContratoItem* TContratoItemReajuste::GetContratoItem() const
{
    auto* item = qobject_cast<TContratoItem*>(parent());
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Contrato Item não encontrado !"));
    return item;
}

TContrato* TContratoItemReajuste::GetContrato() const
{
    return GetContratoItem()->GetContrato();
}

QDate TContratoItemReajuste::UltimoReajuste(qint64* chave)
{
    QDate ultima;
    qint64 chaveUltima = 0;
    // Every active row with a valid date is compared, so the result does not depend on row order.
    // For example, active rows dated 10 Mar and 2 Feb give 10 Mar and that row's key.
    if (Active() && !IsEmpty()) {
        TBusinessPosicao posicao(this);
        for (First(); !Eof(); Next()) {
            const QDate data = GetFieldAsDateTime(dataReajuste).date();
            if (GetFieldAsBoolean(ativo) && data.isValid() && (!ultima.isValid() || data > ultima)) {
                ultima = data;
                chaveUltima = GetFieldAsLargeInt(pk_contratoItemReajuste);
            }
        }
    }
    // The key is written even on the fallback path, and is then 0.
    if (chave)
        *chave = chaveUltima;
    if (!ultima.isValid())
        return GetContrato()->GetFieldAsDateTime(TContrato::dataInicioValidade).date();
    return ultima;
}

TKxDecimal TContratoItemReajuste::PrecoVigente()
{
    TKxDecimal preco;
    if (Active() && !IsEmpty()) {
        TBusinessPosicao posicao(this);
        Last();
        // Walks back from the last row with a counter instead of a Bof test, and stops at the
        // first active row.
        for (int resta = RecordCount(); resta > 0; --resta, Prior()) {
            if (GetFieldAsBoolean(ativo)) {
                preco = GetFieldAsCurrency(precoUnitario);
                break;
            }
        }
    }
    // A zero price counts as no row, so an active adjustment at 0 also falls back to the item's
    // precoUnitario.
    if (preco.IsZero())
        return GetContratoItem()->GetFieldAsCurrency(TContratoItem::precoUnitario);
    return preco;
}
