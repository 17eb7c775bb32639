/*
 * Builds the product queries as SQL text with named parameters (TSqlComando's Sql and Params) for
 * callers to open: last purchases and sales, ABC curves, minimum stock, the search list, export
 * and purchase suggestion. The server type of the default connection, or one passed in, picks
 * between two forms: an Oracle form that limits the ordered rows from outside with ROWNUM, and a
 * FIRST n form. Periods share one pair of parameters, DATAINI and DATAFIM, set as a half-open
 * range. A few methods open their statement themselves and return the first value, zero when there
 * is none.
 */
#include "produtodao.h"

#include "runtimesession.h"
#include "session.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "prefcomercial.h"

#include <memory>

namespace {

TKxServerType ProdServidor()
{
    // The server type is read on every call, so a statement follows whatever the default
    // connection is when it is built.
    return TKxConnection::GetDefault()->ServerType();
}

QString ProdNum(qint64 value)
{
    // Limits and keys written into the text come from integers, so only digits and a sign reach
    // the SQL.
    return QString::number(value);
}

// A period becomes a half-open range on the day after its end, so that a
// document of the last day counts whatever the time it carries.
void ProdPeriodoParams(QVariantMap& params, const QDate& de, const QDate& ate)
{
    params.insert(QStringLiteral("DATAINI"), de);
    // An end day D binds DATAFIM as D plus one, so a document stamped late on D still passes "<
    // :DATAFIM"; the start day is kept as it is.
    params.insert(QStringLiteral("DATAFIM"), ate.addDays(1));
}

QString ProdCondicaoPeriodo(const QString& coluna)
{
    // Column c yields " AND c >= :DATAINI AND c < :DATAFIM". The parameter names are fixed, so a
    // statement holds one period, and in the sales query every UNION member shares the same bound
    // pair.
    return QStringLiteral(" AND ") + coluna + QStringLiteral(" >= :DATAINI AND ") + coluna +
           QStringLiteral(" < :DATAFIM");
}

// A value read from the first row of a statement; 0 when there is none.
TKxDecimal ProdPrimeiroValor(const TSqlComando& sql, const QString& campo)
{
    std::unique_ptr<TKxDataSet> query = sql.CriaQuery();
    query->Open();
    // No row gives a default TKxDecimal, and so does a null value; a caller cannot tell either
    // from a real zero.
    if (query->IsEmpty())
        return TKxDecimal();
    TKxField* field = query->FieldByName(campo);
    return field->IsNull() ? TKxDecimal() : field->AsBCD();
}

// A comma-separated list of keys as integers; blanks between commas are skipped.
QString ProdListaInteiros(const QString& lista, const QString& oQue)
{
    QStringList chaves;
    // " 3, ,12" gives "3,12", while "3,x" throws with a message naming the list. An empty list
    // gives an empty string, which callers take as no filter.
    for (const QString& parte : lista.split(QLatin1Char(','))) {
        const QString valor = parte.trimmed();
        if (valor.isEmpty())
            continue;
        bool ok = false;
        const qint64 chave = valor.toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-A lista de %1 tem um valor que não é um código: \"%2\".").arg(oQue, valor));
        // Rewriting each key from its number turns "007" into "7" and keeps any other text out of
        // the statement.
        chaves << ProdNum(chave);
    }
    return chaves.join(QLatin1Char(','));
}

// Columns of the last purchases, the Oracle form adding the unit value with taxes.
QString ColunasUltimasCompras(bool oracle)
{
    // The IPI and substitution values come from a LEFT JOIN and read as zero when the item has no
    // tax row.
    QString colunas = QStringLiteral(
        "PN.NUMERO, IPN.FK_PRODUTO, CLIFOR.PK_CLIFOR, CLIFOR.NOME, N.DATAEMISSAO, NE.DATAENTRADA, IPN.QUANTIDADE, "
        "IPN.FK_UNIDADEFISICA, IPN.VLRUNITARIO, COALESCE(PNI.VLRIPI, 0) AS VLRIPI, "
        "COALESCE(PNI.VLRSUBST, 0) AS VLRSUBST, PO.NUMERO AS NUMPEDIDO");
    // The extra column exists only in the Oracle form, so the two servers return different column
    // sets.
    if (oracle)
        colunas += QStringLiteral(
            ", IPN.VLRUNITARIO + COALESCE(PNI.VLRIPI, 0) + COALESCE(PNI.VLRSUBST, 0) AS VLRUNITIMPOSTO");
    return colunas;
}

// Number of the first document (lowest key) whose item the link names as the
// origin of this item. Written without FIRST and ORDER BY so that it stays a
// single-row sub-select on Oracle too, where FIRST is dropped.
QString DocumentoLigado(const QString& tabela, const QString& origem, const QString& destino)
{
    // With ITEMLINK, FK_ORIGEM and FK_DESTINO, the link rows whose FK_DESTINO is the outer item
    // are joined to their FK_ORIGEM items. The lowest document key among those items gives the
    // number, and no link gives null. The outer query must name its item alias IPN.
    return QStringLiteral("(SELECT CAST(PQ.NUMERO AS VARCHAR(20)) FROM PEDIDONOTA PQ WHERE PQ.PK_PEDIDONOTA = "
                          "(SELECT MIN(IQ.FK_PEDIDONOTA) FROM ") +
           tabela + QStringLiteral(" LQ INNER JOIN ITEMPEDIDONOTA IQ ON IQ.PK_ITEMPEDIDONOTA = LQ.") + origem +
           QStringLiteral(" WHERE LQ.") + destino + QStringLiteral(" = IPN.PK_ITEMPEDIDONOTA))");
}

