/*
 * Maps the Logprecomedio table as a standalone business object, with no master field, children or
 * required columns; its fields are listed in TColumn order.
 */
#include "logprecomedio.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TLogPrecoMedio::TLogPrecoMedio(QObject* owner)
    : TBusiness(owner)
{
}

TLogPrecoMedio::~TLogPrecoMedio() = default;

void TLogPrecoMedio::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Logprecomedio"));
    info->KeyField = QStringLiteral("Pk_logprecomedio");
    AddFields({
        QStringLiteral("Pk_logprecomedio"), QStringLiteral("Data"), QStringLiteral("Fk_precomedio"),
        QStringLiteral("Fk_item"), QStringLiteral("Tabelas"), QStringLiteral("Precomedio"),
    });
}
