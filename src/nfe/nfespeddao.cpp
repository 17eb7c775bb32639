#include "nfespeddao.h"

#include "empresa.h"
#include "kxdataset.h"
#include "runtimesession.h"
#include "session.h"

namespace nfespeddao {

QVariantMap Chave(qint64 pk)
{
    return {{QStringLiteral("PK"), pk}};
}

TKxDecimal DecimalDe(const QVariant& valor, int escala)
{
    if (!valor.isValid() || valor.isNull())
        return TKxDecimal(0, escala);
    if (valor.canConvert<TKxDecimal>() && valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (TKxDecimal::TryParse(valor.toString().trimmed(), &d))
        return d;
    return TKxDecimal(0, escala);
}

// The filter both halves of the list of notes to send share.
QString FiltroEnvio(qint64 pkNota, int filtroCliente, int destinatario)
{
    QString sql = pkNota ? QStringLiteral(" AND PN.PK_PEDIDONOTA = :PKNOTA")
                         : QStringLiteral(" AND N.DATAEMISSAO BETWEEN :DE AND :ATE");
    if (filtroCliente)
        sql += QStringLiteral(" AND CLI.FK_FILTRO2 = :FILTRO");
    if (destinatario)
        sql += QStringLiteral(" AND CLI.PK_CLIFOR = :DEST");
    return sql;
}

}  // namespace nfespeddao

int TNfeSpedDao::EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

TSqlComando TNfeSpedDao::SqlNota(qint64 pkNota)
{
    return {QStringLiteral(
                "SELECT FIRST 1 N.PK_PEDIDONOTA, KX_SUBSTR(CID.CODIBGE, 1, 2) AS COD_UF, "
                "KX_SUBSTR(CIDEMP.CODIBGE, 1, 2) AS COD_UFEMP, CFOP.DESCRICAO AS DESCCFOP, SN.MODELODOCTO, "
                "SN.ESPECIE, PN.NUMERO, N.DATAEMISSAO, COALESCE(NS.DATASAIDA, NE.DATAENTRADA) AS DTENTRADASAIDA, "
                "NS.HORASAIDA, N.HORAEMISSAO, CID.CODIBGE, EMP.CNPJ AS EMPCNPJ, EMP.NOMEEMPRESA, "
                "EMP.NOMEREDUZIDO, EMP.ENDERECO, EMP.FK_UF AS UFEMP, EMP.NUMERO AS EMPENDERNUM, EMP.BAIRRO, "
                "EMP.COMPLEMENTO AS EMPENDERCPL, CIDEMP.CODIBGE AS CODIBGECIDEMP, CIDEMP.MUNICIPIO AS CIDEMP, "
                "EMP.CEP AS EMPCEP, EMP.TELEFONE AS EMPFONE, EMP.IE AS EMPIE, CLIFOR.CPF AS CLICNPJ, "
                "CLIFOR.NOME AS CLIFORNOME, ENDCLI.ENDERECO AS CLIFORENDER, ENDCLI.NUMERO AS CLIFORNUM, "
                "ENDCLI.FK_PAIS AS COD_PAIS, ENDCLI.BAIRRO AS CLIFORBAIRRO, ENDCLI.CODIGOSUFRAMA AS SUFRAMA, "
                "CID.CODIBGE AS CODIBGECIDCLIFOR, CID.MUNICIPIO AS CIDCLIFOR, ENDCLI.FK_UF AS CLIFORUF, "
                "ENDCLI.COMPLEMENTO AS ENDCLICOMPLEMENTO, ENDCLI.CEP AS CLIFORCEP, CLIFOR.FONE AS CLIFORFONE, "
                "ENDCLI.IE AS IECLIFOR, NS.PK_PEDIDONOTA AS NF_SAIDA, NE.PK_PEDIDONOTA AS NF_ENTRADA, "
                "SN.PK_SERIENOTA, PN.IDDEST, PN.FK_CONDPAGTO, CLIFOR.TIPOPESSOA, OPN.NOTAIMPORTACAO, "
                "OPN.PK_OPERNOTA, PAIS.NOMEPAIS, PN.TOTALGERAL, EMP.CCM, N.CHV_NFEORIGEM, ENDCLI.PK_ENDCLIFOR, "
                "NS.FK_ENDENTREGA, PN.FK_EMPRESA, CLIFOR.CODIBAMA, N.DESPADU, N.IOFII, N.UFEMBARQUE, "
                "N.LOCALEMBARQUE, CLIFOR.FK_ATIVIDADEEMPRESA AS ATVEMP, SN.SERIE, "
                "COALESCE(CF.CONTRIBUINTE, '0') AS CONTRIBUINTE, PN.INDPRESENCA, PN.CONSUMIDORFINAL, N.NUMECF, "
                "N.NUMCOO, PN.TOTALGERALFINANCEIRO, CLIFOR.PK_CLIFOR, EMP.REGIMEESPECIALTRIB "
                "FROM PEDIDONOTA PN "
                "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                "LEFT JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                "LEFT JOIN NOTAENTRADA NE ON NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA AND NE.EMISSAOPROPRIA = '1' "
                "INNER JOIN ALLCLIFOR CLIFOR ON CLIFOR.PK_CLIFOR = PN.FK_CLIFOR "
                "INNER JOIN ALLENDCLIFOR ENDCLI ON PN.FK_ENDCOMERCIAL = ENDCLI.PK_ENDCLIFOR "
                "INNER JOIN ALLMUNICIPIO CID ON CID.PK_MUNICIPIO = ENDCLI.FK_MUNICIPIO "
                "LEFT JOIN ITEMPEDIDONOTA I ON I.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                "LEFT JOIN FATCFOP CFOP ON CFOP.PK_CFOP = I.FK_CFOP "
                "INNER JOIN FATSERIENOTA SN ON SN.PK_SERIENOTA = N.FK_SERIENOTA "
                "INNER JOIN ALLEMPRESAS EMP ON PN.FK_EMPRESA = EMP.PK_EMPRESAS "
                "INNER JOIN ALLMUNICIPIO CIDEMP ON CIDEMP.PK_MUNICIPIO = EMP.FK_MUNICIPIO "
                "INNER JOIN FATOPERNOTA OPN ON OPN.PK_OPERNOTA = PN.FK_OPERNOTA "
                "INNER JOIN ALLPAIS PAIS ON PAIS.PK_PAIS = ENDCLI.FK_PAIS "
                "LEFT JOIN ALLCLIFORCONFIG CF ON CF.PK_CLIFOR = CLIFOR.PK_CLIFOR "
                "WHERE PN.PK_PEDIDONOTA = :PK ORDER BY I.NUMEROITEM"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlItens(qint64 pkNota)
{
    return {QStringLiteral(
                "SELECT IPN.NUMEROITEM, IPN.FK_PRODUTO AS CODPROD, PROD.CODIGOALTERNATIVO, PROD.CODIGOBARRA, "
                "PROD.FK_ANP, CFISCAL.CLASSIFICACAO AS NCM, IPN.DESCRICAO AS PRODUTTO, "
                "IPN.DESCRICAORED AS PRODUTORED, IPN.FK_UNIDADEFISICA AS UNID_VENDA, IPN.FK_CFOP, "
                "IPN.QUANTIDADE AS QTD, IPN.VLRUNITARIO AS VLRUNIT, IPN.TOTALBRUTO AS VLRBRUTO, "
                "IPN.TOTALLIQUIDO AS VLRLIQ, IPN.VALORCONTABIL, 'ICMS' || CIMSALIQ.CST2DIGITO AS TABICMS, "
                "PROD.CST1DIGITO AS ORIGMERC, KX_SUBSTR(IPN.SITTRIBUTARIA, 2, 2) AS SITTRIB, "
                "IPN.MOTIVODESICMS, PNI.BASEICMS, IPN.ALIQICMS, PNI.VLRICMS, PNI.BASEPIS, IPN.ALIQPIS, "
                "PNI.VLRPIS, PNI.BASECOFINS, IPN.ALIQCOFINS, PNI.VLRCOFINS, PNI.BASEIPI, PNI.VLRIPI, "
                "PNI.VLRISSRETIDO, PNI.VLRICMSDEST, CFISCAL.IPIENTRADA, CFISCAL.IPISAIDA, IPN.ALIQIPI, "
                "IPN.FK_CSTCOFINS, IPN.FK_CSTIPI, IPN.FK_CSTPIS, PNI.BASESUBST, PNI.VLRSUBST, "
                "IPN.VLRSUBSTCALC AS VALORSUBSTITUICAO, IPN.ALIQSUBST AS ALIQSUBSTITUICAO, IPN.MARGEMLUCRO, "
                "IPN.ALIQREDICMS AS ALIQREDUCAOSUBST, IPN.ALIQISS, PNI.BASEISS, PNI.VLRISS, "
                "PROD.FK_CODIGOSERVICO, PROD.PRODUTOSERVICO, IPN.FK_CSOSN, IPN.PK_ITEMPEDIDONOTA, "
                "IPN.TOTALLIQUIDO, CAST(CAST(IPN.VLRUNITARIO AS DECIMAL(15,4)) * IPN.PERCDESCONTO / 100 "
                "* IPN.QUANTIDADE AS DECIMAL(15,2)) AS VLRDESC, IPN.ALIQREDSUBST AS REDUCAO, IPN.ALIQREDICMS, "
                "M.TOTALIZADOR, PNI.VLRII, PNI.BASEII, IE.NUMDI, IE.DATADI, IE.LOCALDESEMB, IE.CODEXPORTADOR, "
                "IE.DATADESEMB, IE.UFDESEMB, PNI.BASEICMSSTRET, PNI.VLRICMSSTRET, ENDCLI.CODIGOSUFRAMA, "
                "ENDCLI.ZFMCODMUNICIPIO, PNI.BASEREDICMS, CIMSALIQ.ALIQREDUCAO AS ALIQREDICMS_2, "
                "PNI.ISENTOICMS, IPN.VLRFRETE, IPN.VLRSEGURO, IPN.VLROUTRASDESP, ENDCLI.FK_UF, M.USOCONSUMO, "
                "IPN.NUMITEMPED, PNI.VLRICMSDESON, IE.VIATRANSPORTE, IE.VLRADICIONALMARINHA, IE.FORMAIMPORT, "
                "IE.CNPJADQUIRENTE, IE.UFADQUIRENTE, IPN.OBS, IPN.ALIQDIF, PNI.VLRDIF, IPN.ALIQIPBTAXFED, "
                "IPN.ALIQIPBTAXEST, IPN.ALIQIPBTAXIMPORT, M.FK_ENQUADIPI, IPN.ALIQPARTILHAICMS, "
                "PNI.VLRFUNDOPOBREZA, PNI.VLRPARTILHAORIG, PNI.VLRPARTILHADEST, IPN.ALIQINTERNAICMS, "
                "PNI.VLRBASEICMSDEST, IPN.ALIQFCP, CIMSALIQ.ALIQICMS AS ALIQMACRO, IPN.CEST, "
                "PNI.INDPRODESCALA, PNI.CNPJFAB, PNI.CODBENEFUF, PNI.VLRFUNDOPOBREZAST, IPN.PST, "
                "PNI.VLRFUNDOPOBREZASTA, ANP.DESCRICAO AS ANP_DESCRICAO, PNI.VLRICMSSUBSTITUTO, PNI.PERCPARTILHA, "
                "IPN.EXIGIBILIDADEISS "
                "FROM PEDIDONOTA PN "
                "INNER JOIN ALLCLIFOR CLIFOR ON CLIFOR.PK_CLIFOR = PN.FK_CLIFOR "
                "INNER JOIN ALLENDCLIFOR ENDCLI ON ENDCLI.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL "
                "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                "INNER JOIN PEDIDONOTAIMPOSTO PNI ON PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO "
                "INNER JOIN FATPRODUTO PROD ON PROD.PK_PRODUTO = IPN.FK_PRODUTO "
                "INNER JOIN FATCLASFISCAL CFISCAL ON CFISCAL.PK_CLASFISCAL = IPN.FK_CLASFISCAL "
                "INNER JOIN FATMACRO M ON M.PK_MACRO = IPN.FK_MACRO "
                "INNER JOIN FATCLASSEICMSALIQ CIMSALIQ ON CIMSALIQ.FK_CLASSEICMS = M.FK_CLASSEICMS "
                "AND CIMSALIQ.FK_UF = ENDCLI.FK_UF "
                "LEFT JOIN ITEMNOTAENTRADA IE ON IE.PK_ITEMPEDIDONOTA = IPN.PK_ITEMPEDIDONOTA "
                "LEFT JOIN ANP ON ANP.PK_ANP = PROD.FK_ANP "
                "WHERE PN.PK_PEDIDONOTA = :PK ORDER BY IPN.NUMEROITEM"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlItensCompletos(qint64 pkNota)
{
    return {QStringLiteral(
                "SELECT IPN.PK_ITEMPEDIDONOTA, IPN.NUMEROITEM, IPN.FK_PRODUTO, ENDCLI.FK_UF, "
                "PNI.PK_PEDIDONOTAIMPOSTO AS TEM_IMPOSTO, PROD.PK_PRODUTO AS TEM_PRODUTO, "
                "CFISCAL.PK_CLASFISCAL AS TEM_CLASSIFICACAO, M.PK_MACRO AS TEM_FORMULA, "
                "(SELECT FIRST 1 A.FK_UF FROM FATCLASSEICMSALIQ A WHERE A.FK_CLASSEICMS = M.FK_CLASSEICMS "
                "AND A.FK_UF = ENDCLI.FK_UF) AS TEM_ALIQUOTA "
                "FROM PEDIDONOTA PN "
                "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                "LEFT JOIN ALLENDCLIFOR ENDCLI ON ENDCLI.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL "
                "LEFT JOIN PEDIDONOTAIMPOSTO PNI ON PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO "
                "LEFT JOIN FATPRODUTO PROD ON PROD.PK_PRODUTO = IPN.FK_PRODUTO "
                "LEFT JOIN FATCLASFISCAL CFISCAL ON CFISCAL.PK_CLASFISCAL = IPN.FK_CLASFISCAL "
                "LEFT JOIN FATMACRO M ON M.PK_MACRO = IPN.FK_MACRO "
                "WHERE PN.PK_PEDIDONOTA = :PK ORDER BY IPN.NUMEROITEM"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlTotais(qint64 pkNota)
{
    return {QStringLiteral(
                "SELECT PNI.BASEICMS, PNI.VLRICMS, PNI.BASESUBST, PNI.VLRICMSDESON, PNI.VLRSUBST, "
                "PN.TOTALPRODUTO + PN.TOTALSERVICO AS TOTALGERAL, PN.VLRFRETE, PN.VLRSEGURO, "
                "PN.TOTALDESCONTOITEM, PNI.VLRII, PNI.VLRIPI, PNI.VLRPIS, PNI.VLRISSRETIDO, PNI.VLRCOFINS, "
                "PNI.VLRCSLL, PN.VLROUTRASDESP, PN.TOTALGERAL AS TOTAL_NFE, PNI.BASEISS, PNI.VLRISS, "
                "PN.TOTALSERVICO, PN.TOTALPRODUTO, "
                "CAST(CAST(PN.PERCDESCONTO AS NUMERIC(15,2)) * (PN.TOTALPRODUTO + PN.TOTALSERVICO) / 100 "
                "AS NUMERIC(15,2)) AS VLRDESCNOTA, PNI.BASEII, PNI.VLRFUNDOPOBREZA, PNI.VLRPARTILHAORIG, "
                "PNI.VLRPARTILHADEST, PNI.VLRFUNDOPOBREZAST, PNI.VLRFUNDOPOBREZASTA "
                "FROM PEDIDONOTA PN "
                "INNER JOIN PEDIDONOTAIMPOSTO PNI ON PNI.PK_PEDIDONOTAIMPOSTO = PN.FK_PEDIDONOTAIMPOSTO "
                "WHERE PN.PK_PEDIDONOTA = :PK"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlTransporte(qint64 pkNota)
{
    return {QStringLiteral(
                "SELECT PN.TIPOFRETE, T.CPF AS CNPJ, T.NOME, T.RG AS IE, "
                "E.ENDERECO || ' ' || COALESCE(E.NUMERO, '') AS ENDER, E.BAIRRO, M.MUNICIPIO, E.CEP, E.FK_UF, "
                "N.CARACVOLUMES, N.CARACESPECIE, N.CARACMARCA, N.CARACNUMERO, PN.PESOLIQUIDO, PN.PESOBRUTO, "
                "N.CARACPLACA, PN.FK_TRANSP, T.TIPOPESSOA "
                "FROM PEDIDONOTA PN "
                "LEFT JOIN ALLCLIFOR T ON PN.FK_TRANSP = T.PK_CLIFOR "
                "LEFT JOIN ALLENDCLIFOR E ON T.PK_CLIFOR = E.FK_CLIFOR "
                "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                "WHERE PN.PK_PEDIDONOTA = :PK"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlNotasEnvio(qint64 pkNota, int filtroCliente, const QDate& de, const QDate& ate,
                                       int destinatario)
{
    const QString filtro = nfespeddao::FiltroEnvio(pkNota, filtroCliente, destinatario);
    const QString recibo = QStringLiteral(
        " AND (NF.NUMERORECIBO IS NULL OR UPPER(NF.TEXTORETORNO) NOT LIKE '%AUTORIZADO%')");
    TSqlComando comando;
    comando.Sql = QStringLiteral(
                      "SELECT * FROM ("
                      "SELECT PN.NUMERO, CLI.PK_CLIFOR, CLI.NOME, PN.PK_PEDIDONOTA, PN.TIPODOCUMENTO, "
                      "NE.EMISSAOPROPRIA, NE.FK_NOTAENTRADASTATUS, NF.CONTINGENCIA, N.DATAEMISSAO, "
                      "NF.TEXTORETORNO "
                      "FROM PEDIDONOTA PN "
                      "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                      "INNER JOIN FATSERIENOTA S ON S.PK_SERIENOTA = N.FK_SERIENOTA AND S.MODELODOCTO = 55 "
                      "INNER JOIN NOTAENTRADA NE ON NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "AND NE.FK_NOTAENTRADASTATUS NOT IN (5, 12) "
                      "LEFT JOIN NFE NF ON NF.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "WHERE PN.FK_EMPRESA = :EMPRESA")
                  + recibo + QStringLiteral(" AND NE.EMISSAOPROPRIA = '1'") + filtro
                  + QStringLiteral(
                      " UNION "
                      "SELECT PN.NUMERO, CLI.PK_CLIFOR, CLI.NOME, PN.PK_PEDIDONOTA, PN.TIPODOCUMENTO, "
                      "PN.TIPODOCUMENTO, NS.FK_NOTASAIDASTATUS, NF.CONTINGENCIA, N.DATAEMISSAO, "
                      "NF.TEXTORETORNO "
                      "FROM PEDIDONOTA PN "
                      "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                      "INNER JOIN FATSERIENOTA S ON S.PK_SERIENOTA = N.FK_SERIENOTA AND S.MODELODOCTO = 55 "
                      "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "LEFT JOIN NFE NF ON NF.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "WHERE PN.FK_EMPRESA = :EMPRESA")
                  + recibo + QStringLiteral(" AND NS.FK_NOTASAIDASTATUS NOT IN (4, 10)") + filtro
                  + QStringLiteral(") ORDER BY PK_PEDIDONOTA ASC");
    comando.Params.insert(QStringLiteral("EMPRESA"), EmpresaSessao());
    if (pkNota) {
        comando.Params.insert(QStringLiteral("PKNOTA"), pkNota);
    } else {
        comando.Params.insert(QStringLiteral("DE"), de);
        comando.Params.insert(QStringLiteral("ATE"), ate);
    }
    if (filtroCliente)
        comando.Params.insert(QStringLiteral("FILTRO"), filtroCliente);
    if (destinatario)
        comando.Params.insert(QStringLiteral("DEST"), destinatario);
    return comando;
}

TSqlComando TNfeSpedDao::SqlNotasRetorno(qint64 pkNota)
{
    const QString filtro = pkNota ? QStringLiteral(" AND PN.PK_PEDIDONOTA = :PKNOTA") : QString();
    TSqlComando comando;
    comando.Sql = QStringLiteral(
                      "SELECT PN.NUMERO, CLI.PK_CLIFOR, CLI.NOME, NF.NUMERORECIBO, PN.PK_PEDIDONOTA, "
                      "N.DATAEMISSAO, S.SERIE "
                      "FROM PEDIDONOTA PN "
                      "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                      "INNER JOIN FATSERIENOTA S ON S.PK_SERIENOTA = N.FK_SERIENOTA AND S.MODELODOCTO = 55 "
                      "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "AND NS.FK_NOTASAIDASTATUS <> 4 "
                      "INNER JOIN NFE NF ON NF.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "WHERE PN.FK_EMPRESA = :EMPRESA AND NF.ID_NFE IS NOT NULL AND NF.NUMPROTOCOLOREC IS NULL "
                      "AND NF.NUMERORECIBO IS NOT NULL")
                  + filtro
                  + QStringLiteral(
                      " UNION "
                      "SELECT PN.NUMERO, CLI.PK_CLIFOR, CLI.NOME, NF1.NUMERORECIBO, PN.PK_PEDIDONOTA, "
                      "N.DATAEMISSAO, S.SERIE "
                      "FROM PEDIDONOTA PN "
                      "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                      "INNER JOIN FATSERIENOTA S ON S.PK_SERIENOTA = N.FK_SERIENOTA AND S.MODELODOCTO = 55 "
                      "INNER JOIN NFE NF1 ON NF1.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "INNER JOIN NOTAENTRADA NE ON NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                      "WHERE PN.FK_EMPRESA = :EMPRESA AND NF1.ID_NFE IS NOT NULL "
                      "AND NF1.NUMPROTOCOLOREC IS NULL AND NE.EMISSAOPROPRIA = '1'")
                  + filtro;
    comando.Params.insert(QStringLiteral("EMPRESA"), EmpresaSessao());
    if (pkNota)
        comando.Params.insert(QStringLiteral("PKNOTA"), pkNota);
    return comando;
}

TSqlComando TNfeSpedDao::SqlNotasAutorizadas(qint64 pkNota, int destinatario, const QDate& de, const QDate& ate)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT PN.NUMERO, CLI.PK_CLIFOR, PN.FK_TRANSP, CLI.NOME, NF.NUMERORECIBO, PN.PK_PEDIDONOTA, "
        "NF.NUMPROTOCOLOREC, NF.XMLNFE, NF.CONTINGENCIA, NF.ID_NFE, "
        "COALESCE(NF.PROTOCOLOCANCELAMENTO, 0) AS CANCEL, N.DATAEMISSAO, PN.TOTALGERAL, "
        "(SELECT COUNT(*) FROM FINCREC R WHERE R.FK_ORIGEMDOC = 215 AND R.FK_SITUACAO <> 3 "
        "AND R.FK_ORIGEMDOCID = PN.PK_PEDIDONOTA) AS PARCELAS "
        "FROM PEDIDONOTA PN "
        "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
        "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
        "INNER JOIN FATSERIENOTA S ON S.PK_SERIENOTA = N.FK_SERIENOTA AND S.MODELODOCTO = 55 "
        "INNER JOIN NFE NF ON NF.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
        "WHERE PN.FK_EMPRESA = :EMPRESA AND ((NF.ID_NFE IS NOT NULL AND NF.NUMPROTOCOLOREC IS NOT NULL) "
        "OR NF.CONTINGENCIA = 5) AND N.DATAEMISSAO BETWEEN :DE AND :ATE");
    comando.Params.insert(QStringLiteral("EMPRESA"), EmpresaSessao());
    comando.Params.insert(QStringLiteral("DE"), de);
    comando.Params.insert(QStringLiteral("ATE"), ate);
    if (pkNota) {
        comando.Sql += QStringLiteral(" AND PN.PK_PEDIDONOTA = :PKNOTA");
        comando.Params.insert(QStringLiteral("PKNOTA"), pkNota);
    }
    if (destinatario) {
        comando.Sql += QStringLiteral(" AND CLI.PK_CLIFOR = :DEST");
        comando.Params.insert(QStringLiteral("DEST"), destinatario);
    }
    comando.Sql += QStringLiteral(" ORDER BY PN.NUMERO");
    return comando;
}

TSqlComando TNfeSpedDao::SqlMensagens(qint64 pkNota)
{
    return {QStringLiteral("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = :PK "
                           "AND OBS IN ('0', '4') ORDER BY ORDEM ASC"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlNaturezas(qint64 pkNota)
{
    return {QStringLiteral("SELECT KX_SUBSTR(F.PK_CFOP, 1, 4) AS CFOP, F.DESCRICAO, X.PK_PEDIDONOTANATUREZAEXTRA, "
                           "A.DESCRICAO AS DESCANP "
                           "FROM PEDIDONOTANATUREZAEXTRA X "
                           "INNER JOIN FATCFOP F ON F.PK_CFOP = X.FK_CFOP "
                           "LEFT JOIN ANP A ON A.PK_ANP = X.CODANP "
                           "WHERE X.FK_PEDIDONOTA = :PK ORDER BY X.PK_PEDIDONOTANATUREZAEXTRA"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlEndereco(qint64 pkEndereco)
{
    return {QStringLiteral("SELECT E.CNPJ_CPF, E.ENDERECO, E.NUMERO, E.COMPLEMENTO, E.BAIRRO, M.CODIBGE, "
                           "M.MUNICIPIO, M.FK_UF "
                           "FROM ALLENDCLIFOR E INNER JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                           "WHERE E.PK_ENDCLIFOR = :PK"),
            nfespeddao::Chave(pkEndereco)};
}

TSqlComando TNfeSpedDao::SqlNotasComId(const QDate& de, const QDate& ate)
{
    return {QStringLiteral("SELECT N.DATAEMISSAO, P.NUMERO, C.NOME, F.ID_NFE, N.PK_PEDIDONOTA, F.XMLNFE "
                           "FROM PEDIDONOTA P "
                           "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                           "INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = P.FK_CLIFOR "
                           "INNER JOIN NFE F ON F.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                           "WHERE F.ID_NFE IS NOT NULL AND P.FK_EMPRESA = :EMPRESA "
                           "AND N.DATAEMISSAO BETWEEN :DE AND :ATE ORDER BY N.DATAEMISSAO"),
            {{QStringLiteral("EMPRESA"), EmpresaSessao()}, {QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}}};
}

TSqlComando TNfeSpedDao::SqlIeSubstituto(int empresa, const QString& uf)
{
    return {QStringLiteral("SELECT EMP.IESUBSTITUTO FROM ALLEMPRESAIESUBST EMP "
                           "WHERE EMP.FK_EMPRESA = :EMPRESA AND EMP.FK_UF = :UF"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("UF"), uf}}};
}

TSqlComando TNfeSpedDao::SqlCartasCorrecao(qint64 pkNota)
{
    return {QStringLiteral("SELECT C.PK_CCE FROM CCE C WHERE C.FK_PEDIDONOTA = :PK ORDER BY C.SEQ"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlFaturamentoAno(int ano)
{
    return {QStringLiteral("SELECT SUM(PN.TOTALGERALFINANCEIRO) AS TOTAL FROM PEDIDONOTA PN "
                           "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "WHERE NS.FK_NOTASAIDASTATUS IN (2, 3) AND PN.FK_EMPRESA = :EMPRESA "
                           "AND NS.DATASAIDA >= :DE AND NS.DATASAIDA < :ATE"),
            {{QStringLiteral("EMPRESA"), EmpresaSessao()},
             {QStringLiteral("DE"), QDate(ano, 1, 1)},
             {QStringLiteral("ATE"), QDate(ano + 1, 1, 1)}}};
}

TSqlComando TNfeSpedDao::SqlAliquotaCreditoSN(qint64 pkItem)
{
    return {QStringLiteral("SELECT M.PERCCREDSN FROM ITEMPEDIDONOTA I INNER JOIN FATMACRO M ON M.PK_MACRO = I.FK_MACRO "
                           "WHERE I.PK_ITEMPEDIDONOTA = :PK"),
            nfespeddao::Chave(pkItem)};
}

TSqlComando TNfeSpedDao::SqlAliquotaClasseIcms(qint64 pkItem, const QString& uf)
{
    return {QStringLiteral("SELECT ICMA.ALIQICMS FROM ITEMPEDIDONOTA I "
                           "INNER JOIN FATMACRO M ON M.PK_MACRO = I.FK_MACRO "
                           "INNER JOIN FATCLASSEICMS ICM ON ICM.PK_CLASSEICMS = M.FK_CLASSEICMS "
                           "INNER JOIN FATCLASSEICMSALIQ ICMA ON ICMA.FK_CLASSEICMS = ICM.PK_CLASSEICMS "
                           "WHERE I.PK_ITEMPEDIDONOTA = :PK AND ICMA.FK_UF = :UF"),
            {{QStringLiteral("PK"), pkItem}, {QStringLiteral("UF"), uf}}};
}

TSqlComando TNfeSpedDao::SqlPedidoDoItem(qint64 pkItem)
{
    return {QStringLiteral("SELECT FIRST 1 P.SEUPEDIDO, IP.NUMEROITEM FROM ITEMPEDIDONOTALINK L "
                           "INNER JOIN ITEMPEDIDONOTA IP ON IP.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IP.FK_PEDIDONOTA "
                           "INNER JOIN PEDIDO P ON P.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "WHERE L.FK_ITEMNOTA = :PK"),
            nfespeddao::Chave(pkItem)};
}

TSqlComando TNfeSpedDao::SqlCodigoFci(const QString& produto)
{
    return {QStringLiteral("SELECT FIRST 1 I.CODIGOFCI FROM REGFCI R "
                           "INNER JOIN REGFCIITEM I ON I.FK_REGFCI = R.PK_REGFCI "
                           "WHERE I.CODIGOFCI IS NOT NULL AND R.FK_EMPRESA = :EMPRESA AND I.FK_PRODUTO = :PRODUTO "
                           "ORDER BY R.DATA"),
            {{QStringLiteral("EMPRESA"), EmpresaSessao()}, {QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TNfeSpedDao::SqlProdutoHistoricoContrato(qint64 pkItem)
{
    return {QStringLiteral("SELECT DISTINCT H.FK_PRODUTO FROM CONTRATOITEMNOTALINK L "
                           "INNER JOIN HISTORICOITEM H ON H.FK_CONTRATOITEM = L.FK_CONTRATOITEM "
                           "WHERE L.FK_ITEMNOTA = :PK"),
            nfespeddao::Chave(pkItem)};
}

TSqlComando TNfeSpedDao::SqlProdutoHistoricoPedido(qint64 pkItem)
{
    return {QStringLiteral("SELECT DISTINCT H.FK_PRODUTO FROM ITEMPEDIDONOTALINK L "
                           "INNER JOIN ITEMPEDIDONOTA IP ON IP.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                           "INNER JOIN PEDIDOSAIDA PS ON PS.PK_PEDIDONOTA = IP.FK_PEDIDONOTA "
                           "INNER JOIN HISTORICOITEM H ON H.PK_HISTORICO = PS.FK_HISTORICOITEM "
                           "WHERE L.FK_ITEMNOTA = :PK"),
            nfespeddao::Chave(pkItem)};
}

TSqlComando TNfeSpedDao::SqlImpostosRetidos(qint64 pkNota)
{
    return {QStringLiteral("SELECT SUM(I.VALOR) AS VLR FROM FINCREC R "
                           "INNER JOIN FINCRECIMPOSTO I ON I.FK_CREC = R.PK_CREC "
                           "WHERE R.FK_ORIGEMDOC = 215 AND R.FK_ORIGEMDOCID = :PK"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlItemNotaDestino(qint64 pkItem)
{
    return {QStringLiteral("SELECT FIRST 1 L.FK_ITEMNOTADEST FROM ITEMNOTALINK L "
                           "INNER JOIN ITEMNOTASAIDA INS ON INS.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTADEST "
                           "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTADEST "
                           "WHERE L.FK_ITEMNOTA = :PK"),
            nfespeddao::Chave(pkItem)};
}

TSqlComando TNfeSpedDao::SqlLoteDoItem(qint64 pkItem, qint64 pkNota)
{
    return {QStringLiteral("SELECT L.FK_PRODUTO, L.NUMEROLOTE FROM ITEMPEDIDONOTA INN "
                           "INNER JOIN ITEMPEDIDONOTALINK LNK ON LNK.FK_ITEMNOTA = INN.PK_ITEMPEDIDONOTA "
                           "INNER JOIN ITEMPEDIDONOTA IP ON IP.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDO "
                           "INNER JOIN FATMOVCTRLLOTE M ON M.ID = IP.FK_PEDIDONOTA "
                           "INNER JOIN FATPRODCTRLLOTE L ON L.PK_PRODCTRLLOTE = M.FK_PRODCTRLLOTE "
                           "AND L.FK_PRODUTO = INN.FK_PRODUTO "
                           "WHERE INN.PK_ITEMPEDIDONOTA = :PK "
                           "UNION "
                           "SELECT L.FK_PRODUTO, L.NUMEROLOTE FROM ITEMPEDIDONOTA INN "
                           "INNER JOIN FATMOVCTRLLOTE M ON M.ID = :NOTA "
                           "INNER JOIN FATPRODCTRLLOTE L ON L.PK_PRODCTRLLOTE = M.FK_PRODCTRLLOTE "
                           "AND L.FK_PRODUTO = INN.FK_PRODUTO "
                           "WHERE INN.PK_ITEMPEDIDONOTA = :PK"),
            {{QStringLiteral("PK"), pkItem}, {QStringLiteral("NOTA"), pkNota}}};
}

TSqlComando TNfeSpedDao::SqlTitulos(qint64 pkNota, bool entrada)
{
    return {entrada ? QStringLiteral("SELECT DTVENCIMENTO AS VENCIMENTO, VALORPARCELA AS VALOR FROM FINCPAG "
                                     "WHERE FK_ORIGEMDOC = 220 AND FK_ORIGEMDOCID = :PK ORDER BY PK_CPAG")
                    : QStringLiteral("SELECT DTVENCIMENTO AS VENCIMENTO, VALORPARCELA AS VALOR FROM FINCREC "
                                     "WHERE FK_ORIGEMDOC = 215 AND FK_ORIGEMDOCID = :PK ORDER BY PK_CREC"),
            nfespeddao::Chave(pkNota)};
}

TSqlComando TNfeSpedDao::SqlChaveArmazenada(qint64 pkNota)
{
    return {QStringLiteral("SELECT ID_NFE FROM NFE WHERE PK_PEDIDONOTA = :PK"), nfespeddao::Chave(pkNota)};
}

TKxDecimal TNfeSpedDao::FaturamentoAno()
{
    return nfespeddao::DecimalDe(SqlFaturamentoAno(QDate::currentDate().year()).PrimeiroValor(), 2);
}

TKxDecimal TNfeSpedDao::AliquotaCreditoSN(qint64 pkItem, const QString& uf)
{
    const TKxDecimal credito = nfespeddao::DecimalDe(SqlAliquotaCreditoSN(pkItem).PrimeiroValor(), 2);
    if (!credito.IsZero())
        return credito;
    return nfespeddao::DecimalDe(SqlAliquotaClasseIcms(pkItem, uf).PrimeiroValor(), 2);
}

void TNfeSpedDao::PedidoDoItem(qint64 pkItem, QString* seuPedido, QString* numeroItem)
{
    std::unique_ptr<TKxDataSet> query = SqlPedidoDoItem(pkItem).CriaQuery();
    query->Open();
    if (query->IsEmpty())
        return;
    if (seuPedido)
        *seuPedido = query->Fields(0)->Value().toString();
    if (numeroItem)
        *numeroItem = query->Fields(1)->Value().toString();
}

QString TNfeSpedDao::CodigoFci(const QString& produto)
{
    return SqlCodigoFci(produto).PrimeiroValor().toString();
}

std::unique_ptr<TKxDataSet> TNfeSpedDao::DadosEmail(qint64 pkNota)
{
    return TSqlComando{QStringLiteral("SELECT C.EMAIL, N.XMLNFE, P.NUMERO FROM PEDIDONOTA P "
                                      "INNER JOIN NFE N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                      "INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = P.FK_CLIFOR "
                                      "WHERE P.PK_PEDIDONOTA = :PK"),
                       nfespeddao::Chave(pkNota)}
        .CriaQuery();
}

QString TNfeSpedDao::ProdutoHistorico(qint64 pkItem)
{
    const QString contrato = SqlProdutoHistoricoContrato(pkItem).PrimeiroValor().toString().trimmed();
    if (!contrato.isEmpty())
        return contrato;
    return SqlProdutoHistoricoPedido(pkItem).PrimeiroValor().toString().trimmed();
}

TKxDecimal TNfeSpedDao::ImpostosRetidos(qint64 pkNota)
{
    return nfespeddao::DecimalDe(SqlImpostosRetidos(pkNota).PrimeiroValor(), 2);
}

qint64 TNfeSpedDao::ItemNotaDestino(qint64 pkItem)
{
    return SqlItemNotaDestino(pkItem).PrimeiroValor().toLongLong();
}

QString TNfeSpedDao::LoteDoItem(qint64 pkItem, qint64 pkNota, const QString& texto)
{
    const QVariant lote = [&] {
        std::unique_ptr<TKxDataSet> query = SqlLoteDoItem(pkItem, pkNota).CriaQuery();
        query->Open();
        return query->IsEmpty() ? QVariant() : query->Fields(1)->Value();
    }();
    if (!lote.isValid() || lote.isNull())
        return texto;
    return QStringLiteral("Lote: ") + lote.toString();
}
