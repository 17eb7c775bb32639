/*
 * Maps reusable item-history texts onto the HistoricoItem table as one dataset with no master
 * field, so it is loaded on its own rather than under a parent.
 */
#include "historicoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

THistoricoItem::THistoricoItem(QObject* owner)
    : TBusiness(owner)
{
}

THistoricoItem::~THistoricoItem() = default;

void THistoricoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("HistoricoItem"));
    info->KeyField = QStringLiteral("Pk_Historico");
    // The field order follows TColumn; FK_PRODUTO is fourth.
    AddFields({QStringLiteral("Pk_Historico"), QStringLiteral("Descricao"), QStringLiteral("Observacao"),
               QStringLiteral("FK_PRODUTO")});
}
