/*
 * Maps the price table business object onto FatTabPreco as a single dataset keyed by PK_TabPreco,
 * with its fields listed in TColumn order.
 */
#include "tabelapreco.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TTabelaPreco::TTabelaPreco(QObject* owner)
    : TBusiness(owner)
{
}

TTabelaPreco::~TTabelaPreco() = default;

void TTabelaPreco::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatTabPreco"));
    info->KeyField = QStringLiteral("PK_TabPreco");
    // These names follow TColumn one for one, since fields are addressed by 1-based position;
    // GenerateKey is not set here, so the key uses the TBusinessDSInfo default.
    AddFields({
        QStringLiteral("pk_tabPreco"), QStringLiteral("fk_allIndice"), QStringLiteral("descricao"),
        QStringLiteral("calculado"), QStringLiteral("incluirCustoInstalacao"), QStringLiteral("calcprecocompra"),
        QStringLiteral("margemlucro"), QStringLiteral("icmsIncluso"), QStringLiteral("Ativo"),
        QStringLiteral("IncluirJurosCondPagto"),
    });
}
