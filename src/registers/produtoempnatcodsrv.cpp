/*
 * Business object for the service code of a company, product and CFOP: the constructor sets the
 * required fields and the duplicate rule, and DefineDataSets binds the table with a generated key.
 */
#include "produtoempnatcodsrv.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TProdutoEmpNatCodSrv::TProdutoEmpNatCodSrv(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_produtoEmpNatCodSrv);
    SetRequired(fk_empresa);
    SetRequired(fk_produto);
    SetRequired(fk_codSrv);
    // fk_cfop is not required, yet it is part of the duplicate check.
    SetUniqueFields({fk_empresa, fk_produto, fk_cfop, fk_codSrv},
                    QStringLiteral("Codigo de serviço com estas características já existe"));
}

TProdutoEmpNatCodSrv::~TProdutoEmpNatCodSrv() = default;

void TProdutoEmpNatCodSrv::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("fatProdutoEmpNatCodSrv"));
    info->KeyField = QStringLiteral("pk_produtoEmpNatCodSrv");
    info->GenerateKey = true;
    // Listed in TColumn order, so position 1 is the key.
    AddFields({QStringLiteral("pk_produtoEmpNatCodSrv"), QStringLiteral("fk_empresa"), QStringLiteral("fk_produto"),
               QStringLiteral("fk_cfop"), QStringLiteral("fk_codSrv")});
}
