/*
 * Builds the SQL for sellers' per-item commission shares and for the installment marks hung on
 * those shares. The name helpers pick tables and columns by whether the document is a contract or
 * an order/note. The statements compose those names into templates with QString::arg and bind the
 * document key as the named parameter DOCUMENTO. The seller look-ups, and the exclusion of keys
 * already chosen, are delegated to TComissaoPorNotaFiscalDAO. Each method returns a TSqlComando,
 * meaning text plus parameters, that callers apply to a data set or turn into a query.
 */
#include "comissaoporitemnotafiscaldao.h"

#include "comissaopornotafiscaldao.h"

// The helpers describe two parallel chains for each document kind: item, then share (with a
// foreign key to the item), then installment mark (with a foreign key to the share).
QString TComissaoPorItemNotaFiscalDAO::TabelaItem(bool contrato)
{
    return contrato ? QStringLiteral("CONTRATOITEM") : QStringLiteral("ITEMPEDIDONOTA");
}

QString TComissaoPorItemNotaFiscalDAO::ChaveItem(bool contrato)
{
    return contrato ? QStringLiteral("PK_CONTRATOITEM") : QStringLiteral("PK_ITEMPEDIDONOTA");
}

QString TComissaoPorItemNotaFiscalDAO::TabelaCota(bool contrato)
{
    return contrato ? QStringLiteral("CONTRATOITEMVENDEDOR") : QStringLiteral("ITEMPEDIDONOTAVENDEDOR");
}

QString TComissaoPorItemNotaFiscalDAO::ChaveCota(bool contrato)
{
    // The order and note table's key is named after the document's sellers.
    return contrato ? QStringLiteral("PK_CONTRATOITEMVENDEDOR") : QStringLiteral("PK_PEDIDONOTAVENDEDOR");
}

QString TComissaoPorItemNotaFiscalDAO::ItemDaCota(bool contrato)
{
    return contrato ? QStringLiteral("FK_CONTRATOITEM") : QStringLiteral("FK_ITEMPEDIDONOTA");
}

QString TComissaoPorItemNotaFiscalDAO::TabelaParcela(bool contrato)
{
    return contrato ? QStringLiteral("CONTRATOITEMVENDEDORPARC") : QStringLiteral("ITEMPEDIDONOTAVENDEDORPARC");
}

