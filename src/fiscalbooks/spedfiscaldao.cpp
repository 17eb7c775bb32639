/*
 * Assembles the SQL text and named parameters of the queries for notes and their items,
 * participants, products and units, tax summaries, saved balances, stock on a date, consumer notes
 * and fiscal printer sales. Each method returns a TSqlComando that pairs the statement with a map
 * whose keys match its :NAME parameters; nothing is executed here. Shared fragments in the
 * anonymous namespaces, such as column lists, joins, filters and small parameter-map builders, are
 * concatenated into the statements. So each fragment ends with a space, and changing one changes
 * every statement built from it. The statements use Firebird forms such as SELECT FIRST 1 and
 * UPDATE OR INSERT ... MATCHING.
 */
#include "spedfiscaldao.h"

namespace {

// Parameter map for statements that filter one company over an inclusive date range; the keys must
// match :EMPRESA, :DATAINI and :DATAFIM, and a statement that names one of them twice still needs
// it only once here.
QVariantMap SpedPeriodo(qint64 empresa, const QDate& ini, const QDate& fim)
{
    return {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATAINI"), ini}, {QStringLiteral("DATAFIM"), fim}};
}

// Parameter map for the statements about a single note, bound to :PEDIDONOTA.
QVariantMap SpedNota(int pedidoNota)
{
    return {{QStringLiteral("PEDIDONOTA"), pedidoNota}};
}

// Drops items whose CFOP, once its points are removed, starts with either listed four-digit code;
// statements append it after an AND. GetSqlItemCfopExcluido uses the same test with IN to find
// such items. Example: '4.888.01' becomes '488801', whose first four digits match.
const QString kSpedCfopExcluido = QStringLiteral("SUBSTRING(REPLACE(IPN.FK_CFOP, '.', '') FROM 1 FOR 4) NOT IN ('4888', '8888') ");

// The columns the two halves of the notes statement share.
const QString kSpedColunasNota = QStringLiteral(
    "PN.NUMERO NUMEROPN, PN.TIPODOCUMENTO, PN.TIPOFRETE, PN.TOTALGERAL, PN.TOTALPRODUTO, "
    "PN.TOTALSERVICO, PN.FK_TRANSP, PN.PESOBRUTO, PN.PESOLIQUIDO, PN.FK_CLIFOR, PN.PERCDESCONTO, PN.VLRFRETE, "
    "N.CARACPLACA, N.CARACVOLUMES, N.DATAEMISSAO, N.FK_SERIENOTA, N.TEXTORETORNO, N.ID_NFE, "
    "FON.PK_OPERNOTA, FON.DESCRICAO, FON.COMPLICMS, FON.COMPLIPI, FON.COMPLDESPESA, FON.COMPLFRETE, "
    "FON.DEVOLUCAO, FON.DEMONSTRACAO, FON.NOTAIMPORTACAO, "
    "PNI.BASEICMS, PNI.VLRICMS, PNI.BASEISS, PNI.VLRISS, PNI.BASEIR, PNI.VLRIR, PNI.BASEINSS, PNI.VLRINSS, "
    "PNI.VLRSUBST, PNI.BASESUBST, PNI.VLRIPI, PNI.VLRPIS, PNI.VLRCOFINS, FSN.MODELODOCTO, FSN.SERIE ");

// Joins the note to its operation and its document, and stops before the direction's own table,
// which each half of GetSqlNotas joins next; kSpedImpostoSerie must come after it because it
// refers to N.
const QString kSpedJuncoesNota = QStringLiteral(
    "FROM PEDIDONOTA PN "
    "INNER JOIN FATOPERNOTA FON ON (FON.PK_OPERNOTA = PN.FK_OPERNOTA) "
    "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) ");

// Adds the note's tax totals and its series; FSN supplies the MODELODOCTO and SERIE columns read
// by kSpedColunasNota.
const QString kSpedImpostoSerie = QStringLiteral(
    "INNER JOIN PEDIDONOTAIMPOSTO PNI ON (PN.FK_PEDIDONOTAIMPOSTO = PNI.PK_PEDIDONOTAIMPOSTO) "
    "INNER JOIN FATSERIENOTA FSN ON (FSN.PK_SERIENOTA = N.FK_SERIENOTA) ");

// The item statement of one note, for one direction.
QString SpedItensDe(bool saida)
{
    // Both directions return these same 43 columns in this order, so the UNION ALL in GetSqlItens
    // lines up, and its ORDER BY 2, 43 means NUMEROITEM, then PK_ITEMPEDIDONOTA. Inserting a
    // column anywhere before the last shifts that second position.
    const QString colunas = QStringLiteral(
        "SELECT IPN.FK_PRODUTO, IPN.NUMEROITEM, IPN.QUANTIDADE, IPN.TOTALBRUTO, IPN.FK_CFOP, IPN.ALIQICMS, "
        "IPN.SITTRIBUTARIA, IPN.TOTALLIQUIDO, IPN.ALIQPIS, IPN.ALIQIPI, IPN.ALIQISS, IPN.ALIQCOFINS, "
        "FUF.PK_UNIDADEFISICA, PNI.BASEICMS, PNI.BASESUBST, PNI.VLRICMS, PNI.VLRSUBST, PNI.VLRIPI, PNI.BASEIPI, "
        "PNI.BASEREDICMS, PNI.BASECOFINS, PNI.BASEPIS, PNI.VLRPIS, PNI.VLRCOFINS, FST.ALIQSUBSTITUICAO, "
        "PN.NUMERO NUMEROPN, PN.FK_OPERNOTA, FCF.FK_SITTRIBIPIENTRADA, FCF.FK_SITTRIBIPISAIDA, FCF.CLASSIFICACAO, "
        "FP.CST1DIGITO || SUBSTRING(FM.FK_SITTRIBUTARIA FROM 2 FOR 2) SITTRIBMACRO, FM.PIS, FM.FK_SITTRIBCOFINS, "
        "FM.FK_SITTRIBPIS, FM.FK_CLASSEICMS, FM.COFINS, FP.DESCRICAO, FP.FK_GRUPOPROD, FP.FK_UNIDADEVENDA, "
        "FP.FK_UNIDADEESTOQUE, FP.PRODUTOSERVICO, FP.GRUPOINVENTARIO, IPN.PK_ITEMPEDIDONOTA ");
    // The direction picks the note table, and its alias (NS or NE) is the one the matching
    // condition below filters on.
    const QString origem = saida ? QStringLiteral("FROM NOTASAIDA NS "
                                                  "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
                                                  "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) ")
                                 : QStringLiteral("FROM NOTAENTRADA NE "
                                                  "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NE.PK_PEDIDONOTA) "
                                                  "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = NE.PK_PEDIDONOTA) ");
    // CE, the note's commercial address, and FST are left joins: an item without such an address,
    // or without a substitution entry for that UF, still comes back, with ALIQSUBSTITUICAO null.
    // The substitution entry is matched on the item's classification and the address's UF.
    const QString juncoes = QStringLiteral(
        "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = N.PK_PEDIDONOTA) "
        "INNER JOIN FATMACRO FM ON (FM.PK_MACRO = IPN.FK_MACRO) "
        "LEFT JOIN ALLENDCLIFOR CE ON (CE.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL) "
        "INNER JOIN FATPRODUTO FP ON (FP.PK_PRODUTO = IPN.FK_PRODUTO) "
        "INNER JOIN FATUNIDADEFISICA FUF ON (FUF.PK_UNIDADEFISICA = FP.FK_UNIDADEVENDA) "
        "INNER JOIN PEDIDONOTAIMPOSTO PNI ON (PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO) "
        "INNER JOIN FATCLASFISCAL FCF ON (FCF.PK_CLASFISCAL = IPN.FK_CLASFISCAL) "
        "LEFT JOIN FATSUBTRIBUTARIA FST ON (FST.FK_CLASFISCAL = FCF.PK_CLASFISCAL AND FST.FK_UF = CE.FK_UF) ");
    // Ends with AND so that kSpedCfopExcluido completes the WHERE. Each direction leaves out its
    // own listed statuses and requires its own document type, '4' for outgoing and '3' for
    // incoming.
    const QString condicao = saida ? QStringLiteral("WHERE PN.PK_PEDIDONOTA = :PEDIDONOTA "
                                                    "AND NS.FK_NOTASAIDASTATUS NOT IN (1, 4) "
                                                    "AND PN.TIPODOCUMENTO = '4' AND ")
                                   : QStringLiteral("WHERE PN.PK_PEDIDONOTA = :PEDIDONOTA "
                                                    "AND NE.FK_NOTAENTRADASTATUS NOT IN (1, 5) "
                                                    "AND PN.TIPODOCUMENTO = '3' AND ");
    return colunas + origem + juncoes + condicao + kSpedCfopExcluido;
}

// Titles of a note that were not cancelled or replaced (situations 3 and 26).
QString SpedTitulos(bool saida, const QString& colunas)
{
    // Receivables for outgoing notes, payables for incoming ones, each tied to the note by origin
    // id and a fixed origin code. The colunas argument chooses between the sum-and-count summary
    // and the list of instalments.
    return saida ? QStringLiteral("SELECT %1 FROM FINCREC T "
                                  "WHERE T.FK_ORIGEMDOCID = :PEDIDONOTA AND T.FK_ORIGEMDOC = 215 "
                                  "AND T.FK_SITUACAO NOT IN (3, 26) ").arg(colunas)
                 : QStringLiteral("SELECT %1 FROM FINCPAG T "
                                  "WHERE T.FK_ORIGEMDOCID = :PEDIDONOTA AND T.FK_ORIGEMDOC = 220 "
                                  "AND T.FK_SITUACAO NOT IN (3, 26) ").arg(colunas);
}

const QString kSpedItensNotaSaida = QStringLiteral(
    "FROM NOTASAIDA NS "
    "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
    "INNER JOIN FATPRODUTO FP ON (FP.PK_PRODUTO = IPN.FK_PRODUTO) "
    "WHERE NS.PK_PEDIDONOTA = :PEDIDONOTA ");

} // namespace

// Returns at most one key, so the caller only learns whether the company has any note emitted in
// the range; both directions are filtered here by emission date.
TSqlComando TSpedFiscalDAO::GetSqlExisteNota(qint64 empresa, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT FIRST 1 N.PK_PEDIDONOTA FROM NOTA N "
                           "INNER JOIN PEDIDONOTA PN ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM"),
            SpedPeriodo(empresa, ini, fim)};
}

