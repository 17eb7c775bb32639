/*
 * Registers the fiscal formulas of FatMacro and gives access to the ICMS class and the tax
 * situation a formula names. Each is held in a QPointer member and checked against the current row
 * on every call.
 */
#include "formulafiscal.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "classeicms.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "sittributaria.h"

TFormulaFiscal::TFormulaFiscal(QObject* owner)
    : TBusiness(owner)
{
}

TFormulaFiscal::~TFormulaFiscal() = default;

void TFormulaFiscal::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatMacro"));
    info->KeyField = QStringLiteral("PK_Macro");
    info->GenerateKey = false;  // the formula code is typed by the user
// Each name becomes a string literal followed by a comma, so the field list keeps the same order
// as the TColumn positions.
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_FORMULAFISCAL_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

bool TFormulaFiscal::GetUsoConsumo()
{
    if (!Active() || IsEmpty())
        return false;
    // Looked up by name because UsoConsumo is not among the listed fields. A field that is not
    // found reads as false.
    const TKxField* field = GetInternalDataSet()->FindField(QStringLiteral("UsoConsumo"));
    return field && field->AsString().trimmed() == QLatin1String("1");
}

TClasseIcms* TFormulaFiscal::GetClasseIcms()
{
    // A null key and a zero key both mean that there is no class.
    if (!Active() || IsEmpty() || IsFieldNull(fk_classeicms) || GetFieldAsInteger(fk_classeicms) == 0)
        return nullptr;
    m_classeIcms = GetRelatedObject<TClasseIcms>(this, m_classeIcms.data(), GetFieldAsInteger(fk_classeicms));
    return m_classeIcms;
}

TSitTributaria* TFormulaFiscal::GetSitTributaria()
{
    const QString key = Active() && !IsEmpty() ? GetFieldAsString(fk_sitTributaria).trimmed() : QString();
    // Created once with the formula as its owner and then reused across calls.
    if (!m_sitTributaria)
        m_sitTributaria = new TSitTributaria(this);
    // A blank key is read as "0" (LoadByPk): compared as read, a formula
    // without a situation no longer reads the missing row at every call.
    const QString lida = key.isEmpty() ? QStringLiteral("0") : key;
    if (!m_sitTributaria->Active() || !SameKey(m_sitTributaria->PKValue(), lida))
        m_sitTributaria->LoadByPk(key);
    return m_sitTributaria;
}
