/*
 * Builds the billing summary statements from shared pieces. Corpo gives the joins and kFatia the
 * instalment share that both statements multiply by. Condicoes gives the filters and also stores
 * the company and date parameters in the command it is handed. SQLProdutos and SQLHierarquias are
 * plain look-ups without parameters.
 */
#include "relatorioresumofaturamentodao.h"

#include "erpinfo.h"
#include "runtimesession.h"

namespace relatorioresumofaturamentodao {

// The instalment's share of the note; a note without total shares nothing.
const QString kFatia =
    QStringLiteral("CAST(C.VALORPARCELA / NULLIF(PN.TOTALGERAL, 0) AS NUMERIC(14, 4))");

// The joins and conditions both statements share.
QString Corpo()
{
    // Each item meets every receivable instalment of its note, so an item appears once per
    // instalment. Notes without a NOTASAIDA row are dropped.
    return QStringLiteral(
        " FROM ITEMPEDIDONOTA I"
        " INNER JOIN FINCREC C ON C.FK_ORIGEMDOCID = I.FK_PEDIDONOTA"
        " INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA"
        " INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA");
}

QString Condicoes(TSqlComando& sql, int filtro, bool porVencimento, const QDate& inicio, const QDate& fim)
{
    // Notes with status 4 are left out.
    QString where = QStringLiteral(" WHERE NS.FK_NOTASAIDASTATUS <> 4 AND C.FK_EMPRESAS = :EMPRESA");
    // fiContratos keeps instalments whose description carries the contract marker. fiPedidosNotas
    // keeps the rest, null descriptions included. fiTodos, or any other value, adds no condition.
    if (filtro == TRelatorioResumoFaturamentoDAO::fiContratos)
        where += QStringLiteral(" AND C.DESCRICAO LIKE '%REF.CONTRATO(S)%'");
    else if (filtro == TRelatorioResumoFaturamentoDAO::fiPedidosNotas)
        where += QStringLiteral(" AND (C.DESCRICAO IS NULL OR C.DESCRICAO NOT LIKE '%REF.CONTRATO(S)%')");
    where += porVencimento ? QStringLiteral(" AND C.DTVENCIMENTO BETWEEN :DATAINICIAL AND :DATAFINAL")
                           : QStringLiteral(" AND C.DTEMISSAO BETWEEN :DATAINICIAL AND :DATAFINAL");
    // The values go into the caller's command, which is why it is taken by reference; the returned
    // text only names them. BETWEEN includes both dates.
    sql.Params.insert(QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    sql.Params.insert(QStringLiteral("DATAINICIAL"), inicio);
    sql.Params.insert(QStringLiteral("DATAFINAL"), fim);
    return where;
}

}  // namespace relatorioresumofaturamentodao

QString TRelatorioResumoFaturamentoDAO::SQLProdutos()
{
    return QStringLiteral("SELECT * FROM FATPRODUTO ORDER BY FK_GRUPOPROD, PK_PRODUTO");
}

TSqlComando TRelatorioResumoFaturamentoDAO::SQLItensFaturados(int filtro, bool porVencimento, const QDate& inicio,
                                                              const QDate& fim)
{
    TSqlComando sql;
    // Example: an instalment of 250 on a note of 1000 gives a share of 0.2500, so a unit value of
    // 40 gives TOTAL 10. When the note total is 0 the share is null.
    sql.Sql = QStringLiteral("SELECT I.QUANTIDADE, I.VLRUNITARIO, I.FK_PEDIDONOTA, I.FK_PRODUTO, I.PK_ITEMPEDIDONOTA, "
                             "I.VLRUNITARIO * ") +
              relatorioresumofaturamentodao::kFatia + QStringLiteral(" AS TOTAL") + relatorioresumofaturamentodao::Corpo() +
              relatorioresumofaturamentodao::Condicoes(sql, filtro, porVencimento, inicio, fim);
    return sql;
}

TSqlComando TRelatorioResumoFaturamentoDAO::SQLResumoHierarquia(int filtro, bool porVencimento, const QDate& inicio,
                                                                const QDate& fim)
{
    TSqlComando sql;
    // The LEFT JOIN keeps products without a level, with HIERARQUIA null. The inner join on
    // FATPRODUTO drops items whose product is not there.
    sql.Sql = QStringLiteral("SELECT H.HIERARQUIA, P.PK_PRODUTO, P.DESCRICAO, SUM(I.VALORCONTABIL * ") + relatorioresumofaturamentodao::kFatia +
              QStringLiteral(") AS TOTAL") + relatorioresumofaturamentodao::Corpo() +
              QStringLiteral(" INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = I.FK_PRODUTO"
                             " LEFT JOIN PRODUTOHIERARQUIA H ON H.PK_PRODUTOHIERARQUIA = P.FK_PRODUTOHIERARQUIA") +
              relatorioresumofaturamentodao::Condicoes(sql, filtro, porVencimento, inicio, fim) +
              QStringLiteral(" GROUP BY H.HIERARQUIA, P.PK_PRODUTO, P.DESCRICAO");
    return sql;
}

QString TRelatorioResumoFaturamentoDAO::SQLHierarquias()
{
    return QStringLiteral("SELECT H.HIERARQUIA, H.DESCRICAO FROM PRODUTOHIERARQUIA H ORDER BY H.HIERARQUIA");
}
