#include "oportunidadelink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TOportunidadeLink::TOportunidadeLink(QObject* owner)
    : TBusiness(owner)
{
}

TOportunidadeLink::~TOportunidadeLink() = default;

void TOportunidadeLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("OportunidadeLink"));
    info->KeyField = QStringLiteral("PK_OportunidadeLink");
    AddFields({QStringLiteral("PK_OportunidadeLink"), QStringLiteral("fk_Oportunidade"), QStringLiteral("Fk_Doc"),
               QStringLiteral("TipoDoc")});
}
