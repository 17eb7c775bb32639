/*
 * Maps the link between a note item and the delivery-schedule rows it fulfils, with the quantity
 * delivered against each. It is one dataset hung under the note item through FK_ItemNota.
 */
#include "itemprogentreganotalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemProgEntregaNotaLink::TItemProgEntregaNotaLink(QObject* owner)
    : TBusiness(owner)
{
}

TItemProgEntregaNotaLink::~TItemProgEntregaNotaLink() = default;

void TItemProgEntregaNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemProgEntregaNotaLink"));
    info->KeyField = QStringLiteral("PK_ItemProgEntregaNotaLink");
    info->MasterField = QStringLiteral("FK_ItemNota");
    // Same order as TColumn's 1-based positions, which callers use to address these columns.
    AddFields({QStringLiteral("pk_ItemProgEntregaNotaLink"), QStringLiteral("fk_itemNota"), QStringLiteral("fk_itemProgramacaoEntrega"), QStringLiteral("quantEntregue")});
}
