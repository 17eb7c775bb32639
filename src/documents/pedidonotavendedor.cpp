/*
 * Maps a salesman's share of an order or note to the PedidoNotaVendedor table, as a detail of the
 * header through fk_PedidoNota. The constructor registers the child "parcela" under the same name
 * that GetParcelas later looks it up by.
 */
#include "pedidonotavendedor.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "pedidonotavendedorparc.h"

TPedidoNotaVendedor::TPedidoNotaVendedor(QObject* owner)
    : TBusiness(owner)
{
    // The header key, the salesman and the scope are required; the percent, base, fixed value and
    // remark may stay empty.
    SetRequired(fk_PedidoNota);
    SetRequired(fk_vendedor);
    SetRequired(escopoComissao);
    AddChild<TPedidoNotaVendedorParc>(QStringLiteral("parcela"));
}

TPedidoNotaVendedor::~TPedidoNotaVendedor() = default;

void TPedidoNotaVendedor::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaVendedor"));
    info->KeyField = QStringLiteral("pk_pedidonotavendedor");
    info->MasterField = QStringLiteral("fk_PedidoNota");
    // The fields are listed in the order of TColumn, whose 1-based positions callers use, so a new
    // field needs its enum entry at the same place.
    AddFields({QStringLiteral("pk_pedidonotavendedor"), QStringLiteral("fk_PedidoNota"),
               QStringLiteral("fk_vendedor"), QStringLiteral("escopoComissao"), QStringLiteral("percComissao"),
               QStringLiteral("percBaseComissao"), QStringLiteral("valorFixoComissao"),
               QStringLiteral("observacao")});
}

TPedidoNotaVendedorParc* TPedidoNotaVendedor::GetParcelas() const
{
    return FindChild<TPedidoNotaVendedorParc>(QStringLiteral("parcela"));
}
