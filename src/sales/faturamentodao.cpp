/*
 * Builds the SQL and parameters for the billing reports: the list of outgoing operations, and the
 * note items issued in a period, optionally joined by UNION with those cancelled in it. The kind
 * code picks the extra columns, joins, filters and sort. The sort names columns by position, so it
 * must follow the select list's order. The operation list is parsed and rebuilt before it is
 * spliced into the text; the other inputs are bound as parameters.
 */
#include "faturamentodao.h"

#include "kxexception.h"

#include <QStringList>

namespace {

// Kind codes compared with the caller's tipo; any other text, the empty one included, builds the
// by-day statement.
const QString kFaturamentoPorCliente = QStringLiteral("3");
const QString kFaturamentoPorProduto = QStringLiteral("7");

} // namespace

TSqlComando TFaturamentoDAO::SqlOperacoes()
{
    return {QStringLiteral("SELECT DESCRICAO, PK_OPERNOTA FROM FATOPERNOTA WHERE SENTIDO = 'S'"), {}};
}

// Splits on commas, trims each part and parses it as a 64-bit integer. One bad part, including the
// empty one in "1,,2" or after a trailing comma, throws with the whole list in the message. " 12,7
// " comes back as "12, 7", and only these reprinted numbers reach the statement text.
QString TFaturamentoDAO::ListaInteiros(const QString& lista)
{
    QStringList chaves;
    const QStringList partes = lista.split(QLatin1Char(','));
    for (const QString& parte : partes) {
        bool ok = false;
        const qlonglong chave = parte.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Lista de códigos inválida: \"%1\".").arg(lista));
        chaves << QString::number(chave);
    }
    return chaves.join(QStringLiteral(", "));
}

