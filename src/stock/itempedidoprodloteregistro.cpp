/*
 * Maps ItemPedidoProdLoteRegistro, each row linking one order item to a product-lot registration
 * through the master field fk_ProdutoLoteRegistro; no column is marked required.
 */
#include "itempedidoprodloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemPedidoProdLoteRegistro::TItemPedidoProdLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
}

TItemPedidoProdLoteRegistro::~TItemPedidoProdLoteRegistro() = default;

void TItemPedidoProdLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoProdLoteRegistro"));
    info->KeyField = QStringLiteral("pk_ItemPedidoProdLoteRegistro");
    info->MasterField = QStringLiteral("fk_ProdutoLoteRegistro");
    // The fields follow TColumn order.
    AddFields({QStringLiteral("pk_ItemPedidoProdLoteRegistro"), QStringLiteral("fk_ItemPedido"), QStringLiteral("fk_ProdutoLoteRegistro")});
}
