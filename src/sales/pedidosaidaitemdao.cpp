/*
 * Static reads on the default connection used while entering sales-order items: the components of
 * a product set, a client's own code for a product, and whether an item already holds a
 * reservation.
 */
#include "pedidosaidaitemdao.h"

#include "kxconnection.h"
#include "kxsql.h"

QVector<TPedidoSaidaItemDAO::TComponente> TPedidoSaidaItemDAO::ComponentesConjunto(const QString& conjunto)
{
    QVector<TComponente> componentes;
    for (const kxsql::TRow& linha :
         kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT FK_PRODUTOFILHO, QUANTIDADE, VALORFIXO FROM FATARVOREPROD "
                                      "WHERE FK_PRODUTO = :PRODUTO ORDER BY VALORFIXO DESC, PK_ARVOREPRODUTO"),
                       {{QStringLiteral("PRODUTO"), conjunto}})) {
        TComponente c;
        c.Produto = kxsql::Text(linha.value(0)).trimmed();
        // A null quantity becomes TKxDecimal(0, 3) rather than an invalid variant.
        c.Quantidade = linha.value(1).isNull() ? TKxDecimal(0, 3) : linha.value(1).value<TKxDecimal>();
        // ValorFixo is true only when the trimmed text is exactly "1"; any other value, null
        // included, reads as false.
        c.ValorFixo = kxsql::Text(linha.value(2)).trimmed() == QLatin1String("1");
        componentes << c;
    }
    return componentes;
}

QString TPedidoSaidaItemDAO::CodigoEspecifico(qint64 cliente, const QString& produto)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 CODPRODUTOESPECIFICO FROM FATPRECOCLIENTE "
                                     "WHERE FK_CLIFOR = :CLIENTE AND FK_PRODUTO = :PRODUTO"),
                      {{QStringLiteral("CLIENTE"), cliente}, {QStringLiteral("PRODUTO"), produto}});
    // FIRST 1 takes a single row even if several match; no row gives an empty string.
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0].value(0)).trimmed();
}

bool TPedidoSaidaItemDAO::ExisteReserva(qint64 item, const QString& produto, int local)
{
    // Only reservations with origin 'PV' count, and FIRST 1 1 stops at the first match.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 1 FROM PRODUTORESERVAITEM WHERE FK_ITEMPEDIDONOTA = :ITEM "
                                         "AND FK_PRODUTO = :PRODUTO AND FK_LOCALESTOQUE = :LOCAL AND ORIGEM = 'PV'"),
                          {{QStringLiteral("ITEM"), item},
                           {QStringLiteral("PRODUTO"), produto},
                           {QStringLiteral("LOCAL"), local}})
                .isEmpty();
}
