/*
 * Maps ItemPedidoGrupoLoteRegistro, each row linking one order item to a lot-group registration.
 * The master field fk_GrupoLoteRegistro places the rows under their registration, and no column is
 * marked required.
 */
#include "itempedidogrupoloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemPedidoGrupoLoteRegistro::TItemPedidoGrupoLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
}

TItemPedidoGrupoLoteRegistro::~TItemPedidoGrupoLoteRegistro() = default;

void TItemPedidoGrupoLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoGrupoLoteRegistro"));
    info->KeyField = QStringLiteral("pk_ItemPedidoGrupoLoteRegistro");
    info->MasterField = QStringLiteral("fk_GrupoLoteRegistro");
    AddFields({QStringLiteral("pk_itemPedidoGrupoLoteRegistro"), QStringLiteral("fk_ItemPedido"), QStringLiteral("fk_GrupoLoteRegistro")});
}
