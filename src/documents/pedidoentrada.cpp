#include "pedidoentrada.h"

#include "itempedidonota.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TPedidoEntrada::TPedidoEntrada(QObject* owner)
    : TPedido(owner, [](QObject* itemOwner) { return new TItemPedidoNota(itemOwner); })
{
}

TPedidoEntrada::TPedidoEntrada(QObject* owner, const TClasseItem& classeItem)
    : TPedido(owner, classeItem)
{
}

TPedidoEntrada::~TPedidoEntrada() = default;

void TPedidoEntrada::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TPedido::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoEntrada"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("Pedido");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("fk_tabPreco"), QStringLiteral("dataValidade"),
               QStringLiteral("fk_PedidoEntradaStatus"), QStringLiteral("fk_Comprador")});
}

void TPedidoEntrada::DoEvent(quint8 code)
{
    if (code == beAfterInsert)
        SetFieldAsString(tipoDocumento, QStringLiteral("1"));
    TPedido::DoEvent(code);
}
