/*
 * Declares the MDFEITEM data set behind TMDFeItem: rows keyed by PK_MDFEITEM, linked to their
 * manifest through FK_MDFE and ordered by that key.
 */
#include "mdfeitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TMDFeItem::TMDFeItem(QObject* owner)
    : TBusiness(owner)
{
}

TMDFeItem::~TMDFeItem() = default;

void TMDFeItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("MDFEITEM"));
    info->KeyField = QStringLiteral("PK_MDFEITEM");
    info->MasterField = QStringLiteral("FK_MDFE");
    SetOrderField(QStringLiteral("PK_MDFEITEM"));
    // Listed in the same order as TColumn, which numbers them from 1.
    AddFields({QStringLiteral("PK_MDFEITEM"), QStringLiteral("FK_MDFE"), QStringLiteral("FK_PEDIDONOTA"),
               QStringLiteral("CHV_NFE"), QStringLiteral("IBGE"), QStringLiteral("MUNICIPIO")});
}
