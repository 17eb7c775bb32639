/*
 * Business object over ROMANEIOPEDIDONOTA with one dataset, keyed by pk_romaneiopedidonota and
 * tied to its master record through fk_romaneio.
 */
#include "romaneiopedidonota.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRomaneioPedidoNota::TRomaneioPedidoNota(QObject* owner)
    : TBusiness(owner)
{
}

TRomaneioPedidoNota::~TRomaneioPedidoNota() = default;

void TRomaneioPedidoNota::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ROMANEIOPEDIDONOTA"));
    info->KeyField = QStringLiteral("pk_romaneiopedidonota");
    info->MasterField = QStringLiteral("fk_romaneio");
    // Listed in the same order as the header's TColumn values 1 to 3.
    AddFields({QStringLiteral("pk_romaneiopedidonota"), QStringLiteral("fk_romaneio"),
               QStringLiteral("fk_pedidonota")});
}