// The municipality is an inner join, so a company without one yields no row, while a municipality
// without an IBGE code gives an empty CODIBGE instead of null.
TSqlComando TSpedFiscalDAO::GetSqlEmpresa(qint64 empresa)
{
    return {QStringLiteral("SELECT A.NOMEEMPRESA, A.CNPJ, A.FK_UF, A.IE, COALESCE(M.CODIBGE, '') CODIBGE, A.CCM, "
                           "A.PERFILSPED, A.FK_ATIVIDADEEMPRESA, A.NOMEREDUZIDO, A.CEP, A.ENDERECO, A.NUMERO, "
                           "A.COMPLEMENTO, A.BAIRRO, A.TELEFONE, A.FAX, A.CONTADOR, A.CPFCONTADOR, A.CRCCONTADOR, "
                           "A.EMAILCONTADOR FROM ALLEMPRESAS A "
                           "INNER JOIN ALLMUNICIPIO M ON (A.FK_MUNICIPIO = M.PK_MUNICIPIO) "
                           "WHERE A.PK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

// Incoming notes are chosen by entry date and outgoing ones by emission date. SENTIDO tells the
// halves apart ('0' incoming, '1' outgoing), and ORDER BY 2 sorts the whole union by note key.
TSqlComando TSpedFiscalDAO::GetSqlNotas(qint64 empresa, const QDate& ini, const QDate& fim)
{
    // Cancelled own notes (outgoing status 4, own incoming status 5) come too:
    // the file lists them with situation "02". A client with several billing
    // addresses gives one row: its default billing address, else the lowest.
    const QString entrada =
        QStringLiteral("SELECT '0' SENTIDO, PN.PK_PEDIDONOTA, NE.FK_NOTAENTRADASTATUS STATUS, "
                       "CAST(NE.DATAENTRADA AS DATE) DATACONTABIL, CAST(NE.NUMERODI AS VARCHAR(60)) NUMERODI, "
                       "CAST(COALESCE(NE.EMISSAOPROPRIA, '0') AS INTEGER) EMISSAOPROPRIA, "
                       "CAST(NULL AS VARCHAR(2)) UF_FATUR, ") +
        kSpedColunasNota + kSpedJuncoesNota +
        QStringLiteral("INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) ") + kSpedImpostoSerie +
        QStringLiteral("WHERE PN.FK_EMPRESA = :EMPRESA AND NE.FK_NOTAENTRADASTATUS NOT IN (1, 12) "
                       "AND (NE.FK_NOTAENTRADASTATUS <> 5 OR NE.EMISSAOPROPRIA = '1') "
                       "AND PN.NUMERO <> '######' AND NE.DATAENTRADA BETWEEN :DATAINI AND :DATAFIM "
                       "AND PN.TIPODOCUMENTO = '3' AND FON.SERVICO = '0' AND N.FK_SERIENOTA <> 'CT' "
                       "AND FON.CONHECIMENTOTRANSPORTE = '0' ");
    // UF_FATUR comes from the billing address chosen by the subquery. Because that join is inner,
    // an outgoing note whose client has no address with FATURAMENTO '1' is left out. Incoming rows
    // carry a typed null in that column so the two halves line up.
    const QString saida =
        QStringLiteral("SELECT '1' SENTIDO, PN.PK_PEDIDONOTA, NS.FK_NOTASAIDASTATUS STATUS, "
                       "CAST(NS.DATASAIDA AS DATE) DATACONTABIL, CAST('0' AS VARCHAR(60)) NUMERODI, "
                       "1 EMISSAOPROPRIA, AECF.FK_UF UF_FATUR, ") +
        kSpedColunasNota + kSpedJuncoesNota +
        QStringLiteral("INNER JOIN NOTASAIDA NS ON (NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) ") + kSpedImpostoSerie +
        QStringLiteral("INNER JOIN ALLENDCLIFOR AECF ON (AECF.PK_ENDCLIFOR = (SELECT FIRST 1 E.PK_ENDCLIFOR "
                       "FROM ALLENDCLIFOR E WHERE E.FK_CLIFOR = PN.FK_CLIFOR AND E.FATURAMENTO = '1' "
                       "ORDER BY CASE WHEN E.ENDDEFAULT = '1' THEN 0 ELSE 1 END, E.PK_ENDCLIFOR)) "
                       "WHERE PN.FK_EMPRESA = :EMPRESA AND NS.FK_NOTASAIDASTATUS NOT IN (1, 10) "
                       "AND PN.NUMERO <> '######' AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                       "AND PN.TIPODOCUMENTO = '4' AND FON.SERVICO = '0' ");
    // The halves are joined with UNION ALL; no note can appear in both, since each half requires
    // its own document type.
    return {entrada + QStringLiteral("UNION ALL ") + saida + QStringLiteral("ORDER BY 2"),
            SpedPeriodo(empresa, ini, fim)};
}

// Returns one CFOP when the note has any item with an excluded CFOP prefix (the test
// kSpedCfopExcluido negates), and no row otherwise.
TSqlComando TSpedFiscalDAO::GetSqlItemCfopExcluido(int pedidoNota)
{
    return {QStringLiteral("SELECT FIRST 1 IPN.FK_CFOP FROM ITEMPEDIDONOTA IPN "
                           "WHERE SUBSTRING(REPLACE(IPN.FK_CFOP, '.', '') FROM 1 FOR 4) IN ('4888', '8888') "
                           "AND IPN.FK_PEDIDONOTA = :PEDIDONOTA"),
            SpedNota(pedidoNota)};
}

// Voided number ranges for model 55 on days within the range, compared by the date part of DATA.
TSqlComando TSpedFiscalDAO::GetSqlInutilizacoes(const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT SERIE, NUMEROINI, NUMEROFIN FROM INUTILIZACAONFE "
                           "WHERE MODELO = '55' AND CAST(DATA AS DATE) BETWEEN :DATAINI AND :DATAFIM"),
            {{QStringLiteral("DATAINI"), ini}, {QStringLiteral("DATAFIM"), fim}}};
}

// UNION without ALL removes rows repeated across notes and directions, so a participant with many
// notes usually appears once. The same party still gives two rows when CONHECIMENTOTRANSPORTE
// differs, and ORDER BY 1, 11 keeps those rows next to each other. Only the note's commercial
// address counts, and only when it is also the default one.
TSqlComando TSpedFiscalDAO::GetSqlParticipantes(qint64 empresa, const QDate& ini, const QDate& fim)
{
    const QString colunas = QStringLiteral(
        "SELECT CLI.PK_CLIFOR, CLI.NOME, CLI.CPF, AECF.ENDERECO, AECF.NUMERO, AECF.COMPLEMENTO, AECF.BAIRRO, "
        "AECF.IE, AECF.FK_PAIS, M.CODIBGE, FON.CONHECIMENTOTRANSPORTE "
        "FROM NOTA N INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA) "
        "INNER JOIN ALLCLIFOR CLI ON (PN.FK_CLIFOR = CLI.PK_CLIFOR) "
        "INNER JOIN ALLENDCLIFOR AECF ON (AECF.FK_CLIFOR = CLI.PK_CLIFOR) "
        "LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = AECF.FK_MUNICIPIO) "
        "INNER JOIN FATOPERNOTA FON ON (FON.PK_OPERNOTA = PN.FK_OPERNOTA) ");
    const QString comum = QStringLiteral(
        "AND AECF.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL AND AECF.ENDDEFAULT = '1' "
        "AND (CLI.CLIENTE = '1' OR CLI.FORNECEDOR = '1') AND PN.FK_EMPRESA = :EMPRESA ");
    return {colunas +
                QStringLiteral("INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE NE.FK_NOTAENTRADASTATUS NOT IN (1, 5, 12) "
                               "AND NE.DATAENTRADA BETWEEN :DATAINI AND :DATAFIM AND PN.TIPODOCUMENTO = '3' ") +
                comum + QStringLiteral("UNION ") + colunas +
                QStringLiteral("INNER JOIN NOTASAIDA NS ON (NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE NS.FK_NOTASAIDASTATUS NOT IN (1, 4, 10) "
                               "AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM AND PN.TIPODOCUMENTO = '4' ") +
                comum + QStringLiteral("ORDER BY 1, 11"),
            SpedPeriodo(empresa, ini, fim)};
}

// With several addresses, the default one wins, then the lowest key. The municipality is a left
// join, so CODIBGE may be null.
TSqlComando TSpedFiscalDAO::GetSqlParticipante(int cliFor)
{
    return {QStringLiteral("SELECT FIRST 1 CLI.PK_CLIFOR, CLI.NOME, CLI.CPF, AECF.ENDERECO, AECF.NUMERO, "
                           "AECF.COMPLEMENTO, AECF.BAIRRO, AECF.IE, AECF.FK_PAIS, M.CODIBGE "
                           "FROM ALLCLIFOR CLI "
                           "INNER JOIN ALLENDCLIFOR AECF ON (AECF.FK_CLIFOR = CLI.PK_CLIFOR) "
                           "LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = AECF.FK_MUNICIPIO) "
                           "WHERE CLI.PK_CLIFOR = :CLIFOR "
                           "ORDER BY CASE WHEN AECF.ENDDEFAULT = '1' THEN 0 ELSE 1 END, AECF.PK_ENDCLIFOR"),
            {{QStringLiteral("CLIFOR"), cliFor}}};
}

// The earliest log entry for the key within the range, with ties broken by log key.
TSqlComando TSpedFiscalDAO::GetSqlLogParticipante(const QString& pk, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT FIRST 1 DATA, TABELA, NR_CAMPO, CONT_ANT FROM LOGSPED "
                           "WHERE CAST(DATA AS DATE) BETWEEN :DATAINI AND :DATAFIM AND PK = :PK "
                           "ORDER BY DATA, PK_LOGSPED"),
            {{QStringLiteral("DATAINI"), ini}, {QStringLiteral("DATAFIM"), fim}, {QStringLiteral("PK"), pk}}};
}

