/*
 * Declares the LICENCAQUIMICA table to TBusiness: the constructor only passes on its owner, and
 * DefineDataSets sets up one dataset with a generated key.
 */
#include "licencaquimica.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TLicencaQuimica::TLicencaQuimica(QObject* owner)
    : TBusiness(owner)
{
}

TLicencaQuimica::~TLicencaQuimica() = default;

void TLicencaQuimica::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Licencaquimica"));
    info->KeyField = QStringLiteral("pk_licquimica");
    info->GenerateKey = true;
    // These names follow TColumn's order, with Pk_licquimica at 1 through Fk_clifor at 5.
    AddFields({QStringLiteral("Pk_licquimica"), QStringLiteral("Numlic"), QStringLiteral("Orgao"),
               QStringLiteral("Validade"), QStringLiteral("Fk_clifor")});
}
