/*
 * Maps the notes that a freight bill carried onto the ConhecimentoTranspNotaLink table, as one
 * dataset whose master field is the freight-bill note's key.
 */
#include "conhecimentotransportenotalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TConhecimentoTransporteNotaLink::TConhecimentoTransporteNotaLink(QObject* owner)
    : TBusiness(owner)
{
}

TConhecimentoTransporteNotaLink::~TConhecimentoTransporteNotaLink() = default;

void TConhecimentoTransporteNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ConhecimentoTranspNotaLink"));
    info->KeyField = QStringLiteral("PK_ConhecimentoTransp");
    info->MasterField = QStringLiteral("FK_PedidoNotaConhecimento");
    // The order here must follow TColumn: position 2 is the freight-bill note and position 3 is
    // the note it carried.
    AddFields({QStringLiteral("pk_conhecimentoTransp"), QStringLiteral("fk_PedidoNotaconhecimento"), QStringLiteral("fk_PedidoNotaOrigem")});
}
