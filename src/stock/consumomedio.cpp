/*
 * Computes the average daily consumption from issue movements and can store it as minimum stock.
 * Calcula builds one grouped SQL over FATMOVESTOQUE, with one named parameter per company.
 * AlteraEstoqueMinimo updates FATPRODUTO for the rows the caller marked Seleciona, then copies the
 * new value into those rows.
 */
#include "consumomedio.h"

#include "kxconnection.h"
#include "kxmessagesink.h"
#include "kxsql.h"

#include <QStringList>

QVector<TLinhaConsumoMedio> TConsumoMedio::Calcula(const QDate& dataDe, const QDate& dataAte,
                                                   const QString& produto, const QList<int>& empresas, int casas)
{
    // The upper bound is the midnight after dataAte, compared with <, so every time on the last
    // day is included.
    QVariantMap params{{QStringLiteral("DATADE"), QDateTime(dataDe, QTime(0, 0))},
                       {QStringLiteral("DATAATE"), QDateTime(dataAte.addDays(1), QTime(0, 0))}};
    QStringList nomes;
    // Each company gets its own parameter; for companies 3 and 7 the filter reads IN (:EMP0,
    // :EMP1).
    for (int i = 0; i < empresas.size(); ++i) {
        const QString nome = QStringLiteral("EMP") + QString::number(i);
        params.insert(nome, empresas[i]);
        nomes << QLatin1Char(':') + nome;
    }
    QString sql = QStringLiteral(
        "SELECT ME.FK_PRODUTO, MAX(PR.DESCRICAORED), SUM(ME.QUANTSAIDA), "
        "MIN(CAST(ME.DATA AS DATE)), MAX(CAST(ME.DATA AS DATE)), MAX(PR.ESTOQUEMIN) "
        "FROM FATMOVESTOQUE ME "
        "INNER JOIN FATLOCALESTOQUE LE ON (LE.PK_LOCALESTOQUE = ME.FK_LOCALESTOQUE) "
        "INNER JOIN FATPRODUTO PR ON (PR.PK_PRODUTO = ME.FK_PRODUTO) "
        "WHERE ME.TIPOLANCAMENTO = 'S' AND ME.DATA >= :DATADE AND ME.DATA < :DATAATE AND LE.FK_EMPRESAS IN (");
    // With no companies the filter becomes IN (NULL), which matches no row, so the result is
    // empty.
    sql += nomes.isEmpty() ? QStringLiteral("NULL") : nomes.join(QStringLiteral(", "));
    sql += QLatin1Char(')');
    if (!produto.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ME.FK_PRODUTO = :PRODUTO");
        params.insert(QStringLiteral("PRODUTO"), produto.trimmed());
    }
    sql += QStringLiteral(" GROUP BY ME.FK_PRODUTO ORDER BY ME.FK_PRODUTO");
    QVector<TLinhaConsumoMedio> linhas;
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql, params)) {
        TLinhaConsumoMedio linha;
        linha.FK_Produto = kxsql::Text(r[0]);
        linha.Descricao = kxsql::Text(r[1]);
        linha.QtdeConsumida = r[2].isNull() ? TKxDecimal(0, 4) : r[2].value<TKxDecimal>();
        // Example: a first issue on the 3rd and a last issue on the 7th give 5 days. A product
        // issued on one day only gives 1, so the division below never divides by zero.
        linha.QtdeDias = int(r[3].toDate().daysTo(r[4].toDate())) + 1;
        linha.EstoqueMin = r[5].isNull() ? TKxDecimal(0, 4) : r[5].value<TKxDecimal>();
        linha.ConsumoMedio = linha.QtdeConsumida.Dividido(TKxDecimal::FromInt(linha.QtdeDias), casas);
        linhas << linha;
    }
    return linhas;
}

void TConsumoMedio::AlteraEstoqueMinimo(QVector<TLinhaConsumoMedio>& linhas)
{
    bool algum = false;
    for (const TLinhaConsumoMedio& l : linhas)
        algum = algum || l.Seleciona;
    // Without a selected row nothing is written.
    if (!algum) {
        Mensagem(QStringLiteral("Nenhum Produto selecionado para Alteração !!!"));
        return;
    }
    TKxConnection* conexao = GetDefaultConnection();
    kxsql::Grava(conexao, [&] {
        for (const TLinhaConsumoMedio& l : linhas)
            if (l.Seleciona)
                kxsql::Exec(conexao, QStringLiteral("UPDATE FATPRODUTO SET ESTOQUEMIN = :VALOR WHERE PK_PRODUTO = :P"),
                            {{QStringLiteral("VALOR"), QVariant::fromValue(l.ConsumoMedio)},
                             {QStringLiteral("P"), l.FK_Produto}});
    });
    // The rows change only after Grava returns, so if it throws they keep their old EstoqueMin.
    for (TLinhaConsumoMedio& l : linhas)
        if (l.Seleciona)
            l.EstoqueMin = l.ConsumoMedio;
    Mensagem(QStringLiteral("Alteração finalizada."));
}
