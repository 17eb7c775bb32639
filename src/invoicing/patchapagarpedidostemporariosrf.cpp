/*
 * Handles temporary orders (PEDIDONOTA T). It first turns those referenced by a fiscal note into
 * N. It then selects the ones left with neither a note nor a fiscal receipt and deletes each with
 * its items, one order per progress step.
 */
#include "patchapagarpedidostemporariosrf.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchApagarPedidosTemporariosRF::TPatchApagarPedidosTemporariosRF()
    : TCustomPatch(22, QStringLiteral("Excluir pedidos temporários do recebimento fiscal"))
{
}

void TPatchApagarPedidosTemporariosRF::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Verificando pedidos temporários..."));
    kxsql::Exec(conexao, QStringLiteral("UPDATE FATPEDIDO P SET P.PEDIDONOTA = 'N' WHERE P.PEDIDONOTA = 'T' AND "
                                        "EXISTS (SELECT 1 FROM FATNOTAFISCAL N WHERE N.FK_PEDIDO = P.PK_PEDIDO)"));
    const QVector<kxsql::TRow> pedidos = kxsql::Select(
        conexao, QStringLiteral("SELECT P.PK_PEDIDO FROM FATPEDIDO P WHERE P.PEDIDONOTA = 'T' "
                                "AND NOT EXISTS (SELECT 1 FROM FATNOTAFISCAL N WHERE N.FK_PEDIDO = P.PK_PEDIDO) "
                                "AND NOT EXISTS (SELECT 1 FROM FATRECEBIMENTOFISCAL R WHERE R.FK_PEDIDOAB = P.PK_PEDIDO) "
                                "ORDER BY P.PK_PEDIDO"));
    IniciaProgresso(pedidos.size());
    EnviaMensagem(QStringLiteral("Excluindo %1 pedidos temporários...").arg(pedidos.size()));
    for (const kxsql::TRow& pedido : pedidos) {
        const QVariantMap chave{{QStringLiteral("PEDIDO"), pedido[0]}};
        // Items are deleted before their order, so no item is left pointing at a removed order.
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATPEDIDOITEM WHERE FK_PEDIDO = :PEDIDO"), chave);
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATPEDIDO WHERE PK_PEDIDO = :PEDIDO"), chave);
        Avanca();
    }
}
