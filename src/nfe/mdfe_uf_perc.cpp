#include "mdfe_uf_perc.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TMDFe_Uf_Perc::TMDFe_Uf_Perc(QObject* owner)
    : TBusiness(owner)
{
}

TMDFe_Uf_Perc::~TMDFe_Uf_Perc() = default;

void TMDFe_Uf_Perc::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("MDFE_UF_PERC"));
    info->KeyField = QStringLiteral("PK_MDFE_UF");
    info->MasterField = QStringLiteral("FK_MDFE");
    SetOrderField(QStringLiteral("PK_MDFE_UF"));
    AddFields({QStringLiteral("PK_MDFE_UF"), QStringLiteral("FK_UF"), QStringLiteral("FK_MDFE")});
}
