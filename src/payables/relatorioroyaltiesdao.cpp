#include "relatorioroyaltiesdao.h"

TSqlComando TRelatorioRoyaltiesDAO::SqlRoyalties(char variante, const QDate& de, const QDate& ate, int empresa,
                                                 qint64 licenciador)
{
    const bool relatorio = variante == 'R';
    const QString base = relatorio ? QStringLiteral("(COALESCE(it.valorcontabil, 0) - COALESCE(ii.vlripi, 0))")
                                   : QStringLiteral("COALESCE(it.totalbruto, 0)");
    QString sql =
        QStringLiteral("SELECT ry.fk_clifor, fo.nome, it.fk_produto, it.descricao, ry.percentual, ry.aliqcofins, "
                       "ry.aliqpis, SUM(it.quantidade) AS quantidade, SUM(%1) AS totalbruto, "
                       "SUM(%1 * COALESCE(it.aliqicms, 0)) AS baseicms "
                       "FROM pedidonota pn "
                       "INNER JOIN notasaida ns ON ns.pk_pedidonota = pn.pk_pedidonota "
                       "INNER JOIN nota nt ON nt.pk_pedidonota = pn.pk_pedidonota "
                       "INNER JOIN itempedidonota it ON it.fk_pedidonota = pn.pk_pedidonota ")
            .arg(base);
    if (relatorio)
        sql += QStringLiteral("LEFT JOIN pedidonotaimposto ii ON ii.pk_pedidonotaimposto = it.fk_pedidonotaimposto ");
    sql += QStringLiteral("INNER JOIN produtoroyalties ry ON ry.fk_produto = it.fk_produto "
                          "INNER JOIN allclifor fo ON fo.pk_clifor = ry.fk_clifor "
                          "INNER JOIN fatopernota op ON op.pk_opernota = pn.fk_opernota "
                          "WHERE pn.fk_empresa = :EMPRESA AND ns.fk_notasaidastatus = 2 "
                          "AND (op.venda = '1' OR op.devolucao = '1') AND op.devolucao = '0' AND ");
    sql += relatorio ? QStringLiteral("nt.dataemissao") : QStringLiteral("pn.datageracao");
    sql += QStringLiteral(" BETWEEN :DE AND :ATE");
    QVariantMap params = {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}};
    if (licenciador > 0) {
        sql += QStringLiteral(" AND ry.fk_clifor = :LICENCIADOR");
        params.insert(QStringLiteral("LICENCIADOR"), licenciador);
    }
    // One licensor's rows follow each other: the report breaks and the titles sum by licensor.
    sql += QStringLiteral(" GROUP BY ry.fk_clifor, fo.nome, it.fk_produto, it.descricao, ry.percentual, "
                          "ry.aliqcofins, ry.aliqpis, op.devolucao ORDER BY ry.fk_clifor, it.fk_produto");
    return {sql, params};
}

TSqlComando TRelatorioRoyaltiesDAO::SqlCondPagtoLicenciador(qint64 licenciador)
{
    return {QStringLiteral("SELECT fk_condpagto FROM royaltiesfornecedores WHERE fk_clifor = :LICENCIADOR"),
            {{QStringLiteral("LICENCIADOR"), licenciador}}};
}

TSqlComando TRelatorioRoyaltiesDAO::SqlUltimoPeriodo(qint64 licenciador)
{
    QString sql = QStringLiteral("SELECT MAX(lg.data_fim) AS data FROM logfincpagroy lg "
                                 "INNER JOIN fincpag cp ON cp.pk_cpag = lg.fk_cpag");
    QVariantMap params;
    if (licenciador > 0) {
        sql += QStringLiteral(" WHERE cp.fk_clifor = :LICENCIADOR");
        params.insert(QStringLiteral("LICENCIADOR"), licenciador);
    }
    return {sql, params};
}

TSqlComando TRelatorioRoyaltiesDAO::SqlReferenciaLicenciador(qint64 licenciador)
{
    return {QStringLiteral("SELECT referencia FROM allclifor WHERE pk_clifor = :LICENCIADOR"),
            {{QStringLiteral("LICENCIADOR"), licenciador}}};
}

TSqlComando TRelatorioRoyaltiesDAO::SqlPeriodosProcessados(const QDate& de, const QDate& ate, qint64 licenciador)
{
    // Any shared day conflicts, a logged period lying inside the new one included.
    QString sql = QStringLiteral("SELECT DISTINCT lg.data_inicio, lg.data_fim FROM logfincpagroy lg "
                                 "INNER JOIN fincpag pg ON pg.pk_cpag = lg.fk_cpag "
                                 "WHERE lg.data_inicio <= :ATE AND lg.data_fim >= :DE");
    QVariantMap params = {{QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}};
    if (licenciador > 0) {
        sql += QStringLiteral(" AND pg.fk_clifor = :LICENCIADOR");
        params.insert(QStringLiteral("LICENCIADOR"), licenciador);
    }
    sql += QStringLiteral(" ORDER BY lg.data_inicio");
    return {sql, params};
}
