/*
 * Redistributes the delivered quantity of partially delivered entry orders over their delivery
 * deadlines. An item is picked when its QTDENTREGUE, counting null as 0, differs from the sum of
 * its deadline rows. Each picked item has its deadlines cleared to zero and unfinished.
 * AtualizaPrazoEntregaItem then spreads the item's delivered quantity again, called with an empty
 * date. A final UPDATE fills the missing finishing date of every finished deadline row in the
 * table, not only the rows of the items processed here.
 */
#include "patchquantprazoentrega.h"

#include "kxconnection.h"
#include "kxsql.h"
#include "patchvalor.h"
#include "rotinaspedidoantigo.h"

TPatchQuantPrazoEntrega::TPatchQuantPrazoEntrega()
    : TCustomPatch(0, QStringLiteral("Recalcular as quantidades nos prazos de entrega"))
{
}

void TPatchQuantPrazoEntrega::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> itens = kxsql::Select(
        conexao, QStringLiteral("SELECT I.PK_PEDIDOITEM, I.QTDENTREGUE FROM FATPEDIDOITEM I "
                                "JOIN FATPEDIDO P ON P.PK_PEDIDO = I.FK_PEDIDO "
                                "WHERE P.TIPOPEDIDO = 'E' AND P.PEDIDONOTA = 'P' AND COALESCE(I.QTDENTREGUE, 0) <> "
                                "(SELECT COALESCE(SUM(Z.QTDENTREGUE), 0) FROM FATPRAZOENTREGAITEM Z "
                                "WHERE Z.FK_PEDIDOITEM = I.PK_PEDIDOITEM) ORDER BY I.PK_PEDIDOITEM"));
    IniciaProgresso(itens.size());
    for (const kxsql::TRow& item : itens) {
        // The reset must come first, because AtualizaPrazoEntregaItem is given the full delivered
        // quantity rather than a difference.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATPRAZOENTREGAITEM SET QTDENTREGUE = 0, FINALIZADO = '0', "
                                   "DATAFINALIZADO = NULL WHERE FK_PEDIDOITEM = :ITEM"),
                    {{QStringLiteral("ITEM"), item[0]}});
        AtualizaPrazoEntregaItem(item[0].toInt(), QDate(), PatchDecimal(item[1]));
        Avanca();
    }
    kxsql::Exec(conexao, QStringLiteral("UPDATE FATPRAZOENTREGAITEM SET DATAFINALIZADO = DATA "
                                        "WHERE FINALIZADO = '1' AND DATAFINALIZADO IS NULL"));
}
