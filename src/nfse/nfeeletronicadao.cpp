/*
 * Builds the parameterised SQL statements, as TSqlComando values of text plus named parameters,
 * that the service-note RPS routine runs. The period statements share the kNotasDoPeriodo filter
 * and the Periodo binder, and the single-note ones start from PorNota. The three retained-tax
 * statements share one builder, as do the two notification lists; each builder receives only
 * literal column, join and condition fragments from its callers. Note numbers given as doubles are
 * bound through NumeroSeisDigitos, and series are trimmed everywhere except in SqlNotasRPS, which
 * compares the series as given.
 */
#include "nfeeletronicadao.h"

#include "empresa.h"
#include "kxnumberutils.h"
#include "runtimesession.h"
#include "session.h"

namespace {

// The service notes of a period: the company, the period, the statuses of an
// issued note and an operation of services.
const QString kNotasDoPeriodo = QStringLiteral(
    "NS.FK_EMPRESA = :EMPRESA AND NS.DATAEMISSAO >= :DE AND NS.DATAEMISSAO <= :ATE "
    "AND NS.FK_NOTASAIDASTATUS IN (2,3,4,5,6,7,8) AND OP.SERVICO = '1'");

// Binds the three parameters that kNotasDoPeriodo names. Both ends of the period count, since the
// filter uses >= and <=; a period from the 1st to the 31st takes notes issued on either day.
void Periodo(TSqlComando& c, int empresa, const QDate& de, const QDate& ate)
{
    c.Params.insert(QStringLiteral("EMPRESA"), empresa);
    c.Params.insert(QStringLiteral("DE"), de);
    c.Params.insert(QStringLiteral("ATE"), ate);
}

// Starts a single-note command with only NOTA bound; callers that need more parameters, such as
// ORIGEM, insert them afterwards.
TSqlComando PorNota(const QString& sql, int pedidoNota)
{
    TSqlComando c;
    c.Sql = sql;
    c.Params.insert(QStringLiteral("NOTA"), pedidoNota);
    return c;
}

} // namespace

// Width 6 and 0 decimals are passed. Every NUMERO parameter, and a digits-only RPS filter, is
// bound through this so that it compares equal to the stored text.
QString TNFEEletronicaDAO::NumeroSeisDigitos(double numero)
{
    return FloatToZeroPadStr(6, 0, numero);
}

