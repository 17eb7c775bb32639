#include "pedido.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TPedido::TPedido(QObject* owner, const TClasseItem& classeItem)
    : TPedidoNota(owner, classeItem)
{
}

TPedido::~TPedido() = default;

void TPedido::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TPedidoNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Pedido"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("PedidoNota");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("seuPedido"), QStringLiteral("fk_indice"),
               QStringLiteral("vlrFixoIndice"), QStringLiteral("caracVolumes"), QStringLiteral("obsPedido")});
}
