#include "spedpiscofinsdao.h"

namespace {

QVariantMap Periodo(int empresa, const QDate& ini, const QDate& fim)
{
    return {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATAINI"), ini}, {QStringLiteral("DATAFIM"), fim}};
}

// Items of one note through its incoming or outgoing side.
QString ItensDe(bool saida)
{
    const QString origem = saida ? QStringLiteral("FROM NOTASAIDA X ") : QStringLiteral("FROM NOTAENTRADA X ");
    return QStringLiteral(
               "SELECT DISTINCT IPN.NUMEROITEM, IPN.FK_PRODUTO, IPN.QUANTIDADE, IPN.TOTALBRUTO, IPN.FK_CFOP, "
               "IPN.ALIQICMS, FUF.PK_UNIDADEFISICA, PN.FK_OPERNOTA, PNI.BASEICMS, PNI.BASESUBST, PNI.VLRICMS, "
               "PNI.VLRSUBST, PNI.VLRIPI, PNI.BASEIPI, PNI.BASEPIS, PNI.BASECOFINS, PNI.VLRPIS, PNI.VLRCOFINS, "
               "FCF.FK_SITTRIBIPIENTRADA, FCF.FK_SITTRIBIPISAIDA, FP.DESCRICAO, "
               "FP.CST1DIGITO || KX_SUBSTR(FM.FK_SITTRIBUTARIA, 2, 2) SITTRIBMACRO, "
               "CAST(((IPN.PERCDESCONTO * IPN.TOTALBRUTO) / 100) AS NUMERIC(15,2)) AS VLRDESC, "
               "IPN.ALIQIPI, IPN.ALIQPIS, IPN.ALIQCOFINS, FM.FK_SITTRIBPIS, FM.FK_SITTRIBCOFINS, IPN.FK_CSOSN ") +
           origem +
           QStringLiteral(
               "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = X.PK_PEDIDONOTA) "
               "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = X.PK_PEDIDONOTA) "
               "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
               "INNER JOIN FATMACRO FM ON (FM.PK_MACRO = IPN.FK_MACRO) "
               "INNER JOIN FATPRODUTO FP ON (FP.PK_PRODUTO = IPN.FK_PRODUTO) "
               "INNER JOIN FATUNIDADEFISICA FUF ON (FUF.PK_UNIDADEFISICA = FP.FK_UNIDADEVENDA) "
               "INNER JOIN PEDIDONOTAIMPOSTO PNI ON (PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO) "
               "INNER JOIN FATCLASFISCAL FCF ON (FCF.PK_CLASFISCAL = IPN.FK_CLASFISCAL) "
               "LEFT JOIN ALLENDCLIFOR CE ON (CE.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL) "
               "LEFT JOIN FATSUBTRIBUTARIA FST ON (FST.FK_CLASFISCAL = FCF.PK_CLASFISCAL AND FST.FK_UF = CE.FK_UF) "
               "WHERE IPN.FK_PEDIDONOTA = :PEDIDONOTA ");
}

// One selection of the goods notes: outgoing or incoming.
QString NotasDe(bool saida)
{
    const QString colunas = QStringLiteral(
        "SELECT PN.PK_PEDIDONOTA, PN.FK_CLIFOR, X.%1 STATUS, S.SERIE, PN.NUMERO, N.ID_NFE, N.DATAEMISSAO, "
        "CAST(X.%2 AS DATE) DATAES, PN.TOTALDESCONTOITEM, PN.TOTALPRODUTO, PN.VLRFRETE, PN.VLRSEGURO, "
        "PN.VLROUTRASDESP, PI.BASEICMS, PI.VLRICMS, PI.VLRIPI, PI.VLRPIS, PI.VLRCOFINS, PN.TOTALGERAL, "
        "%3 SENTIDO, CAST(%4 AS VARCHAR(1)) EMISPROP, S.MODELODOCTO ");
    const QString juncoes = QStringLiteral(
        "FROM PEDIDONOTA PN "
        "INNER JOIN %1 X ON (X.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
        "INNER JOIN PEDIDONOTAIMPOSTO PI ON (PI.PK_PEDIDONOTAIMPOSTO = PN.FK_PEDIDONOTAIMPOSTO) "
        "INNER JOIN FATOPERNOTA OP ON (OP.PK_OPERNOTA = PN.FK_OPERNOTA) "
        "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
        "INNER JOIN FATSERIENOTA S ON (S.PK_SERIENOTA = N.FK_SERIENOTA) "
        "WHERE PN.FK_EMPRESA = :EMPRESA AND %2 BETWEEN :DATAINI AND :DATAFIM "
        "AND X.%3 IN (2, 4) AND PN.TOTALSERVICO = 0 AND S.MODELODOCTO <> '0' ");
    if (saida)
        return colunas.arg(QStringLiteral("FK_NOTASAIDASTATUS"), QStringLiteral("DATASAIDA"), QStringLiteral("1"),
                           QStringLiteral("'1'")) +
               juncoes.arg(QStringLiteral("NOTASAIDA"), QStringLiteral("N.DATAEMISSAO"),
                           QStringLiteral("FK_NOTASAIDASTATUS"));
    return colunas.arg(QStringLiteral("FK_NOTAENTRADASTATUS"), QStringLiteral("DATAENTRADA"), QStringLiteral("0"),
                       QStringLiteral("X.EMISSAOPROPRIA")) +
           juncoes.arg(QStringLiteral("NOTAENTRADA"), QStringLiteral("X.DATAENTRADA"),
                       QStringLiteral("FK_NOTAENTRADASTATUS"));
}

} // namespace

TSqlComando TSpedPisCofinsDao::SqlEmpresas(int empresaSessao)
{
    return {QStringLiteral("SELECT PK_EMPRESAS FROM ALLEMPRESAS WHERE PK_EMPRESAS = :EMPRESA OR FK_MATRIZ = :EMPRESA "
                           "ORDER BY PK_EMPRESAS"),
            {{QStringLiteral("EMPRESA"), empresaSessao}}};
}

TSqlComando TSpedPisCofinsDao::SqlEmpresa(int empresa)
{
    return {QStringLiteral("SELECT E.PK_EMPRESAS, E.NOMEEMPRESA, E.FK_UF, E.IE, E.CNPJ, E.CCM, E.CONTADOR, "
                           "E.CPFCONTADOR, E.CRCCONTADOR, M.CODIBGE FROM ALLEMPRESAS E "
                           "LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = E.FK_MUNICIPIO) "
                           "WHERE E.PK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TSpedPisCofinsDao::SqlParticipantes(const QDate& dataFinal, const QDate& dataInicial) const
{
    const QString colunas = QStringLiteral(
        "SELECT DISTINCT C.PK_CLIFOR, C.NOME, E.FK_PAIS, C.TIPOPESSOA, C.CPF, E.IE AS RG, M.CODIBGE, "
        "E.CODIGOSUFRAMA, E.ENDERECO, E.NUMERO, E.COMPLEMENTO, E.BAIRRO "
        "FROM ALLCLIFOR C "
        "INNER JOIN ALLENDCLIFOR E ON (E.FK_CLIFOR = C.PK_CLIFOR AND E.ENDDEFAULT = '1' AND E.FATURAMENTO = '1') "
        "LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = E.FK_MUNICIPIO) "
        "INNER JOIN PEDIDONOTA PN ON (PN.FK_CLIFOR = C.PK_CLIFOR) ");
    return {colunas +
                QStringLiteral("INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                               "UNION ") +
                colunas +
                QStringLiteral("INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND NE.DATAENTRADA BETWEEN :DATAINI AND :DATAFIM "
                               "ORDER BY 1"),
            Periodo(EmpresaCorrente, dataInicial, dataFinal)};
}

TSqlComando TSpedPisCofinsDao::SqlUnidades()
{
    return {QStringLiteral("SELECT U.PK_UNIDADEFISICA, U.DESCRICAO FROM FATUNIDADEFISICA U ORDER BY U.PK_UNIDADEFISICA"),
            {}};
}

TSqlComando TSpedPisCofinsDao::SqlProdutos()
{
    return {QStringLiteral("SELECT DISTINCT P.PK_PRODUTO, P.DESCRICAO, P.FK_UNIDADEVENDA, F.CLASSIFICACAO "
                           "FROM FATPRODUTO P INNER JOIN FATCLASFISCAL F ON (F.PK_CLASFISCAL = P.FK_CLASFISCAL) "
                           "ORDER BY P.PK_PRODUTO"),
            {}};
}

TSqlComando TSpedPisCofinsDao::SqlNaturezas()
{
    return {QStringLiteral("SELECT O.PK_OPERNOTA, O.DESCRICAO FROM FATOPERNOTA O ORDER BY O.PK_OPERNOTA"), {}};
}

TSqlComando TSpedPisCofinsDao::SqlNotas(const QDate& dataFinal, const QDate& dataInicial) const
{
    return {NotasDe(true) + QStringLiteral("UNION ") + NotasDe(false) + QStringLiteral("ORDER BY 1"),
            Periodo(EmpresaCorrente, dataInicial, dataFinal)};
}

QString TSpedPisCofinsDao::SqlItensNotaEntrada()
{
    return ItensDe(false);
}

QString TSpedPisCofinsDao::SqlItensNotaSaida()
{
    return ItensDe(true);
}

TSqlComando TSpedPisCofinsDao::SqlItensNota(int pedidoNota)
{
    return {SqlItensNotaEntrada() + QStringLiteral(" UNION ") + SqlItensNotaSaida() + QStringLiteral("ORDER BY 1"),
            {{QStringLiteral("PEDIDONOTA"), pedidoNota}}};
}

TSqlComando TSpedPisCofinsDao::SqlEcf() const
{
    return {QStringLiteral("SELECT E.PK_ECF, E.MODELO, E.NUM_SERIE, E.NUM_CAIXA FROM ECF_SPED E "
                           "WHERE E.FK_EMPRESA = :EMPRESA ORDER BY E.PK_ECF"),
            {{QStringLiteral("EMPRESA"), EmpresaCorrente}}};
}

TSqlComando TSpedPisCofinsDao::SqlReducoesZ(int ecf, const QDate& dataFinal, const QDate& dataInicial) const
{
    QVariantMap p = Periodo(EmpresaCorrente, dataInicial, dataFinal);
    p.insert(QStringLiteral("ECF"), ecf);
    return {QStringLiteral("SELECT Z.DATAMOV, Z.CRO, Z.CRZ, Z.COO_FIN, Z.VLR_FINAL, Z.VLR_BRUTO FROM ECF_RED_Z Z "
                           "INNER JOIN ECF_SPED E ON (E.PK_ECF = Z.FK_ECF) "
                           "WHERE E.FK_EMPRESA = :EMPRESA AND Z.FK_ECF = :ECF "
                           "AND Z.DATAMOV BETWEEN :DATAINI AND :DATAFIM ORDER BY Z.DATAMOV, Z.CRZ"),
            p};
}

TSqlComando TSpedPisCofinsDao::SqlVendasEcf(const QDate& dia, int caixa)
{
    return {QStringLiteral("SELECT I.VI_PRODUTO, SUM(I.VI_TOTAL) AS VI_TOTAL FROM ECFVENDA V "
                           "INNER JOIN ECFVENDAITEM I ON (V.VD_CODIGO = I.VI_CODIGO) "
                           "WHERE V.VD_CAIXA = :CAIXA AND V.VD_DATA >= :DIA AND V.VD_DATA < :DIASEGUINTE "
                           "GROUP BY I.VI_PRODUTO ORDER BY I.VI_PRODUTO"),
            {{QStringLiteral("CAIXA"), caixa},
             {QStringLiteral("DIA"), dia.startOfDay()},
             {QStringLiteral("DIASEGUINTE"), dia.addDays(1).startOfDay()}}};
}

TSqlComando TSpedPisCofinsDao::SqlNotasServico(const QDate& dataFinal, const QDate& dataInicial) const
{
    return {QStringLiteral("SELECT PN.PK_PEDIDONOTA, PN.NUMERO, NE.NUMERONFE, PN.FK_CLIFOR, NS.FK_NOTASAIDASTATUS, "
                           "PN.TOTALGERAL, N.DATAEMISSAO, PI.BASEPIS, PI.VLRPIS, PI.BASECOFINS, PI.VLRCOFINS, "
                           "PI.VLRISS FROM PEDIDONOTA PN "
                           "INNER JOIN NOTASAIDA NS ON (NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "INNER JOIN PEDIDONOTAIMPOSTO PI ON (PI.PK_PEDIDONOTAIMPOSTO = PN.FK_PEDIDONOTAIMPOSTO) "
                           "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "INNER JOIN FATOPERNOTA OP ON (OP.PK_OPERNOTA = PN.FK_OPERNOTA AND OP.SERVICO = '1') "
                           "LEFT JOIN NOTAELETRONICA NE ON (NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                           "AND NS.FK_NOTASAIDASTATUS IN (2, 4) ORDER BY PN.PK_PEDIDONOTA"),
            Periodo(EmpresaCorrente, dataInicial, dataFinal)};
}

TSqlComando TSpedPisCofinsDao::SqlItensNotaServico(int pedidoNota) const
{
    return {QStringLiteral("SELECT I.NUMEROITEM, I.FK_PRODUTO, I.DESCRICAO, I.TOTALBRUTO, M.FK_SITTRIBPIS, "
                           "M.FK_SITTRIBCOFINS, I.ALIQCOFINS, I.ALIQPIS, PI.VLRCOFINS, PI.VLRPIS, PI.BASECOFINS, "
                           "PI.BASEPIS FROM ITEMPEDIDONOTA I "
                           "INNER JOIN PEDIDONOTAIMPOSTO PI ON (PI.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO) "
                           "INNER JOIN FATMACRO M ON (M.PK_MACRO = I.FK_MACRO) "
                           "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA) "
                           "INNER JOIN NOTASAIDA NS ON (NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND PN.PK_PEDIDONOTA = :PEDIDONOTA "
                           "AND NS.FK_NOTASAIDASTATUS IN (2, 4) ORDER BY I.NUMEROITEM"),
            {{QStringLiteral("EMPRESA"), EmpresaCorrente}, {QStringLiteral("PEDIDONOTA"), pedidoNota}}};
}

TSqlComando TSpedPisCofinsDao::SqlConhecimentosTransporte(const QDate& dataFinal, const QDate& dataInicial) const
{
    return {QStringLiteral("SELECT PN.NUMERO, PN.PK_PEDIDONOTA, N.DATAEMISSAO, CLI.PK_CLIFOR, S.MODELODOCTO, S.SERIE, "
                           "NS.DATAENTRADA, PN.TOTALGERAL, NS.FK_NOTAENTRADASTATUS AS PK_NOTAENTRADASTATUS, "
                           "I.BASEICMS, I.VLRICMS, N.ID_NFE, NEX.FK_CSTPIS, NEX.FK_CSTCOFINS, NEX.BASEPIS, "
                           "NEX.BASECOFINS, NEX.VLRPIS, NEX.VLRCOFINS, FM.PIS, FM.COFINS FROM NOTAENTRADA NS "
                           "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
                           "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
                           "INNER JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = PN.FK_CLIFOR) "
                           "INNER JOIN FATOPERNOTA OP ON (OP.PK_OPERNOTA = PN.FK_OPERNOTA "
                           "AND OP.CONHECIMENTOTRANSPORTE = '1') "
                           "INNER JOIN FATSERIENOTA S ON (S.PK_SERIENOTA = N.FK_SERIENOTA) "
                           "INNER JOIN PEDIDONOTAIMPOSTO I ON (I.PK_PEDIDONOTAIMPOSTO = PN.FK_PEDIDONOTAIMPOSTO) "
                           "INNER JOIN PEDIDONOTANATUREZAEXTRA NEX ON (NEX.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "INNER JOIN FATMACRO FM ON (FM.PK_MACRO = NEX.FK_MACRO) "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                           "ORDER BY PN.PK_PEDIDONOTA, NEX.PK_PEDIDONOTANATUREZAEXTRA"),
            Periodo(EmpresaCorrente, dataInicial, dataFinal)};
}