TSqlComando TFaturamentoDAO::SqlFaturamento(int empresa, const QString& tipo, const QDate& dataInicial,
                                            const QDate& dataFinal, const QString& codigo,
                                            const QString& produtoFinal, bool vendedor, bool pedido,
                                            bool canceladas, bool todosClientes, bool ordenarProduto,
                                            const QString& operacoes)
{
    const bool porCliente = tipo == kFaturamentoPorCliente;
    const bool porProduto = tipo == kFaturamentoPorProduto;
    // A blank list means no operation filter; anything else must parse fully or the call throws
    // before any SQL is built.
    const QString lista = operacoes.trimmed().isEmpty() ? QString() : ListaInteiros(operacoes);

    TSqlComando comando;
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("DATAINICIAL"), dataInicial);
    comando.Params.insert(QStringLiteral("DATAFINAL"), dataFinal);
    // The client key is bound only when one client is asked for, and it must parse as an integer.
    if (porCliente && !todosClientes) {
        bool ok = false;
        const int cliente = codigo.trimmed().toInt(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Cliente inválido: \"%1\".").arg(codigo));
        comando.Params.insert(QStringLiteral("CLIENTE"), cliente);
    }
    if (porProduto) {
        // Product codes are bound as given, as text.
        comando.Params.insert(QStringLiteral("PRODUTOINICIAL"), codigo);
        comando.Params.insert(QStringLiteral("PRODUTOFINAL"), produtoFinal);
    }

    // One branch; the issued and the cancellation branches differ only in
    // their kind text, base date and status.
    auto ramo = [&](bool cancelamento) {
        // Both branches select the same columns in the same order, which the UNION requires and
        // the positional sort depends on.
        QString sql = cancelamento ? QStringLiteral("SELECT NSI.Pk_ItemPedidoNota , '1-CANC' AS TIPO, ")
                                   : QStringLiteral("SELECT NSI.Pk_ItemPedidoNota, '0-EMIT' AS TIPO, ");
        sql += QStringLiteral("NS.FK_CLIFOR, NS.NUMERO AS NUMERONOTA, ");
        sql += cancelamento ? QStringLiteral("NS.DATACANCELAMENTO") : QStringLiteral("NS.DATAEMISSAO");
        sql += QStringLiteral(" AS DATABASE, NSI.FK_PRODUTO, NSI.QUANTIDADE, NSI.VLRUNITARIO AS PRECOMIL, "
                              "NS.TOTALGERAL, NS.VLRICMS AS VALORICMS, NS.VLRIPI, CAST(' ' as CHAR(1)) AS Flag");
        if (porCliente || porProduto)
            sql += QStringLiteral(", pro.DESCRICAORED AS descricaoRed");
        if (porCliente)
            sql += QStringLiteral(", cli.NOME AS nomeCliente");
        if (pedido)
            sql += QStringLiteral(", ped.numero AS numeroPedido");
        if (vendedor)
            sql += QStringLiteral(", ven.PK_CLIFOR AS FK_VENDEDOR, ven.nome AS nomeVendedor");
        sql += QStringLiteral(", NS.DATAEMISSAO");
        // Zeroed placeholder columns for the totals Calcula writes: values with two places and
        // quantities with three.
        for (const char* coluna : {"TOTALFAT", "TOTALCAN", "DIFERENCA", "TOTALGERFAT", "TOTALGERCAN", "TOTALGERDIF",
                                   "TOTALITEM", "TOTALITEMFAT", "TOTALITEMCANCEL", "TOTALITEMLIQ"})
            sql += QStringLiteral(", CAST(0 AS DECIMAL(15, 2)) AS %1").arg(QLatin1String(coluna));
        for (const char* coluna : {"QTDITEMFAT", "QTDITEMCANCEL", "QTDITEMLIQ", "TOTALQTD", "TOTALGERQTD"})
            sql += QStringLiteral(", CAST(0 AS DECIMAL(15, 3)) AS %1").arg(QLatin1String(coluna));
        sql += QStringLiteral(", NSI.VLRUNITARIO AS UNITARIO "
                              "FROM VIEW_NOTASAIDA NS "
                              "INNER JOIN VIEW_NOTASAIDAITEM NSI ON (NSI.FK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
                              "INNER JOIN FATOPERNOTA FON ON (NS.FK_OPERNOTA = FON.PK_OPERNOTA) ");
        if (porCliente || porProduto)
            sql += QStringLiteral("INNER JOIN FATPRODUTO pro ON (nsi.fk_Produto = pro.pk_produto) ");
        if (porCliente)
            sql += QStringLiteral("INNER JOIN ALLCLIFOR cli ON (cli.pk_clifor = ns.fk_clifor) ");
        // LEFT JOINs keep items that have no order or seller link, with those columns null.
        if (pedido)
            sql += QStringLiteral("LEFT JOIN ITEMPEDIDONOTALINK LINK ON (LINK.FK_ITEMNOTA = NSI.PK_ITEMNOTA) "
                                  "LEFT JOIN ITEMPEDIDONOTA ipn ON (IPN.PK_ITEMPEDIDONOTA = LINK.FK_ITEMPEDIDO) "
                                  "LEFT JOIN PEDIDOSAIDA PS ON (PS.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
                                  "LEFT JOIN PEDIDONOTA PED ON (PED.PK_PEDIDONOTA = PS.PK_PEDIDONOTA) ");
        if (vendedor)
            sql += QStringLiteral("LEFT JOIN ITEMPEDIDONOTAVENDEDOR IPNV ON (IPNV.FK_ITEMPEDIDONOTA = NSI.PK_ITEMNOTA) "
                                  "LEFT JOIN ALLCLIFOR ven ON (VEN.PK_CLIFOR = IPNV.FK_VENDEDOR) ");
        sql += QStringLiteral("WHERE ns.fk_empresa = :EMPRESA ");
        // Cancelled notes are picked by their cancellation date and issued ones by their emission
        // date, each with its own status list.
        if (cancelamento)
            sql += QStringLiteral("AND NS.DATACANCELAMENTO >= :DATAINICIAL AND NS.DATACANCELAMENTO <= :DATAFINAL "
                                  "AND NS.FK_NOTASAIDASTATUS = 4 ");
        else
            sql += QStringLiteral("AND NS.DATAEMISSAO >= :DATAINICIAL AND NS.DATAEMISSAO <= :DATAFINAL "
                                  "AND ( NS.FK_NOTASAIDASTATUS IN (2, 3, 5, 6) ) ");
        sql += QStringLiteral("AND NS.NUMERO <> '000000' AND NOT NS.NUMERO LIKE '%#%' "
                              "AND (FON.VENDA = '1' OR fon.servico = '1') ");
        if (!lista.isEmpty())
            sql += QStringLiteral("AND (FON.PK_OPERNOTA IN (%1)) ").arg(lista);
        if (porCliente && !todosClientes)
            sql += QStringLiteral("AND NS.Fk_clifor = :CLIENTE ");
        if (porProduto)
            sql += QStringLiteral("AND NSI.Fk_produto >= :PRODUTOINICIAL AND NSI.Fk_produto <= :PRODUTOFINAL ");
        return sql;
    };

    // The cancellation branch is added only on request; otherwise only issued items are selected.
    comando.Sql = ramo(false);
    if (canceladas)
        comando.Sql += QStringLiteral(" UNION  ") + ramo(true);

    // The sort names the columns by position: 1 item, 2 kind, 3 client, 4 note,
    // 5 base date, 6 product, 13 short description, 14 client name; the
    // optional columns follow.
    int proxima = 13;
    // By client with order and seller: description 13, name 14, order 15, seller key 16, giving
    // ORDER BY 14, 2, 4, 15, 16, or 14, 6, 2, 4, 15, 16 when sorted by product. By day with seller
    // only: 5, 2, 4, 13.
    const int descricao = (porCliente || porProduto) ? proxima++ : 0;
    const int nome = porCliente ? proxima++ : 0;
    const int numeroPedido = pedido ? proxima++ : 0;
    // Not advanced: the seller key is the last optional column the sort uses, and the seller name
    // after it is not sorted on.
    const int chaveVendedor = vendedor ? proxima : 0;
    QStringList ordem;
    // Each sort puts equal group, kind and note keys next to each other, which the report pass
    // needs in order to spot repeated rows.
    if (porCliente) {
        ordem << QString::number(nome);
        if (ordenarProduto)
            ordem << QStringLiteral("6");
        ordem << QStringLiteral("2") << QStringLiteral("4");
    } else if (porProduto) {
        ordem << QString::number(descricao) << QStringLiteral("6") << QStringLiteral("2") << QStringLiteral("4");
    } else {
        ordem << QStringLiteral("5") << QStringLiteral("2") << QStringLiteral("4");
    }
    if (pedido)
        ordem << QString::number(numeroPedido);
    if (vendedor)
        ordem << QString::number(chaveVendedor);
    comando.Sql += QStringLiteral(" ORDER BY ") + ordem.join(QStringLiteral(", "));
    return comando;
}
