/*
 * Registers product groups of FATGRUPOPROD, keyed by PK_GRUPOPROD. GenerateKey is left at the
 * data-set default.
 */
#include "grproduto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TGrProduto::TGrProduto(QObject* owner)
    : TBusiness(owner)
{
    // The key and the description are required; the abbreviation and the cost centre may stay
    // empty.
    SetRequired(PK_GRUPOPROD);
    SetRequired(DESCRICAO);
}

TGrProduto::~TGrProduto() = default;

void TGrProduto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FATGRUPOPROD"));
    info->KeyField = QStringLiteral("PK_GRUPOPROD");
    AddFields({QStringLiteral("PK_GRUPOPROD"), QStringLiteral("DESCRICAO"), QStringLiteral("SIGLA"),
               QStringLiteral("FK_CENTROCUSTO")});
}
