#include "cotacaoitemprogentlink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCotacaoItemProgEntLink::TCotacaoItemProgEntLink(QObject* owner)
    : TBusiness(owner)
{
}

TCotacaoItemProgEntLink::~TCotacaoItemProgEntLink() = default;

void TCotacaoItemProgEntLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("cotacaoItemProgEntLink"));
    info->KeyField = QStringLiteral("pk_CotacaoItemProgEntLink");
    info->MasterField = QStringLiteral("fk_cotacaoTomadaProg");
    AddFields({QStringLiteral("pk_CotacaoItemProgEntLink"), QStringLiteral("fk_cotacaoTomadaProg"), QStringLiteral("fk_cotacaoItemProgEntrega"), QStringLiteral("quantidade")});
}