// One row per item of the note. The item must have a row in every inner-joined table (tax, client,
// commercial address, series, city, product, CFOP, physical unit, fiscal class and operation), or
// it drops out; only the product group is optional. IMPRESSAO_DESC and NUMERO_ITEM are constants
// of width 55 and 1, the same in every row. VLR_UNIT_LIQ takes the percent discount off the unit
// price, with a null discount counted as 0: price 100 with 10% gives 100 - 100 * 0.10 = 90.000,
// kept to three decimals.
TSqlComando TNFEEletronicaDAO::SqlItensNota(int empresa, int pedidoNota, const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT NSI.FK_PEDIDONOTA, NSI.PK_ITEMPEDIDONOTA AS PKITEM, IT.GRUPOIMPRESSAO, "
        "CAST('XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX' AS VARCHAR(55)) AS IMPRESSAO_DESC, "
        "CAST('0' AS VARCHAR(1)) AS NUMERO_ITEM, NSI.NUMEROITEM AS NUM_ITEM, IT.SITTRIBUTARIA AS SITUACAO_TRIBUTARIA, "
        "NSI.QUANTIDADE, IT.PESOBRUTOTOTAL AS PESO_BRUTO_TOTAL, IT.PESOLIQUIDOTOTAL AS PESO_LIQUIDO_TOTAL, "
        "NSI.DESCRICAO, IT.DESCRICAORED AS DESCRICAO_REDUZIDA, NSI.VLRUNITARIO AS VALOR_UNITARIO, "
        "NSI.TOTALBRUTO AS VALOR_TOTAL_BRUTO, NSI.TOTALLIQUIDO AS VALOR_TOTAL_LIQUIDO, "
        "IT.ALIQIR AS ALIQUOTA_IR, IT.ALIQICMS AS ALIQUOTA_ICMS, IT.ALIQIPI AS ALIQUOTA_IPI, "
        "IT.ALIQINSS AS ALIQUOTA_INSS, IT.ALIQCOFINS AS ALIQUOTA_COFINS, IT.ALIQPIS AS ALIQUOTA_PIS, "
        "IT.ALIQCSLL AS ALIQUOTA_CSLL, IT.ALIQREDICMS AS ALIQUOTA_REDUCAO_ICMS, "
        "NII.BASESUBST AS BASE_SUBST_TRIB, NII.VLRSUBST AS VALOR_SUBST_TRIB, NII.BASEIR AS BASE_IRRF, "
        "NII.VLRIR AS VALOR_IRRF, NII.VLRISS AS VALOR_ISS, NII.VLRINSS AS VALOR_INSS, NII.BASEPIS AS BASE_PIS, "
        "NII.VLRIPI AS VALOR_IPI, NII.ISENTOIPI AS ISENTAS_IPI, NII.OUTROSIPI AS OUTRAS_IPI, "
        "NII.BASEICMS AS BASE_ICMS, NII.VLRICMS AS VALOR_ICMS, NII.ISENTOICMS AS ISENTAS_ICMS, "
        "NII.OUTROSICMS AS OUTRAS_ICMS, NII.BASEINSS AS BASE_INSS, NII.BASECOFINS AS BASE_COFINS, "
        "NII.VLRCOFINS AS VALOR_COFINS, NII.VLRPIS AS VALOR_PIS, NII.BASECSLL AS BASE_CSLL, NII.VLRCSLL AS VALOR_CSLL, "
        "NII.BASEIPIFRETE AS BASE_IPI_FRETE, NII.BASEISS AS BASE_ISS, NII.BASEIPI AS BASE_IPI, "
        "NII.BASEREDICMS AS BASE_REDUC_ICMS, IT.FK_UNIDADEFISICA AS UNIDADE_FISICA, "
        "UNDF.DESCRICAO AS UNIDADE_FISICA_DESCRICAO, IT.FK_CFOP AS CFOP, CFOP.DESCRICAO AS CFOP_DESCRICAO, "
        "NSI.FK_PRODUTO AS PRODUTO, CF.CODIGOREDUZIDO AS CLASSIFICACAO_REDUZIDO, "
        "CF.DESCRICAO AS CLASSIFICACAO_DESCRICAO, "
        "CAST(NSI.VLRUNITARIO - (NSI.VLRUNITARIO * (COALESCE(NSI.PERCDESCONTO, 0) / 100)) AS DECIMAL(15,3)) "
        "AS VLR_UNIT_LIQ, PRO.PRODUTOSERVICO AS TIPOPROD "
        "FROM VIEW_NOTASAIDA NS "
        "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN VIEW_NOTASAIDAITEM NSI ON NSI.FK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN ITEMPEDIDONOTA IT ON IT.PK_ITEMPEDIDONOTA = NSI.PK_ITEMPEDIDONOTA "
        "INNER JOIN PEDIDONOTAIMPOSTO NII ON NII.PK_PEDIDONOTAIMPOSTO = IT.FK_PEDIDONOTAIMPOSTO "
        "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = NS.FK_CLIFOR "
        "INNER JOIN ALLENDCLIFOR EN ON EN.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL "
        "INNER JOIN FATSERIENOTA SER ON SER.PK_SERIENOTA = NS.FK_SERIENOTA "
        "INNER JOIN ALLMUNICIPIO MU ON MU.PK_MUNICIPIO = EN.FK_MUNICIPIO "
        "INNER JOIN FATPRODUTO PRO ON PRO.PK_PRODUTO = NSI.FK_PRODUTO "
        "INNER JOIN FATCFOP CFOP ON CFOP.PK_CFOP = IT.FK_CFOP "
        "INNER JOIN FATUNIDADEFISICA UNDF ON UNDF.PK_UNIDADEFISICA = IT.FK_UNIDADEFISICA "
        "INNER JOIN FATCLASFISCAL CF ON CF.PK_CLASFISCAL = IT.FK_CLASFISCAL "
        "INNER JOIN FATOPERNOTA OP ON OP.PK_OPERNOTA = NS.FK_OPERNOTA "
        "LEFT JOIN FATGRUPOPROD GPR ON GPR.PK_GRUPOPROD = PRO.FK_GRUPOPROD "
        "WHERE ") + kNotasDoPeriodo + QStringLiteral(" AND NSI.FK_PEDIDONOTA = :NOTA");
    // NOTA is bound separately because its condition follows the shared period filter in the text.
    Periodo(c, empresa, de, ate);
    c.Params.insert(QStringLiteral("NOTA"), pedidoNota);
    return c;
}

