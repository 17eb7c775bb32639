/*
 * Keeps the per-item reservation rows of PRODUTORESERVAITEM and builds the statements that list
 * reservations. Each item operation binds the same four values, item, place, product and origin,
 * from ParametrosItem, so that every statement names the one row that kTCondicaoItem selects. Rows
 * are written by update-then-insert in the callers, consumed and given back through QTDBAIXADO,
 * and read back as QTDRESERVA - QTDBAIXADO. TravaReservaProduto touches the product-and-place
 * total row first so that concurrent reservers queue on it. The listing methods only return SQL
 * and fill the caller's parameter map; opening the query is left to the caller.
 */
#include "reservaprodutodao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxsql.h"

namespace reservaprodutodao {

// Product and origin are trimmed here, so callers may pass padded codes and still match the stored
// row.
QVariantMap ParametrosItem(qint64 item, int local, const QString& produto, const QString& origem)
{
    return {{QStringLiteral("ITEM"), item},
            {QStringLiteral("LOCAL"), local},
            {QStringLiteral("PRODUTO"), produto.trimmed()},
            {QStringLiteral("ORIGEM"), origem.trimmed()}};
}

// The four columns together pick one reservation row; every per-row statement below appends this
// same text and binds ParametrosItem to it.
const QString kCondicaoItem = QStringLiteral(
    " WHERE FK_ITEMPEDIDONOTA = :ITEM AND FK_LOCALESTOQUE = :LOCAL AND FK_PRODUTO = :PRODUTO AND ORIGEM = :ORIGEM");

// Turns a selected column into a decimal: a null column reads as 0 at scale 6, a TKxDecimal is
// used as it is, and any other type goes through its text.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return TKxDecimal(0, 6);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

} // namespace reservaprodutodao

// Only builds the statement; params is overwritten with the four key values and the caller opens
// the query with them.
QString TReservaProdutoDAO::SQLReservaItem(qint64 item, int local, const QString& produto, const QString& origem,
                                           QVariantMap& params)
{
    params = reservaprodutodao::ParametrosItem(item, local, produto, origem);
    return QStringLiteral("SELECT I.* FROM PRODUTORESERVAITEM I") + reservaprodutodao::kCondicaoItem;
}

bool TReservaProdutoDAO::ExisteReservaItem(qint64 item, int local, const QString& produto, const QString& origem)
{
    // FIRST 1 stops at the first match, so the answer is only whether any row exists, not how
    // many.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 1 FROM PRODUTORESERVAITEM") + reservaprodutodao::kCondicaoItem,
                          reservaprodutodao::ParametrosItem(item, local, produto, origem))
                .isEmpty();
}

void TReservaProdutoDAO::InsereReservaItem(qint64 item, int local, const QString& produto, const TKxDecimal& quantidade,
                                           const QString& origem)
{
    // A second insert for the same item, place, product and origin does nothing, so callers can
    // follow a failed update with this without creating duplicates.
    if (ExisteReservaItem(item, local, produto, origem))
        return;
    QVariantMap params = reservaprodutodao::ParametrosItem(item, local, produto, origem);
    // The consumed quantity always starts at 0; only QTDRESERVA takes the given quantity.
    params.insert(QStringLiteral("QTD"), QVariant::fromValue(quantidade));
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, QTDRESERVA, QTDBAIXADO, "
                               "FK_LOCALESTOQUE, ORIGEM) VALUES (:ITEM, :PRODUTO, :QTD, 0, :LOCAL, :ORIGEM)"),
                params);
}

bool TReservaProdutoDAO::AtualizaReservaItem(qint64 item, int local, const QString& produto,
                                             const TKxDecimal& quantidade, const QString& origem)
{
    QVariantMap params = reservaprodutodao::ParametrosItem(item, local, produto, origem);
    params.insert(QStringLiteral("QTD"), QVariant::fromValue(quantidade));
    // The return is whether any row was changed: false tells the caller that the row is missing
    // and must be inserted.
    return kxsql::Exec(GetDefaultConnection(),
                       QStringLiteral("UPDATE PRODUTORESERVAITEM SET QTDRESERVA = :QTD")
                           + reservaprodutodao::kCondicaoItem,
                       params)
        > 0;
}

void TReservaProdutoDAO::BaixaReservaItem(qint64 item, int local, const TKxDecimal& quantidade, const QString& produto,
                                          const QString& origem)
{
    QVariantMap params = reservaprodutodao::ParametrosItem(item, local, produto, origem);
    params.insert(QStringLiteral("QTD"), QVariant::fromValue(quantidade));
    // COALESCE counts a null consumed quantity as 0; the sum is not bounded by QTDRESERVA.
    // Example: consumed 2, consuming 3 more leaves 5.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE PRODUTORESERVAITEM SET QTDBAIXADO = COALESCE(QTDBAIXADO, 0) + :QTD")
                    + reservaprodutodao::kCondicaoItem,
                params);
}

