/*
 * Writes the order events: type "4" joins the trimmed order number with "0" or "1" through
 * Conteudo, and type "5" stores the bare key as decimal text.
 */
#include "vendastovimekhandle.h"

bool TVendasTovimekHandle::RegistraPedido(const QString& numero, bool estorno)
{
    return Registra(QStringLiteral("4"),
                    Conteudo({numero.trimmed(), estorno ? QStringLiteral("1") : QStringLiteral("0")}));
}

bool TVendasTovimekHandle::RegistraPedidoLiberado(qint64 pedido)
{
    return Registra(QStringLiteral("5"), QString::number(pedido));
}
