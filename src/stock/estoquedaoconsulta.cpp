/*
 * Builds the statements and look-ups of the stock query screens over movements, balances and
 * product registrations at places. Most filter by a list of companies through EmEmpresasConsulta
 * and keep only places flagged COMPOESALDOFISICO = '1'; a place key above 0 and a product narrow
 * them further, each adding its own bound parameter. Statement builders return text and parameters
 * in a TSqlComando for the caller to run. SaldoInicialConsulta, DescricaoLocalConsulta and
 * DescricaoProdutoLocal instead run their query at once on the default connection and return a
 * value.
 */
#include "estoquedao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QStringList>

namespace {

// "IN (:EMP0, :EMP1)" with the keys bound; a list that can match nothing
// when there are none.
QString EmEmpresasConsulta(const QList<int>& empresas, QVariantMap& params)
{
    // An empty list yields IN (NULL), which no row satisfies because a comparison with NULL is
    // never true, so no companies means no rows rather than invalid SQL.
    if (empresas.isEmpty())
        return QStringLiteral("IN (NULL)");
    QStringList nomes;
    for (int i = 0; i < empresas.size(); ++i) {
        // Keys are bound as EMP0, EMP1, … in list order, e.g. {2, 5} binds EMP0=2 and EMP1=5 and
        // returns "IN (:EMP0, :EMP1)".
        const QString nome = QStringLiteral("EMP") + QString::number(i);
        params.insert(nome, empresas[i]);
        nomes << QLatin1Char(':') + nome;
    }
    return QStringLiteral("IN (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString CondicaoTipoConsulta(const QString& tipo, const QString& coluna)
{
    // Only the exact strings "E" and "S" filter; empty, lowercase or any other value adds no
    // condition, so both kinds come back.
    if (tipo == QLatin1String("E"))
        return QStringLiteral(" AND ") + coluna + QStringLiteral(" = 'E'");
    if (tipo == QLatin1String("S"))
        return QStringLiteral(" AND ") + coluna + QStringLiteral(" = 'S'");
    return QString();
}

} // namespace

TKxDecimal TEstoqueDAO::SaldoInicialConsulta(const QString& produto, int local, const QDate& data,
                                             const QList<int>& empresas)
{
    QVariantMap params{{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("DATA"), data}};
    QString sql;
    // With a place, the result is the latest FATSALDOPRODUTO balance at that place strictly before
    // the date.
    if (local > 0) {
        params.insert(QStringLiteral("LOCAL"), local);
        sql = QStringLiteral("SELECT FIRST 1 SP.SALDO FROM FATSALDOPRODUTO SP "
                             "WHERE SP.FK_PRODUTO = :PRODUTO AND SP.FK_LOCALESTOQUE = :LOCAL AND SP.DATA < :DATA "
                             "ORDER BY SP.DATA DESC");
    } else {
        // Without a place, each distinct (product, place) registration at a composing place of the
        // companies contributes its latest balance before the date; SUM skips registrations with
        // no earlier balance, e.g. balances 5 and 3 plus one place with none give 8.
        sql = QStringLiteral(
                  "SELECT SUM((SELECT FIRST 1 SP.SALDO FROM FATSALDOPRODUTO SP "
                  "WHERE SP.FK_PRODUTO = PL.FK_PRODUTO AND SP.FK_LOCALESTOQUE = PL.FK_LOCALESTOQUE "
                  "AND SP.DATA < :DATA ORDER BY SP.DATA DESC)) "
                  "FROM (SELECT DISTINCT P.FK_PRODUTO, P.FK_LOCALESTOQUE FROM FATPRODLOCALEST P "
                  "INNER JOIN FATLOCALESTOQUE LE ON (LE.PK_LOCALESTOQUE = P.FK_LOCALESTOQUE) "
                  "WHERE P.FK_PRODUTO = :PRODUTO AND LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS ")
              + EmEmpresasConsulta(empresas, params) + QStringLiteral(") PL");
    }
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql, params);
    // No row, or a null sum when no registration has an earlier balance, gives 0 with six
    // decimals.
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return TKxDecimal(0, 6);
    return linhas[0][0].value<TKxDecimal>();
}

TSqlComando TEstoqueDAO::SQLConsultaMovimentos(const QString& produto, int local, const QDate& dataDe,
                                               const QDate& dataAte, const QString& tipo,
                                               const QList<int>& empresas)
{
    TSqlComando comando;
    // The operation comes from the linked note item when there is one, else from the internal
    // control. A movement linked to several note items can give several rows, and DISTINCT removes
    // only the identical ones.
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT LE.FK_EMPRESAS, ME.DATA, ME.FK_UNIDADEFISICA, ME.QUANTENTRADA, ME.QUANTSAIDA, "
        "ME.TIPOLANCAMENTO, ME.VLRUNITPRODUTO, ME.DOCUMENTO, ME.DESCRICAO, CLI.NOME, "
        "CAST(COALESCE(IPN.FK_OPERFISICA, CI.FK_OPERFISICA) AS VARCHAR(20)) AS OPERFISICA, ME.PK_MOVESTOQUE, "
        "PN.NUMERO "
        "FROM FATMOVESTOQUE ME "
        "INNER JOIN FATLOCALESTOQUE LE ON (LE.PK_LOCALESTOQUE = ME.FK_LOCALESTOQUE) "
        "LEFT JOIN ITEMNOTAMOVESTOQUELINK LK ON (LK.FK_MOVESTOQUE = ME.PK_MOVESTOQUE) "
        "LEFT JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA = LK.FK_ITEMNOTA) "
        "LEFT JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA) "
        "LEFT JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = PN.FK_CLIFOR) "
        "LEFT JOIN FATCONTROLEINTERNOADJ CI ON (CI.PK_CONTROLEINTERNOADJ = ME.FK_CONTROLEINTERNOADJ) "
        "WHERE ME.DATA >= :DATADE AND ME.DATA < :DATAATE AND ME.FK_PRODUTO = :PRODUTO "
        "AND LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS ")
        + EmEmpresasConsulta(empresas, comando.Params);
    if (local > 0) {
        comando.Sql += QStringLiteral(" AND ME.FK_LOCALESTOQUE = :LOCAL");
        comando.Params.insert(QStringLiteral("LOCAL"), local);
    }
    // The type condition applies to the movement's TIPOLANCAMENTO column.
    comando.Sql += CondicaoTipoConsulta(tipo, QStringLiteral("ME.TIPOLANCAMENTO"));
    // Columns 1 and 2 are the company and the date, with the movement key breaking ties.
    comando.Sql += QStringLiteral(" ORDER BY 1, 2, ME.PK_MOVESTOQUE");
    // Bounds are timestamps over a half-open period: from midnight of dataDe inclusive to midnight
    // after dataAte exclusive, e.g. a movement at 23:59 on dataAte passes while one at 00:00 the
    // next day does not.
    comando.Params.insert(QStringLiteral("DATADE"), QDateTime(dataDe, QTime(0, 0)));
    // The final day is included whatever the movement's time.
    comando.Params.insert(QStringLiteral("DATAATE"), QDateTime(dataAte.addDays(1), QTime(0, 0)));
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    return comando;
}

