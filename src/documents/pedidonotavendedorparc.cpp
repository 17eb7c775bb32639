/*
 * Maps one instalment of a salesman's share to PedidoNotaVendedorParc, a detail of
 * PedidoNotaVendedor through fk_PedidoNotaVendedor.
 */
#include "pedidonotavendedorparc.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TPedidoNotaVendedorParc::TPedidoNotaVendedorParc(QObject* owner)
    : TBusiness(owner)
{
    // Both the owning share and the instalment number are required.
    SetRequired(fk_PedidoNotaVendedor);
    SetRequired(parcela);
}

TPedidoNotaVendedorParc::~TPedidoNotaVendedorParc() = default;

void TPedidoNotaVendedorParc::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaVendedorParc"));
    info->KeyField = QStringLiteral("pk_PedidonotavendedorParc");
    info->MasterField = QStringLiteral("fk_PedidoNotaVendedor");
    // Same order as TColumn: the key, the owning share, then the instalment.
    AddFields({QStringLiteral("pk_PedidonotavendedorParc"), QStringLiteral("fk_PedidoNotaVendedor"),
               QStringLiteral("parcela")});
}