// Every unit, whether or not a note uses it; GetSqlUnidadesConversao narrows this to the units on
// the period's notes.
TSqlComando TSpedFiscalDAO::GetSqlUnidades()
{
    return {QStringLiteral("SELECT U.PK_UNIDADEFISICA, U.DESCRICAO FROM FATUNIDADEFISICA U "
                           "ORDER BY U.PK_UNIDADEFISICA"),
            {}};
}

// Products with a stock place belonging to the company. EXISTS keeps one row per product however
// many places match, and the classification is a left join, so it is optional.
TSqlComando TSpedFiscalDAO::GetSqlProdutosEstoque(qint64 empresa)
{
    return {QStringLiteral("SELECT P.PK_PRODUTO, P.PRODUTOSERVICO, P.GRUPOINVENTARIO, P.DESCRICAO, "
                           "P.FK_UNIDADEESTOQUE, C.CLASSIFICACAO, C.CEST FROM FATPRODUTO P "
                           "LEFT JOIN FATCLASFISCAL C ON (C.PK_CLASFISCAL = P.FK_CLASFISCAL) "
                           "WHERE EXISTS (SELECT 1 FROM FATPRODLOCALEST PL "
                           "INNER JOIN FATLOCALESTOQUE L ON (L.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE) "
                           "WHERE PL.FK_PRODUTO = P.PK_PRODUTO AND L.FK_EMPRESAS = :EMPRESA) "
                           "ORDER BY P.PK_PRODUTO"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

// Same columns as GetSqlProdutosEstoque for a single product, without the stock-place condition.
TSqlComando TSpedFiscalDAO::GetSqlProduto(const QString& produto)
{
    return {QStringLiteral("SELECT P.PK_PRODUTO, P.PRODUTOSERVICO, P.GRUPOINVENTARIO, P.DESCRICAO, "
                           "P.FK_UNIDADEESTOQUE, C.CLASSIFICACAO, C.CEST FROM FATPRODUTO P "
                           "LEFT JOIN FATCLASFISCAL C ON (C.PK_CLASFISCAL = P.FK_CLASFISCAL) "
                           "WHERE P.PK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

// Sales units of the products on the period's notes; DISTINCT together with UNION gives each unit
// once. Outgoing notes must have both their emission date and their exit date in the range.
TSqlComando TSpedFiscalDAO::GetSqlUnidadesConversao(qint64 empresa, const QDate& ini, const QDate& fim)
{
    const QString colunas = QStringLiteral(
        "SELECT DISTINCT U.PK_UNIDADEFISICA, U.DESCRICAO FROM NOTA N "
        "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA) "
        "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
        "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = IPN.FK_PRODUTO) "
        "INNER JOIN FATUNIDADEFISICA U ON (U.PK_UNIDADEFISICA = P.FK_UNIDADEVENDA) ");
    return {colunas +
                QStringLiteral("INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND NE.DATAENTRADA BETWEEN :DATAINI AND :DATAFIM "
                               "AND PN.TIPODOCUMENTO = '3' AND NE.FK_NOTAENTRADASTATUS NOT IN (1, 5, 12) "
                               "AND PN.NUMERO <> '######' UNION ") +
                colunas +
                QStringLiteral("INNER JOIN NOTASAIDA NS ON (NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                               "AND NS.DATASAIDA BETWEEN :DATAINI AND :DATAFIM AND PN.TIPODOCUMENTO = '4' "
                               "AND NS.FK_NOTASAIDASTATUS NOT IN (1, 4, 10) AND PN.NUMERO <> '######' "
                               "ORDER BY 1"),
            SpedPeriodo(empresa, ini, fim)};
}

// For registro "0450" it takes OBS '0' messages with no standard-message key. For any other value
// it takes OBS '4' messages plus OBS '0' ones that do have a key, so the two sets never overlap.
// Empty messages are skipped either way.
TSqlComando TSpedFiscalDAO::GetSqlMensagens(int pedidoNota, const QString& registro)
{
    const QString tipo = registro == QLatin1String("0450")
                             ? QStringLiteral("AND PNM.OBS = '0' AND TRIM(COALESCE(PNM.FK_MENSPADRAO, '')) = '' ")
                             : QStringLiteral("AND (PNM.OBS = '4' OR (PNM.OBS = '0' AND "
                                              "TRIM(COALESCE(PNM.FK_MENSPADRAO, '')) <> '')) ");
    return {QStringLiteral("SELECT PNM.PK_PEDIDONOTAMENSAGEM, PNM.MENSAGEM FROM PEDIDONOTAMENSAGEM PNM "
                           "WHERE PNM.FK_PEDIDONOTA = :PEDIDONOTA AND COALESCE(PNM.MENSAGEM, '') <> '' ") +
                tipo + QStringLiteral("ORDER BY PNM.PK_PEDIDONOTAMENSAGEM"),
            SpedNota(pedidoNota)};
}

// Both directions are unioned. Each half's status and document-type filters leave rows only from
// the half that matches the note, so one note's items come back ordered by item number, then item
// key.
TSqlComando TSpedFiscalDAO::GetSqlItens(int pedidoNota)
{
    return {SpedItensDe(false) + QStringLiteral("UNION ALL ") + SpedItensDe(true) + QStringLiteral("ORDER BY 2, 43"),
            SpedNota(pedidoNota)};
}

// One row with the sum of the instalments and their count; when the note has no titles, SUM gives
// null and COUNT gives 0.
TSqlComando TSpedFiscalDAO::GetSqlTitulos(int pedidoNota, bool saida)
{
    return {SpedTitulos(saida, QStringLiteral("SUM(T.VALORPARCELA) TOTALGERALFINANCEIRO, COUNT(1) QTDTOTALPARCELAS")),
            SpedNota(pedidoNota)};
}

// The note's instalments in due-date order, with the same exclusions as the summary.
TSqlComando TSpedFiscalDAO::GetSqlParcelas(int pedidoNota, bool saida)
{
    return {SpedTitulos(saida, QStringLiteral("T.DTVENCIMENTO, T.VALORPARCELA")) +
                QStringLiteral("ORDER BY T.DTVENCIMENTO"),
            SpedNota(pedidoNota)};
}

// Counts the note's items whose macro key, read as text, starts with one of the six listed codes;
// a count of 0 means no item does.
TSqlComando TSpedFiscalDAO::GetSqlAutomacaoPadrao(int pedidoNota)
{
    return {QStringLiteral("SELECT COUNT(1) AUTOFISCALPADRAO FROM ITEMPEDIDONOTA IPN "
                           "WHERE SUBSTRING(CAST(IPN.FK_MACRO AS VARCHAR(20)) FROM 1 FOR 4) IN "
                           "('1102', '5102', '2102', '1556', '6102', '2556') "
                           "AND IPN.FK_PEDIDONOTA = :PEDIDONOTA"),
            SpedNota(pedidoNota)};
}

// The note's carrier, but only when that party is flagged as carrier. The municipality is an inner
// join here, so an address without one is never chosen.
TSqlComando TSpedFiscalDAO::GetSqlTransportadora(int pedidoNota)
{
    return {QStringLiteral("SELECT FIRST 1 CLI.PK_CLIFOR, CLI.NOME, CLI.CPF, AECF.ENDERECO, AECF.NUMERO, "
                           "AECF.COMPLEMENTO, AECF.BAIRRO, AECF.IE, M.CODIBGE FROM PEDIDONOTA PN "
                           "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "INNER JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = PN.FK_TRANSP) "
                           "INNER JOIN ALLENDCLIFOR AECF ON (AECF.FK_CLIFOR = CLI.PK_CLIFOR) "
                           "INNER JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = AECF.FK_MUNICIPIO) "
                           "WHERE PN.PK_PEDIDONOTA = :PEDIDONOTA AND CLI.TRANSPORTADORA = '1' "
                           "ORDER BY CASE WHEN AECF.ENDDEFAULT = '1' THEN 0 ELSE 1 END, AECF.PK_ENDCLIFOR"),
            SpedNota(pedidoNota)};
}

// Outgoing items grouped by control stamp, leaving out items without a stamp; an incoming note
// gets no rows, since kSpedItensNotaSaida starts from NOTASAIDA.
TSqlComando TSpedFiscalDAO::GetSqlSeloIpi(int pedidoNota)
{
    return {QStringLiteral("SELECT FP.SELOCONTROLEIPI, COUNT(1) CONTAGEM ") + kSpedItensNotaSaida +
                QStringLiteral("AND FP.SELOCONTROLEIPI IS NOT NULL GROUP BY FP.SELOCONTROLEIPI ORDER BY 1"),
            SpedNota(pedidoNota)};
}

// Outgoing items grouped by IPI tax form, with the gross total and the item count of each group;
// items without a form are left out.
TSqlComando TSpedFiscalDAO::GetSqlFormaTributoIpi(int pedidoNota)
{
    return {QStringLiteral("SELECT FP.FORMATRIBUTOIPI, SUM(IPN.TOTALBRUTO) TOTALBRUTO, COUNT(1) CONTAGEM ") +
                kSpedItensNotaSaida +
                QStringLiteral("AND FP.FORMATRIBUTOIPI IS NOT NULL GROUP BY FP.FORMATRIBUTOIPI ORDER BY 1"),
            SpedNota(pedidoNota)};
}

// Sums the note's items per situation (the product's first CST digit followed by positions 2 and 3
// of the macro's), four-digit CFOP and rate. TOTAL adds substitution and IPI to the gross total,
// reading a missing tax as 0. Example: gross 100, substitution 10 and IPI null give 110.
TSqlComando TSpedFiscalDAO::GetSqlAnalitico(int pedidoNota)
{
    return {QStringLiteral("SELECT FP.CST1DIGITO || SUBSTRING(FM.FK_SITTRIBUTARIA FROM 2 FOR 2) SITTRIBMACRO, "
                           "SUBSTRING(REPLACE(IPN.FK_CFOP, '.', '') FROM 1 FOR 4) FK_CFOP, IPN.ALIQICMS, "
                           "SUM(IPN.TOTALBRUTO) TOTALPRODUTO, SUM(IPN.TOTALLIQUIDO) TOTALLIQUIDO, "
                           "SUM(PNI.BASEICMS) BASEICMS, SUM(PNI.VLRICMS) VLRICMS, SUM(PNI.BASESUBST) BASESUBST, "
                           "SUM(PNI.VLRSUBST) VLRSUBST, SUM(PNI.BASEREDICMS) BASEREDICMS, SUM(PNI.VLRIPI) VLRIPI, "
                           "SUM(IPN.TOTALBRUTO + COALESCE(PNI.VLRSUBST, 0) + COALESCE(PNI.VLRIPI, 0)) TOTAL "
                           "FROM NOTA N INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA) "
                           "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "INNER JOIN FATMACRO FM ON (FM.PK_MACRO = IPN.FK_MACRO) "
                           "INNER JOIN FATPRODUTO FP ON (FP.PK_PRODUTO = IPN.FK_PRODUTO) "
                           "INNER JOIN PEDIDONOTAIMPOSTO PNI ON (PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO) "
                           "INNER JOIN FATCLASFISCAL FCF ON (FCF.PK_CLASFISCAL = IPN.FK_CLASFISCAL) "
                           "WHERE PN.PK_PEDIDONOTA = :PEDIDONOTA AND ") +
                kSpedCfopExcluido + QStringLiteral("GROUP BY 1, 2, IPN.ALIQICMS ORDER BY 1, 2, 3"),
            SpedNota(pedidoNota)};
}

// Uses the same column names as GetSqlAnalitico, so one reader can handle both. The rows come from
// the note's extra natures: the situation always starts with '0', and the product, net and grand
// totals come from the note header, repeated on every row.
TSqlComando TSpedFiscalDAO::GetSqlAnaliticoComplementar(int pedidoNota)
{
    return {QStringLiteral("SELECT '0' || SUBSTRING(FM.FK_SITTRIBUTARIA FROM 2 FOR 2) SITTRIBMACRO, "
                           "SUBSTRING(REPLACE(NE.FK_CFOP, '.', '') FROM 1 FOR 4) FK_CFOP, NE.ALIQICMS, PN.TOTALPRODUTO, "
                           "PN.TOTALPRODUTO + PN.TOTALSERVICO TOTALLIQUIDO, NE.BASEICMS, NE.VLRICMS, NE.BASESUBST, "
                           "NE.VLRSUBST, NE.BASEREDICMS, NE.VLRIPI, PN.TOTALGERAL TOTAL "
                           "FROM PEDIDONOTANATUREZAEXTRA NE "
                           "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = NE.FK_PEDIDONOTA) "
                           "INNER JOIN FATMACRO FM ON (FM.PK_MACRO = NE.FK_MACRO) "
                           "WHERE PN.PK_PEDIDONOTA = :PEDIDONOTA ORDER BY 2, 3"),
            SpedNota(pedidoNota)};
}

// EXISTS keeps only bills that have extra natures, so both sums are never null. Bills are filtered
// by emission date, although the entry date is also returned.
TSqlComando TSpedFiscalDAO::GetSqlD100(qint64 empresa, const QDate& ini, const QDate& fim)
{
    // One row per freight bill: the ICMS of its extra natures is summed.
    return {QStringLiteral("SELECT PN.NUMERO, PN.PK_PEDIDONOTA, N.DATAEMISSAO, CLI.PK_CLIFOR, S.MODELODOCTO, "
                           "S.SERIE, CAST(NE.DATAENTRADA AS DATE) DATAENTRADA, PN.TOTALGERAL, N.ID_NFE, "
                           "(SELECT SUM(X.BASEICMS) FROM PEDIDONOTANATUREZAEXTRA X "
                           "WHERE X.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) BASEICMS, "
                           "(SELECT SUM(X.VLRICMS) FROM PEDIDONOTANATUREZAEXTRA X "
                           "WHERE X.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) VLRICMS "
                           "FROM NOTAENTRADA NE INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NE.PK_PEDIDONOTA) "
                           "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = NE.PK_PEDIDONOTA) "
                           "INNER JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = PN.FK_CLIFOR) "
                           "INNER JOIN FATOPERNOTA FON ON (FON.PK_OPERNOTA = PN.FK_OPERNOTA "
                           "AND FON.CONHECIMENTOTRANSPORTE = '1') "
                           "INNER JOIN FATSERIENOTA S ON (S.PK_SERIENOTA = N.FK_SERIENOTA) "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND NE.FK_NOTAENTRADASTATUS NOT IN (1, 5, 12) "
                           "AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                           "AND EXISTS (SELECT 1 FROM PEDIDONOTANATUREZAEXTRA X "
                           "WHERE X.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                           "ORDER BY PN.PK_PEDIDONOTA"),
            SpedPeriodo(empresa, ini, fim)};
}

// One row per situation, rate and CFOP among the freight bill's extra natures, with base and value
// summed.
TSqlComando TSpedFiscalDAO::GetSqlD190(int pedidoNota)
{
    return {QStringLiteral("SELECT FM.FK_SITTRIBUTARIA, X.ALIQICMS, X.FK_CFOP, SUM(X.BASEICMS) BASE, "
                           "SUM(X.VLRICMS) VLR FROM PEDIDONOTANATUREZAEXTRA X "
                           "INNER JOIN FATMACRO FM ON (FM.PK_MACRO = X.FK_MACRO) "
                           "WHERE X.FK_PEDIDONOTA = :PEDIDONOTA "
                           "GROUP BY FM.FK_SITTRIBUTARIA, X.ALIQICMS, X.FK_CFOP ORDER BY 1, 2, 3"),
            SpedNota(pedidoNota)};
}

// Sums items per four-digit CFOP and IPI situation, taking the incoming or the outgoing IPI
// situation by direction. Both halves name it CST_IPI, and ORDER BY 1, 6 sorts the union by CFOP,
// then by that situation. Incoming notes are picked by entry date, outgoing ones by exit date.
TSqlComando TSpedFiscalDAO::GetSqlE510(qint64 empresa, const QDate& ini, const QDate& fim)
{
    const QString colunas = QStringLiteral(
        "SELECT SUBSTRING(REPLACE(IPN.FK_CFOP, '.', '') FROM 1 FOR 4) FK_CFOP, SUM(IPN.TOTALBRUTO) TOTALBRUTO, "
        "SUM(PNI.BASEIPI) BASEIPI, SUM(PNI.VLRIPI) VLRIPI, SUM(IPN.VALORCONTABIL) VALORCONTABIL, ");
    // Joins shared by both halves; each half then adds its own direction table after them.
    const QString juncoes = QStringLiteral(
        "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
        "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
        "INNER JOIN PEDIDONOTAIMPOSTO PNI ON (PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO) "
        "INNER JOIN FATCLASFISCAL FCF ON (FCF.PK_CLASFISCAL = IPN.FK_CLASFISCAL) ");
    return {colunas + QStringLiteral("FCF.FK_SITTRIBIPIENTRADA CST_IPI FROM PEDIDONOTA PN ") + juncoes +
                QStringLiteral("INNER JOIN NOTAENTRADA NE ON (NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND NE.FK_NOTAENTRADASTATUS NOT IN (1, 5, 12) "
                               "AND NE.DATAENTRADA BETWEEN :DATAINI AND :DATAFIM AND PN.TIPODOCUMENTO = '3' "
                               "AND PN.NUMERO <> '######' AND ") +
                kSpedCfopExcluido + QStringLiteral("GROUP BY 1, FCF.FK_SITTRIBIPIENTRADA UNION ALL ") + colunas +
                QStringLiteral("FCF.FK_SITTRIBIPISAIDA CST_IPI FROM PEDIDONOTA PN ") + juncoes +
                QStringLiteral("INNER JOIN NOTASAIDA NS ON (NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND NS.FK_NOTASAIDASTATUS NOT IN (1, 4) "
                               "AND NS.DATASAIDA BETWEEN :DATAINI AND :DATAFIM AND PN.TIPODOCUMENTO = '4' AND ") +
                kSpedCfopExcluido + QStringLiteral("GROUP BY 1, FCF.FK_SITTRIBIPISAIDA ORDER BY 1, 6"),
            SpedPeriodo(empresa, ini, fim)};
}

// The key is the month and year of the day before data, written MM/yyyy, so the first day of a
// month reads the previous month's row, and a January start reads the December before.
TSqlComando TSpedFiscalDAO::GetSqlSaldoIPIAnterior(const QDate& data)
{
    return {QStringLiteral("SELECT VALORIPI FROM SPEDAPURACAOIPI WHERE PK_SPEDAPURACAOIPI = :MES"),
            {{QStringLiteral("MES"), data.addDays(-1).toString(QStringLiteral("MM/yyyy"))}}};
}

// Name, ICMS revenue code and due day of one state.
TSqlComando TSpedFiscalDAO::GetSqlIcmsEstado(const QString& uf)
{
    return {QStringLiteral("SELECT ESTADO, CODRECEITAICMS, DIAVENCTOICMS FROM ALLUF WHERE PK_UF = :UF"),
            {{QStringLiteral("UF"), uf}}};
}

// Matches a row whose period ended the day before dataInicial, so the balance carried out of the
// period just before.
TSqlComando TSpedFiscalDAO::GetSqlSaldoCredorIcmsAnterior(qint64 empresa, const QDate& dataInicial)
{
    // Of two files ending that day, the shorter period's (the month's, not a
    // longer one that covered it).
    return {QStringLiteral("SELECT FIRST 1 SALDOCREDORTRANSPORTAR FROM SPEDAPURACAOICMS "
                           "WHERE FK_EMPRESAS = :EMPRESA AND DTFINAL = :DATAFIM ORDER BY DTINICIAL DESC"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATAFIM"), dataInicial.addDays(-1)}}};
}

// Updates the row with the same company, start and end dates, or inserts it when none exists. The
// balance arrives as text and is cast to NUMERIC(15,2) by the database, which also stamps the
// write time.
TSqlComando TSpedFiscalDAO::GetSqlGravaSaldoCredorIcms(qint64 empresa, const QDate& ini, const QDate& fim,
                                                       const QString& saldo)
{
    return {QStringLiteral("UPDATE OR INSERT INTO SPEDAPURACAOICMS (FK_EMPRESAS, DTINICIAL, DTFINAL, "
                           "SALDOCREDORTRANSPORTAR, DTGRAVACAO) VALUES (:EMPRESA, :DATAINI, :DATAFIM, "
                           "CAST(:SALDO AS NUMERIC(15,2)), CURRENT_TIMESTAMP) "
                           "MATCHING (FK_EMPRESAS, DTINICIAL, DTFINAL)"),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("DATAINI"), ini},
             {QStringLiteral("DATAFIM"), fim},
             {QStringLiteral("SALDO"), saldo}}};
}

// Own-stock rows take, per place, the latest balance on or before data (ties go to the higher key)
// and the latest average cost up to data; SALDO is null when no balance row exists. They carry CPF
// '0', party 0 and possession 0, so ORDER BY 1, 3, 4 lists a product's own stock before goods held
// by parties. Third-party rows sum quantities up to data, keep only positive totals, and take the
// latest positive cost of type 'CO'.
TSqlComando TSpedFiscalDAO::GetSqlH010(qint64 empresa, const QDate& data)
{
    // Own stock per product and place; then own goods in each party's hands.
    return {QStringLiteral(
                "SELECT DISTINCT P.PK_PRODUTO FK_PRODUTO, CAST('0' AS VARCHAR(20)) CPF, 0 CLIFOR, "
                "L.PK_LOCALESTOQUE, P.FK_UNIDADEESTOQUE FK_UNIDADEFISICA, P.PRECOCUSTO, 0 POSSEPRODUTO, "
                "(SELECT FIRST 1 S.SALDO FROM FATSALDOPRODUTO S WHERE S.FK_PRODUTO = P.PK_PRODUTO "
                "AND S.FK_LOCALESTOQUE = L.PK_LOCALESTOQUE AND S.DATA <= :DATA ORDER BY S.DATA DESC, "
                "S.PK_SALDOPRODUTO DESC) SALDO, "
                "(SELECT FIRST 1 C.CUSTOMEDIOUNIT FROM FATPRECOMEDIO C WHERE C.FK_PRODUTO = P.PK_PRODUTO "
                "AND C.FK_EMPRESAS = :EMPRESA AND C.DATA <= :DATA ORDER BY C.PK_PRECOMEDIO DESC) PRECOUNIT "
                "FROM FATPRODUTO P INNER JOIN FATPRODLOCALEST PL ON (PL.FK_PRODUTO = P.PK_PRODUTO) "
                "INNER JOIN FATLOCALESTOQUE L ON (L.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE) "
                "WHERE L.COMPOESALDOFISICO = '1' AND L.FK_EMPRESAS = :EMPRESA "
                "UNION ALL "
                "SELECT V.PK_PRODUTO, CAST(CL.CPF AS VARCHAR(20)), V.FK_CLIFOR, L.PK_LOCALESTOQUE, "
                "P.FK_UNIDADEESTOQUE, P.PRECOCUSTO, 1, SUM(V.QUANTIDADE), "
                "(SELECT FIRST 1 C.CUSTOMEDIOUNIT FROM FATPRECOMEDIO C WHERE C.FK_PRODUTO = V.PK_PRODUTO "
                "AND C.FK_EMPRESAS = :EMPRESA AND C.TIPO = 'CO' AND C.CUSTOMEDIOUNIT > 0 "
                "ORDER BY C.DATA DESC, C.PK_PRECOMEDIO DESC) "
                "FROM VIEW_SALDOMATERIALTERCEIRO V "
                "INNER JOIN ALLCLIFOR CL ON (CL.PK_CLIFOR = V.FK_CLIFOR) "
                "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = V.PK_PRODUTO) "
                "INNER JOIN FATLOCALESTOQUE L ON (L.PK_LOCALESTOQUE = V.PK_LOCALESTOQUE) "
                "WHERE L.POSSEPRODUTO = '1' AND V.PK_EMPRESAS = :EMPRESA AND CAST(V.DATA AS DATE) <= :DATA "
                "GROUP BY V.PK_PRODUTO, CL.CPF, V.FK_CLIFOR, L.PK_LOCALESTOQUE, P.FK_UNIDADEESTOQUE, P.PRECOCUSTO "
                "HAVING SUM(V.QUANTIDADE) > 0 "
                "ORDER BY 1, 3, 4"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATA"), data}}};
}

// Every apuração adjustment code with its description, in key order.
TSqlComando TSpedFiscalDAO::GetSqlAjustesApuracao()
{
    return {QStringLiteral("SELECT PK_SPEDCODAJUSTEAPURACAO, DESCRICAO FROM SPEDCODAJUSTEAPURACAO "
                           "ORDER BY PK_SPEDCODAJUSTEAPURACAO"),
            {}};
}

// ---------------------------------------------------------------- consumer notes and fiscal printers

namespace {

// Outgoing consumer notes (series of model 2) of the company that left in the
// period and are neither cancelled nor denied.
const QString kSpedConsumidor = QStringLiteral(
    "FROM NOTASAIDA NS "
    "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
    "INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
    "INNER JOIN FATSERIENOTA FSN ON (FSN.PK_SERIENOTA = N.FK_SERIENOTA) ");

// Comes after the joins. The model is trimmed and accepted with or without a leading zero, and the
// exit date sets the period.
const QString kSpedConsumidorFiltro = QStringLiteral(
    "WHERE PN.FK_EMPRESA = :EMPRESA AND PN.TIPODOCUMENTO = '4' AND TRIM(FSN.MODELODOCTO) IN ('2', '02') "
    "AND NS.FK_NOTASAIDASTATUS NOT IN (1, 4) AND NS.DATASAIDA BETWEEN :DATAINI AND :DATAFIM ");

// Item, macro, product and tax joins for the statements that read item detail; it refers to PN, so
// it must follow kSpedConsumidor.
const QString kSpedConsumidorItens = QStringLiteral(
    "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
    "INNER JOIN FATMACRO FM ON (FM.PK_MACRO = IPN.FK_MACRO) "
    "INNER JOIN FATPRODUTO FP ON (FP.PK_PRODUTO = IPN.FK_PRODUTO) "
    "INNER JOIN PEDIDONOTAIMPOSTO PNI ON (PNI.PK_PEDIDONOTAIMPOSTO = IPN.FK_PEDIDONOTAIMPOSTO) ");

// Parameter map for one printer on one day, bound to :ECF and :DIA.
QVariantMap SpedEcfDia(int ecf, const QDate& dia)
{
    return {{QStringLiteral("ECF"), ecf}, {QStringLiteral("DIA"), dia}};
}

// The coupons of one printer's day: the sales of its cash register.
const QString kSpedVendasDoDia = QStringLiteral(
    "FROM ECFVENDA V "
    "INNER JOIN ECF_SPED E ON (E.NUM_CAIXA = V.VD_CAIXA) "
    "WHERE E.PK_ECF = :ECF AND CAST(V.VD_DATA AS DATE) = :DIA ");

// Items sold on the company's printers in the period.
const QString kSpedItensEcf = QStringLiteral(
    "FROM ECFVENDAITEM I "
    "INNER JOIN ECFVENDA V ON (V.VD_CODIGO = I.VI_CODIGO) "
    "INNER JOIN FATPRODUTO FP ON (FP.PK_PRODUTO = I.VI_PRODUTO) "
    "WHERE EXISTS (SELECT 1 FROM ECF_SPED E WHERE E.NUM_CAIXA = V.VD_CAIXA AND E.FK_EMPRESA = :EMPRESA) "
    "AND CAST(V.VD_DATA AS DATE) BETWEEN :DATAINI AND :DATAFIM ");

} // namespace

// One row per series and exit day, with the lowest and highest note numbers and the summed totals;
// the tax join here is at note level, one tax row per note.
TSqlComando TSpedFiscalDAO::GetSqlC300(qint64 empresa, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT N.FK_SERIENOTA, MIN(PN.NUMERO) DOCINI, MAX(PN.NUMERO) DOCFIN, NS.DATASAIDA, "
                           "SUM(PN.TOTALGERAL) TOTALGERAL, SUM(PNI.VLRPIS) VLRPIS, SUM(PNI.VLRCOFINS) VLRCOFINS ") +
                kSpedConsumidor +
                QStringLiteral("INNER JOIN PEDIDONOTAIMPOSTO PNI ON (PNI.PK_PEDIDONOTAIMPOSTO = PN.FK_PEDIDONOTAIMPOSTO) ") +
                kSpedConsumidorFiltro +
                QStringLiteral("GROUP BY N.FK_SERIENOTA, NS.DATASAIDA ORDER BY NS.DATASAIDA, N.FK_SERIENOTA"),
            SpedPeriodo(empresa, ini, fim)};
}

// Grouped per situation, CFOP as stored (points kept) and rate; TOTALBRUTO and TOTALLIQUIDO both
// carry the net sum.
TSqlComando TSpedFiscalDAO::GetSqlC320(qint64 empresa, const QDate& ini, const QDate& fim)
{
    // The operation value of a group is its items' net total: a note's total
    // would count once per item of the note.
    return {QStringLiteral("SELECT FP.CST1DIGITO || SUBSTRING(FM.FK_SITTRIBUTARIA FROM 2 FOR 2) SITTRIBMACRO, "
                           "IPN.FK_CFOP, IPN.ALIQICMS, SUM(IPN.TOTALLIQUIDO) TOTALBRUTO, "
                           "SUM(IPN.TOTALLIQUIDO) TOTALLIQUIDO, SUM(PNI.BASEICMS) BASEICMS, SUM(PNI.VLRICMS) VLRICMS, "
                           "SUM(PNI.BASESUBST) BASESUBST, SUM(PNI.VLRSUBST) VLRSUBST, "
                           "SUM(PNI.BASEREDICMS) BASEREDICMS, SUM(PNI.VLRIPI) VLRIPI ") +
                kSpedConsumidor + kSpedConsumidorItens +
                QStringLiteral("INNER JOIN FATCLASFISCAL FCF ON (FCF.PK_CLASFISCAL = IPN.FK_CLASFISCAL) ") +
                kSpedConsumidorFiltro +
                QStringLiteral("AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                               "GROUP BY 1, IPN.FK_CFOP, IPN.ALIQICMS ORDER BY 1, 2, 3"),
            SpedPeriodo(empresa, ini, fim)};
}

// Per product and unit, series and exit day: the quantity, the gross total, the taxes, and the
// discount as gross minus net. Example: gross 50 and net 45 add 5 to TOTALDESCONTO.
TSqlComando TSpedFiscalDAO::GetSqlItensResumo(qint64 empresa, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT FP.PK_PRODUTO, SUM(IPN.QUANTIDADE) QUANTIDADE, FP.FK_UNIDADEVENDA, "
                           "SUM(IPN.TOTALBRUTO) TOTALBRUTO, SUM(PNI.BASEICMS) BASEICMS, SUM(PNI.VLRICMS) VLRICMS, "
                           "SUM(PNI.VLRPIS) VLRPIS, SUM(PNI.VLRCOFINS) VLRCOFINS, N.FK_SERIENOTA, NS.DATASAIDA, "
                           "SUM(IPN.TOTALBRUTO - IPN.TOTALLIQUIDO) TOTALDESCONTO ") +
                kSpedConsumidor + kSpedConsumidorItens + kSpedConsumidorFiltro +
                QStringLiteral("AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
                               "GROUP BY FP.PK_PRODUTO, FP.FK_UNIDADEVENDA, N.FK_SERIENOTA, NS.DATASAIDA "
                               "ORDER BY NS.DATASAIDA, N.FK_SERIENOTA, FP.PK_PRODUTO"),
            SpedPeriodo(empresa, ini, fim)};
}

// The company's printers with at least one Z reduction in the range; DISTINCT keeps one row per
// printer, however many reductions it has.
TSqlComando TSpedFiscalDAO::GetSqlC400(qint64 empresa, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT DISTINCT E.PK_ECF, E.MODELO, E.NUM_SERIE, E.NUM_CAIXA FROM ECF_SPED E "
                           "INNER JOIN ECF_RED_Z R ON (R.FK_ECF = E.PK_ECF) "
                           "WHERE E.FK_EMPRESA = :EMPRESA AND R.DATAMOV BETWEEN :DATAINI AND :DATAFIM "
                           "ORDER BY E.PK_ECF"),
            SpedPeriodo(empresa, ini, fim)};
}

// The printer's reductions in the range, ordered by day, then CRZ, then key.
TSqlComando TSpedFiscalDAO::GetSqlC405(int ecf, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT R.PK_REDUCAO, R.DATAMOV, R.CRO, R.CRZ, R.COO_FIN, R.VLR_FINAL, R.VLR_BRUTO "
                           "FROM ECF_RED_Z R WHERE R.FK_ECF = :ECF AND R.DATAMOV BETWEEN :DATAINI AND :DATAFIM "
                           "ORDER BY R.DATAMOV, R.CRZ, R.PK_REDUCAO"),
            {{QStringLiteral("ECF"), ecf}, {QStringLiteral("DATAINI"), ini}, {QStringLiteral("DATAFIM"), fim}}};
}

// SUM always returns one row, with a null value when the day has no sale.
TSqlComando TSpedFiscalDAO::GetSqlC410(int ecf, const QDate& dia)
{
    // Cancelled coupons count too, as the day's totals of the printer do.
    return {QStringLiteral("SELECT SUM(V.VD_TOTAL) VLR ") + kSpedVendasDoDia, SpedEcfDia(ecf, dia)};
}

// The totalizers of every reduction the printer has on that day, reduction by reduction.
TSqlComando TSpedFiscalDAO::GetSqlC420(int ecf, const QDate& dia)
{
    return {QStringLiteral("SELECT T.DESCRICAO, T.VALOR FROM ECF_RED_Z_TOTAL T "
                           "INNER JOIN ECF_RED_Z R ON (R.PK_REDUCAO = T.FK_ECF_RED_Z) "
                           "WHERE R.FK_ECF = :ECF AND R.DATAMOV = :DIA ORDER BY R.PK_REDUCAO, T.PK_ECF_RED_Z_TOTAL"),
            SpedEcfDia(ecf, dia)};
}

// The day's coupons with their cancelled flag, ordered by coupon number, then sale key.
TSqlComando TSpedFiscalDAO::GetSqlC460(int ecf, const QDate& dia)
{
    return {QStringLiteral("SELECT V.VD_CODIGO, V.VD_CUPOM, V.VD_DATA, V.VD_VALOR, V.VD_CANCELADA ") +
                kSpedVendasDoDia + QStringLiteral("ORDER BY V.VD_CUPOM, V.VD_CODIGO"),
            SpedEcfDia(ecf, dia)};
}

// The product is a left join, so an item whose product row is missing still comes back, with a
// null unit.
TSqlComando TSpedFiscalDAO::GetSqlC470(int venda)
{
    return {QStringLiteral("SELECT V.VD_CUPOM, I.VI_ITEM, I.VI_PRODUTO, I.VI_QTDE, I.VI_TOTAL, "
                           "I.PR_ALIQUOTA SITUACAOPDV, FP.FK_UNIDADEVENDA FROM ECFVENDAITEM I "
                           "INNER JOIN ECFVENDA V ON (V.VD_CODIGO = I.VI_CODIGO) "
                           "LEFT JOIN FATPRODUTO FP ON (FP.PK_PRODUTO = I.VI_PRODUTO) "
                           "WHERE I.VI_CODIGO = :VENDA ORDER BY I.VI_ITEM"),
            {{QStringLiteral("VENDA"), venda}}};
}

// The day's totals per PDV tax situation; like GetSqlC410, no cancelled filter is applied.
TSqlComando TSpedFiscalDAO::GetSqlC490(int ecf, const QDate& dia)
{
    return {QStringLiteral("SELECT I.PR_ALIQUOTA SITUACAOPDV, SUM(I.VI_TOTAL) TOT FROM ECFVENDAITEM I "
                           "INNER JOIN ECFVENDA V ON (V.VD_CODIGO = I.VI_CODIGO) "
                           "INNER JOIN ECF_SPED E ON (E.NUM_CAIXA = V.VD_CAIXA) "
                           "WHERE E.PK_ECF = :ECF AND CAST(V.VD_DATA AS DATE) = :DIA "
                           "GROUP BY I.PR_ALIQUOTA ORDER BY I.PR_ALIQUOTA"),
            SpedEcfDia(ecf, dia)};
}

// Splits kSpedItensEcf at its first WHERE, which is the outer one because the EXISTS subquery
// comes after it, so the classification join lands before the filter. The classification is a left
// join, so a product without one still appears, and DISTINCT gives one row per product and its
// data.
TSqlComando TSpedFiscalDAO::GetSql0200ECF(qint64 empresa, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT DISTINCT I.VI_PRODUTO, FP.DESCRICAO, FP.FK_UNIDADEVENDA, FCF.CLASSIFICACAO, FCF.CEST ") +
                kSpedItensEcf.left(kSpedItensEcf.indexOf(QLatin1String("WHERE"))) +
                QStringLiteral("LEFT JOIN FATCLASFISCAL FCF ON (FCF.PK_CLASFISCAL = FP.FK_CLASFISCAL) ") +
                kSpedItensEcf.mid(kSpedItensEcf.indexOf(QLatin1String("WHERE"))) +
                QStringLiteral("ORDER BY I.VI_PRODUTO"),
            SpedPeriodo(empresa, ini, fim)};
}

// Each distinct sales unit of the items sold on the company's printers in the range, in unit
// order.
TSqlComando TSpedFiscalDAO::GetSql0190ECF(qint64 empresa, const QDate& ini, const QDate& fim)
{
    return {QStringLiteral("SELECT DISTINCT FP.FK_UNIDADEVENDA ") + kSpedItensEcf +
                QStringLiteral("ORDER BY FP.FK_UNIDADEVENDA"),
            SpedPeriodo(empresa, ini, fim)};
}