// Maps the origin digit of ORIGMERCEMPRESA to its text. Any digit without a WHEN, '8' among them,
// falls to ELSE and shows empty.
const QString kProdOrigemCase = QStringLiteral(
    "CASE O.ORIGMERC "
    "WHEN '0' THEN 'Nacional' "
    "WHEN '1' THEN 'Estrangeira Importação Direta' "
    "WHEN '2' THEN 'Estrangeira Adquirida no Mercado Interno' "
    "WHEN '3' THEN 'Nac. merc. ou bem com Conteúdo de Import. sup. a  40% (quarenta por cento)' "
    "WHEN '4' THEN 'Nac. cuja prod. tenha sido feita em confor. com os proc. produtivos básicos, Decreto-Lei nº "
    "288/67, nºs 8.248/91, 8.387/91, 10.176/01 e 11.484/07' "
    "WHEN '5' THEN '\"Nac. mercadoria ou bem com Conteúdo de Import. inferior ou igual a 40%' "
    "WHEN '6' THEN 'Estrangeira - Importação direta, sem similar nacional, constante em lista de Resolução CAMEX' "
    "WHEN '7' THEN 'Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista de "
    "Resolução CAMEX.' "
    "ELSE '' END");

} // namespace

// Lists a company's entry notes holding the product, newest first, with the linked order number
// when the item was linked to one. Only the entry statuses listed count, along with operations
// that are not returns and CFOPs whose OPERCOMPRAVENDA is '1'.
TSqlComando TProdutoDAO::SqlUltimasCompras(const QString& produto, int empresa, int cliente, const QDate& de,
                                           const QDate& ate, int limite)
{
    const bool oracle = ProdServidor() == KxConOracle;
    TSqlComando sql;
    sql.Params.insert(QStringLiteral("PRODUTO"), produto);
    sql.Params.insert(QStringLiteral("EMPRESA"), empresa);
    QString corpo = QStringLiteral(
        " FROM NOTAENTRADA NE"
        " INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NE.PK_PEDIDONOTA"
        " INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA"
        " INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA"
        " LEFT JOIN PEDIDONOTAIMPOSTO PNI ON PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO"
        " INNER JOIN ALLCLIFOR CLIFOR ON CLIFOR.PK_CLIFOR = PN.FK_CLIFOR"
        " INNER JOIN FATCFOP CF ON CF.PK_CFOP = IPN.FK_CFOP"
        " INNER JOIN FATOPERNOTA OP ON OP.PK_OPERNOTA = PN.FK_OPERNOTA"
        " LEFT JOIN ITEMPEDIDONOTALINK LNK ON LNK.FK_ITEMNOTA = IPN.PK_ITEMPEDIDONOTA"
        " LEFT JOIN ITEMPEDIDONOTA IPO ON IPO.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDO"
        " LEFT JOIN PEDIDONOTA PO ON PO.PK_PEDIDONOTA = IPO.FK_PEDIDONOTA"
        " WHERE NE.FK_NOTAENTRADASTATUS IN (2, 3, 4, 9)"
        " AND OP.DEVOLUCAO = '0'"
        " AND CF.OPERCOMPRAVENDA = '1'"
        " AND IPN.FK_PRODUTO = :PRODUTO"
        " AND PN.FK_EMPRESA = :EMPRESA");
    // A client of 0 means every supplier; any other value binds CLIFOR.
    if (cliente != 0) {
        corpo += QStringLiteral(" AND CLIFOR.PK_CLIFOR = :CLIFOR");
        sql.Params.insert(QStringLiteral("CLIFOR"), cliente);
    }
    // Both dates are needed: with only one, the period is left out and every date counts.
    if (de.isValid() && ate.isValid()) {
        corpo += ProdCondicaoPeriodo(QStringLiteral("NE.DATAENTRADA"));
        ProdPeriodoParams(sql.Params, de, ate);
    }
    // A limit of 0 or below is raised to 1.
    const int n = qMax(limite, 1);
    if (oracle) {
        // ROWNUM counts before ORDER BY: the ordered rows are limited outside.
        sql.Sql = QStringLiteral("SELECT * FROM (SELECT ") + ColunasUltimasCompras(true) + corpo +
                   QStringLiteral(" ORDER BY NE.DATAENTRADA DESC) WHERE ROWNUM <= ") + ProdNum(n);
    } else {
        // With a limit of 1, the FIRST form orders by the highest note key rather than by entry
        // date, so the row is the last note recorded; the Oracle form always orders by date.
        sql.Sql = QStringLiteral("SELECT FIRST ") + ProdNum(n) + QLatin1Char(' ') + ColunasUltimasCompras(false) + corpo +
                   (n == 1 ? QStringLiteral(" ORDER BY NE.PK_PEDIDONOTA DESC")
                           : QStringLiteral(" ORDER BY NE.DATAENTRADA DESC"));
    }
    return sql;
}

