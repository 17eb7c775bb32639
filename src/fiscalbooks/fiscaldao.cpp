#include "fiscaldao.h"

#include "kxexception.h"

#include <QStringList>

namespace fiscaldao {

// The item columns of both note selections, named as the handle reads them.
// `saida` picks the outgoing views; the first three columns are the order.
QString ColunasNotas(bool saida)
{
    const QString n = saida ? QStringLiteral("NS") : QStringLiteral("NE");
    const QString i = saida ? QStringLiteral("NSI") : QStringLiteral("NEI");
    auto dec = [](const QString& expressao, const char* nome) {
        return QStringLiteral("CAST(COALESCE(%1, 0) AS NUMERIC(18,4)) %2").arg(expressao, QLatin1String(nome));
    };
    QStringList c;
    if (saida)
        c << QStringLiteral(
            "CAST(COALESCE((SELECT FIRST 1 NFE.NUMERONFE FROM NOTAELETRONICA NFE WHERE NFE.FK_PEDIDONOTA = "
            "NS.PK_PEDIDONOTA AND NFE.NUMERONFE IS NOT NULL ORDER BY NFE.PK_NOTAELETRONICA DESC), NS.NUMERO) "
            "AS VARCHAR(20)) NUMERONOTA");
    else
        c << QStringLiteral("CAST(NE.NUMERO AS VARCHAR(20)) NUMERONOTA");
    c << QStringLiteral("CAST(%1.FK_CFOP AS VARCHAR(10)) FK_CFOP").arg(i);
    c << QStringLiteral("CAST(%1.PK_ITEMPEDIDONOTA AS INTEGER) PK_ITEM").arg(i);
    c << QStringLiteral("CAST(%1.PK_PEDIDONOTA AS INTEGER) PK_PEDIDONOTA").arg(n);
    c << QStringLiteral("CAST(%1.FK_CLIFOR AS INTEGER) FK_CLIFOR").arg(n);
    c << (saida ? QStringLiteral("CAST(NS.FK_NOTASAIDASTATUS AS INTEGER) FK_NOTASTATUS")
                : QStringLiteral("CAST(NE.FK_NOTAENTRADASTATUS AS INTEGER) FK_NOTASTATUS"));
    c << QStringLiteral("CAST(COALESCE(%1.NUMEROITEM, 0) AS INTEGER) NUMEROITEM").arg(i);
    c << QStringLiteral("CAST(COALESCE(ICC.FK_CENTROCUSTO, 0) AS INTEGER) FK_CENTROCUSTO");
    c << QStringLiteral("CAST((SELECT FIRST 1 EZ.ZFMCODMUNICIPIO FROM ALLENDCLIFOR EZ WHERE EZ.FK_CLIFOR = "
                        "%1.FK_CLIFOR ORDER BY EZ.PK_ENDCLIFOR) AS VARCHAR(10)) ZFMCODMUNICIPIO")
             .arg(n);
    c << QStringLiteral("CAST(SER.ESPECIE AS VARCHAR(10)) ESPECIE");
    c << QStringLiteral("CAST(SER.SERIE AS VARCHAR(10)) SERIENF");
    c << QStringLiteral("CAST(%1.FK_SERIENOTA AS VARCHAR(10)) FK_SERIENOTA").arg(n);
    c << QStringLiteral("CAST(COALESCE(NULLIF(TRIM(%1.CNPJ_CPF), ''), EN.CNPJ_CPF) AS VARCHAR(20)) CNPJ_CPF").arg(n);
    c << QStringLiteral("CAST(EN.FK_UF AS VARCHAR(2)) FK_UF");
    c << QStringLiteral("CAST(%1.TIPOFRETE AS VARCHAR(1)) TIPOFRETE").arg(n);
    c << QStringLiteral("CAST(PRO.FK_CODIGOSERVICO AS VARCHAR(20)) FK_CODIGOSERVICO");
    c << QStringLiteral("CAST(%1.FK_PRODUTO AS VARCHAR(30)) FK_PRODUTO").arg(i);
    c << (saida ? QStringLiteral("CAST(NS.SEUPEDIDO AS VARCHAR(30)) SEUPEDIDO")
                : QStringLiteral("CAST(NULL AS VARCHAR(30)) SEUPEDIDO"));
    c << QStringLiteral("CAST(%1.DESCZFM AS VARCHAR(1)) DESCZFM").arg(i);
    c << QStringLiteral("CAST(%1.CONSUMO AS VARCHAR(1)) CONSUMO").arg(i);
    c << QStringLiteral("CAST(CLA.CLASSIFICACAO AS VARCHAR(20)) CLASSIFICACAO");
    c << QStringLiteral("CAST(COALESCE(CLA.DESMEMBRAMENTO, 0) AS INTEGER) DESMEMBRAMENTO");
    c << QStringLiteral("CAST(%1.FK_UNIDADEFISICA AS VARCHAR(6)) FK_UNIDADEFISICA").arg(i);
    c << QStringLiteral("CAST(PRO.CST1DIGITO AS VARCHAR(1)) CST1DIGITO");
    c << QStringLiteral("CAST(%1.SITTRIBUTARIA AS VARCHAR(3)) SITTRIBUTARIA").arg(i);
    c << QStringLiteral("CAST(PRO.CODIGOALTERNATIVO AS VARCHAR(30)) CODIGOALTERNATIVO");
    c << (saida ? QStringLiteral(
                      "CAST((SELECT FIRST 1 PED.SEUPEDIDO FROM ITEMPEDIDONOTALINK LNK INNER JOIN ITEMPEDIDONOTA IPD ON "
                      "IPD.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDO INNER JOIN PEDIDO PED ON PED.PK_PEDIDONOTA = "
                      "IPD.FK_PEDIDONOTA WHERE LNK.FK_ITEMNOTA = NSI.PK_ITEMPEDIDONOTA ORDER BY "
                      "LNK.PK_ITEMPEDIDONOTALINK) AS VARCHAR(30)) SEUPEDIDO_PEDIDO")
                : QStringLiteral("CAST(NULL AS VARCHAR(30)) SEUPEDIDO_PEDIDO"));
    c << QStringLiteral("%1.DATAEMISSAO DATAEMISSAO").arg(n);
    c << (saida ? QStringLiteral("NS.DATAEMISSAO DATAENTRADA") : QStringLiteral("NE.DATAENTRADA DATAENTRADA"));
    c << (saida ? QStringLiteral("CAST('0' AS VARCHAR(1)) OUTROSIPISITTRIB")
                : QStringLiteral("CAST(CASE WHEN FST.CALCIPI = '1' AND FST.OUTROSIPI = '1' THEN '1' ELSE '0' END "
                                 "AS VARCHAR(1)) OUTROSIPISITTRIB"));
    c << QStringLiteral("CAST(COALESCE(UNF.FATOR, 1) AS NUMERIC(18,7)) FATOR");
    c << dec(n + QStringLiteral(".TOTALGERAL"), "TOTALGERAL");
    c << dec(n + QStringLiteral(".TOTALSERVICO"), "TOTALSERVICO");
    c << dec(QStringLiteral("(SELECT SUM(NXT.VLRCONTABIL) FROM PEDIDONOTANATUREZAEXTRA NXT WHERE NXT.FK_PEDIDONOTA = "
                            "%1.PK_PEDIDONOTA)")
                 .arg(n),
             "TOTALNATUREZASEXTRA");
    c << dec(i + QStringLiteral(".VALORCONTABIL"), "VALORCONTABIL");
    c << dec(i + QStringLiteral(".TOTALLIQUIDO"), "TOTALLIQUIDO");
    c << dec(n + QStringLiteral(".VLRFRETE"), "VLRFRETE");
    c << dec(i + QStringLiteral(".ALIQICMS"), "ALIQICMSITEM");
    c << dec(QStringLiteral("NII.BASEICMS"), "BSCICMSITEM");
    c << dec(QStringLiteral("NII.VLRICMS"), "VLRICMSITEM");
    c << dec(QStringLiteral("NII.ISENTOICMS"), "ISENTOICMSITEM");
    c << dec(QStringLiteral("NII.OUTROSICMS"), "OUTROSICMSITEM");
    c << dec(i + QStringLiteral(".ALIQIPI"), "ALIQIPIITEM");
    c << dec(QStringLiteral("NII.BASEIPI"), "BSCIPIITEM");
    c << dec(QStringLiteral("NII.VLRIPI"), "VLRIPIITEM");
    c << dec(QStringLiteral("NII.ISENTOIPI"), "ISENTOIPIITEM");
    c << dec(QStringLiteral("NII.OUTROSIPI"), "OUTROSIPIITEM");
    c << dec(i + QStringLiteral(".ALIQIR"), "ALIQIR");
    c << dec(QStringLiteral("NII.VLRIR"), "VLRIR");
    c << dec(i + QStringLiteral(".ALIQINSS"), "ALIQINSS");
    c << dec(QStringLiteral("NII.BASEINSS"), "BASEINSS");
    c << dec(QStringLiteral("NII.VLRINSS"), "VLRINSS");
    c << dec(QStringLiteral("NII.BASESUBST"), "BASESUBST");
    c << dec(QStringLiteral("NII.VLRSUBST"), "VLRSUBST");
    c << dec(n + QStringLiteral(".VLRISSRETIDO"), "VLRISSRETIDO");
    c << dec(QStringLiteral("NII.BASEISS"), "BASEISS");
    c << dec(QStringLiteral("NII.VLRISS"), "VLRISS");
    c << dec(i + QStringLiteral(".ALIQISS"), "ALIQISS");
    c << dec(i + QStringLiteral(".QUANTIDADE"), "QTDITEM");
    c << dec(QStringLiteral("ICC.QUANTIDADE"), "QTDICC");
    c << dec(i + QStringLiteral(".PERCDESCONTO"), "PERCDESCONTO");
    c << dec(i + QStringLiteral(".VLRUNITARIO"), "VLRUNITARIO");
    return c.join(QStringLiteral(", "));
}

// The conditions every note selection shares: company, period, the numbers
// that are no notes, and the optional series and note keys.
QString Condicoes(bool saida, bool comFiltros, const QString& serie, const QString& chaves)
{
    QString w = saida ? QStringLiteral(" WHERE NS.FK_EMPRESA = :EMPRESA AND NS.DATAEMISSAO BETWEEN :DATAINI AND "
                                       ":DATAFIM AND NS.FK_NOTASAIDASTATUS >= 2 AND NS.NUMERO <> '000000' AND NOT "
                                       "NS.NUMERO LIKE '%#%'")
                      : QStringLiteral(" WHERE NE.FK_EMPRESA = :EMPRESA AND NE.DATAENTRADA BETWEEN :DATAINI AND "
                                       ":DATAFIM AND NE.FK_NOTAENTRADASTATUS IN (3, 4) AND NE.NUMERO <> '000000' AND "
                                       "NOT NE.NUMERO LIKE '%#%'");
    const QString n = saida ? QStringLiteral("NS") : QStringLiteral("NE");
    if (comFiltros && !serie.trimmed().isEmpty())
        w += QStringLiteral(" AND %1.FK_SERIENOTA = :SERIE").arg(n);
    if (comFiltros && !chaves.isEmpty())
        w += QStringLiteral(" AND %1.PK_PEDIDONOTA IN (%2)").arg(n, chaves);
    return w;
}

QVariantMap Parametros(int empresa, const QDate& inicio, const QDate& fim, const QString& serie = QString())
{
    QVariantMap p{{QStringLiteral("EMPRESA"), empresa},
                  {QStringLiteral("DATAINI"), inicio},
                  {QStringLiteral("DATAFIM"), fim}};
    if (!serie.trimmed().isEmpty())
        p.insert(QStringLiteral("SERIE"), serie.trimmed());
    return p;
}

TSqlComando Notas(bool saida, int empresa, const QDate& inicio, const QDate& fim, const QString& serie,
                  const QString& notas)
{
    const QString n = saida ? QStringLiteral("NS") : QStringLiteral("NE");
    const QString i = saida ? QStringLiteral("NSI") : QStringLiteral("NEI");
    QString sql = QStringLiteral("SELECT ") + ColunasNotas(saida) +
                  (saida ? QStringLiteral(" FROM VIEW_NOTASAIDA NS INNER JOIN VIEW_NOTASAIDAITEM NSI ON "
                                          "(NSI.FK_PEDIDONOTA = NS.PK_PEDIDONOTA)")
                         : QStringLiteral(" FROM VIEW_NOTAENTRADA NE INNER JOIN VIEW_NOTAENTRADAITEM NEI ON "
                                          "(NEI.FK_PEDIDONOTA = NE.PK_PEDIDONOTA)")) +
                  QStringLiteral(
                      " LEFT JOIN PEDIDONOTAIMPOSTO NII ON (NII.PK_PEDIDONOTAIMPOSTO = %2.FK_PEDIDONOTAIMPOSTO)"
                      " LEFT JOIN ITEMCENTROCUSTO ICC ON (ICC.FK_ITEMPEDIDONOTA = %2.PK_ITEMPEDIDONOTA)"
                      " LEFT JOIN FATCLASFISCAL CLA ON (CLA.PK_CLASFISCAL = %2.FK_CLASFISCAL)"
                      " LEFT JOIN ALLENDCLIFOR EN ON (EN.PK_ENDCLIFOR = %1.FK_ENDCOMERCIAL)"
                      " LEFT JOIN FATPRODUTO PRO ON (PRO.PK_PRODUTO = %2.FK_PRODUTO)"
                      " LEFT JOIN FATSERIENOTA SER ON (SER.PK_SERIENOTA = %1.FK_SERIENOTA)"
                      " LEFT JOIN FATUNIDADEFISICA UNF ON (UNF.PK_UNIDADEFISICA = %2.FK_UNIDADEFISICA)")
                      .arg(n, i);
    if (!saida)
        sql += QStringLiteral(" LEFT JOIN FATMACRO FM ON (FM.PK_MACRO = NEI.FK_MACRO)"
                              " LEFT JOIN FATSITTRIBUTARIA FST ON (FST.PK_SITTRIBUTARIA = FM.FK_SITTRIBUTARIA)");
    sql += Condicoes(saida, true, serie, TFiscalDAO::ChavesNotas(notas));
    sql += QStringLiteral(" ORDER BY 1, 2, 3, ICC.PK_ITEMCENTROCUSTO");
    return {sql, Parametros(empresa, inicio, fim, serie)};
}

// An extra nature under the item columns' names: its ICMS and IPI amounts and
// its accounting value; what only an item has is zero.
TSqlComando NaturezasExtra(bool saida, int empresa, const QDate& inicio, const QDate& fim)
{
    const QString n = saida ? QStringLiteral("NS") : QStringLiteral("NE");
    QStringList c;
    c << QStringLiteral("CAST(%1.NUMERO AS VARCHAR(20)) NUMERONOTA").arg(n);
    c << QStringLiteral("CAST(NX.FK_CFOP AS VARCHAR(10)) FK_CFOP");
    c << QStringLiteral("CAST(NX.PK_PEDIDONOTANATUREZAEXTRA AS INTEGER) PK_ITEM");
    c << QStringLiteral("CAST(%1.PK_PEDIDONOTA AS INTEGER) PK_PEDIDONOTA").arg(n);
    c << QStringLiteral("CAST(%1.FK_CLIFOR AS INTEGER) FK_CLIFOR").arg(n);
    c << (saida ? QStringLiteral("CAST(NS.FK_NOTASAIDASTATUS AS INTEGER) FK_NOTASTATUS")
                : QStringLiteral("CAST(NE.FK_NOTAENTRADASTATUS AS INTEGER) FK_NOTASTATUS"));
    c << QStringLiteral("CAST(SER.ESPECIE AS VARCHAR(10)) ESPECIE");
    c << QStringLiteral("CAST(SER.SERIE AS VARCHAR(10)) SERIENF");
    c << QStringLiteral("CAST(%1.FK_SERIENOTA AS VARCHAR(10)) FK_SERIENOTA").arg(n);
    c << QStringLiteral("CAST(COALESCE(NULLIF(TRIM(%1.CNPJ_CPF), ''), EN.CNPJ_CPF) AS VARCHAR(20)) CNPJ_CPF").arg(n);
    c << QStringLiteral("CAST(EN.FK_UF AS VARCHAR(2)) FK_UF");
    c << QStringLiteral("CAST(%1.TIPOFRETE AS VARCHAR(1)) TIPOFRETE").arg(n);
    c << QStringLiteral("%1.DATAEMISSAO DATAEMISSAO").arg(n);
    c << (saida ? QStringLiteral("NS.DATAEMISSAO DATAENTRADA") : QStringLiteral("NE.DATAENTRADA DATAENTRADA"));
    auto dec = [&](const QString& expressao, const char* nome) {
        c << QStringLiteral("CAST(COALESCE(%1, 0) AS NUMERIC(18,4)) %2").arg(expressao, QLatin1String(nome));
    };
    dec(n + QStringLiteral(".TOTALGERAL"), "TOTALGERAL");
    dec(QStringLiteral("(SELECT SUM(NXT.VLRCONTABIL) FROM PEDIDONOTANATUREZAEXTRA NXT WHERE NXT.FK_PEDIDONOTA = "
                       "%1.PK_PEDIDONOTA)")
            .arg(n),
        "TOTALNATUREZASEXTRA");
    dec(n + QStringLiteral(".VLRFRETE"), "VLRFRETE");
    dec(QStringLiteral("NX.VLRCONTABIL"), "VALORCONTABIL");
    dec(QStringLiteral("NX.ALIQICMS"), "ALIQICMSITEM");
    dec(QStringLiteral("NX.BASEICMS"), "BSCICMSITEM");
    dec(QStringLiteral("NX.VLRICMS"), "VLRICMSITEM");
    dec(QStringLiteral("NX.ISENTOICMS"), "ISENTOICMSITEM");
    dec(QStringLiteral("NX.OUTROSICMS"), "OUTROSICMSITEM");
    dec(QStringLiteral("NX.BASEIPI"), "BSCIPIITEM");
    dec(QStringLiteral("NX.VLRIPI"), "VLRIPIITEM");
    dec(QStringLiteral("NX.ISENTOIPI"), "ISENTOIPIITEM");
    dec(QStringLiteral("NX.OUTROSIPI"), "OUTROSIPIITEM");
    QString sql = QStringLiteral("SELECT ") + c.join(QStringLiteral(", ")) +
                  (saida ? QStringLiteral(" FROM VIEW_NOTASAIDA NS") : QStringLiteral(" FROM VIEW_NOTAENTRADA NE")) +
                  QStringLiteral(" INNER JOIN PEDIDONOTANATUREZAEXTRA NX ON (NX.FK_PEDIDONOTA = %1.PK_PEDIDONOTA)"
                                 " LEFT JOIN ALLENDCLIFOR EN ON (EN.PK_ENDCLIFOR = %1.FK_ENDCOMERCIAL)"
                                 " LEFT JOIN FATSERIENOTA SER ON (SER.PK_SERIENOTA = %1.FK_SERIENOTA)")
                      .arg(n) +
                  Condicoes(saida, false, QString(), QString()) +
                  QStringLiteral(" ORDER BY 1, 2, 3");
    return {sql, Parametros(empresa, inicio, fim)};
}

const QString kMapas = QStringLiteral(
    "SELECT E.PK_ECF, E.NUMEROMAPA, E.MFD, EF.DATA, E.VLR_CANCELAMENTO, E.VLR_DESCONTOS, E.VLR_ISS, E.COO, "
    "E.CF_INICIAL, E.CF_FINAL, E.CRO, EL.CODFISCALMFD, "
    "CAST(COALESCE(EF.ALIQ_ICMS, 0) AS NUMERIC(18,4)) ALIQICMSITEM, "
    "CAST(COALESCE(EF.BASE_ICMS, 0) AS NUMERIC(18,4)) BSCICMSITEM, "
    "CAST(COALESCE(EF.VLR_ICMS, 0) AS NUMERIC(18,4)) VLRICMSITEM, "
    "CAST(COALESCE(EF.VLR_ISICMS, 0) AS NUMERIC(18,4)) ISENTASICMS, "
    "CAST(SUM(COALESCE(EF.VLR_LIQUIDO, 0)) AS NUMERIC(18,4)) VALORLIQUIDO, "
    "CAST(SUM(COALESCE(EF.VLR_OUTICMS, 0)) AS NUMERIC(18,4)) OUTRASICMS, "
    "CAST(SUM(COALESCE(EF.VLR_SUBTRIB, 0)) AS NUMERIC(18,4)) SUBSTITUICAOTRIBUTARIA "
    "FROM ECF E "
    "INNER JOIN ECFFISCAL EF ON (EF.FK_ECF = E.PK_ECF) "
    "INNER JOIN ECFLISTA EL ON (EL.CODMFD = E.MFD) "
    "WHERE E.NUMEROMAPA <> 0 AND E.FK_EMPRESA = :EMPRESA AND EF.DATA BETWEEN :DATAINI AND :DATAFIM "
    "GROUP BY E.PK_ECF, E.NUMEROMAPA, E.MFD, EF.DATA, E.VLR_CANCELAMENTO, E.VLR_DESCONTOS, E.VLR_ISS, E.COO, "
    "E.CF_INICIAL, E.CF_FINAL, E.CRO, EL.CODFISCALMFD, EF.ALIQ_ICMS, EF.BASE_ICMS, EF.VLR_ICMS, EF.VLR_ISICMS");

} // namespace fiscaldao

