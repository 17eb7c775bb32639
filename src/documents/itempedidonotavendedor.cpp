/*
 * Describes a salesman's commission share on an order or note item. It is one dataset under the
 * item through fk_itemPedidoNota, with the item, the salesman and the commission scope marked
 * required. The instalments the share is paid on live in the child "parcela", which is registered
 * here and later reached through the cached lookup in GetParcelas.
 */
#include "itempedidonotavendedor.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "itempedidonotavendedorparc.h"

TItemPedidoNotaVendedor::TItemPedidoNotaVendedor(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(fk_itemPedidoNota);
    SetRequired(fk_vendedor);
    SetRequired(escopoComissao);
    // This name must match the one GetParcelas looks up, or the lookup finds no child.
    AddChild<TItemPedidoNotaVendedorParc>(QStringLiteral("parcela"));
}

TItemPedidoNotaVendedor::~TItemPedidoNotaVendedor() = default;

void TItemPedidoNotaVendedor::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoNotaVendedor"));
    info->KeyField = QStringLiteral("pk_pedidonotavendedor");
    info->MasterField = QStringLiteral("fk_itemPedidoNota");
    // Same order as TColumn's 1-based positions.
    AddFields({QStringLiteral("pk_pedidonotavendedor"), QStringLiteral("fk_itemPedidoNota"),
               QStringLiteral("fk_vendedor"), QStringLiteral("escopoComissao"), QStringLiteral("percComissao"),
               QStringLiteral("percBaseComissao"), QStringLiteral("valorFixoComissao"),
               QStringLiteral("valoritem"), QStringLiteral("observacao")});
}

TItemPedidoNotaVendedorParc* TItemPedidoNotaVendedor::GetParcelas() const
{
    return m_filhoParcelas.Get(this, QStringLiteral("parcela"));
}