// The LEFT JOIN on NOTAELETRONICA with DTLEITURA IS NULL keeps notes that have no electronic
// record at all, as well as those whose record has no read date. Both the commercial address (EN)
// and the delivery address (EN1) are inner-joined, so a note lacking either is left out. NII is
// the item's tax row and NIN the note's. The VLRIR subquery sums only status 'R' rows that name
// this note as the retaining one, and it is NULL when there are none.
TSqlComando TNFEEletronicaDAO::SqlNotasRPS(int empresa, const QString& serie, const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT NSI.PK_ITEMPEDIDONOTA AS PKITEM, NS.NUMERO, NS.FK_SERIENOTA, PRO.FK_CODIGOSERVICO, NSI.TOTALBRUTO, "
        "NSI.TOTALLIQUIDO, NS.TOTALSERVICO, IT.ALIQISS, NS.DATAEMISSAO, CLI.TIPOPESSOA, CLI.CPF, EN.CCM, EN.IE, "
        "CLI.NOME, EN.ENDERECO, EN.NUMERO AS NUM, EN.COMPLEMENTO, EN.BAIRRO, MU.MUNICIPIO, EN.FK_UF, EN.CEP, "
        "CLI.EMAIL, EN1.ENDERECO AS ENDERECO1, EN1.NUMERO AS NUM1, EN1.COMPLEMENTO AS COMPLEMENTO1, "
        "EN1.BAIRRO AS BAIRRO1, MU1.MUNICIPIO AS MUNICIPIO1, EN1.FK_UF AS FK_UF1, GPR.DESCRICAO AS DESCRICAOGRUPO, "
        "NIN.VLRISSRETIDO, NS.PK_PEDIDONOTA, NS.FK_NOTASAIDASTATUS, SER.NOTACONJUGADA, PRO.PK_PRODUTO, "
        "NII.VLRCOFINS, NII.VLRPIS, "
        "(SELECT SUM(IA.VLRIR) FROM IMPOSTORENDAACUM IA WHERE IA.FK_PEDIDONOTARETIDA = NS.PK_PEDIDONOTA "
        "AND IA.STATUS = 'R') AS VLRIR, "
        "NII.VLRCSLL, NII.VLRINSS, IT.GRUPOIMPRESSAO, NIN.VLRIR AS VLRIR1, NS.TOTALGERAL, "
        "IT.VLRISSRETIDOITEM, PRO.CST1DIGITO AS ORIG, IT.ALIQIPBTAXFED, IT.ALIQIPBTAXIMPORT, IT.ALIQNBS "
        "FROM VIEW_NOTASAIDA NS "
        "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN NOTASAIDA NSA ON NSA.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN VIEW_NOTASAIDAITEM NSI ON NSI.FK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN ITEMPEDIDONOTA IT ON IT.PK_ITEMPEDIDONOTA = NSI.PK_ITEMPEDIDONOTA "
        "INNER JOIN PEDIDONOTAIMPOSTO NII ON NII.PK_PEDIDONOTAIMPOSTO = IT.FK_PEDIDONOTAIMPOSTO "
        "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = NS.FK_CLIFOR "
        "INNER JOIN ALLENDCLIFOR EN1 ON EN1.PK_ENDCLIFOR = NSA.FK_ENDENTREGA "
        "INNER JOIN ALLENDCLIFOR EN ON EN.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL "
        "INNER JOIN ALLMUNICIPIO MU1 ON MU1.PK_MUNICIPIO = EN1.FK_MUNICIPIO "
        "INNER JOIN FATSERIENOTA SER ON SER.PK_SERIENOTA = NS.FK_SERIENOTA "
        "INNER JOIN ALLMUNICIPIO MU ON MU.PK_MUNICIPIO = EN.FK_MUNICIPIO "
        "INNER JOIN FATPRODUTO PRO ON PRO.PK_PRODUTO = NSI.FK_PRODUTO "
        "INNER JOIN FATCFOP CFOP ON CFOP.PK_CFOP = IT.FK_CFOP "
        "INNER JOIN FATUNIDADEFISICA UNDF ON UNDF.PK_UNIDADEFISICA = IT.FK_UNIDADEFISICA "
        "INNER JOIN PEDIDONOTAIMPOSTO NIN ON NIN.PK_PEDIDONOTAIMPOSTO = PN.FK_PEDIDONOTAIMPOSTO "
        "INNER JOIN FATCLASFISCAL CF ON CF.PK_CLASFISCAL = IT.FK_CLASFISCAL "
        "INNER JOIN FATOPERNOTA OP ON OP.PK_OPERNOTA = NS.FK_OPERNOTA "
        "LEFT JOIN FATGRUPOPROD GPR ON GPR.PK_GRUPOPROD = PRO.FK_GRUPOPROD "
        "LEFT JOIN NOTAELETRONICA NFE ON NFE.FK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "WHERE ") + kNotasDoPeriodo + QStringLiteral(" AND NFE.DTLEITURA IS NULL");
    Periodo(c, empresa, de, ate);
    // An empty series adds nothing. Any other text is cast to VARCHAR(60) and compared as given,
    // without trimming.
    if (!serie.isEmpty()) {
        c.Sql += QStringLiteral(" AND NS.FK_SERIENOTA = CAST(:SERIE AS VARCHAR(60))");
        c.Params.insert(QStringLiteral("SERIE"), serie);
    }
    return c;
}

