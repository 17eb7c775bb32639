/*
 * Builds the SQL that lists billed outgoing notes with their status text, generation date, party
 * key and party name. Both queries share one SELECT and differ only in their extra filters and
 * ordering.
 */
#include "financeironotasaidadao.h"

namespace financeironotasaidadao {

const QString kSelect = QStringLiteral(
    "SELECT PN.PK_PEDIDONOTA, PN.NUMERO, ST.DESCRICAO, PN.DATAGERACAO, PN.FK_CLIFOR, C.NOME "
    "FROM NOTASAIDA NS "
    "INNER JOIN NOTASAIDASTATUS ST ON ST.PK_NOTASAIDASTATUS = NS.FK_NOTASAIDASTATUS "
    "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
    "INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
    "WHERE NS.FK_NOTASAIDASTATUS = 2");

} // namespace financeironotasaidadao

TSqlComando TFinanceiroNotaSaidaDAO::SqlNotasFaturadas()
{
    return {financeironotasaidadao::kSelect + QStringLiteral(" ORDER BY PN.PK_PEDIDONOTA DESC"), {}};
}

TSqlComando TFinanceiroNotaSaidaDAO::SqlNotasFaturadasPeriodo(int empresa, const QDate& de, const QDate& ate,
                                                               TOrdem ordem)
{
    static const char* const ordens[] = {"PN.PK_PEDIDONOTA", "PN.NUMERO", "PN.DATAGERACAO"};
    // An order outside the enum falls back to index 0, the key column. For example, a value of 5
    // sorts by PN.PK_PEDIDONOTA.
    const int indice = ordem >= orId && ordem <= orEmissao ? int(ordem) : 0;
    // Only a column name from the fixed table is spliced into the text, while company and dates
    // are bound as parameters. The cast to DATE lets rows generated late on the end date still
    // match.
    return {financeironotasaidadao::kSelect +
                QStringLiteral(" AND PN.FK_EMPRESA = :EMPRESA AND CAST(PN.DATAGERACAO AS DATE) BETWEEN :DE AND :ATE "
                               "ORDER BY %1 DESC")
                    .arg(QString::fromLatin1(ordens[indice])),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}}};
}
