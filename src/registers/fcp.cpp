/*
 * Registers the FCP rows of table Fcp as details of a fiscal classification. MasterField ties each
 * row to fk_clasfiscal, keys are generated, and rows are ordered by state.
 */
#include "fcp.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TFcp::TFcp(QObject* owner)
    : TBusiness(owner)
{
}

TFcp::~TFcp() = default;

void TFcp::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Fcp"));
    info->KeyField = QStringLiteral("pk_fcp");
    info->MasterField = QStringLiteral("fk_clasfiscal");
    info->GenerateKey = true;
    SetOrderField(QStringLiteral("Fk_uf"));
    AddFields({
        QStringLiteral("Pk_fcp"), QStringLiteral("Fk_uf"), QStringLiteral("Aliq"), QStringLiteral("fk_clasfiscal"),
        QStringLiteral("PercRedPartilha")
    });
}
