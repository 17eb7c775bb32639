/*
 * Registers the quotation's supplier rows as table "CotacaoFornecedor", keyed by
 * pk_CotacaoFornecedor and tied to its quotation through fk_Cotacao.
 */
#include "cotacaofornecedor.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCotacaoFornecedor::TCotacaoFornecedor(QObject* owner)
    : TBusiness(owner)
{
}

TCotacaoFornecedor::~TCotacaoFornecedor() = default;

void TCotacaoFornecedor::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CotacaoFornecedor"));
    info->KeyField = QStringLiteral("pk_CotacaoFornecedor");
    info->MasterField = QStringLiteral("fk_Cotacao");
    // The fields are listed in the same order as the TColumn positions, from 1 for
    // pk_CotacaoFornecedor to 7 for Obs.
    AddFields({QStringLiteral("pk_CotacaoFornecedor"), QStringLiteral("fk_Cotacao"), QStringLiteral("fk_CliFor"), QStringLiteral("fk_CondPagto"), QStringLiteral("PercDescGeral"), QStringLiteral("EncargoFinan"), QStringLiteral("Obs")});
}
