#include "pedidosaida.h"

#include "itempedidosaida.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforendereco.h"

TPedidoSaida::TPedidoSaida(QObject* owner)
    : TPedido(owner, [](QObject* itemOwner) { return new TItemPedidoSaida(itemOwner); })
{
}

TPedidoSaida::~TPedidoSaida() = default;

void TPedidoSaida::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TPedido::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoSaida"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("Pedido");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("fk_tabPreco"), QStringLiteral("dataValidade"),
               QStringLiteral("fk_PedidoSaidaStatus"), QStringLiteral("fk_endEntrega"),
               QStringLiteral("fk_contatoCliFor")});
}

TCliForEndereco* TPedidoSaida::GetEndEntrega()
{
    m_endEntrega = GetRelatedObject<TCliForEndereco>(this, m_endEntrega.data(), FieldOf(fk_endEntrega)->Value());
    return m_endEntrega.data();
}

void TPedidoSaida::DoEvent(quint8 code)
{
    if (code == beAfterInsert) {
        SetFieldAsString(tipoDocumento, QStringLiteral("2"));
        SetFieldAsInteger(fk_PedidoSaidaStatus, 1);
    }
    TPedido::DoEvent(code);
}
