/*
 * Maps the ties between a product-lot registration and contract items onto the
 * ContratoItemProdLtRegistro table, as one dataset whose master is the registration.
 */
#include "contratoitemprodloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoItemProdLoteRegistro::TContratoItemProdLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
}

TContratoItemProdLoteRegistro::~TContratoItemProdLoteRegistro() = default;

void TContratoItemProdLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemProdLtRegistro"));
    info->KeyField = QStringLiteral("PK_ContratoItemProdLtRegistro");
    info->MasterField = QStringLiteral("FK_ProdutoLoteRegistro");
    // The master column is third here, not second, matching TColumn; callers that address by
    // position depend on this order.
    AddFields({QStringLiteral("PK_ContratoItemProdLtRegistro"), QStringLiteral("fk_ContratoItem"),
               QStringLiteral("fk_produtoLoteRegistro")});
}
