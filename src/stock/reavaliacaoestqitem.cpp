/*
 * Maps the ReavaliacaoEstqItem table as a detail of the revaluation header through Fk_reavaliacao,
 * with keys generated on insert.
 */
#include "reavaliacaoestqitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TReavaliacaoEstqItem::TReavaliacaoEstqItem(QObject* owner)
    : TBusiness(owner)
{
}

TReavaliacaoEstqItem::~TReavaliacaoEstqItem() = default;

void TReavaliacaoEstqItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ReavaliacaoEstqItem"));
    info->KeyField = QStringLiteral("pk_reavaliacaoitem");
    info->MasterField = QStringLiteral("Fk_reavaliacao");
    info->GenerateKey = true;
    // This order fixes the 1-based TColumn positions; the two lists must change together.
    AddFields({QStringLiteral("Pk_reavaliacaoitem"), QStringLiteral("Fk_reavaliacao"),
               QStringLiteral("Fk_prodorigem"), QStringLiteral("Fk_proddestino"), QStringLiteral("Fk_localorigem"),
               QStringLiteral("Fk_localdestino"), QStringLiteral("QtdeProcessada"), QStringLiteral("TipoFator"),
               QStringLiteral("FatorConv"), QStringLiteral("UnidOrigem"), QStringLiteral("UnidDestino"),
               QStringLiteral("CustoUnitCalc")});
}
