#include "despesaaproprateio.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TDespesaApropRateio::TDespesaApropRateio(QObject* owner)
    : TBusiness(owner)
{
}

TDespesaApropRateio::~TDespesaApropRateio() = default;

void TDespesaApropRateio::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("DESPESAAPROPRATEIO"));
    info->KeyField = QStringLiteral("pk_DespesaApropRateio");
    info->MasterField = QStringLiteral("fk_Despesa");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_DespesaApropRateio"), QStringLiteral("fk_Despesa"), QStringLiteral("fk_ApropFinan"),
               QStringLiteral("fk_CentroCusto"), QStringLiteral("ValorRateio")});
}