QString TComissaoPorItemNotaFiscalDAO::CotaDaParcela(bool contrato)
{
    return contrato ? QStringLiteral("FK_CONTRATOITEMVENDEDOR") : QStringLiteral("FK_ITEMPEDIDONOTAVENDEDOR");
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLVendedoresDisponiveis(const QString& lista)
{
    return TComissaoPorNotaFiscalDAO::SQLVendedoresDisponiveis(lista);
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLPesquisaVendedores(const QString& lista)
{
    // Lists active sellers (VENDEDOR '1', SITUACAO 'A') that are not in the list, ordered by name.
    // The list is spliced into the text through ExcluiChaves, so the statement carries no
    // parameters.
    return {QStringLiteral("SELECT VEN.PK_CLIFOR AS \"Código\", VEN.NOME FROM ALLCLIFOR VEN "
                           "WHERE (VEN.VENDEDOR = '1') AND (VEN.SITUACAO = 'A') ") +
                TComissaoPorNotaFiscalDAO::ExcluiChaves(QStringLiteral("VEN.PK_CLIFOR"), lista) +
                QStringLiteral(" ORDER BY VEN.NOME "),
            {}};
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLVendedoresCliente(qint64 cliente)
{
    return TComissaoPorNotaFiscalDAO::SQLVendedoresCliente(cliente);
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLRelacionamentos(const QDate& data)
{
    return TComissaoPorNotaFiscalDAO::SQLRelacionamentos(data);
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLVendedoresSelecionados(qint64 documento, bool contrato)
{
    // DISTINCT lists a seller who holds shares on several items only once. The constant '0', typed
    // as CHAR(1), marks rows read from the database, as against the '1' given to sellers inserted
    // in memory.
    return {QStringLiteral("SELECT DISTINCT cf.PK_CLIFOR, cf.NOME, CAST('0' AS CHAR(1)) AS \"AdicionadoPeloSistema\" "
                           "FROM %1 iv INNER JOIN %2 i ON (i.%3 = iv.%4) "
                           "INNER JOIN ALLCLIFOR cf ON (cf.PK_CLIFOR = iv.FK_VENDEDOR) "
                           "WHERE i.%5 = :DOCUMENTO ORDER BY cf.NOME")
                .arg(TabelaCota(contrato), TabelaItem(contrato), ChaveItem(contrato), ItemDaCota(contrato),
                     TComissaoPorNotaFiscalDAO::ChaveDocumento(contrato)),
            {{QStringLiteral("DOCUMENTO"), documento}}};
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLItensDisponiveis(qint64 documento, const QString& lista, bool contrato)
{
    // The contract description is followed by the validity start as day.month.year. VLRUNITARIO is
    // a fixed zero NUMERIC(18,6), so both branches expose that column. The contract branch has no
    // PERCDESCONTO column.
    if (contrato)
        return {QStringLiteral("SELECT ci.DESCRICAO || ' (' || EXTRACT(DAY FROM ci.DATAINICIOVALIDADE) || '.' || "
                               "EXTRACT(MONTH FROM ci.DATAINICIOVALIDADE) || '.' || "
                               "EXTRACT(YEAR FROM ci.DATAINICIOVALIDADE) || ')' AS DESCRICAO, ci.FK_PRODUTO, "
                               "ci.PK_CONTRATOITEM, CAST(0 AS NUMERIC(18,6)) AS VLRUNITARIO "
                               "FROM CONTRATOITEM ci WHERE ci.FK_CONTRATO = :DOCUMENTO AND ci.SITUACAO = 'A' ") +
                    TComissaoPorNotaFiscalDAO::ExcluiChaves(QStringLiteral("ci.PK_CONTRATOITEM"), lista) +
                    QStringLiteral("ORDER BY 1"),
                {{QStringLiteral("DOCUMENTO"), documento}}};
    // The LEFT JOIN keeps items whose product row is missing, with a null description.
    return {QStringLiteral("SELECT p.DESCRICAO, i.FK_PRODUTO, i.PK_ITEMPEDIDONOTA, i.VLRUNITARIO, i.PERCDESCONTO "
                           "FROM ITEMPEDIDONOTA i LEFT JOIN FATPRODUTO p ON (p.PK_PRODUTO = i.FK_PRODUTO) "
                           "WHERE i.FK_PEDIDONOTA = :DOCUMENTO ") +
                TComissaoPorNotaFiscalDAO::ExcluiChaves(QStringLiteral("i.PK_ITEMPEDIDONOTA"), lista) +
                QStringLiteral("ORDER BY p.DESCRICAO, i.PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("DOCUMENTO"), documento}}};
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLItensSelecionados(qint64 documento, bool contrato)
{
    // The share's own table leads the FROM: a share added in memory takes its key from its generator.
    return {QStringLiteral("SELECT iv.*, p.DESCRICAO, i.FK_PRODUTO FROM %1 iv "
                           "INNER JOIN %2 i ON (i.%3 = iv.%4) LEFT JOIN FATPRODUTO p ON (p.PK_PRODUTO = i.FK_PRODUTO) "
                           "WHERE i.%5 = :DOCUMENTO ORDER BY p.DESCRICAO, iv.%6")
                .arg(TabelaCota(contrato), TabelaItem(contrato), ChaveItem(contrato), ItemDaCota(contrato),
                     TComissaoPorNotaFiscalDAO::ChaveDocumento(contrato), ChaveCota(contrato)),
            {{QStringLiteral("DOCUMENTO"), documento}}};
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLItensVendedorDocumento(qint64 documento, bool contrato)
{
    // QString::arg fills every occurrence of a placeholder, so %1 (the share's item key) and %2
    // (the share key) are each used twice.
    return {QStringLiteral("SELECT iv.%1, iv.FK_VENDEDOR, iv.ESCOPOCOMISSAO, iv.PERCCOMISSAO, iv.PERCBASECOMISSAO, "
                           "iv.VALORFIXOCOMISSAO, iv.%2, iv.OBSERVACAO, iv.VALORITEM FROM %3 iv "
                           "WHERE iv.%1 IN (SELECT i.%4 FROM %5 i WHERE i.%6 = :DOCUMENTO) ORDER BY iv.%2")
                .arg(ItemDaCota(contrato), ChaveCota(contrato), TabelaCota(contrato), ChaveItem(contrato),
                     TabelaItem(contrato), TComissaoPorNotaFiscalDAO::ChaveDocumento(contrato)),
            {{QStringLiteral("DOCUMENTO"), documento}}};
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLParcelasItens(qint64 documento, bool contrato)
{
    // The sort column is built from the table name, for example PK_ITEMPEDIDONOTAVENDEDORPARC for
    // orders and notes.
    return {QStringLiteral("SELECT p.* FROM %1 p WHERE p.%2 IN (SELECT iv.%3 FROM %4 iv "
                           "INNER JOIN %5 i ON (i.%6 = iv.%7) WHERE i.%8 = :DOCUMENTO) ORDER BY p.PK_%1")
                .arg(TabelaParcela(contrato), CotaDaParcela(contrato), ChaveCota(contrato), TabelaCota(contrato),
                     TabelaItem(contrato), ChaveItem(contrato), ItemDaCota(contrato),
                     TComissaoPorNotaFiscalDAO::ChaveDocumento(contrato)),
            {{QStringLiteral("DOCUMENTO"), documento}}};
}

TSqlComando TComissaoPorItemNotaFiscalDAO::SQLFaixaComissao(const TKxDecimal& markup)
{
    // The same named parameter appears twice and is bound once, as a TKxDecimal. Overlapping
    // ranges return several rows.
    return {QStringLiteral("SELECT PERCCOMISSAO FROM FAIXACOMISS WHERE MAXIMO >= :MARKUP AND MINIMO <= :MARKUP"),
            {{QStringLiteral("MARKUP"), QVariant::fromValue(markup)}}};
}
