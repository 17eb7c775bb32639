/*
 * Rebuilds stock movements, balances and average costs either for one product or for every
 * movement from a fixed day on. It reads the affected movements with all their current columns,
 * deletes their average-cost rows, the movements and the balances, then re-inserts each movement
 * with its original values, key included. Right after each insert it posts that movement's average
 * cost through TMovEstoqueDAO::ExecutaPrecoMedio.
 */
#include "patchtabsaldoproduto.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "patchvalor.h"
#include "kxvalues.h"
#include "movestoquedao.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// The stock movement's columns as the database holds them today.
QStringList ColunasMovimento(TKxConnection* conexao)
{
    // The column names are spliced into SQL text, so each must look like a plain identifier. A
    // mismatch throws before Executa has selected or deleted anything.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    QStringList colunas;
    // Reads the columns from the database's own catalogue in declared order, so the insert lists
    // exactly the columns the table has now, in the same order as the select.
    for (const kxsql::TRow& linha :
         kxsql::Select(conexao, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                               "WHERE RDB$RELATION_NAME = 'FATMOVESTOQUE' ORDER BY RDB$FIELD_POSITION"))) {
        const QString coluna = kxsql::Text(linha[0]).trimmed();
        if (!identificador.match(coluna).hasMatch())
            throw EKxError(QStringLiteral("Nome de coluna inválido: \"%1\".").arg(coluna));
        colunas << coluna;
    }
    return colunas;
}

} // namespace

TPatchTabSaldoProduto::TPatchTabSaldoProduto() : TCustomPatch(1, QStringLiteral("Correção da tabela de saldo de produto"))
{
}

void TPatchTabSaldoProduto::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    // The product code is trimmed and uppercased. An empty code switches to the date filter over
    // all products.
    const QString produto = Produto.trimmed().toUpper();
    const QStringList colunas = ColunasMovimento(conexao);
    // Movements after the day of the last change of rules, or every one of the product.
    const QDateTime depoisDe(QDate(2016, 11, 16), QTime(0, 0));
    const QString filtro = produto.isEmpty() ? QStringLiteral("M.DATA >= :DATA") : QStringLiteral("M.FK_PRODUTO = :PRODUTO");
    const QVariantMap parametros = produto.isEmpty() ? QVariantMap{{QStringLiteral("DATA"), depoisDe}}
                                                     : QVariantMap{{QStringLiteral("PRODUTO"), produto}};
    QStringList selecao;
    for (const QString& coluna : colunas)
        selecao << QStringLiteral("M.") + coluna;
    // The company key is selected first, so column i of colunas is row field i + 1, which is why
    // every column index below is shifted by one. Ordering by date and then key makes the average
    // costs post in chronological order.
    const QVector<kxsql::TRow> movimentos = kxsql::Select(
        conexao,
        QStringLiteral("SELECT L.FK_EMPRESAS, %1 FROM FATMOVESTOQUE M "
                       "JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE WHERE %2 "
                       "ORDER BY M.DATA, M.PK_MOVESTOQUE")
            .arg(selecao.join(QStringLiteral(", ")), filtro),
        parametros);
    // The maximum holds ten steps more than the movements, and only the movements advance it here.
    IniciaProgresso(movimentos.size() + 10);

    // The movements are already held in memory, so deleting them now loses nothing. Average-cost
    // rows go first because they reference movements by key, and the balance table is filtered by
    // a date without time.
    if (produto.isEmpty()) {
        kxsql::Exec(conexao,
                    QStringLiteral("DELETE FROM FATPRECOMEDIO WHERE FK_MOVESTOQUE IN "
                                   "(SELECT M.PK_MOVESTOQUE FROM FATMOVESTOQUE M WHERE M.DATA >= :DATA)"),
                    parametros);
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATMOVESTOQUE M WHERE M.DATA >= :DATA"), parametros);
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATSALDOPRODUTO WHERE DATA >= :DATA"),
                    {{QStringLiteral("DATA"), depoisDe.date()}});
    } else {
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATPRECOMEDIO WHERE FK_PRODUTO = :PRODUTO"), parametros);
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATMOVESTOQUE WHERE FK_PRODUTO = :PRODUTO"), parametros);
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATSALDOPRODUTO WHERE FK_PRODUTO = :PRODUTO"), parametros);
    }

    QStringList nomesParametros;
    for (int i = 0; i < colunas.size(); ++i)
        nomesParametros << QStringLiteral(":C%1").arg(i);
    // Builds placeholders ":C0", ":C1", … in column order. The values map uses the same names
    // without the colon.
    const QString insere = QStringLiteral("INSERT INTO FATMOVESTOQUE (%1) VALUES (%2)")
                               .arg(colunas.join(QStringLiteral(", ")), nomesParametros.join(QStringLiteral(", ")));
    const int cPk = colunas.indexOf(QStringLiteral("PK_MOVESTOQUE")) + 1;
    const int cProduto = colunas.indexOf(QStringLiteral("FK_PRODUTO")) + 1;
    const int cData = colunas.indexOf(QStringLiteral("DATA")) + 1;
    const int cTipo = colunas.indexOf(QStringLiteral("TIPOLANCAMENTO")) + 1;
    const int cEntrada = colunas.indexOf(QStringLiteral("QUANTENTRADA")) + 1;
    const int cSaida = colunas.indexOf(QStringLiteral("QUANTSAIDA")) + 1;
    const int cUnitario = colunas.indexOf(QStringLiteral("VLRUNITPRODUTO")) + 1;
    for (const kxsql::TRow& movimento : movimentos) {
        QVariantMap valores;
        for (int i = 0; i < colunas.size(); ++i)
            valores[QStringLiteral("C%1").arg(i)] = movimento[i + 1];
        kxsql::Exec(conexao, insere, valores);
        // The database rebuilds the balance; the average cost is posted here.
        const bool entrada = kxsql::Text(movimento[cTipo]).trimmed() == QLatin1String("E");
        // A movement of type "E" is posted as "CO" with its entry quantity. Any other type is
        // posted as "VE" with its exit quantity. The company comes from the joined stock location,
        // and the reinserted key links the average-cost row to the movement.
        TMovEstoqueDAO::ExecutaPrecoMedio(movimento[0].toLongLong(), 0, movimento[cData].toDateTime().date(), 0, 0,
                                          kxsql::Text(movimento[cProduto]),
                                          entrada ? QStringLiteral("CO") : QStringLiteral("VE"),
                                          PatchDecimal(entrada ? movimento[cEntrada] : movimento[cSaida]),
                                          PatchDecimal(movimento[cUnitario]), kxsql::Key(movimento[cPk]));
        Avanca();
    }
}
