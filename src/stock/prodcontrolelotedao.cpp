/*
 * Builds the parameterized SQL, each statement returned as a TSqlComando with its named
 * parameters, that the lot handle runs over lot-controlled items, lots and lot movements. A lot's
 * balance is computed from FATMOVCTRLLOTE. Type 'E' adds and every other type subtracts. The
 * balance is used either as the correlated subquery kSaldo inside a lot query or as the standalone
 * SQLSaldoLote. Whether lots are found and ordered by internal number is read from the general
 * configuration at each build through GeraNumLoteInterno, so a changed setting affects the next
 * statement built.
 */
#include "prodcontrolelotedao.h"

#include "config.h"

namespace prodcontrolelotedao {

// Correlated to the outer alias LT, so it only works inside a query that names FATPRODCTRLLOTE as
// LT. COALESCE turns a lot with no movements into 0 rather than NULL. For example, movements E 10,
// S 3 and S 2 give 5.
const QString kSaldo = QStringLiteral(
    "(SELECT COALESCE(SUM(CASE WHEN M.TIPO = 'E' THEN M.QTDE ELSE -M.QTDE END), 0) "
    "FROM FATMOVCTRLLOTE M WHERE M.FK_PRODCTRLLOTE = LT.PK_PRODCTRLLOTE)");

} // namespace prodcontrolelotedao

bool TProdControleLoteDAO::GeraNumLoteInterno()
{
    // Only the exact text 1 after trimming counts. An empty or absent setting, or any other text,
    // means lot numbers alone.
    return GetConfigGeral()->GetValue(QStringLiteral("GerarNumLoteInterno")).toString().trimmed() == QLatin1String("1");
}