TSqlComando TEstoqueDAO::SQLConsultaMovimentosLote(const QString& produto, int local, const QDate& dataDe,
                                                   const QDate& dataAte, const QString& tipo)
{
    TSqlComando comando;
    QString filtro;
    // The place and type conditions are built once and appended to both branches of the union, so
    // both branches use the same :LOCAL parameter and the same type rule.
    if (local > 0) {
        filtro += QStringLiteral(" AND OP.FK_LOCALESTOQUE = :LOCAL");
        comando.Params.insert(QStringLiteral("LOCAL"), local);
    }
    filtro += CondicaoTipoConsulta(tipo, QStringLiteral("MLT.TIPO"));
    // Both branches share these columns: the lot quantity lands in ENTRADA for type 'E' and in
    // SAIDA for any other type, the other column being 0.
    const QString colunas = QStringLiteral(
        "MLT.DOCUMENTO AS ORIGEM, "
        "CASE WHEN MLT.TIPO = 'E' THEN MLT.QTDE ELSE 0 END AS ENTRADA, "
        "CASE WHEN MLT.TIPO = 'E' THEN 0 ELSE MLT.QTDE END AS SAIDA, MLT.TIPO, ");
    // The first branch reads lot movements of internal-control documents (DOCUMENTO 'CI'), dated
    // by the control header; the second reads all others as notes, dated by issue. Both match the
    // product case-insensitively and need an operation setup whose launch type equals the
    // movement's type. Casts and typed nulls line the columns up with SQLConsultaMovimentos, the
    // document kind where the unit is and the lot number where the description is; ORDER BY 12 is
    // the lot movement key.
    comando.Sql = QStringLiteral(
        "SELECT CE.FK_EMPRESAS, CAST(CE.DATA AS TIMESTAMP) AS DATA, ") + colunas + QStringLiteral(
        "CAST(CI.UNITARIO AS NUMERIC(18,4)) AS VLRUNIT, CAST(MLT.ID AS VARCHAR(20)) AS DOCUMENTO, "
        "LT.NUMEROLOTE, CAST(NULL AS VARCHAR(60)) AS NOME, CAST(CI.FK_OPERFISICA AS VARCHAR(20)), "
        "MLT.PK_MOVCTRLLOTE, CAST(NULL AS VARCHAR(20)) "
        "FROM FATMOVCTRLLOTE MLT "
        "INNER JOIN FATPRODCTRLLOTE LT ON (LT.PK_PRODCTRLLOTE = MLT.FK_PRODCTRLLOTE) "
        "INNER JOIN FATCONTROLEINTERNOADJ CI ON (CI.PK_CONTROLEINTERNOADJ = MLT.ID) "
        "INNER JOIN FATCONTROLEINTERNOEST CE ON (CE.PK_CONTROLEINTERNOEST = CI.FK_CONTROLEINTERNOEST) "
        "INNER JOIN FATOPERFISICAADJ OP ON (OP.FK_OPERFISICA = CI.FK_OPERFISICA AND OP.TIPOLANCAMENTO = MLT.TIPO) "
        "WHERE MLT.DOCUMENTO = 'CI' AND UPPER(LT.FK_PRODUTO) = UPPER(:PRODUTO) "
        "AND CE.DATA BETWEEN :DATADE AND :DATAATE") + filtro + QStringLiteral(
        " UNION ALL "
        "SELECT PN.FK_EMPRESA, CAST(N.DATAEMISSAO AS TIMESTAMP), ") + colunas + QStringLiteral(
        "CAST(IPN.VLRUNITARIO AS NUMERIC(18,4)), CAST(MLT.ID AS VARCHAR(20)), LT.NUMEROLOTE, CLI.NOMERESUMIDO, "
        "CAST(IPN.FK_OPERFISICA AS VARCHAR(20)), MLT.PK_MOVCTRLLOTE, PN.NUMERO "
        "FROM FATMOVCTRLLOTE MLT "
        "INNER JOIN FATPRODCTRLLOTE LT ON (LT.PK_PRODCTRLLOTE = MLT.FK_PRODCTRLLOTE) "
        "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = MLT.ID) "
        "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
        "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
        "AND UPPER(IPN.FK_PRODUTO) = UPPER(LT.FK_PRODUTO)) "
        "INNER JOIN FATOPERFISICAADJ OP ON (OP.FK_OPERFISICA = IPN.FK_OPERFISICA AND OP.TIPOLANCAMENTO = MLT.TIPO) "
        "LEFT JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = PN.FK_CLIFOR) "
        "WHERE MLT.DOCUMENTO <> 'CI' AND UPPER(LT.FK_PRODUTO) = UPPER(:PRODUTO) "
        "AND N.DATAEMISSAO BETWEEN :DATADE AND :DATAATE") + filtro + QStringLiteral(
        " ORDER BY 1, 2, 12");
    // Unlike SQLConsultaMovimentos, the dates are bound as plain dates under BETWEEN, both ends
    // included, and no company list is taken.
    comando.Params.insert(QStringLiteral("DATADE"), dataDe);
    comando.Params.insert(QStringLiteral("DATAATE"), dataAte);
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    return comando;
}