namespace {

// Shared body of the two count statements. Grouping by NUMERONFE gives one row per distinct NFS-e
// number among the note's records, with QTD counting each group. The series is trimmed and the
// number padded before binding.
TSqlComando QtdNotaEletronica(int empresa, double numero, const QString& serie, bool transmitidas)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT COUNT(*) AS QTD, NE.NUMERONFE FROM VIEW_NOTASAIDA NS "
        "INNER JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "WHERE NS.FK_EMPRESA = :EMPRESA AND NS.NUMERO = CAST(:NUMERO AS VARCHAR(20)) AND NS.FK_SERIENOTA = CAST(:SERIE AS VARCHAR(60))");
    // Only the transmitted variant adds this, so its count leaves out records that were never
    // sent.
    if (transmitidas)
        c.Sql += QStringLiteral(" AND NE.DTTRANSMISSAO IS NOT NULL");
    c.Sql += QStringLiteral(" GROUP BY NE.NUMERONFE");
    c.Params.insert(QStringLiteral("EMPRESA"), empresa);
    c.Params.insert(QStringLiteral("NUMERO"), TNFEEletronicaDAO::NumeroSeisDigitos(numero));
    c.Params.insert(QStringLiteral("SERIE"), serie.trimmed());
    return c;
}

} // namespace

TSqlComando TNFEEletronicaDAO::SqlQtdRPSTransmitido(int empresa, double numero, const QString& serie)
{
    return QtdNotaEletronica(empresa, numero, serie, true);
}

TSqlComando TNFEEletronicaDAO::SqlQtdNotaEletronica(int empresa, double numero, const QString& serie)
{
    return QtdNotaEletronica(empresa, numero, serie, false);
}

