/*
 * Business object for the workflow task categories: one table with a generated key, a required
 * description and a fixed flag that blocks edits.
 */
#include "categoriatarefa.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"

TCategoriaTarefa::TCategoriaTarefa(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Descricao);
}

TCategoriaTarefa::~TCategoriaTarefa() = default;

void TCategoriaTarefa::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("wfcategoriatarefa"));
    info->KeyField = QStringLiteral("pk_categoriatarefa");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_categoriatarefa"), QStringLiteral("descricao"), QStringLiteral("fixo")});
}

void TCategoriaTarefa::DoEvent(quint8 code)
{
    // The base handling runs first, then the checks below.
    TBusiness::DoEvent(code);
    if (code == beBeforeEdit) {
        // A fixed flag of "1", after trimming, refuses any edit.
        if (GetFieldAsString(Fixo).trimmed() == QLatin1String("1"))
            throw EKxError(QStringLiteral("-Alteração não permitida!"));
    } else if (code == beAfterInsert) {
        // A new category always starts unfixed.
        SetFieldAsString(Fixo, QStringLiteral("0"));
    }
}