// Lists a company's sale items from orders, quotes, output notes and SAT coupons as one UNION ALL,
// newest first.
TSqlComando TProdutoDAO::SqlUltimasVendas(const QString& produto, int empresa, int cliente, const QDate& de,
                                          const QDate& ate, int tipo, bool todasAsDatas)
{
    TSqlComando sql;
    sql.Params.insert(QStringLiteral("EMPRESA"), empresa);
    if (!todasAsDatas) {
        QDate inicio = de;
        QDate fim = ate;
        // Unless every date is wanted, a missing start becomes one month before the connection's
        // date and a missing end becomes that date. With only the end given, the start is still
        // counted back from the connection's date, not from that end.
        if (!inicio.isValid() || !fim.isValid()) {
            const QDate hoje = TKxConnection::GetDefault()->DATE();
            if (!inicio.isValid())
                inicio = hoje.addMonths(-1);
            if (!fim.isValid())
                fim = hoje;
        }
        ProdPeriodoParams(sql.Params, inicio, fim);
    }

    QString comum;
    // An empty product code drops the product condition and lists every product; the one PRODUTO
    // parameter serves both the items and the coupons.
    if (!produto.isEmpty()) {
        comum += QStringLiteral(" AND (IPN.FK_PRODUTO = :PRODUTO)");
        sql.Params.insert(QStringLiteral("PRODUTO"), produto);
    }
    if (cliente != 0) {
        comum += QStringLiteral(" AND (CLIFOR.PK_CLIFOR = :CLIFOR)");
        sql.Params.insert(QStringLiteral("CLIFOR"), cliente);
    }
    if (!todasAsDatas)
        comum += ProdCondicaoPeriodo(QStringLiteral("PN.DATAGERACAO"));

    const QString itens = QStringLiteral(
        " FROM ITEMPEDIDONOTA IPN"
        " INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA"
        " INNER JOIN ALLCLIFOR CLIFOR ON CLIFOR.PK_CLIFOR = PN.FK_CLIFOR"
        " INNER JOIN FATCFOP CF ON CF.PK_CFOP = IPN.FK_CFOP");
    // Every member must give the same thirteen columns in the same order for the UNION ALL:
    // ORIGEM, the ten listed here, PEDIDO and ORDEM. This list ends on a comma so that each member
    // can append its own PEDIDO.
    const QString colunasItem = QStringLiteral(
        "CAST(PN.NUMERO AS VARCHAR(20)) AS NUMERO, ST.DESCRICAO AS STATUS, IPN.FK_PRODUTO, CLIFOR.PK_CLIFOR, "
        "CLIFOR.NOME, CAST(PN.DATAGERACAO AS TIMESTAMP) AS DATAGERACAO, IPN.VLRUNITARIO, "
        "IPN.FK_PRODUTO AS PK_PRODUTO, IPN.DESCRICAO, IPN.QUANTIDADE, ");
    // Adds the company, the CFOP's OPERCOMPRAVENDA flag and the shared conditions to each item
    // member.
    const QString filtroItem = QStringLiteral(" AND PN.FK_EMPRESA = :EMPRESA AND CF.OPERCOMPRAVENDA = '1'") + comum;
    // Orders and quotes take their status text from the output-order status table.
    const QString pedidoSaida = QStringLiteral(
        " INNER JOIN PEDIDO PE ON PE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA"
        " INNER JOIN PEDIDOSAIDA PS ON PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA"
        " INNER JOIN PEDIDOSAIDASTATUS ST ON ST.PK_PEDIDOSAIDASTATUS = PS.FK_PEDIDOSAIDASTATUS");

    // Rows of document type '2' are labelled 'PED', show the document they came from through
    // ITEMLINK, and get ORDEM 2.
    const QString pedido =
        QStringLiteral("SELECT 'PED' AS ORIGEM, ") + colunasItem +
        DocumentoLigado(QStringLiteral("ITEMLINK"), QStringLiteral("FK_ORIGEM"), QStringLiteral("FK_DESTINO")) +
        QStringLiteral(" AS PEDIDO, 2 AS ORDEM") +
        itens + pedidoSaida + QStringLiteral(" WHERE PN.TIPODOCUMENTO = '2'") + filtroItem;
    // Quotes, of type '5', carry a blank PEDIDO and ORDEM 1.
    const QString orcamento = QStringLiteral("SELECT 'ORC' AS ORIGEM, ") + colunasItem +
                              QStringLiteral("' ' AS PEDIDO, 1 AS ORDEM") + itens + pedidoSaida +
                              QStringLiteral(" WHERE PN.TIPODOCUMENTO = '5'") + filtroItem;
    // Output notes, of type '4', show the order their item came from through ITEMPEDIDONOTALINK,
    // and get ORDEM 3.
    const QString nota =
        QStringLiteral("SELECT 'NFS' AS ORIGEM, ") + colunasItem +
        DocumentoLigado(QStringLiteral("ITEMPEDIDONOTALINK"), QStringLiteral("FK_ITEMPEDIDO"),
                        QStringLiteral("FK_ITEMNOTA")) +
        QStringLiteral(" AS PEDIDO, 3 AS ORDEM") +
        itens +
        QStringLiteral(" INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA"
                       " INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA"
                       " INNER JOIN NOTASAIDASTATUS ST ON ST.PK_NOTASAIDASTATUS = NS.FK_NOTASAIDASTATUS"
                       " WHERE PN.TIPODOCUMENTO = '4'") +
        filtroItem;
    // The coupons are a consumer's: no client condition applies to them.
    QString sat = QStringLiteral(
        "SELECT 'SAT' AS ORIGEM, CAST(C.NUMERO AS VARCHAR(20)) AS NUMERO, 'Autorizado' AS STATUS, "
        "I.FK_PRODUTO, CLIFOR.PK_CLIFOR, CLIFOR.NOME, CAST(C.DATAEMIS AS TIMESTAMP) AS DATAGERACAO, "
        "I.VLRUNIT AS VLRUNITARIO, I.FK_PRODUTO AS PK_PRODUTO, I.DESCRICAO, I.QTDE AS QUANTIDADE, "
        "'' AS PEDIDO, 4 AS ORDEM"
        " FROM CFE C"
        " INNER JOIN CFEITEM I ON I.FK_CFE = C.PK_CFE"
        " LEFT JOIN ALLCLIFOR CLIFOR ON CLIFOR.PK_CLIFOR = C.FK_CLIFOR"
        " WHERE C.STATUS = 2 AND C.FK_EMPRESA = :EMPRESA");
    // Coupons take the period on their emission date and the product on their own item. Only
    // coupons with STATUS 2 are taken, all shown as 'Autorizado', and the client LEFT JOIN keeps a
    // coupon without one, with a null name.
    if (!todasAsDatas)
        sat += ProdCondicaoPeriodo(QStringLiteral("C.DATAEMIS"));
    if (!produto.isEmpty())
        sat += QStringLiteral(" AND (I.FK_PRODUTO = :PRODUTO)");

    QStringList membros;
    // A tipo matching none of the four cases takes all four members.
    switch (tipo) {
    case tvPedido:
        membros << pedido;
        break;
    case tvOrcamento:
        membros << orcamento;
        break;
    case tvNotaSaida:
        membros << nota;
        break;
    case tvSat:
        membros << sat;
        break;
    default:
        membros << pedido << orcamento << nota << sat;
        break;
    }
    // Newest first; rows with the same date and time follow ORDEM: quotes 1, orders 2, notes 3,
    // coupons 4.
    sql.Sql = QStringLiteral(" select * from ( ") + membros.join(QStringLiteral(" UNION ALL ")) +
               QStringLiteral(" ) Td order by Td.DataGeracao Desc, Td.Ordem");
    return sql;
}

