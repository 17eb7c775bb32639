/*
 * Maps the per-company goods origins of products onto Origmercempresa, with key, company, origin
 * digit and product in header order.
 */
#include "origmercempresa.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TOrigMercEmpresa::TOrigMercEmpresa(QObject* owner)
    : TBusiness(owner)
{

}

TOrigMercEmpresa::~TOrigMercEmpresa() = default;

void TOrigMercEmpresa::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Origmercempresa"));
    info->KeyField = QStringLiteral("pk_origmercemp");
    // Unlike products, whose code is typed, these rows ask for a generated key.
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_origmercemp"), QStringLiteral("Fk_empresa"), QStringLiteral("Origmerc"), QStringLiteral("Fk_Produto")});
}
