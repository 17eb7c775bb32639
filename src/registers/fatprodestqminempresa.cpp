/*
 * Registers rows of FatProdEstqMinEmpresa under a generated key: a company, a product and the
 * minimum stock of that product in that company.
 */
#include "fatprodestqminempresa.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TFatProdEstqMinEmpresa::TFatProdEstqMinEmpresa(QObject* owner)
    : TBusiness(owner)
{
    // Company and product are marked required. The generated key and EstoqueMin are not.
    SetRequired(fk_empresa);
    SetRequired(fk_produto);
}

TFatProdEstqMinEmpresa::~TFatProdEstqMinEmpresa() = default;

void TFatProdEstqMinEmpresa::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatProdEstqMinEmpresa"));
    info->KeyField = QStringLiteral("pk_FatProdEstqMinEmpresa");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_FatProdEstqMinEmpresa"), QStringLiteral("fk_empresa"), QStringLiteral("fk_produto"),
               QStringLiteral("EstoqueMin")});
}