TSqlComando TEstoqueDAO::SQLConsultaSaldos(const QString& produto, int local, const QList<int>& empresas)
{
    TSqlComando comando;
    // Grouping by company, place and product gives one row per registration; MAX picks one value
    // per group for each descriptive column.
    comando.Sql = QStringLiteral(
        "SELECT LE.FK_EMPRESAS, PL.FK_LOCALESTOQUE, MAX(LE.DESCRICAO), MAX(EMP.NOME), PL.FK_PRODUTO, "
        "MAX(PR.FK_UNIDADEESTOQUE), MAX(PL.ENDERECOFISICO), MAX(PR.DESCRICAO) "
        "FROM FATPRODLOCALEST PL "
        "INNER JOIN FATLOCALESTOQUE LE ON (LE.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE) "
        "INNER JOIN FATPRODUTO PR ON (PR.PK_PRODUTO = PL.FK_PRODUTO) "
        "LEFT JOIN VIEWALLEMPRESAS EMP ON (EMP.PK_EMPRESAS = LE.FK_EMPRESAS) "
        "WHERE LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS ")
        + EmEmpresasConsulta(empresas, comando.Params);
    // A blank product lists every product registered at the matching places.
    if (!produto.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND PL.FK_PRODUTO = :PRODUTO");
        comando.Params.insert(QStringLiteral("PRODUTO"), produto.trimmed());
    }
    if (local > 0) {
        comando.Sql += QStringLiteral(" AND PL.FK_LOCALESTOQUE = :LOCAL");
        comando.Params.insert(QStringLiteral("LOCAL"), local);
    }
    comando.Sql += QStringLiteral(" GROUP BY LE.FK_EMPRESAS, PL.FK_LOCALESTOQUE, PL.FK_PRODUTO "
                                  "ORDER BY LE.FK_EMPRESAS, PL.FK_LOCALESTOQUE, PL.FK_PRODUTO");
    return comando;
}

