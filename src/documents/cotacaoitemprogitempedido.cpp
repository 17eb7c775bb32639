/*
 * Maps how much of an order schedule row serves each quotation schedule row onto the
 * cotacaoItemProgItemPedido table, with the order schedule row as master.
 */
#include "cotacaoitemprogitempedido.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCotacaoItemProgItemPedido::TCotacaoItemProgItemPedido(QObject* owner)
    : TBusiness(owner)
{
}

TCotacaoItemProgItemPedido::~TCotacaoItemProgItemPedido() = default;

void TCotacaoItemProgItemPedido::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("cotacaoItemProgItemPedido"));
    info->KeyField = QStringLiteral("pk_cotacaoItemProgItemPedido");
    info->MasterField = QStringLiteral("fk_ItemProgramacaoEntrega");
    // Quantidade is the fourth position in TColumn and holds the share of the order schedule row
    // taken by this quotation schedule row.
    AddFields({QStringLiteral("pk_CotacaoItemProgItemPedido"), QStringLiteral("fk_ItemProgramacaoEntrega"), QStringLiteral("fk_CotacaoItemProgEntrega"), QStringLiteral("Quantidade")});
}