QString TFiscalDAO::ChavesNotas(const QString& notas)
{
    QStringList chaves;
    for (const QString& parte : notas.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 chave = parte.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Chave de nota inválida: \"%1\".").arg(parte.trimmed()));
        chaves << QString::number(chave);
    }
    return chaves.join(u',');
}

TSqlComando TFiscalDAO::GetSqlNotasSaida(int empresa, const QDate& inicio, const QDate& fim, const QString& serie,
                                         const QString& notas)
{
    return fiscaldao::Notas(true, empresa, inicio, fim, serie, notas);
}

TSqlComando TFiscalDAO::GetSqlNotasEntrada(int empresa, const QDate& inicio, const QDate& fim, const QString& serie,
                                           const QString& notas)
{
    return fiscaldao::Notas(false, empresa, inicio, fim, serie, notas);
}

TSqlComando TFiscalDAO::GetSqlNaturezasExtraSaida(int empresa, const QDate& inicio, const QDate& fim)
{
    return fiscaldao::NaturezasExtra(true, empresa, inicio, fim);
}

TSqlComando TFiscalDAO::GetSqlNaturezasExtraEntrada(int empresa, const QDate& inicio, const QDate& fim)
{
    return fiscaldao::NaturezasExtra(false, empresa, inicio, fim);
}