// Every service-code, CFOP and product row of the company, unordered.
TSqlComando TNFEEletronicaDAO::SqlCodigoServicoProduto(int empresa)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT FK_EMPRESA, FK_CODSRV, FK_CFOP, FK_PRODUTO FROM FATPRODUTOEMPNATCODSRV WHERE FK_EMPRESA = :EMPRESA");
    c.Params.insert(QStringLiteral("EMPRESA"), empresa);
    return c;
}

// Ordered by the origin key, so the titles of one note come together. The emission period is
// inclusive at both ends, and only titles of origin 215 are taken.
TSqlComando TNFEEletronicaDAO::SqlTitulosPeriodo(int empresa, const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT FK_ORIGEMDOCID, NUMDOCTO, DTVENCIMENTO FROM FINCREC WHERE FK_EMPRESAS = :EMPRESA "
        "AND FK_ORIGEMDOC = :ORIGEM AND DTEMISSAO >= :DE AND DTEMISSAO <= :ATE ORDER BY FK_ORIGEMDOCID");
    c.Params.insert(QStringLiteral("EMPRESA"), empresa);
    c.Params.insert(QStringLiteral("ORIGEM"), OrigemNotaSaida);
    c.Params.insert(QStringLiteral("DE"), de);
    c.Params.insert(QStringLiteral("ATE"), ate);
    return c;
}

TSqlComando TNFEEletronicaDAO::SqlTitulosNota(int pedidoNota)
{
    TSqlComando c = PorNota(QStringLiteral("SELECT FK_ORIGEMDOCID, NUMDOCTO, DTVENCIMENTO, VALORPARCELA FROM FINCREC "
                                           "WHERE FK_ORIGEMDOCID = :NOTA AND FK_ORIGEMDOC = :ORIGEM"),
                            pedidoNota);
    // Without the origin, a title of another origin whose origin key happens to equal the note key
    // would also match.
    c.Params.insert(QStringLiteral("ORIGEM"), OrigemNotaSaida);
    return c;
}

// No filter: the messages of every note, grouped by note and then in ORDER sequence, so a caller
// can walk one note's messages in a single pass.
TSqlComando TNFEEletronicaDAO::SqlMensagensNota()
{
    return {QStringLiteral("SELECT FK_PEDIDONOTA, ORDEM, MENSAGEM FROM PEDIDONOTAMENSAGEM ORDER BY FK_PEDIDONOTA, ORDEM"),
            {}};
}

// No filter: the customer order reference of every outgoing note.
TSqlComando TNFEEletronicaDAO::SqlSeuPedido()
{
    return {QStringLiteral("SELECT PK_PEDIDONOTA, SEUPEDIDO FROM NOTASAIDA"), {}};
}

// The inner join yields the number only when the order-note also has an outgoing-note row.
TSqlComando TNFEEletronicaDAO::SqlNumeroNota(int pedidoNota)
{
    return PorNota(QStringLiteral("SELECT P.NUMERO FROM PEDIDONOTA P INNER JOIN NOTASAIDA NS ON "
                                  "(P.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) WHERE P.PK_PEDIDONOTA = :NOTA"),
                   pedidoNota);
}

// Status 'R' income-tax rows that were accumulated on other notes (FK_PEDIDONOTA) and retained on
// this one (FK_PEDIDONOTARETIDA), each with the number of the note it came from.
TSqlComando TNFEEletronicaDAO::SqlIRRetido(int pedidoNota)
{
    return PorNota(QStringLiteral("SELECT I.VLRIR, P.NUMERO FROM IMPOSTORENDAACUM I "
                                  "INNER JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                  "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                  "WHERE I.FK_PEDIDONOTARETIDA = :NOTA AND I.STATUS = 'R'"),
                   pedidoNota);
}

// Unlike SqlIRRetido, this takes the note's own income-tax rows with no status filter, together
// with the client's DESTACAIRNFE setting.
TSqlComando TNFEEletronicaDAO::SqlIRDestacado(int pedidoNota)
{
    return PorNota(QStringLiteral("SELECT I.VLRIR, C.DESTACAIRNFE FROM IMPOSTORENDAACUM I "
                                  "INNER JOIN PEDIDONOTA N ON N.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                  "INNER JOIN ALLCLIFORCONFIG C ON C.PK_CLIFOR = N.FK_CLIFOR "
                                  "WHERE I.FK_PEDIDONOTA = :NOTA"),
                   pedidoNota);
}

