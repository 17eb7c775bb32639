#include "itempedidosaida.h"

#include "itemprogramacaoentrega.h"

TItemPedidoSaida::TItemPedidoSaida(QObject* owner)
    : TItemPedidoNota(owner)
{
    AddChild<TItemProgramacaoEntrega>(QStringLiteral("ProgramacaoEntrega"));
}

TItemPedidoSaida::~TItemPedidoSaida() = default;

TItemProgramacaoEntrega* TItemPedidoSaida::GetProgramacaoEntrega() const
{
    return FindChild<TItemProgramacaoEntrega>(QStringLiteral("ProgramacaoEntrega"));
}