namespace {

// Covers the company's output-note items in statuses 2 and 3 within the period, by emission date.
// With comOperacao, only operations marked as sale and not as return count.
QString CorpoCurvaABC(bool comOperacao)
{
    QString corpo = QStringLiteral(
        " FROM VIEW_NOTASAIDAITEM V"
        " INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = V.FK_PEDIDONOTA"
        " INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = V.FK_PRODUTO"
        " INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA"
        " INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA"
        " INNER JOIN NOTASAIDASTATUS ST ON ST.PK_NOTASAIDASTATUS = NS.FK_NOTASAIDASTATUS");
    if (comOperacao)
        corpo += QStringLiteral(" INNER JOIN FATOPERNOTA OP ON OP.PK_OPERNOTA = PN.FK_OPERNOTA");
    corpo += QStringLiteral(" WHERE NS.FK_NOTASAIDASTATUS IN (2, 3) AND PN.FK_EMPRESA = :EMPRESA") +
             ProdCondicaoPeriodo(QStringLiteral("N.DATAEMISSAO"));
    if (comOperacao)
        corpo += QStringLiteral(" AND OP.VENDA = '1' AND OP.DEVOLUCAO = '0'");
    return corpo;
}

// FIRST n on Firebird; on Oracle the ordered rows limited outside.
QString ProdRanking(const QString& colunas, const QString& corpo, const QString& ordem, int topN)
{
    // Grouping by product and description gives a product whose item descriptions differ one row
    // per description. A topN of 0 or below becomes 1.
    const int n = qMax(topN, 1);
    const QString grupo = QStringLiteral(" GROUP BY V.FK_PRODUTO, V.DESCRICAO ORDER BY ") + ordem + QStringLiteral(" DESC");
    if (ProdServidor() == KxConOracle)
        return QStringLiteral("SELECT * FROM (SELECT ") + colunas + corpo + grupo +
               QStringLiteral(") WHERE ROWNUM <= ") + ProdNum(n);
    return QStringLiteral("SELECT FIRST ") + ProdNum(n) + QLatin1Char(' ') + colunas + corpo + grupo;
}

} // namespace