TSqlComando TProdControleLoteDAO::SQLProdutosControleLote(const QString& tipoLancamento, const QString& origem,
                                                          qint64 documento, bool ambosSentidos)
{
    TSqlComando comando;
    // DOCUMENTO is bound in every branch, while TIPO is bound only where the SQL text refers to
    // it.
    comando.Params.insert(QStringLiteral("DOCUMENTO"), documento);
    const QString colunas = QStringLiteral(
        "SELECT I.FK_PRODUTO, P.FK_UNIDADEESTOQUE AS UNIDESTOQUE, P.DESCRICAORED AS DESCRICAO, ");
    // SELECIONADO is a zero placeholder cast to the quantity type. fk_localestoque stays at index
    // 5 in every form, and LocalDaOutraPonta reads it by that position.
    const QString selecionado = QStringLiteral("CAST(0 AS NUMERIC(18,4)) AS SELECIONADO, M.FK_LOCALESTOQUE");
    if (origem == QLatin1String("CI") || origem == QLatin1String("RM")) {
        const bool rm = origem == QLatin1String("RM");
        // TIPOLANCAMENTO is an empty one-character text here, so rows of this branch carry no
        // direction. The RM key column comes before it, so positions after index 5 differ between
        // forms.
        comando.Sql = colunas + QStringLiteral("CAST(SUM(I.QTDEENTREGUE) AS NUMERIC(18,4)) AS QTDE, ") + selecionado +
                      (rm ? QStringLiteral(", I.FK_CONTROLEINTERNOEST") : QString()) +
                      QStringLiteral(", CAST('' AS VARCHAR(1)) AS TIPOLANCAMENTO FROM FATCONTROLEINTERNOADJ I ");
        // RM reaches the internal control items through the link table from the requisition's
        // items, so DOCUMENTO is the requisition's key.
        if (rm)
            comando.Sql += QStringLiteral("INNER JOIN RMITEMLINKCTLITEM RL ON RL.FK_CTLITEM = I.PK_CONTROLEINTERNOADJ "
                                          "INNER JOIN RMITEM RI ON RI.PK_RMITEM = RL.FK_RMITEM ");
        comando.Sql += QStringLiteral("INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = I.FK_PRODUTO "
                                      "INNER JOIN FATOPERFISICAADJ M ON M.FK_OPERFISICA = I.FK_OPERFISICA "
                                      "AND M.TIPOLANCAMENTO = :TIPO "
                                      "INNER JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE WHERE ");
        // The same :DOCUMENTO parameter filters the requisition in RM and the internal control
        // document in CI.
        comando.Sql += rm ? QStringLiteral("RI.FK_RM = :DOCUMENTO ") : QStringLiteral("I.FK_CONTROLEINTERNOEST = :DOCUMENTO ");
        comando.Sql += QStringLiteral("AND P.CONTROLELOTE = '1' AND M.FK_LOCALESTOQUE IS NOT NULL "
                                      "GROUP BY I.FK_PRODUTO, P.FK_UNIDADEESTOQUE, P.DESCRICAORED, M.FK_LOCALESTOQUE") +
                       (rm ? QStringLiteral(", I.FK_CONTROLEINTERNOEST") : QString());
        comando.Params.insert(QStringLiteral("TIPO"), tipoLancamento);
        return comando;
    }
    comando.Sql = colunas + QStringLiteral("CAST(SUM(I.QUANTIDADE) AS NUMERIC(18,4)) AS QTDE, ") + selecionado +
                  QStringLiteral(", M.TIPOLANCAMENTO FROM ITEMPEDIDONOTA I "
                                 "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = I.FK_PRODUTO "
                                 "INNER JOIN FATOPERFISICAADJ M ON M.FK_OPERFISICA = I.FK_OPERFISICA ");
    // The TIPO condition is appended to the join's ON clause, so it limits which operation rows
    // join. Without it both directions join, and grouping by TIPOLANCAMENTO yields one row per
    // direction. For example, a product with an entry line and an exit line at one place gives two
    // rows.
    if (!ambosSentidos) {
        comando.Sql += QStringLiteral("AND M.TIPOLANCAMENTO = :TIPO ");
        comando.Params.insert(QStringLiteral("TIPO"), tipoLancamento);
    }
    // Items whose place is null or not found in FATLOCALESTOQUE drop out through the inner join
    // and the IS NOT NULL filter.
    comando.Sql += QStringLiteral("INNER JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE "
                                  "WHERE I.FK_PEDIDONOTA = :DOCUMENTO AND P.CONTROLELOTE = '1' "
                                  "AND M.FK_LOCALESTOQUE IS NOT NULL "
                                  "GROUP BY I.FK_PRODUTO, P.FK_UNIDADEESTOQUE, P.DESCRICAORED, M.FK_LOCALESTOQUE, "
                                  "M.TIPOLANCAMENTO");
    return comando;
}

