/*
 * Declares the certificate's single table to the business layer: its key column, the processing
 * service order key that ties each row to its master order, and the twelve columns it loads.
 */
#include "oscertificado.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TOsCertificado::TOsCertificado(QObject* owner)
    : TBusiness(owner)
{
}

TOsCertificado::~TOsCertificado() = default;

void TOsCertificado::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("OsCertificado"));
    info->KeyField = QStringLiteral("Pk_OsCertificado");
    info->MasterField = QStringLiteral("Fk_OsBenef");
    // The list follows TColumn's order, so each enum value is the 1-based position of its field
    // here.
    AddFields({QStringLiteral("Pk_OsCertificado"), QStringLiteral("Fk_OsBenef"), QStringLiteral("CamadaMed"),
               QStringLiteral("Desidrogenacao"), QStringLiteral("DtAprovacao"), QStringLiteral("Fk_Coop_Cq"),
               QStringLiteral("InspVisual"), QStringLiteral("SaltSpray"), QStringLiteral("Kestemich"),
               QStringLiteral("NotaNumero"), QStringLiteral("Qtde"), QStringLiteral("UN")});
}
