/*
 * Business object over allMunicipioProduto, one ISS rate per municipality and product: all four
 * columns are required, the municipality and product pair is unique, and the key is generated.
 */
#include "municipioproduto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TMunicipioProduto::TMunicipioProduto(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_municipioProduto);
    SetRequired(fk_municipio);
    SetRequired(fk_produto);
    SetRequired(aliquotaIss);
    SetUniqueFields({fk_municipio, fk_produto}, QStringLiteral("Produto já definidio para este município"));
}

TMunicipioProduto::~TMunicipioProduto() = default;

void TMunicipioProduto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("allMunicipioProduto"));
    info->KeyField = QStringLiteral("pk_municipioProduto");
    // Rows are tied to their municipality master record through fk_municipio.
    info->MasterField = QStringLiteral("fk_municipio");
    info->GenerateKey = true;
    AddFields({
        QStringLiteral("pk_municipioProduto"), QStringLiteral("fk_municipio"), QStringLiteral("fk_produto"),
        QStringLiteral("aliquotaIss")
    });
}