// Only places of the one company that compose the physical balance, by key.
TSqlComando TEstoqueDAO::SQLPesquisaLocalMov(int empresa)
{
    return {QStringLiteral("SELECT LE.PK_LOCALESTOQUE AS CODIGO, LE.DESCRICAO FROM FATLOCALESTOQUE LE "
                           "WHERE LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS = :EMPRESA "
                           "ORDER BY LE.PK_LOCALESTOQUE"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TEstoqueDAO::SQLPesquisaLocalSaldo(const QList<int>& empresas)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT LE.FK_EMPRESAS AS EMPRESA, LE.PK_LOCALESTOQUE AS CODIGO, LE.DESCRICAO "
                                 "FROM FATLOCALESTOQUE LE WHERE LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS ")
        + EmEmpresasConsulta(empresas, comando.Params)
        + QStringLiteral(" ORDER BY LE.FK_EMPRESAS, LE.PK_LOCALESTOQUE");
    return comando;
}

TSqlComando TEstoqueDAO::SQLPesquisaProdutoLocal(int local, const QList<int>& empresas, bool soAtivos)
{
    TSqlComando comando;
    // DISTINCT keeps one row per product when it is registered at several places. Places here are
    // matched by company only, without the COMPOESALDOFISICO condition the other look-ups add.
    comando.Sql = QStringLiteral("SELECT DISTINCT P.PK_PRODUTO AS CODIGO, P.DESCRICAORED, P.CODIGOALTERNATIVO "
                                 "FROM FATPRODUTO P "
                                 "INNER JOIN FATPRODLOCALEST PL ON (PL.FK_PRODUTO = P.PK_PRODUTO) "
                                 "INNER JOIN FATLOCALESTOQUE LE ON (LE.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE) "
                                 "WHERE LE.FK_EMPRESAS ")
        + EmEmpresasConsulta(empresas, comando.Params);
    if (soAtivos)
        comando.Sql += QStringLiteral(" AND P.PRODATIVO = '1'");
    if (local > 0) {
        comando.Sql += QStringLiteral(" AND PL.FK_LOCALESTOQUE = :LOCAL");
        comando.Params.insert(QStringLiteral("LOCAL"), local);
    }
    comando.Sql += QStringLiteral(" ORDER BY 1");
    return comando;
}

TSqlComando TEstoqueDAO::SQLPesquisaProdutoSaldo(int local, const QList<int>& empresas)
{
    TSqlComando comando;
    // There is no DISTINCT: a product appears once per place it is registered at, which is why the
    // company, place and shelf address columns are returned.
    comando.Sql = QStringLiteral("SELECT P.PK_PRODUTO AS CODIGO, P.CODIGOBARRA, P.DESCRICAORED, P.CODIGOALTERNATIVO, "
                                 "LE.FK_EMPRESAS AS EMPRESA, PL.FK_LOCALESTOQUE AS LOCAL, PL.ENDERECOFISICO "
                                 "FROM FATPRODUTO P "
                                 "INNER JOIN FATPRODLOCALEST PL ON (PL.FK_PRODUTO = P.PK_PRODUTO) "
                                 "INNER JOIN FATLOCALESTOQUE LE ON (LE.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE) "
                                 "WHERE P.PRODATIVO = '1' AND LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS ")
        + EmEmpresasConsulta(empresas, comando.Params);
    if (local > 0) {
        comando.Sql += QStringLiteral(" AND PL.FK_LOCALESTOQUE = :LOCAL");
        comando.Params.insert(QStringLiteral("LOCAL"), local);
    }
    comando.Sql += QStringLiteral(" ORDER BY LE.FK_EMPRESAS, PL.FK_LOCALESTOQUE, P.PK_PRODUTO");
    return comando;
}

QString TEstoqueDAO::DescricaoLocalConsulta(int local, const QList<int>& empresas)
{
    TSqlComando comando;
    // A place that exists but belongs to another company, or does not compose the balance, reads
    // as absent and gives an empty string.
    comando.Sql = QStringLiteral("SELECT LE.DESCRICAO FROM FATLOCALESTOQUE LE WHERE LE.PK_LOCALESTOQUE = :LOCAL "
                                 "AND LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS ")
        + EmEmpresasConsulta(empresas, comando.Params);
    comando.Params.insert(QStringLiteral("LOCAL"), local);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

std::optional<QString> TEstoqueDAO::DescricaoProdutoLocal(const QString& produto, int local,
                                                          const QList<int>& empresas)
{
    TSqlComando comando;
    // FIRST 1 because the product may be registered at several matching places; every such row
    // carries the same product description.
    comando.Sql = QStringLiteral("SELECT FIRST 1 P.DESCRICAORED FROM FATPRODUTO P "
                                 "INNER JOIN FATPRODLOCALEST PL ON (PL.FK_PRODUTO = P.PK_PRODUTO) "
                                 "INNER JOIN FATLOCALESTOQUE LE ON (LE.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE) "
                                 "WHERE P.PK_PRODUTO = :PRODUTO AND P.PRODATIVO = '1' "
                                 "AND LE.COMPOESALDOFISICO = '1' AND LE.FK_EMPRESAS ")
        + EmEmpresasConsulta(empresas, comando.Params);
    comando.Params.insert(QStringLiteral("PRODUTO"), produto.trimmed());
    if (local > 0) {
        comando.Sql += QStringLiteral(" AND PL.FK_LOCALESTOQUE = :LOCAL");
        comando.Params.insert(QStringLiteral("LOCAL"), local);
    }
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    // nullopt, not an empty string, marks a product that is missing, inactive or not registered at
    // a matching place, so a blank description stays distinguishable.
    if (linhas.isEmpty())
        return std::nullopt;
    return kxsql::Text(linhas[0][0]).trimmed();
}
