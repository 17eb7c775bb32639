/*
 * Maps the PedidoNotaComplementoLink table as the child of a complement, joined to it through
 * fk_pedidoNotaComplemento. The constructor requires that parent key and the link kind on every
 * row. Which of idLink, fk_contratotipo, fk_municipio and fk_produto the complement DAO queries
 * depends on tipoLink.
 */
#include "pedidonotacomplementolink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TPedidoNotaComplementoLink::TPedidoNotaComplementoLink(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(fk_pedidoNotaComplemento);
    SetRequired(tipoLink);
}

TPedidoNotaComplementoLink::~TPedidoNotaComplementoLink() = default;

void TPedidoNotaComplementoLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaComplementoLink"));
    info->KeyField = QStringLiteral("pk_pedidoNotaComplementoLink");
    info->MasterField = QStringLiteral("fk_pedidoNotaComplemento");
    // The order of these names must match TColumn, because fields are addressed by position.
    AddFields({QStringLiteral("pk_pedidoNotaComplementoLink"), QStringLiteral("fk_pedidoNotaComplemento"),
               QStringLiteral("idLink"), QStringLiteral("tipoLink"), QStringLiteral("fk_contratotipo"),
               QStringLiteral("fk_municipio"), QStringLiteral("fk_produto")});
}
