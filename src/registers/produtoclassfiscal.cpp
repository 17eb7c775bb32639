/*
 * Maps a product's further fiscal classifications onto FatProdutoClassFiscal. Each row is tied to
 * its product through fk_produto and carries a generated key and the classification it adds.
 */
#include "produtoclassfiscal.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TProdutoClassFiscal::TProdutoClassFiscal(QObject* owner)
    : TBusiness(owner)
{
}

TProdutoClassFiscal::~TProdutoClassFiscal() = default;

void TProdutoClassFiscal::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatProdutoClassFiscal"));
    info->KeyField = QStringLiteral("pk_produtoClassFiscal");
    info->MasterField = QStringLiteral("fk_produto");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_produtoClassFiscal"), QStringLiteral("fk_produto"), QStringLiteral("fk_clasFiscal")});
}
