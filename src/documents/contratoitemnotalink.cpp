/*
 * Maps the links from a note item to the contract items it bills onto the ContratoItemNotaLink
 * table, with the note item as master.
 */
#include "contratoitemnotalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoItemNotaLink::TContratoItemNotaLink(QObject* owner)
    : TBusiness(owner)
{
}

TContratoItemNotaLink::~TContratoItemNotaLink() = default;

void TContratoItemNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemNotaLink"));
    info->KeyField = QStringLiteral("PK_ContratoItemNotaLink");
    info->MasterField = QStringLiteral("FK_ItemNota");
    // The order here follows TColumn: the key, then the master note item, then the contract item.
    AddFields({QStringLiteral("PK_ContratoItemNotaLink"), QStringLiteral("fk_itemNota"), QStringLiteral("fk_contratoItem")});
}
