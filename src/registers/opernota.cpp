/*
 * Maps note operations onto FatOperNota, taking the column names from the same list that numbers
 * the header's positions.
 */
#include "opernota.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TOperNota::TOperNota(QObject* owner)
    : TBusiness(owner)
{
}

TOperNota::~TOperNota() = default;

void TOperNota::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatOperNota"));
    info->KeyField = QStringLiteral("pk_opernota");
// Turns each listed column into its quoted name followed by a comma.
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_OPERNOTA_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}
