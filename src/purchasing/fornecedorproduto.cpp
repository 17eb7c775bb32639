/*
 * Business object over the FatFornecedorProduto table, keyed by PK_FornecedorProduto, whose fields
 * are declared in DefineDataSets.
 */
#include "fornecedorproduto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TFornecedorProduto::TFornecedorProduto(QObject* owner)
    : TBusiness(owner)
{
}

TFornecedorProduto::~TFornecedorProduto() = default;

void TFornecedorProduto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatFornecedorProduto"));
    info->KeyField = QStringLiteral("PK_FornecedorProduto");
    // The field order here matches the 1-based TColumn positions in the header, which callers use
    // to address these columns.
    AddFields({QStringLiteral("pk_fornecedorproduto"), QStringLiteral("fk_produto"), QStringLiteral("fk_clifor"), QStringLiteral("CodProdFornecedor"), QStringLiteral("Fk_UnidMed")});
}
