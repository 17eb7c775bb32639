/*
 * Looks up, on the default connection, which order item and which order a delivery-schedule row
 * belongs to, and which order an order item belongs to. Each lookup zeroes its outputs before
 * querying, so a missing row leaves 0 rather than whatever the caller passed in.
 */
#include "itemprogramacaentregadao.h"

#include "kxconnection.h"
#include "kxsql.h"

void TItemProgramacaEntregaDAO::GetItemPedidoDaProgramacao(qint64 programacao, qint64& pedido, qint64& item)
{
    // Zeroed before the query, so both outputs are already 0 if no schedule row matches or if the
    // query raises.
    pedido = 0;
    item = 0;
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT DISTINCT IPE.FK_ITEMPEDIDONOTA, PN.PK_PEDIDONOTA FROM "
                       "ITEMPROGRAMACAOENTREGA IPE "
                       "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = "
                       "IPE.FK_ITEMPEDIDONOTA) "
                       "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
                       "WHERE IPE.PK_ITEMPROGRAMACAOENTREGA = :PROGRAMACAO"),
        {{QStringLiteral("PROGRAMACAO"), programacao}});
    if (linhas.isEmpty())
        return;
    // Column 0 is the item key and column 1 the order key, following the SELECT list. Only the
    // first row is read.
    item = kxsql::Key(linhas[0][0]);
    pedido = kxsql::Key(linhas[0][1]);
}

void TItemProgramacaEntregaDAO::GetPedidoDoItem(qint64 item, qint64& pedido)
{
    pedido = 0;
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT DISTINCT PN.PK_PEDIDONOTA FROM ITEMPEDIDONOTA IPN "
                       "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
                       "WHERE IPN.PK_ITEMPEDIDONOTA = :ITEM"),
        {{QStringLiteral("ITEM"), item}});
    // When no item matches, the order stays at the 0 set above.
    if (!linhas.isEmpty())
        pedido = kxsql::Key(linhas[0][0]);
}
