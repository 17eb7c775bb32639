/*
 * Implements the payment split rows of a contract item over ContratoItemCondPgto, a detail through
 * fk_ContratoItem ordered by datapagto. Before an edit or an insert, DoEvent stores in TotalOutros
 * the sum of the other rows. That sum is read straight from the internal dataset so the current
 * row stays where it is.
 */
#include "contratoitemcondpgto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxdataset.h"
#include "kxfield.h"

TContratoItemCondPgto::TContratoItemCondPgto(QObject* owner)
    : TBusiness(owner)
{
    // This date validator accepts every value.
    SetFieldValidateEvent(datapagto, [](TBusinessFieldInfo*) { return true; });
}

TContratoItemCondPgto::~TContratoItemCondPgto() = default;

void TContratoItemCondPgto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemCondPgto"));
    info->KeyField = QStringLiteral("pk_ContratoItemCondPgto");
    info->MasterField = QStringLiteral("fk_ContratoItem");
    SetOrderField(QStringLiteral("datapagto"));
    AddFields({QStringLiteral("pk_ContratoItemCondPgto"), QStringLiteral("fk_pedidonota"),
               QStringLiteral("percentual"), QStringLiteral("datapagto"), QStringLiteral("valor"),
               QStringLiteral("fk_ContratoItem")});
}

TKxDecimal TContratoItemCondPgto::Valor()
{
    return GetFieldAsCurrency(valor);
}

TKxDecimal TContratoItemCondPgto::TotalValor()
{
    TKxDecimal total;
    // A closed object totals 0.
    if (!Active())
        return total;
    // Read in place: the sum is taken inside the row's own edit events,
    // where the cursor must not move.
    TKxDataSet* dados = GetInternalDataSet();
    const int campo = FieldOf(valor)->Index();
    for (int linha = 0; linha < dados->RecordCount(); ++linha) {
        const QVariant v = dados->ValueAt(linha, campo);
        if (v.isValid() && !v.isNull()) {
            TKxDecimal parcela;
            // Values already stored as TKxDecimal are used as they are. Any other value goes
            // through its string form, and a failed parse adds the default-constructed decimal.
            if (v.canConvert<TKxDecimal>() && v.userType() == qMetaTypeId<TKxDecimal>())
                parcela = v.value<TKxDecimal>();
            else
                TKxDecimal::TryParse(v.toString(), &parcela);
            total = total + parcela;
        }
    }
    return total;
}

void TContratoItemCondPgto::DoEvent(quint8 code)
{
    // Before an edit, the row's own value is taken out of the total. Before an insert, the new row
    // is not in the data yet. Both totals are taken before the base event runs.
    if (code == beBeforeEdit)
        TotalOutros = TotalValor() - Valor();
    else if (code == beBeforeInsert)
        TotalOutros = TotalValor();
    TBusiness::DoEvent(code);
}
