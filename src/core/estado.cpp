/*
 * Describes the one data set of the state business object: table AllUF keyed by Pk_UF, with three
 * fields listed in the same order as TColumn.
 */
#include "estado.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TEstado::TEstado(QObject* owner)
    : TBusiness(owner)
{
}

TEstado::~TEstado() = default;

void TEstado::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllUF"));
    info->KeyField = QStringLiteral("Pk_UF");
    AddFields({
        QStringLiteral("Pk_UF"), QStringLiteral("Estado"), QStringLiteral("AliqInternaIcms")
    });
}
