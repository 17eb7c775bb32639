/*
 * Marks every order whose number begins with "TMP" as PEDIDONOTA 'N'. It issues one update per
 * order key so the progress advances per order.
 */
#include "patchsetfldpedidonota.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchSetFldPedidoNota::TPatchSetFldPedidoNota()
    : TCustomPatch(6, QStringLiteral("Acertar o tipo de pedido do rec. fiscal"))
{
}

void TPatchSetFldPedidoNota::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> pedidos = kxsql::Select(
        conexao, QStringLiteral("SELECT PK_PEDIDO FROM FATPEDIDO WHERE NUMERO STARTING WITH 'TMP' ORDER BY PK_PEDIDO"));
    IniciaProgresso(pedidos.size());
    for (const kxsql::TRow& pedido : pedidos) {
        kxsql::Exec(conexao, QStringLiteral("UPDATE FATPEDIDO SET PEDIDONOTA = 'N' WHERE PK_PEDIDO = :PEDIDO"),
                    {{QStringLiteral("PEDIDO"), pedido[0]}});
        Avanca();
    }
}
