#include "despesalinkcpag.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TDespesaLinkCPag::TDespesaLinkCPag(QObject* owner)
    : TBusiness(owner)
{
}

TDespesaLinkCPag::~TDespesaLinkCPag() = default;

void TDespesaLinkCPag::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("DESPESALINKCPAG"));
    info->KeyField = QStringLiteral("pk_DespesalinkCpag");
    info->MasterField = QStringLiteral("fk_Despesa");
    info->GenerateKey = true;
    AddFields({QStringLiteral("fk_Despesa"), QStringLiteral("fk_Cpag"), QStringLiteral("pk_DespesalinkCpag")});
}