namespace {

// The column name is spliced into the text rather than bound; the three callers below pass only
// fixed literals. It returns the retention rows that fall on this note, each with the RPS number
// of the note whose accumulated tax was retained.
TSqlComando Retido(const QString& coluna, int pedidoNota)
{
    return PorNota(QStringLiteral("SELECT PN.NUMERO AS RPS, IA.") + coluna +
                       QStringLiteral(" FROM IMPOSTORETIDO IR "
                                      "INNER JOIN IMPOSTOACUM IA ON IA.PK_IMPOSTOACUM = IR.FK_IMPOSTOACUM "
                                      "INNER JOIN PEDIDONOTA PN ON IA.FK_NOTAFISCAL = PN.PK_PEDIDONOTA "
                                      "WHERE IR.FK_NOTAFISCAL = :NOTA"),
                   pedidoNota);
}

} // namespace

TSqlComando TNFEEletronicaDAO::SqlPisRetido(int pedidoNota)
{
    return Retido(QStringLiteral("VALORPIS"), pedidoNota);
}

TSqlComando TNFEEletronicaDAO::SqlCofinsRetido(int pedidoNota)
{
    return Retido(QStringLiteral("VALORCOFINS"), pedidoNota);
}

TSqlComando TNFEEletronicaDAO::SqlCsllRetido(int pedidoNota)
{
    return Retido(QStringLiteral("VALORCSLL"), pedidoNota);
}

// There is no company filter, so a number and series shared by several companies yields a row for
// each of their records, and CCM lets the caller tell them apart. Rows come in record-key order
// and cover only the issued statuses 2 to 8.
TSqlComando TNFEEletronicaDAO::SqlNotaEletronicaRetorno(double numero, const QString& serie)
{
    TSqlComando c;
    c.Sql = QStringLiteral(
        "SELECT NE.PK_NOTAELETRONICA, EM.CCM FROM PEDIDONOTA PD "
        "INNER JOIN ALLEMPRESAS EM ON EM.PK_EMPRESAS = PD.FK_EMPRESA "
        "INNER JOIN VIEW_NOTASAIDA NS ON NS.PK_PEDIDONOTA = PD.PK_PEDIDONOTA "
        "INNER JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PD.PK_PEDIDONOTA "
        "WHERE PD.NUMERO = CAST(:NUMERO AS VARCHAR(20)) AND NS.FK_SERIENOTA = CAST(:SERIE AS VARCHAR(60)) AND NS.FK_NOTASAIDASTATUS IN (2,3,4,5,6,7,8) "
        "ORDER BY NE.PK_NOTAELETRONICA");
    c.Params.insert(QStringLiteral("NUMERO"), NumeroSeisDigitos(numero));
    c.Params.insert(QStringLiteral("SERIE"), serie.trimmed());
    return c;
}

