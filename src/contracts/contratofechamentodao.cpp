#include "contratofechamentodao.h"

QString TContratoFechamentoDAO::DataSQL(const QDate& data)
{
    return QLatin1Char('\'') + data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString TContratoFechamentoDAO::GetSQLContratos(int empresa, const TFiltroFechamento& filtro)
{
    const QString inicial = DataSQL(filtro.DataInicial);
    QString sql = QStringLiteral(
        "SELECT DISTINCT ctr.fk_clifor, cli.nome, ctr.cobrancapelamatriz AS NFPelaMatriz, cli.fk_matriz, "
        "mat.nome AS Matriz, ctr.pk_Contrato, ctr.numeroContrato, ctr.datainiciovalidade, "
        "ctr.geranotacontrato AS NfPorContrato, ctr.gerarnotaseparada AS NfPorItem, qh.descricao AS Quadro, "
        "qh.horainicio || '-' || qh.horafim AS PeriodoNormal, "
        "qh.de1 || '-' || qh.ate1 AS PeriodoFaixa1, qh.de2 || '-' || qh.ate2 AS PeriodoFaixa2, "
        "qh.de3 || '-' || qh.ate3 AS PeriodoFaixa3, "
        "COALESCE(qh.perc1, 0) AS perc1, COALESCE(qh.perc2, 0) AS perc2, COALESCE(qh.perc3, 0) AS perc3, "
        "COALESCE(qh.percfds, 0) AS percfds, "
        "it.Fk_produto, prd.descricao AS DescProd, it.diavencimentofatura AS DiaVencimento, "
        "it.quantidade AS qtde, it.valorliquido AS VlrLiq, "
        "COALESCE((SELECT SUM(ap.horasnormais) FROM contratoitemapuracao ap "
        "  INNER JOIN contratoitemcobranca cb ON cb.pk_contratoitemcobranca = ap.fk_contratoitemcobranca "
        "  WHERE cb.fk_itemcobranca = it.pk_contratoitem AND cb.fk_itempedidonota <> 0), 0) AS QtdeAcumulada, "
        "it.precounitario AS VlrUnit, it.precocusto AS VlrAdic, "
        "it.precounitario * (1 + COALESCE(qh.percfds, 0) / 100) AS VlrFDS, "
        "it.precounitario * (1 + COALESCE(qh.perc1, 0) / 100) AS VlrFaixa1, "
        "it.precounitario * (1 + COALESCE(qh.perc2, 0) / 100) AS VlrFaixa2, "
        "it.precounitario * (1 + COALESCE(qh.perc3, 0) / 100) AS VlrFaixa3, "
        "it.fk_PERIODOCOBRANCA, it.pk_contratoitem, tp.descricao AS TipoContrato, "
        "COALESCE(per.incremento, 1) AS MesesContrato "
        "FROM contrato ctr "
        "INNER JOIN contratoitem it ON it.fk_contrato = ctr.pk_contrato "
        "INNER JOIN allclifor cli ON cli.pk_clifor = ctr.fk_clifor "
        "LEFT JOIN allclifor mat ON mat.pk_clifor = cli.fk_matriz "
        "LEFT JOIN quadrohorario qh ON qh.pk_quadrohorario = ctr.fk_quadrohorario "
        "LEFT JOIN fatproduto prd ON prd.pk_produto = it.fk_produto "
        "LEFT JOIN contratotipo tp ON tp.pk_contratotipo = ctr.fk_contratotipo "
        "LEFT JOIN contratoperiodocobranca per ON per.pk_contratoperiodocobranca = it.fk_periodocobranca "
        "WHERE ctr.fk_empresa = %1 AND ctr.fk_ContratoStatus = 8 "
        "AND (ctr.dataFinalValidade IS NULL OR ctr.dataFinalValidade >= %2 OR ctr.contratonaoexpira = '1') "
        "AND it.situacao = 'A' "
        "AND (it.dataInicioSuspensaoCobranca IS NULL OR it.dataTerminoSuspensaoCobranca < %2) "
        "AND (it.datafinalvalidade IS NULL OR it.datafinalvalidade >= %2) ")
                      .arg(empresa)
                      .arg(inicial);
    if (filtro.fk_GrupoProd != 0)
        sql += QStringLiteral("AND prd.fk_grupoprod = %1 ").arg(filtro.fk_GrupoProd);
    if (filtro.fk_contratoTipo != 0)
        sql += QStringLiteral("AND ctr.fk_contratoTipo = %1 ").arg(filtro.fk_contratoTipo);
    if (filtro.fk_clifor != 0)
        sql += QStringLiteral("AND ctr.fk_clifor = %1 ").arg(filtro.fk_clifor);
    sql += QStringLiteral("ORDER BY 2, 7, 22, 9, 10");
    return sql;
}

QString TContratoFechamentoDAO::GetSQLOS(qint64 contrato, const QDate& dataInicial, const QDate& dataFim)
{
    return QStringLiteral(
               "SELECT o.PK_OSTI, c.nome AS Consultor, o.DTHORAINICIO, o.DTHORAFIM, o.ALMOCOINI, o.ALMOCOFIM, "
               "o.JANTARINI, o.JANTARFIM, o.ABONO, 0 AS HorasAdic, o.HorasTotais, o.HorasNormais, o.HorasFDS, "
               "o.HorasFaixa1, o.HorasFaixa2, o.HorasFaixa3, o.HorasAlmoco, o.HorasJantar, o.HorasAbono "
               "FROM OSTI o LEFT JOIN wfcooperador c ON c.pk_cooperador = o.fk_coopanalista "
               "WHERE o.dthorafim IS NOT NULL AND o.DTHORAINICIO BETWEEN %1 AND %2 AND o.fk_contrato = %3 "
               "ORDER BY o.Pk_OSTI, o.dthorainicio")
        .arg(DataSQL(dataInicial), DataSQL(dataFim).chopped(1) + QStringLiteral(" 23:59:59'"))
        .arg(contrato);
}

QString TContratoFechamentoDAO::GetSQLApuracoes(qint64 contrato)
{
    return QStringLiteral(
               "SELECT cb.pk_CONTRATOITEMCOBRANCA, cb.DataCobranca, "
               "it.fk_produto || ' - ' || COALESCE(prd.descricao, '') AS Item, "
               "ap.HorasNormais, ap.HorasAdic, ap.HorasFDS, ap.HorasFaixa1, ap.HorasFaixa2, ap.HorasFaixa3, "
               "ap.TotalNormais, ap.TotalAdic, ap.TotalFDS, ap.TotalFaixa1, ap.TotalFaixa2, ap.TotalFaixa3, "
               "cb.ValorCobrado "
               "FROM contratoitemcobranca cb "
               "INNER JOIN contratoitem it ON it.pk_contratoitem = cb.fk_itemcobranca "
               "INNER JOIN contratoitemapuracao ap ON ap.fk_contratoitemcobranca = cb.pk_contratoitemcobranca "
               "LEFT JOIN fatproduto prd ON prd.pk_produto = it.fk_produto "
               "WHERE it.fk_contrato = %1 AND (cb.fk_itempedidonota = 0 OR cb.fk_itempedidonota IS NULL) "
               "ORDER BY cb.pk_CONTRATOITEMCOBRANCA")
        .arg(contrato);
}

QString TContratoFechamentoDAO::GetSQLQuadroOS(qint64 osti)
{
    return QStringLiteral(
               "SELECT qh.horainicio || '-' || qh.horafim AS PeriodoNormal, "
               "qh.de1 || '-' || qh.ate1 AS PeriodoFaixa1, qh.de2 || '-' || qh.ate2 AS PeriodoFaixa2, "
               "qh.de3 || '-' || qh.ate3 AS PeriodoFaixa3, qh.percfds, qh.tempomindentro, qh.tempominfora, "
               "qh.tempominremoto, qh.p_minremoto, qh.p_minpresencial, "
               "o.DTHORAINICIO, o.DTHORAFIM, o.ALMOCOINI, o.ALMOCOFIM, o.JANTARINI, o.JANTARFIM, o.ABONO "
               "FROM OSTI o "
               "INNER JOIN contrato ctr ON ctr.pk_contrato = o.fk_contrato "
               "INNER JOIN quadrohorario qh ON qh.pk_quadrohorario = ctr.fk_quadrohorario "
               "INNER JOIN allendclifor e ON e.fk_clifor = ctr.fk_clifor AND e.ENDDEFAULT = '1' "
               "AND e.FATURAMENTO = '1' "
               "WHERE o.pk_osti = %1")
        .arg(osti);
}
