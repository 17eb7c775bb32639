#include "scitemprogentlink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TScItemProgEntLink::TScItemProgEntLink(QObject* owner)
    : TBusiness(owner)
{
}

TScItemProgEntLink::~TScItemProgEntLink() = default;

void TScItemProgEntLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ScItemProgEntLink"));
    info->KeyField = QStringLiteral("pk_ScItemProgEntLink");
    info->MasterField = QStringLiteral("Fk_CotacaoItemProgEntrega");
    AddFields({QStringLiteral("pk_ScItemProgEntLink"), QStringLiteral("fk_CotacaoItemProgentrega"), QStringLiteral("fk_ScItemProgEntrega"), QStringLiteral("Quantidade")});
}
