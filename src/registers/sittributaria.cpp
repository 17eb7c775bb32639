/*
 * Maps the tax-situation business object onto FatSitTributaria as a single dataset keyed by
 * PK_sitTributaria, with its fields listed in TColumn order.
 */
#include "sittributaria.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TSitTributaria::TSitTributaria(QObject* owner)
    : TBusiness(owner)
{
}

TSitTributaria::~TSitTributaria() = default;

void TSitTributaria::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatSitTributaria"));
    info->KeyField = QStringLiteral("PK_sitTributaria");
    info->GenerateKey = false;  // the code is typed by the user
    // The names follow the 1-based TColumn enum one for one, since callers address fields by
    // position; inserting a name here shifts every later column.
    AddFields({
        QStringLiteral("pk_sitTributaria"), QStringLiteral("descricao"), QStringLiteral("calcIcms"),
        QStringLiteral("calcIpi"), QStringLiteral("calcIss"), QStringLiteral("outrosIcms"),
        QStringLiteral("outrosIpi"), QStringLiteral("IcmsStRet"), QStringLiteral("IcmsDiferido"),
        QStringLiteral("MotivoDesIcms")
    });
}