// Ranks by net total only, without the operation join, so every item of the note statuses counts
// whatever its operation.
TSqlComando TProdutoDAO::SqlCurvaABCFiltro(int empresa, int topN, int filtro, const QDate& de, const QDate& ate,
                                           bool porFiltro)
{
    TSqlComando sql;
    sql.Params.insert(QStringLiteral("EMPRESA"), empresa);
    ProdPeriodoParams(sql.Params, de, ate);
    QString corpo = CorpoCurvaABC(false);
    if (porFiltro) {
        QStringList filtros;
        // A product matches when any of its ten filter columns holds the filter; one FILTRO
        // parameter serves all ten tests.
        for (int i = 1; i <= 10; ++i)
            filtros << QStringLiteral("P.FK_FILTRO%1 = :FILTRO").arg(i);
        corpo += QStringLiteral(" AND (") + filtros.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        sql.Params.insert(QStringLiteral("FILTRO"), filtro);
    }
    sql.Sql = ProdRanking(QStringLiteral("V.FK_PRODUTO AS \"Código\", V.DESCRICAO AS \"Descrição\", "
                                      "SUM(V.TOTALLIQUIDO) AS \"Total Liquido\""),
                       corpo, QStringLiteral("SUM(V.TOTALLIQUIDO)"), topN);
    return sql;
}

// Ranks sale items that are not returns by quantity or by net total, and shows both sums.
TSqlComando TProdutoDAO::SqlCurvaABC(int empresa, int topN, const QDate& de, const QDate& ate, bool porQuantidade)
{
    TSqlComando sql;
    sql.Params.insert(QStringLiteral("EMPRESA"), empresa);
    ProdPeriodoParams(sql.Params, de, ate);
    sql.Sql = ProdRanking(QStringLiteral("V.FK_PRODUTO AS \"Código\", V.DESCRICAO AS \"Descrição\", "
                                      "SUM(V.TOTALLIQUIDO) AS \"Total Liquido\", SUM(V.QUANTIDADE) AS \"Quantidade\""),
                       CorpoCurvaABC(true),
                       porQuantidade ? QStringLiteral("SUM(V.QUANTIDADE)") : QStringLiteral("SUM(V.TOTALLIQUIDO)"),
                       topN);
    return sql;
}

TKxDecimal TProdutoDAO::GetUltimoPrecoCompra(const QString& produto, int empresa)
{
    // Uses a limit of 1, no supplier and invalid dates, so no period applies. The FIRST form gives
    // the price of the highest note key, the Oracle form that of the latest entry date, and the
    // result is zero when the product has no purchase.
    return ProdPrimeiroValor(SqlUltimasCompras(produto, empresa, 0, QDate(), QDate(), 1), QStringLiteral("VLRUNITARIO"));
}