TSqlComando TFiscalDAO::GetSqlPrimeiroItem(int nota)
{
    return {QStringLiteral("SELECT FIRST 1 C.CLASSIFICACAO, P.CST1DIGITO, P.CODIGOALTERNATIVO, I.FK_UNIDADEFISICA, "
                           "I.SITTRIBUTARIA, I.FK_CLASFISCAL, I.FK_PRODUTO, C.DESMEMBRAMENTO "
                           "FROM ITEMPEDIDONOTA I "
                           "LEFT JOIN FATCLASFISCAL C ON (C.PK_CLASFISCAL = I.FK_CLASFISCAL) "
                           "LEFT JOIN FATPRODUTO P ON (P.PK_PRODUTO = I.FK_PRODUTO) "
                           "WHERE I.FK_PEDIDONOTA = :NOTA ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("NOTA"), nota}}};
}

TSqlComando TFiscalDAO::GetSqlMapasEcf(int empresa, const QDate& inicio, const QDate& fim)
{
    return {fiscaldao::kMapas + QStringLiteral(" ORDER BY E.NUMEROMAPA, E.PK_ECF, EF.DATA, EF.ALIQ_ICMS"),
            fiscaldao::Parametros(empresa, inicio, fim)};
}

TSqlComando TFiscalDAO::GetSqlListaMapasEcf(int empresa, const QDate& inicio, const QDate& fim)
{
    return {QStringLiteral("SELECT M.PK_ECF, M.NUMEROMAPA, M.MFD, MIN(M.DATA) DATA, "
                           "CAST(SUM(M.VALORLIQUIDO) AS NUMERIC(18,2)) VALORLIQUIDO FROM (") +
                fiscaldao::kMapas + QStringLiteral(") M GROUP BY M.PK_ECF, M.NUMEROMAPA, M.MFD ORDER BY 2, 1"),
            fiscaldao::Parametros(empresa, inicio, fim)};
}

TSqlComando TFiscalDAO::GetSqlParcelas(int tipo)
{
    if (tipo == 2)
        return {QStringLiteral("SELECT T.DTVENCIMENTO, T.VALORPARCELA, T.FK_ORIGEMDOCID, "
                               "CAST(COALESCE((SELECT SUM(I.VALOR) FROM FINCRECIMPOSTO I WHERE I.FK_CREC = T.PK_CREC "
                               "AND I.FK_IMPOSTO <> 1), 0) AS NUMERIC(18,4)) IMPOSTO "
                               "FROM FINCREC T WHERE T.FK_TIPODOC = 15 ORDER BY T.DTVENCIMENTO"),
                {}};
    return {QStringLiteral("SELECT T.DTVENCIMENTO, T.VALORPARCELA, T.FK_ORIGEMDOCID, "
                           "CAST(COALESCE((SELECT SUM(I.VALOR) FROM FINCPAGIMPOSTO I WHERE I.FK_CPAG = T.PK_CPAG "
                           "AND I.FK_IMPOSTO <> 1), 0) AS NUMERIC(18,4)) IMPOSTO "
                           "FROM FINCPAG T WHERE T.FK_TIPODOC = 15 ORDER BY T.DTVENCIMENTO"),
            {}};
}

TSqlComando TFiscalDAO::GetSqlListaNotas(int empresa, const QDate& inicio, const QDate& fim, const QString& serie,
                                         int cliente, bool incluiCanceladas, int tipo)
{
    auto lista = [&](bool saida) {
        const QString n = saida ? QStringLiteral("NS") : QStringLiteral("NE");
        QString sql =
            saida ? QStringLiteral(
                        "SELECT CAST(COALESCE('Nota: ' || TRIM(NS.NUMERO) || ' / NF-e: ' || (SELECT FIRST 1 "
                        "TRIM(NFE.NUMERONFE) FROM NOTAELETRONICA NFE WHERE NFE.FK_PEDIDONOTA = NS.PK_PEDIDONOTA AND "
                        "NFE.NUMERONFE IS NOT NULL ORDER BY NFE.PK_NOTAELETRONICA DESC), NS.NUMERO) AS VARCHAR(30)) "
                        "NUMERO, ")
                  : QStringLiteral("SELECT CAST(NE.NUMERO AS VARCHAR(30)) NUMERO, ");
        sql += QStringLiteral("CAST(COALESCE(%1.TOTALPRODUTO, 0) AS NUMERIC(15,2)) TOTALPRODUTO, "
                              "CAST(COALESCE(%1.TOTALSERVICO, 0) AS NUMERIC(15,2)) TOTALSERVICO, "
                              "CAST(COALESCE(%1.TOTALGERAL, 0) AS NUMERIC(15,2)) TOTALGERAL, "
                              "CAST(%1.PK_PEDIDONOTA AS INTEGER) PK_PEDIDONOTA, CAST(%1.FK_CLIFOR AS INTEGER) FK_CLIFOR "
                              "FROM %2 %1")
                   .arg(n, saida ? QStringLiteral("VIEW_NOTASAIDA") : QStringLiteral("VIEW_NOTAENTRADA"));
        sql += fiscaldao::Condicoes(saida, true, serie, QString());
        if (cliente != 0)
            sql += QStringLiteral(" AND %1.FK_CLIFOR = :CLIENTE").arg(n);
        if (saida && !incluiCanceladas)
            sql += QStringLiteral(" AND NS.FK_NOTASAIDASTATUS <> 4");
        return sql;
    };
    QString sql;
    if (tipo == 1)
        sql = lista(true);
    else if (tipo == 2)
        sql = lista(false);
    else
        sql = lista(true) + QStringLiteral(" UNION ") + lista(false);
    sql += QStringLiteral(" ORDER BY 1");
    QVariantMap p = fiscaldao::Parametros(empresa, inicio, fim, serie);
    if (cliente != 0)
        p.insert(QStringLiteral("CLIENTE"), cliente);
    return {sql, p};
}

TSqlComando TFiscalDAO::GetSqlCentroCusto(int centroCusto)
{
    return {QStringLiteral("SELECT CODIGO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :CENTROCUSTO"),
            {{QStringLiteral("CENTROCUSTO"), centroCusto}}};
}

TSqlComando TFiscalDAO::GetSqlClassificacoes()
{
    return {QStringLiteral("SELECT PK_CLASFISCAL, DESMEMBRAMENTO FROM FATCLASFISCAL"), {}};
}

TSqlComando TFiscalDAO::GetSqlCodigosServico(int empresa)
{
    return {QStringLiteral("SELECT FK_EMPRESA, FK_CODSRV, FK_CFOP, FK_PRODUTO FROM FATPRODUTOEMPNATCODSRV "
                           "WHERE FK_EMPRESA = :EMPRESA ORDER BY PK_PRODUTOEMPNATCODSRV"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TFiscalDAO::GetSqlSeries()
{
    return {QStringLiteral("SELECT PK_SERIENOTA, DESCRICAO, MOVERSERIEPARALIBERACAOFISCAL FROM FATSERIENOTA"), {}};
}

TSqlComando TFiscalDAO::GetSqlLayout(int layout)
{
    return {QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :LAYOUT"),
            {{QStringLiteral("LAYOUT"), layout}}};
}