namespace {

// What both notification lists share: the note, its client, the client's
// commercial address, the company, the exit dates and the optional filters.
TSqlComando Notificacao(const QString& colunaNfe, const QString& colunaCodigo, const QString& juncao, const QString& condicao, int cliente,
                        const QString& numeroRps, const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT PN.PK_PEDIDONOTA, PN.NUMERO AS \"RPS\", CLI.NOME AS \"Cliente\", ") + colunaNfe
            + QStringLiteral(" AS \"Nº NFE\", CLI.EMAIL, CCM.CCM, ") + colunaCodigo
            + QStringLiteral(" AS CODVERIFICACAO FROM NOTASAIDA NS "
                             "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                             "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                             "LEFT JOIN ALLENDCLIFOR CCM ON CCM.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL ")
            + juncao
            + QStringLiteral(" WHERE PN.FK_EMPRESA = :EMPRESA AND NS.FK_NOTASAIDASTATUS IN (2,3) "
                             "AND NS.DATASAIDA BETWEEN :DE AND :ATE AND ")
            + condicao;
    c.Params.insert(QStringLiteral("EMPRESA"), RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(
                                                   TEmpresa::PK_Empresas));
    c.Params.insert(QStringLiteral("DE"), de);
    c.Params.insert(QStringLiteral("ATE"), ate);
    // A client key of 0 means no client filter.
    if (cliente != 0) {
        c.Sql += QStringLiteral(" AND CLI.PK_CLIFOR = :CLIENTE");
        c.Params.insert(QStringLiteral("CLIENTE"), cliente);
    }
    // The RPS filter is trimmed first, so blanks alone add nothing. Text of digits only, up to six
    // long, is padded: "12" is bound as NumeroSeisDigitos(12). Anything else, such as "A12" or
    // "1234567", is bound as typed.
    const QString rps = numeroRps.trimmed();
    if (!rps.isEmpty()) {
        bool digitos = !rps.isEmpty();
        for (const QChar ch : rps)
            digitos = digitos && ch.isDigit();
        c.Sql += QStringLiteral(" AND PN.NUMERO = CAST(:RPS AS VARCHAR(20))");
        c.Params.insert(QStringLiteral("RPS"), digitos && rps.size() <= 6
                                                   ? TNFEEletronicaDAO::NumeroSeisDigitos(rps.toDouble())
                                                   : rps);
    }
    return c;
}

} // namespace

TSqlComando TNFEEletronicaDAO::SqlNotificacaoNFSe(int cliente, const QString& numeroNfse, const QString& numeroRps,
                                                  const QDate& de, const QDate& ate)
{
    TSqlComando c = Notificacao(QStringLiteral("NE.NUMERONFE"), QStringLiteral("NE.CODVERIFICACAO"),
                                QStringLiteral("INNER JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA"),
                                QStringLiteral("NE.NUMERONFE IS NOT NULL AND NE.NUMERONFE <> ''"), cliente, numeroRps,
                                de, ate);
    // The NFS-e number is trimmed and, when non-empty, added before ORDER BY, because conditions
    // cannot follow it.
    if (!numeroNfse.trimmed().isEmpty()) {
        c.Sql += QStringLiteral(" AND NE.NUMERONFE = CAST(:NFSE AS VARCHAR(30))");
        c.Params.insert(QStringLiteral("NFSE"), numeroNfse.trimmed());
    }
    c.Sql += QStringLiteral(" ORDER BY PN.NUMERO, PN.PK_PEDIDONOTA");
    return c;
}

TSqlComando TNFEEletronicaDAO::SqlNotificacaoRPS(int cliente, const QString& numeroRps, const QDate& de,
                                                 const QDate& ate)
{
    // LEFT JOIN lets notes with no electronic record through. The condition is in parentheses so
    // that its OR does not split the ANDs before it, and the note's own number fills "Nº NFE".
    TSqlComando c = Notificacao(QStringLiteral("PN.NUMERO"), QStringLiteral("NE.CODVERIFICACAO"),
                                QStringLiteral("LEFT JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA"),
                                QStringLiteral("(NE.NUMERONFE IS NULL OR NE.NUMERONFE = '')"), cliente, numeroRps, de,
                                ate);
    c.Sql += QStringLiteral(" ORDER BY PN.NUMERO, PN.PK_PEDIDONOTA");
    return c;
}

// Both keys must match, so a note of another company yields no row. The total comes back as text
// of up to 30 characters.
TSqlComando TNFEEletronicaDAO::SqlDestinatarioNotificacao(int empresa, int pedidoNota)
{
    return {QStringLiteral("SELECT CLI.NOME, CLI.EMAIL, CAST(PN.TOTALGERAL AS VARCHAR(30)) FROM PEDIDONOTA PN "
                           "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                           "WHERE PN.PK_PEDIDONOTA = :NOTA AND PN.FK_EMPRESA = :EMPRESA"),
            {{QStringLiteral("NOTA"), pedidoNota}, {QStringLiteral("EMPRESA"), empresa}}};
}
