#include "pedido.h"

#include "itempedido.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "indice.h"

TPedido::TPedido(QObject* owner, const TClasseItem& classeItem)
    : TPedidoNota(owner, classeItem)
{
    SetRequired(fk_indice);
    SetFieldChangeEvent(fk_indice, [this](TBusinessFieldInfo*) { IndiceChange(); });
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

TItemPedido* TPedido::GetItems() const
{
    return qobject_cast<TItemPedido*>(TPedidoNota::GetItems());
}

TIndice* TPedido::GetIndice()
{
    m_indice = GetRelatedObject<TIndice>(this, m_indice.data(), FieldOf(fk_indice)->Value());
    return m_indice.data();
}

void TPedido::DoEvent(quint8 code)
{
    TPedidoNota::DoEvent(code);
    if (code == beAfterInsert)
        SetFieldDecimal(vlrFixoIndice, TKxDecimal::FromInt(1));
}

bool TPedido::ValidaNumero()
{
    if (!TPedidoNota::ValidaNumero())
        return false;
    if (!GetFieldAsString(numero).trimmed().isEmpty())
        return true;
    AddValidationMessage(numero, QStringLiteral("Número do pedido inválido!"));
    return false;
}

void TPedido::IndiceChange()
{
    SetFieldDecimal(vlrFixoIndice, TKxDecimal::FromInt(1));
}
