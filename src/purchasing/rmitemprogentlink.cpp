/*
 * Maps the link from a purchase-request delivery line to the requisition delivery line it serves,
 * with the linked quantity, to table RmItemProgEntLink.
 */
#include "rmitemprogentlink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRmItemProgEntLink::TRmItemProgEntLink(QObject* owner)
    : TBusiness(owner)
{
}

TRmItemProgEntLink::~TRmItemProgEntLink() = default;

void TRmItemProgEntLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("RmItemProgEntLink"));
    info->KeyField = QStringLiteral("pk_RmItemProgEntLink");
    // Rows open under the request's delivery line; the requisition side is a plain foreign key.
    info->MasterField = QStringLiteral("Fk_ScItemProgEntrega");
    AddFields({QStringLiteral("pk_RmItemProgEntLink"), QStringLiteral("fk_SCItemProgentrega"),
               QStringLiteral("fk_rmItemProgEntrega"), QStringLiteral("Quantidade")});
}
