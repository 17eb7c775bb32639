/*
 * Builds the pre-billing statements as SQL text plus named values; none is executed here. The only
 * outside read is the session's current company, taken when the period statement is built.
 */
#include "prefaturamentodao.h"

#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

TSqlComando TPreFaturamentoDAO::SqlEnderecosContrato(int contrato)
{
    // Every join is LEFT, so a contract with no matching address, city or contact still yields its
    // row, with nulls in those columns. The billing and delivery addresses are the client's rows
    // flagged as default for that use. If several rows match both flags, the contract comes back
    // once per combination. The collection address is the one the contract row points to.
    return {QStringLiteral(
                "SELECT CS.NUMERO, CS.LOCALENTREGA, "
                "EF.ENDERECO AS EnderecoFat, EF.NUMERO AS MumeroFat, EF.BAIRRO AS BairroFat, EF.FK_UF AS UfFat, "
                "EF.CEP AS CepFat, MF.MUNICIPIO AS MunicipioFat, EF.COMPLEMENTO AS ComplementoFat, "
                "MC.MUNICIPIO AS MunicipioCob, EF.IE AS IEFat, EF.CNPJ_CPF AS CPFFat, "
                "EC.ENDERECO AS EnderecoCob, EC.NUMERO AS NumeroCob, EC.COMPLEMENTO AS CompCob, "
                "EC.BAIRRO AS BairroCob, EC.CEP AS CepCob, EC.FK_UF AS UfCob, "
                "EE.ENDERECO AS EnderecoEnt, EE.NUMERO AS NumeroEnt, EE.BAIRRO AS BairroEnt, EE.FK_UF AS UFEnt, "
                "EE.CEP AS CepEnt, EE.COMPLEMENTO AS ComplementoEnt, ME.MUNICIPIO AS MunicipioEnt, "
                "CT.NOME AS ContatoNome, CT.FONE AS ContatoFone "
                "FROM FATCONTRATOSERVICO CS "
                "LEFT JOIN ALLENDCLIFOR EF ON (EF.FK_CLIFOR = CS.FK_CLIFOR AND EF.FATURAMENTO = '1' "
                "AND EF.ENDDEFAULT = '1') "
                "LEFT JOIN ALLMUNICIPIO MF ON (MF.PK_MUNICIPIO = EF.FK_MUNICIPIO) "
                "LEFT JOIN ALLENDCLIFOR EC ON (EC.PK_ENDCLIFOR = CS.FK_ENDCOBRANCA) "
                "LEFT JOIN ALLMUNICIPIO MC ON (MC.PK_MUNICIPIO = EC.FK_MUNICIPIO) "
                "LEFT JOIN ALLENDCLIFOR EE ON (EE.FK_CLIFOR = CS.FK_CLIFOR AND EE.ENTREGA = '1' "
                "AND EE.ENDDEFAULT = '1') "
                "LEFT JOIN ALLMUNICIPIO ME ON (ME.PK_MUNICIPIO = EE.FK_MUNICIPIO) "
                "LEFT JOIN ALLCONTATOCLIFOR CT ON (CT.PK_CONTATOCLIFOR = CS.FK_CONTATOCLIFOR) "
                "WHERE CS.PK_CONTRATOSERVICO = :CONTRATO"),
            {{QStringLiteral("CONTRATO"), contrato}}};
}

// The company is read from the session when the statement is built, not when it runs. BETWEEN
// includes both dates, so notes issued on the first and last days count.
TSqlComando TPreFaturamentoDAO::SqlPreFaturamentoPeriodo(const QDate& inicio, const QDate& fim)
{
    // A row counts once however many of its note items fall in the period.
    return {QStringLiteral("SELECT PF.*, CS.FK_CLIFOR, C.NOME, CS.NUMERO, P.DESCRICAORED "
                           "FROM FATPREFATURAMENTO PF "
                           "INNER JOIN FATCONTRATOSERVICO CS ON (CS.PK_CONTRATOSERVICO = PF.FK_CONTRATOSERVICO) "
                           "LEFT JOIN ALLCLIFOR C ON (C.PK_CLIFOR = CS.FK_CLIFOR) "
                           "LEFT JOIN FATPRODUTO P ON (P.PK_PRODUTO = PF.FK_PRODUTO) "
                           "WHERE CS.FK_EMPRESAS = :EMPRESA AND EXISTS (SELECT 1 FROM PREFATITEMNOTALINK L "
                           "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) "
                           "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = I.FK_PEDIDONOTA) "
                           "WHERE L.FK_PREFATURAMENTO = PF.PK_PREFATURAMENTO "
                           "AND N.DATAEMISSAO BETWEEN :INICIO AND :FIM) "
                           "ORDER BY PF.PK_PREFATURAMENTO"),
            {{QStringLiteral("EMPRESA"),
              RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas)},
             {QStringLiteral("INICIO"), inicio},
             {QStringLiteral("FIM"), fim}}};
}

TSqlComando TPreFaturamentoDAO::SqlEmpresa(int empresa)
{
    // A company without a city still comes back, with MUNICIPIO null.
    return {QStringLiteral("SELECT E.*, M.MUNICIPIO FROM ALLEMPRESAS E "
                           "LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = E.FK_MUNICIPIO) "
                           "WHERE E.PK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TPreFaturamentoDAO::SqlNumerosNota(int preFaturamento)
{
    // DISTINCT lists a note once, however many of its items the row is linked to, in ascending
    // number order.
    return {QStringLiteral("SELECT DISTINCT PN.NUMERO FROM PREFATITEMNOTALINK L "
                           "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) "
                           "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA) "
                           "WHERE L.FK_PREFATURAMENTO = :PREFATURAMENTO ORDER BY PN.NUMERO"),
            {{QStringLiteral("PREFATURAMENTO"), preFaturamento}}};
}
