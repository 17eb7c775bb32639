/*
 * Rebuilds the average-cost rows that incoming notes post. The list of orders to post again is
 * read before any row is deleted, because the delete removes the rows that list is built from.
 * Entry items whose real unit price is zero are then given TOTALITEM divided by the reserved
 * quantity. After that, RecalculaPrecoMedio runs once per order, so every price is corrected
 * before any order is posted again. A single item with zero reserved quantity throws and stops the
 * run.
 */
#include "patchrecalcprecomedio.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "patchvalor.h"
#include "rotinaspedidoantigo.h"

#include <QSet>

TPatchRecalcPrecoMedio::TPatchRecalcPrecoMedio()
    : TCustomPatch(8, QStringLiteral("Refazer a tabela de preco medio"))
{
}

void TPatchRecalcPrecoMedio::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Selecionando as notas fiscais..."));
    // Returns columns in this order: order key, note number for the progress text, date, cost-row
    // key. Sorting by date and then key makes orders be posted again in the order of their
    // earliest cost row.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        conexao, QStringLiteral("SELECT N.FK_PEDIDO, N.NUMERO, PM.DATA, PM.PK_PRECOMEDIO FROM FATPRECOMEDIO PM "
                                "JOIN FATNOTAFISCAL N ON N.PK_NOTAFISCAL = PM.FK_NOTAFISCAL "
                                "WHERE N.FK_PEDIDO IS NOT NULL ORDER BY PM.DATA, PM.PK_PRECOMEDIO"));
    // One entry per order: a note with several cost rows is posted again once.
    QVector<kxsql::TRow> notas;
    // The first row of each order is kept, which is its earliest row because of the query's sort.
    QSet<qint64> pedidos;
    for (const kxsql::TRow& linha : linhas)
        if (!pedidos.contains(kxsql::Key(linha[0]))) {
            pedidos.insert(kxsql::Key(linha[0]));
            notas.append(linha);
        }

    EnviaMensagem(QStringLiteral("Limpando a tabela de preco médio..."));
    // Only rows tied to a note are deleted; rows with no note are kept.
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATPRECOMEDIO WHERE FK_NOTAFISCAL IS NOT NULL"));

    EnviaMensagem(QStringLiteral("Corrigindo os itens das notas de entrada."));
    const QVector<kxsql::TRow> itens = kxsql::Select(
        conexao, QStringLiteral("SELECT I.PK_PEDIDOITEM, I.TOTALITEM, I.QTDERESERVA, I.FK_PEDIDO FROM FATPEDIDOITEM I "
                                "JOIN FATPEDIDO P ON P.PK_PEDIDO = I.FK_PEDIDO "
                                "WHERE P.TIPOPEDIDO = 'E' AND COALESCE(I.PRUNITARIOREAL, 0) = 0 "
                                "AND EXISTS (SELECT 1 FROM FATNOTAFISCAL N WHERE N.FK_PEDIDO = P.PK_PEDIDO) "
                                "ORDER BY I.PK_PEDIDOITEM"));
    // One progress step per fixed item plus one per order posted again.
    IniciaProgresso(itens.size() + notas.size());
    for (const kxsql::TRow& item : itens) {
        const TKxDecimal reservada = PatchDecimal(item[2]);
        if (reservada.IsZero())
            throw EKxError(QStringLiteral("-O item %1 do pedido %2 não tem quantidade reservada.")
                               .arg(kxsql::Text(item[0]), kxsql::Text(item[3])));
        // Example: TOTALITEM 150 and reserved 4 give 37.500000, which is written to both price
        // columns.
        const TKxDecimal unitario = (PatchDecimal(item[1]) / reservada).Rescaled(6);
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATPEDIDOITEM SET PRECOUNITARIO = :U, PRUNITARIOREAL = :U "
                                   "WHERE PK_PEDIDOITEM = :I"),
                    {{QStringLiteral("U"), QVariant::fromValue(unitario)}, {QStringLiteral("I"), item[0]}});
        Avanca();
    }
    for (const kxsql::TRow& nota : notas) {
        EnviaMensagem(QStringLiteral("Processando a nota fiscal ") + kxsql::Text(nota[1]).trimmed());
        // The order key is passed as int, together with empty or zero values for the other
        // arguments.
        RecalculaPrecoMedio(int(kxsql::Key(nota[0])), QString(), 0, QString(), 0, QDate());
        Avanca();
    }
}