TSqlComando TProdControleLoteDAO::SQLLotesDisponiveis(const QStringList& produtos, const QList<int>& locais,
                                                      const QString& numeroLote)
{
    using prodcontrolelotedao::kSaldo;
    TSqlComando comando;
    QStringList marcas;
    // Each product gets its own named parameter, so two products give IN (:PRODUTO0, :PRODUTO1).
    for (int i = 0; i < produtos.size(); ++i) {
        marcas << QStringLiteral(":PRODUTO%1").arg(i);
        comando.Params.insert(QStringLiteral("PRODUTO%1").arg(i), produtos[i]);
    }
    // An empty product list becomes IN (NULL), which matches no lot, instead of an invalid empty
    // IN list.
    if (marcas.isEmpty())
        marcas << QStringLiteral("NULL");
    // CarregaLotes reads these columns by position: 0 number, 1 internal number, 2 balance, 4
    // product, 5 guarantee, 6 packaging, 7 classification, 8 place, 10 key, 13 supplier. Their
    // order must stay as it is.
    comando.Sql = QStringLiteral("SELECT LT.NUMEROLOTE, LT.NUMLOTEINTERNO, CAST(") + kSaldo +
                  QStringLiteral(" AS NUMERIC(18,4)) AS QTDEDISPONIVEL, P.FK_UNIDADEESTOQUE, LT.FK_PRODUTO, "
                                 "LT.DATAGARANTIA, LT.TIPOEMBALAGEM, LT.CLASSIFICACAO, LT.FK_LOCALESTOQUE, "
                                 "CAST(0 AS NUMERIC(18,4)) AS QTDESELEC, LT.PK_PRODCTRLLOTE, L.DESCRICAO AS DESCLOCAL, "
                                 "F.NOME AS FORNECEDOR, LT.FK_CLIFOR FROM FATPRODCTRLLOTE LT "
                                 "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = LT.FK_PRODUTO "
                                 "LEFT JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = LT.FK_LOCALESTOQUE "
                                 "LEFT JOIN ALLCLIFOR F ON F.PK_CLIFOR = LT.FK_CLIFOR "
                                 "WHERE LT.FK_PRODUTO IN (") +
                  marcas.join(QStringLiteral(", ")) + QStringLiteral(") ");
    // An empty place list adds no place filter, so lots at every place qualify.
    if (!locais.isEmpty()) {
        QStringList lugares;
        for (int i = 0; i < locais.size(); ++i) {
            lugares << QStringLiteral(":LOCAL%1").arg(i);
            comando.Params.insert(QStringLiteral("LOCAL%1").arg(i), locais[i]);
        }
        comando.Sql += QStringLiteral("AND LT.FK_LOCALESTOQUE IN (") + lugares.join(QStringLiteral(", ")) +
                       QStringLiteral(") ");
    }
    if (!numeroLote.isEmpty()) {
        comando.Sql += QStringLiteral("AND LT.NUMEROLOTE = :NUMERO ");
        comando.Params.insert(QStringLiteral("NUMERO"), numeroLote);
    }
    // The balance subquery is repeated as a filter, so only lots with a positive balance come
    // back. Ties on the chosen number are ordered by key.
    comando.Sql += QStringLiteral("AND ") + kSaldo + QStringLiteral(" > 0 ORDER BY ") +
                   (GeraNumLoteInterno() ? QStringLiteral("LT.NUMLOTEINTERNO") : QStringLiteral("LT.NUMEROLOTE")) +
                   QStringLiteral(", LT.PK_PRODCTRLLOTE");
    return comando;
}

TSqlComando TProdControleLoteDAO::SQLLoteProduto(const QString& produto, const QString& numeroLote, int local)
{
    TSqlComando comando;
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    comando.Params.insert(QStringLiteral("NUMERO"), numeroLote);
    // In internal-number mode the place is neither bound nor filtered, and one :NUMERO value may
    // match either number column. Otherwise product, place and lot number must all match. Ordering
    // by key makes the first row the lowest key.
    if (GeraNumLoteInterno()) {
        comando.Sql = QStringLiteral("SELECT * FROM FATPRODCTRLLOTE WHERE FK_PRODUTO = :PRODUTO "
                                     "AND (NUMLOTEINTERNO = :NUMERO OR NUMEROLOTE = :NUMERO) "
                                     "ORDER BY PK_PRODCTRLLOTE");
    } else {
        comando.Sql = QStringLiteral("SELECT * FROM FATPRODCTRLLOTE WHERE FK_PRODUTO = :PRODUTO "
                                     "AND FK_LOCALESTOQUE = :LOCAL AND NUMEROLOTE = :NUMERO "
                                     "ORDER BY PK_PRODCTRLLOTE");
        comando.Params.insert(QStringLiteral("LOCAL"), local);
    }
    return comando;
}

TSqlComando TProdControleLoteDAO::SQLSaldoLote(qint64 lote)
{
    TSqlComando comando;
    // An aggregate without GROUP BY always returns exactly one row, 0 when the lot has no
    // movements. It uses the same sign rule as kSaldo.
    comando.Sql = QStringLiteral("SELECT CAST(COALESCE(SUM(CASE WHEN TIPO = 'E' THEN QTDE ELSE -QTDE END), 0) "
                                 "AS NUMERIC(18,4)) FROM FATMOVCTRLLOTE WHERE FK_PRODCTRLLOTE = :LOTE");
    comando.Params.insert(QStringLiteral("LOTE"), lote);
    return comando;
}
