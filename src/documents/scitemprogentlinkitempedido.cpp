#include "scitemprogentlinkitempedido.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TScItemProgEntLinkItemPedido::TScItemProgEntLinkItemPedido(QObject* owner)
    : TBusiness(owner)
{
}

TScItemProgEntLinkItemPedido::~TScItemProgEntLinkItemPedido() = default;

void TScItemProgEntLinkItemPedido::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ScItemProgEntLinkItemPedido"));
    info->KeyField = QStringLiteral("pk_ScItemProgEntLinkItemPedido");
    info->MasterField = QStringLiteral("Fk_ItemProgramacaoEntrega");
    AddFields({QStringLiteral("pk_ScItemProgEntLinkItemPedido"), QStringLiteral("fk_ItemProgramacaoEntrega"), QStringLiteral("fk_ScItemProgEntrega"), QStringLiteral("Quantidade")});
}
