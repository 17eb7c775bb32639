/*
 * Registers the "NotaLink" child table of a note, keyed by PK_NotaLink and tied to its master note
 * through PK_PedidoNota, with fk_PedidoNota required so each link names the note it points to.
 */
#include "notalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TNotaLink::TNotaLink(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(fk_PedidoNota);
}

TNotaLink::~TNotaLink() = default;

void TNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("NotaLink"));
    info->KeyField = QStringLiteral("PK_NotaLink");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    AddFields({QStringLiteral("PK_NotaLink"), QStringLiteral("pk_PedidoNota"), QStringLiteral("fk_PedidoNota")});
}
