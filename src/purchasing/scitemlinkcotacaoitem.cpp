#include "scitemlinkcotacaoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TScItemLinkCotacaoItem::TScItemLinkCotacaoItem(QObject* owner)
    : TBusiness(owner)
{
}

TScItemLinkCotacaoItem::~TScItemLinkCotacaoItem() = default;

void TScItemLinkCotacaoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ScItemLinkCotacaoItem"));
    info->KeyField = QStringLiteral("pk_ScItemLinkCotacaoItem");
    info->MasterField = QStringLiteral("fk_CotacaoItem");
    AddFields({QStringLiteral("pk_ScitemLinkCotacaoItem"), QStringLiteral("fk_ScItem"), QStringLiteral("fk_CotacaoItem")});
}