TSqlComando TProdutoDAO::SqlEstoqueMinimoEmpresa(const QString& produto)
{
    // Gives the per-company minimum stock of the product, with the company's short name when that
    // company exists.
    return {QStringLiteral("SELECT E.PK_FATPRODESTQMINEMPRESA AS \"Código\", E.FK_EMPRESA AS \"Código Empresa\", "
                           "EM.NOMEREDUZIDO AS \"Nome Empresa\", E.ESTOQUEMIN AS \"Quantidade Minima\" "
                           "FROM FATPRODESTQMINEMPRESA E "
                           "LEFT JOIN ALLEMPRESAS EM ON EM.PK_EMPRESAS = E.FK_EMPRESA "
                           "WHERE E.FK_PRODUTO = :PRODUTO ORDER BY E.FK_EMPRESA"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TProdutoDAO::SqlCodigosAlternativos(const QString& produto)
{
    return {QStringLiteral("SELECT A.PK_PRODUTOCODALTERNATIVO AS \"Código\", A.FK_PRODUTO, "
                           "A.CODIGOALTERNATIVO AS \"Código Alternativo\" "
                           "FROM FATPRODUTOCODALTERNATIVO A WHERE A.FK_PRODUTO = :PRODUTO "
                           "ORDER BY A.PK_PRODUTOCODALTERNATIVO"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TProdutoDAO::SqlArvoreProduto(const QString& produto)
{
    // The total cost per row is unit cost times quantity; rows are ordered by raw-material type,
    // then by their own order.
    return {QStringLiteral("SELECT A.*, A.CUSTOUNIT * A.QUANTIDADE AS CUSTOTOTAL, P.COMPRIMENTO AS PCOMP, "
                           "P.LARGURA AS PLARG, P.ALTURA AS PALT "
                           "FROM FATARVOREPROD A INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = A.FK_PRODUTO "
                           "WHERE A.FK_PRODUTO = :PRODUTO ORDER BY A.FK_TIPOMATERIAPRIMA, A.ORDEM"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TProdutoDAO::SqlPermiteValorZero(const QString& produto)
{
    return {QStringLiteral("SELECT PERMITEVALORZERO FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TProdutoDAO::SqlCodigoProdutoCliente(int cliente, const QString& produto)
{
    // Gives the code a client uses for the product, taken from that client's price rows.
    return {QStringLiteral("SELECT CODPRODUTOESPECIFICO FROM FATPRECOCLIENTE "
                           "WHERE FK_CLIFOR = :CLIFOR AND FK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("CLIFOR"), cliente}, {QStringLiteral("PRODUTO"), produto}}};
}

QString TProdutoDAO::SqlUltimasVendasOracle()
{
    // An Oracle-only form with a ROWNUM limit of ten; the caller binds PK_PRODUTO, since only text
    // is returned.
    return QStringLiteral(
        "SELECT * FROM (SELECT P.FK_CLIFOR AS CLIENTE, C.NOME AS NOME_CLIENTE, I.PRUNITARIOREAL AS PRECO_UNIT, "
        "I.QTDERESERVA AS QUANTIDADE, I.TOTALITEM AS TOTAL, NF.NUMERONOTA AS NF, NF.EMISSAO AS EMISSAO_NF "
        "FROM FATPEDIDOITEM I "
        "INNER JOIN FATPEDIDO P ON P.PK_PEDIDO = I.FK_PEDIDO "
        "INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = P.FK_CLIFOR "
        "INNER JOIN FATNOTAFISCAL NF ON NF.FK_PEDIDO = P.PK_PEDIDO "
        "WHERE P.TIPOPEDIDO = 'E' AND NF.CANCELADA <> '1' AND I.FK_PRODUTO = :PK_PRODUTO "
        "ORDER BY NF.EMISSAO DESC) WHERE ROWNUM <= 10");
}

QString TProdutoDAO::SqlSeloControleIPI()
{
    return QStringLiteral("SELECT * FROM SPEDSELOCONTROLEIPI");
}

QString TProdutoDAO::SqlFormaTributacaoIPI()
{
    return QStringLiteral("SELECT * FROM SPEDFORMATRIBUTOIPI");
}

QString TProdutoDAO::SqlLogPrecosOracle()
{
    // The same Oracle form, giving the thirty latest price log rows of the product.
    return QStringLiteral(
        "SELECT * FROM (SELECT L.DATA, U.NOME AS \"Usuário\", L.DESCRICAO AS \"Histórico\", "
        "L.VALORANTERIOR AS \"Valor Anterior\", C.NOME AS \"Cliente\", T.DESCRICAO AS \"Tabela Preço\" "
        "FROM FATTABPRECOLOG L "
        "LEFT JOIN WFCOOPERADOR U ON U.PK_COOPERADOR = L.FK_COOPERADOR "
        "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = L.FK_CLIFOR "
        "LEFT JOIN FATTABPRECO T ON T.PK_TABPRECO = L.FK_TABPRECO "
        "WHERE L.FK_PRODUTO = :PK_PRODUTO ORDER BY L.DATA DESC) WHERE ROWNUM <= 30");
}

TSqlComando TProdutoDAO::SqlExportacaoProdutos(const QString& de, const QString& ate)
{
    TSqlComando sql;
    QString faixa;
    // The bounds compare product codes as text, so "10" sorts before "9"; an empty bound leaves
    // its side open.
    if (!de.isEmpty()) {
        faixa += QStringLiteral(" AND P.PK_PRODUTO >= :DE");
        sql.Params.insert(QStringLiteral("DE"), de);
    }
    if (!ate.isEmpty()) {
        faixa += QStringLiteral(" AND P.PK_PRODUTO <= :ATE");
        sql.Params.insert(QStringLiteral("ATE"), ate);
    }
    // Both UNION members share these columns. The first needs the product's own classification, so
    // a product without one appears only through linked ones. "WHERE 1=1" lets the range start
    // with AND, and ORDER BY 1, 2 sorts by code, then by classification.
    const QString colunas = QStringLiteral(
        "SELECT P.PK_PRODUTO, CF.CLASSIFICACAO, CF.DESMEMBRAMENTO, P.DESCRICAO, P.DESCRICAORED, "
        "P.FK_UNIDADECOMPRA, P.FK_UNIDADEESTOQUE, P.FK_UNIDADEVENDA, P.CODIGOALTERNATIVO, P.FK_GRUPOPROD, "
        "P.DATACADASTRO, P.OBSERVACOES, U.FATOR AS FATORUNVENDA FROM FATPRODUTO P ");
    const QString unidade = QStringLiteral(" LEFT JOIN FATUNIDADEFISICA U ON U.PK_UNIDADEFISICA = P.FK_UNIDADEVENDA");
    // Each (product, classification) once: the linked classifications other than
    // the product's own, each taken once. The remarks are text of any length, so
    // the rows are kept apart this way rather than compared by a UNION.
    sql.Sql = colunas + QStringLiteral("INNER JOIN FATCLASFISCAL CF ON CF.PK_CLASFISCAL = P.FK_CLASFISCAL") + unidade +
              QStringLiteral(" WHERE 1=1") + faixa + QStringLiteral(" UNION ALL ") + colunas +
              QStringLiteral("INNER JOIN (SELECT DISTINCT FK_PRODUTO, FK_CLASFISCAL FROM FATPRODUTOCLASSFISCAL) PC "
                             "ON PC.FK_PRODUTO = P.PK_PRODUTO "
                             "INNER JOIN FATCLASFISCAL CF ON CF.PK_CLASFISCAL = PC.FK_CLASFISCAL") +
              unidade +
              QStringLiteral(" WHERE (P.FK_CLASFISCAL IS NULL OR P.FK_CLASFISCAL <> PC.FK_CLASFISCAL)") + faixa +
              QStringLiteral(" ORDER BY 1, 2");
    return sql;
}

TSqlComando TProdutoDAO::SqlCustoMedioUnitario(const QString& produto, int empresa, TKxServerType servidor)
{
    TSqlComando sql;
    sql.Params.insert(QStringLiteral("PRODUTO"), produto);
    sql.Params.insert(QStringLiteral("EMPRESA"), empresa);
    // Takes only TIPO 'CO' rows of the product and company, the latest by date, with the higher
    // key breaking ties.
    const QString corpo = QStringLiteral(
        " FROM FATPRECOMEDIO P WHERE P.FK_PRODUTO = :PRODUTO AND P.FK_EMPRESAS = :EMPRESA AND P.TIPO = 'CO'"
        " ORDER BY P.DATA DESC, P.PK_PRECOMEDIO DESC");
    if (servidor == KxConOracle)
        sql.Sql = QStringLiteral("SELECT CUSTOMEDIOUNIT FROM (SELECT P.CUSTOMEDIOUNIT") + corpo +
                   QStringLiteral(") WHERE ROWNUM <= 1");
    else
        sql.Sql = QStringLiteral("SELECT FIRST 1 P.CUSTOMEDIOUNIT") + corpo;
    return sql;
}

TKxDecimal TProdutoDAO::GetCustoMedioUnitario(const QString& produto, int empresa)
{
    // Uses the default connection's server type and gives zero when there is no row.
    return ProdPrimeiroValor(SqlCustoMedioUnitario(produto, empresa, ProdServidor()), QStringLiteral("CUSTOMEDIOUNIT"));
}

QString TProdutoDAO::SqlPesquisaProduto(TStatusPesquisa status)
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    // Without commercial preferences both values are 0, and the price and balance columns are left
    // out.
    const int tabPreco = pref ? pref->GetFieldAsInteger(TPrefComercial::Fk_TabPrecoProd) : 0;
    const int localEstoque = pref ? pref->GetFieldAsInteger(TPrefComercial::Fk_LocEstProd) : 0;
    return SqlPesquisaProduto(status, tabPreco, localEstoque, ProdServidor());
}

QString TProdutoDAO::SqlPesquisaProduto(TStatusPesquisa status, int tabPreco, int localEstoque,
                                        TKxServerType servidor)
{
    QString sql = QStringLiteral(
        "SELECT P.PK_PRODUTO AS \"Código\", P.DESCRICAORED AS \"Descrição Reduzida\", P.DESCRICAO AS \"Descrição\", "
        "P.PRODATIVO AS \"Situação\", P.FK_UNIDADEESTOQUE AS UN_ESTOQUE, P.FK_UNIDADEVENDA AS UN_VENDA, "
        "P.FK_UNIDADECOMPRA AS UN_COMPRA, P.CODIGOALTERNATIVO AS \"Código Alternativo\", "
        "P.CODIGOBARRA AS \"Código Barras\"");
    for (int i = 1; i <= 10; ++i)
        sql += QStringLiteral(", F%1.DESCRICAO AS FILTRO%1").arg(i);
    sql += QStringLiteral(", CA.CODIGOALTERNATIVO AS ALTERNATIVO_SECUNDARIO");
    // The price column is added only for a positive table key, written into the text as a number.
    if (tabPreco > 0)
        sql += QStringLiteral(", COALESCE((SELECT FIRST 1 PV.PRECO FROM FATPRECOVENDA PV WHERE PV.FK_TABPRECO = ") +
               ProdNum(tabPreco) + QStringLiteral(" AND PV.FK_PRODUTO = P.PK_PRODUTO AND ROWNUM <= 1), 0) AS \"Preço Venda\"");
    // The balance column is likewise added only for a positive stock place.
    if (localEstoque > 0) {
        // The latest balance: Oracle keeps it by the date, FIRST 1 elsewhere.
        if (servidor == KxConOracle)
            sql += QStringLiteral(", COALESCE((SELECT MAX(S.SALDO) KEEP (DENSE_RANK LAST ORDER BY S.DATA) "
                                  "FROM FATSALDOPRODUTO S WHERE S.FK_LOCALESTOQUE = ") +
                   ProdNum(localEstoque) + QStringLiteral(" AND S.FK_PRODUTO = P.PK_PRODUTO), 0) AS \"Saldo\"");
        else
            sql += QStringLiteral(", COALESCE((SELECT FIRST 1 S.SALDO FROM FATSALDOPRODUTO S WHERE S.FK_LOCALESTOQUE = ") +
                   ProdNum(localEstoque) +
                   QStringLiteral(" AND S.FK_PRODUTO = P.PK_PRODUTO ORDER BY S.DATA DESC), 0) AS \"Saldo\"");
    }
    sql += QStringLiteral(" FROM FATPRODUTO P");
    // Ten aliases, F1 to F10, one per product filter column, each feeding the matching FILTROn
    // column above.
    for (int i = 1; i <= 10; ++i)
        sql += QStringLiteral(" LEFT JOIN ALLFILTRO F%1 ON F%1.PK_FILTRO = P.FK_FILTRO%1").arg(i);
    // A product with several alternative codes appears once per code.
    sql += QStringLiteral(" LEFT JOIN FATPRODUTOCODALTERNATIVO CA ON CA.FK_PRODUTO = P.PK_PRODUTO");
    sql += QStringLiteral(" where 1=1 ");
    // spAtivos and spInativos keep PRODATIVO '1' or '0'; spTodos adds nothing.
    switch (status) {
    case spAtivos:
        sql += QStringLiteral(" and P.PRODATIVO='1' ");
        break;
    case spInativos:
        sql += QStringLiteral(" and P.PRODATIVO='0' ");
        break;
    case spTodos:
        break;
    }
    sql += QStringLiteral(" Order by P.Pk_Produto");
    return sql;
}

TSqlComando TProdutoDAO::SqlOrigemMercadoria(const QString& produto)
{
    // Gives one row per per-company origin of the product, with its digit shown as text.
    return {QStringLiteral("SELECT O.PK_ORIGMERCEMP AS \"Código\", ") + kProdOrigemCase +
                QStringLiteral(" AS ORIGEM FROM ORIGMERCEMPRESA O WHERE O.FK_PRODUTO = :PRODUTO ORDER BY O.PK_ORIGMERCEMP"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TProdutoDAO::SqlSugestaoCompra(const QString& locaisEstoque, const QString& grupos)
{
    // Both lists are checked before any SQL is built: a value that is not a number throws, and an
    // empty list adds no IN.
    const QString locais = ProdListaInteiros(locaisEstoque, QStringLiteral("locais de estoque"));
    const QString gruposInt = ProdListaInteiros(grupos, QStringLiteral("grupos de produtos"));
    // Groups are LEFT JOINed, but once a group list is given, its IN drops the products without a
    // group.
    QString sql = QStringLiteral(
        "SELECT DISTINCT GR.PK_GRUPOPROD, GR.DESCRICAO AS NOMEGRUPO, P.PK_PRODUTO, P.DESCRICAORED, P.ESTOQUEMIN, "
        "P.LOTECOMPRA, P.FK_UNIDADECOMPRA "
        "FROM FATPRODUTO P "
        "INNER JOIN FATPRODLOCALEST LC ON LC.FK_PRODUTO = P.PK_PRODUTO "
        "LEFT JOIN FATGRUPOPROD GR ON GR.PK_GRUPOPROD = P.FK_GRUPOPROD "
        "WHERE P.PRODATIVO = '1'");
    if (!locais.isEmpty())
        sql += QStringLiteral(" and lc.fk_localestoque in (") + locais + QStringLiteral(") ");
    if (!gruposInt.isEmpty())
        sql += QStringLiteral(" and gr.pk_grupoprod in (") + gruposInt + QStringLiteral(") ");
    return {sql, {}};
}

TSqlComando TProdutoDAO::SqlEstoqueMinimo(const QList<int>& locais, int grupo)
{
    TSqlComando comando;
    // Groups are INNER JOINed here, so products without a group never appear; DISTINCT folds the
    // stock-place rows into one.
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT P.FK_GRUPOPROD, GR.DESCRICAO AS NOMEGRUPO, P.PK_PRODUTO, P.DESCRICAORED, P.ESTOQUEMIN, "
        "P.LOTECOMPRA, P.FK_UNIDADECOMPRA "
        "FROM FATPRODUTO P "
        "INNER JOIN FATGRUPOPROD GR ON (GR.PK_GRUPOPROD = P.FK_GRUPOPROD) "
        "INNER JOIN FATPRODLOCALEST LC ON (LC.FK_PRODUTO = P.PK_PRODUTO) "
        "WHERE P.PRODATIVO = '1' ");
    // Stock places go into the text as numbers; an empty list keeps every place.
    if (!locais.isEmpty()) {
        QStringList chaves;
        for (int local : locais)
            chaves << QString::number(local);
        comando.Sql += QStringLiteral(" AND LC.FK_LOCALESTOQUE IN (%1) ").arg(chaves.join(QLatin1Char(',')));
    }
    // A group of 0 or below keeps every group.
    if (grupo > 0) {
        comando.Sql += QStringLiteral(" AND GR.PK_GRUPOPROD = :GRUPO ");
        comando.Params.insert(QStringLiteral("GRUPO"), grupo);
    }
    comando.Sql += QStringLiteral("ORDER BY P.PK_PRODUTO");
    return comando;
}