void TReservaProdutoDAO::EstornaBaixaReservaItem(qint64 item, int local, const TKxDecimal& quantidade,
                                                 const QString& produto, const QString& origem)
{
    // Giving back more than was consumed would raise the reservation above
    // what the item holds.
    QVariantMap params = reservaprodutodao::ParametrosItem(item, local, produto, origem);
    // Example: with 2 consumed, giving back 5 computes 2 - 5 = -3 and MAXVALUE keeps 0. Both sides
    // are cast to NUMERIC(18,6) so the comparison uses one numeric type.
    params.insert(QStringLiteral("QTD"), QVariant::fromValue(quantidade));
    kxsql::Exec(
        GetDefaultConnection(),
        QStringLiteral("UPDATE PRODUTORESERVAITEM SET QTDBAIXADO = "
                       "MAXVALUE(CAST(0 AS NUMERIC(18,6)), COALESCE(QTDBAIXADO, 0) - CAST(:QTD AS NUMERIC(18,6)))")
            + reservaprodutodao::kCondicaoItem,
        params);
}

void TReservaProdutoDAO::ExcluiReservaItem(qint64 item, int local, const QString& produto, const QString& origem)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("DELETE FROM PRODUTORESERVAITEM") + reservaprodutodao::kCondicaoItem,
                reservaprodutodao::ParametrosItem(item, local, produto, origem));
}

TKxDecimal TReservaProdutoDAO::SaldoReservaItem(qint64 item, int local, const QString& origem)
{
    // The product is not part of this filter: among the item's rows at the place and origin, the
    // one with the lowest key is read. Example: reserved 10, consumed 4 gives 6.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 (QTDRESERVA - QTDBAIXADO) AS RESERVA FROM PRODUTORESERVAITEM "
                       "WHERE FK_ITEMPEDIDONOTA = :ITEM AND FK_LOCALESTOQUE = :LOCAL AND ORIGEM = :ORIGEM "
                       "ORDER BY PK_PRODUTORESERVAITEM"),
        {{QStringLiteral("ITEM"), item}, {QStringLiteral("LOCAL"), local}, {QStringLiteral("ORIGEM"), origem}});
    return linhas.isEmpty() ? TKxDecimal(0, 6) : RoundQuantity(reservaprodutodao::Decimal(linhas[0][0]));
}

TKxDecimal TReservaProdutoDAO::SaldoReservaItemProduto(qint64 item, int local, const QString& produto,
                                                       const QString& origem)
{
    // Same balance as above, but narrowed to the one row of the given product.
    const QVector<kxsql::TRow> linhas
        = kxsql::Select(GetDefaultConnection(),
                        QStringLiteral("SELECT FIRST 1 (QTDRESERVA - QTDBAIXADO) FROM PRODUTORESERVAITEM")
                            + reservaprodutodao::kCondicaoItem,
                        reservaprodutodao::ParametrosItem(item, local, produto, origem));
    return linhas.isEmpty() ? TKxDecimal(0, 6) : RoundQuantity(reservaprodutodao::Decimal(linhas[0][0]));
}

void TReservaProdutoDAO::FinalizaReservaItem(qint64 item)
{
    // Picks the item's lowest-key row whatever its place, product or origin. Example: reserved 10
    // and consumed 4 become reserved 4, so its balance drops to 0 and the 6 are freed.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE PRODUTORESERVAITEM SET QTDRESERVA = QTDBAIXADO WHERE PK_PRODUTORESERVAITEM = "
                               "(SELECT FIRST 1 PK_PRODUTORESERVAITEM FROM PRODUTORESERVAITEM "
                               "WHERE FK_ITEMPEDIDONOTA = :ITEM ORDER BY PK_PRODUTORESERVAITEM)"),
                {{QStringLiteral("ITEM"), item}});
}

void TReservaProdutoDAO::TravaReservaProduto(const QString& produto, int local)
{
    const QVariantMap params {{QStringLiteral("PRODUTO"), produto.trimmed()}, {QStringLiteral("LOCAL"), local}};
    const QString atualiza = QStringLiteral("UPDATE PRODUTORESERVA SET DATAALTERACAO = CURRENT_TIMESTAMP "
                                            "WHERE FK_PRODUTO = :PRODUTO AND FK_LOCALESTOQUE = :LOCAL");
    // The update comes first: when the total row exists it is now locked by this transaction and
    // there is nothing more to do.
    if (kxsql::Exec(GetDefaultConnection(), atualiza, params) > 0)
        return;
    try {
        kxsql::Exec(
            GetDefaultConnection(),
            QStringLiteral("INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA, DATAALTERACAO) "
                           "VALUES (:PRODUTO, :LOCAL, 0, CURRENT_TIMESTAMP)"),
            params);
    } catch (const EKxDatabaseError& e) {
        // Another workstation created it meanwhile and has committed: the
        // row is there now and this transaction takes it.
        if (!e.IsUniqueViolation())
            throw;
        // Repeating the update after the unique violation takes the lock on the row the other
        // workstation created; any other database error is rethrown unchanged.
        kxsql::Exec(GetDefaultConnection(), atualiza, params);
    }
}

