/*
 * Registers the alternative codes of products in FatProdutoCodAlternativo. Each row has a
 * generated key, the product it belongs to and the code.
 */
#include "fatprodutocodalternativo.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TFatProdutoCodAlternativo::TFatProdutoCodAlternativo(QObject* owner)
    : TBusiness(owner)
{
    // Only the product is marked required; the code column itself is not.
    SetRequired(fk_produto);
}

TFatProdutoCodAlternativo::~TFatProdutoCodAlternativo() = default;

void TFatProdutoCodAlternativo::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatProdutoCodAlternativo"));
    info->KeyField = QStringLiteral("pk_ProdutoCodAlternativo");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_ProdutoCodAlternativo"), QStringLiteral("fk_produto"), QStringLiteral("CodigoAlternativo")});
}