QString TReservaProdutoDAO::SQLReservas(const QString& produtoDe, const QString& produtoAte, int local,
                                        QVariantMap& params)
{
    // Cleared because only the filters added below may be bound.
    params.clear();
    QString sql = QStringLiteral("SELECT R.FK_PRODUTO AS \"Cód. Produto\", P.DESCRICAORED AS \"Desc. Produto\", "
                                 "R.QTDRESERVA AS \"Quantidade Reservada\", L.DESCRICAO AS \"Local Estoque\" "
                                 "FROM PRODUTORESERVA R "
                                 "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = R.FK_PRODUTO) "
                                 "INNER JOIN FATLOCALESTOQUE L ON (L.PK_LOCALESTOQUE = R.FK_LOCALESTOQUE) "
                                 "WHERE R.QTDRESERVA > 0");
    // The place narrows only a range of products, as the reservation query
    // of the product screens always did.
    if (!produtoDe.trimmed().isEmpty() && !produtoAte.trimmed().isEmpty()) {
        // Both bounds are needed for the range; with either one blank every product with a
        // positive reserved total is listed, and the place is ignored.
        sql += QStringLiteral(" AND R.FK_PRODUTO BETWEEN :DE AND :ATE");
        params.insert(QStringLiteral("DE"), produtoDe.trimmed());
        params.insert(QStringLiteral("ATE"), produtoAte.trimmed());
        if (local != 0) {
            sql += QStringLiteral(" AND R.FK_LOCALESTOQUE = :LOCAL");
            params.insert(QStringLiteral("LOCAL"), local);
        }
    }
    // Most recently changed totals come first.
    sql += QStringLiteral(" ORDER BY R.DATAALTERACAO DESC");
    return sql;
}

QString TReservaProdutoDAO::SQLReservasPedidos(const QString& produto, int local, QVariantMap& params)
{
    // Only rows still open, reserved above consumed, of sales-order origin are listed; the place
    // filter is added only when a place is given.
    params = {{QStringLiteral("PRODUTO"), produto.trimmed()}};
    // The order's status shows as its code until the sales order statuses
    // are registered in a table of their own.
    QString sql
        = QStringLiteral("SELECT PN.NUMERO, PN.DATAGERACAO, PN.FK_CLIFOR, C.NOME, "
                         "CAST(PS.FK_PEDIDOSAIDASTATUS AS VARCHAR(20)) AS \"Status\", R.QTDRESERVA, R.QTDBAIXADO "
                         "FROM PRODUTORESERVAITEM R "
                         "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = R.FK_ITEMPEDIDONOTA) "
                         "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA) "
                         "INNER JOIN PEDIDOSAIDA PS ON (PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                         "LEFT JOIN ALLCLIFOR C ON (C.PK_CLIFOR = PN.FK_CLIFOR) "
                         "WHERE R.FK_PRODUTO = :PRODUTO AND R.QTDRESERVA > R.QTDBAIXADO AND R.ORIGEM = 'PV'");
    if (local != 0) {
        sql += QStringLiteral(" AND R.FK_LOCALESTOQUE = :LOCAL");
        params.insert(QStringLiteral("LOCAL"), local);
    }
    return sql;
}

QString TReservaProdutoDAO::SQLReservasRM(const QString& produto, int local, QVariantMap& params)
{
    params = {{QStringLiteral("PRODUTO"), produto.trimmed()}};
    // The requisition item's key is stored in FK_ITEMPEDIDONOTA, so the join to RMITEM goes
    // through that column; the status join is LEFT so requisitions without a status still appear.
    QString sql = QStringLiteral("SELECT RM.PK_RM, RM.DATA, S.DESCRICAO AS \"Status\", R.QTDRESERVA, R.QTDBAIXADO "
                                 "FROM PRODUTORESERVAITEM R "
                                 "INNER JOIN RMITEM RI ON (RI.PK_RMITEM = R.FK_ITEMPEDIDONOTA) "
                                 "INNER JOIN RM ON (RM.PK_RM = RI.FK_RM) "
                                 "LEFT JOIN RMSTATUS S ON (S.PK_RMSTATUS = RM.FK_RMSTATUS) "
                                 "WHERE R.FK_PRODUTO = :PRODUTO AND R.QTDRESERVA > R.QTDBAIXADO AND R.ORIGEM = 'RM'");
    if (local != 0) {
        sql += QStringLiteral(" AND R.FK_LOCALESTOQUE = :LOCAL");
        params.insert(QStringLiteral("LOCAL"), local);
    }
    return sql;
}
