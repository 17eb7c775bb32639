/*
 * Builds the SQL statements, as text plus named parameters, that the SCI exporters open. They
 * cover service notes, goods exits and entries grouped per note and item values, instalments,
 * receivable write-offs, products and note items, plus two single look-ups. Helpers in the
 * anonymous namespaces compose the repeated pieces: first-item subqueries, the yyyymmdd date text,
 * a positional GROUP BY, and the optional period and series filters. Where a statement filters by
 * company, it binds the session's company read while the statement is built. Each builder returns
 * a new command whose parameters follow the placeholders it added.
 */
#include "exportacaoscidao.h"

#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

namespace {

// The empty day of a period edit (day 0 of the date-time scale).
const QDate kDiaZero(1899, 12, 30);

// Read on every build, so a statement carries the company of the session when it was built.
int EmpresaDaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

QDate DiaOuZero(const QDate& d)
{
    // An invalid (empty) day becomes day zero, so a period given only by its end runs from day
    // zero to that end.
    return d.isValid() ? d : kDiaZero;
}

// The optional period: only when at least one of the two days is given.
void PeriodoOpcional(TSqlComando& c, const QString& coluna, const QDate& inicio, const QDate& fim)
{
    // With neither day given, neither the clause nor its parameters are added; parameters go in
    // only alongside the placeholders that use them.
    if (!inicio.isValid() && !fim.isValid())
        return;
    c.Sql += QStringLiteral(" AND (%1 BETWEEN :INICIO AND :FIM)").arg(coluna);
    c.Params.insert(QStringLiteral("INICIO"), DiaOuZero(inicio));
    c.Params.insert(QStringLiteral("FIM"), DiaOuZero(fim));
}

void PeriodoSempre(TSqlComando& c, const QDate& inicio, const QDate& fim)
{
    // The BETWEEN is already in the caller's text; this only binds it, so with no day given both
    // bounds are day zero.
    c.Params.insert(QStringLiteral("INICIO"), DiaOuZero(inicio));
    c.Params.insert(QStringLiteral("FIM"), DiaOuZero(fim));
}

// A date as eight characters, year, month and day.
QString DataTexto(const QString& coluna)
{
    // Month and day are padded to two digits, month 7 and day 4 becoming "07" and "04", so the
    // text always reads year, month, day in eight characters.
    return QStringLiteral("(CAST(UDF_YEAR(%1) AS VARCHAR(4)) || LPAD(UDF_MONTH(%1), 2, '0') || "
                          "LPAD(UDF_DAY(%1), 2, '0'))")
        .arg(coluna);
}

// A column of the note's first item (the row "first 1" returns).
QString PrimeiroItem(const QString& expressao, const QString& juncao = QString())
{
    // Correlated on the outer alias n, so it only fits statements where PEDIDONOTA is aliased n;
    // the join text goes between the item table and WHERE and may refer to i.
    return QStringLiteral("(SELECT FIRST 1 %1 FROM ITEMPEDIDONOTA i %2 WHERE i.FK_PEDIDONOTA = n.PK_PEDIDONOTA)")
        .arg(expressao, juncao);
}

const QString kJuncaoMacro = QStringLiteral("INNER JOIN FATMACRO mc ON (mc.PK_MACRO = i.FK_MACRO)");
// The ledger account of the first item's financial appropriation, reached through the item's
// macro.
const QString kContaCtb =
    PrimeiroItem(QStringLiteral("ap.CONTACONTABIL"),
                 QStringLiteral("INNER JOIN FATMACRO mc ON (mc.PK_MACRO = i.FK_MACRO) "
                                "INNER JOIN FINAPROPFINAN ap ON (ap.PK_APROPFINAN = mc.FK_APROPFINAN)"));
// The first four characters of the first item's CFOP followed by three zeros: '1234' gives
// '1234000'.
const QString kCfopPrimeiroItem = PrimeiroItem(QStringLiteral("UDF_COPY(i.FK_CFOP, 1, 4)")) + QStringLiteral(" || '000'");

QString GroupBy(int colunas)
{
    // Positional: 3 gives " GROUP BY 1,2,3", so the grouped columns must come first in the select
    // list and be counted exactly.
    QStringList n;
    for (int i = 1; i <= colunas; ++i)
        n << QString::number(i);
    return QStringLiteral(" GROUP BY ") + n.join(QLatin1Char(','));
}

// The item sums of the goods-note statements. The note's freight, insurance
// and other expenses are note columns: each line carries them once, grouped
// with the note, never summed over the group's items.
const QString kSomas = QStringLiteral(
    "SUM(i.TOTALBRUTO * (i.PERCDESCONTO / 100)) AS VLRDESCONTO, SUM(i.TOTALBRUTO) AS TOTALBRUTO, "
    "SUM(i.TOTALLIQUIDO) AS VALORCONTABIL, SUM(ni.VLRREDICMS) AS REDUCAOICMS, SUM(ni.BASEICMS) AS BASEICMS, "
    "SUM(ni.VLRICMS) AS VLRICMS, SUM(ni.ISENTOICMS) AS ISENTOICMS, SUM(ni.BASESUBST) AS BASESUBST, "
    "SUM(ni.VLRSUBST) AS VLRSUBST, SUM(ni.BASEIPI) AS BASEIPI, SUM(ni.VLRIPI) AS VLRIPI, "
    "SUM(ni.ISENTOIPI) AS ISENTOIPI, SUM(ni.OUTROSIPI) AS OUTROSIPI, SUM(ni.VLRPIS) AS VLRPIS, "
    "SUM(ni.VLRCOFINS) AS VLRCOFINS, SUM(ni.VLRCSLL) AS VLRCSLL, "
    "SUM(ni.VLRISS + ni.VLRPIS + ni.VLRCOFINS + ni.VLRCSLL + ni.VLRINSS) AS IMPOSTOSSP, "
    "SUM(ni.BASEPIS) AS BASEPIS, SUM(ni.BASECOFINS) AS BASECOFINS, SUM(ni.OUTROSICMS) AS OUTROSICMS");

}  // namespace

bool TExportacaoSCIDAO::FiltraSerie(const QString& serie)
{
    // Series "0", blanks or none mean every series; the test is made after trimming, so " 0 " adds
    // no filter either.
    const QString s = serie.trimmed();
    return !s.isEmpty() && s != QLatin1String("0");
}

TSqlComando TExportacaoSCIDAO::SqlNotasServico(int tipo, const QString& serie, const QDate& inicio, const QDate& fim)
{
    const QString emissao = DataTexto(QStringLiteral("nt.DATAEMISSAO"));
    TSqlComando c;
    // Tipo 1 reads exit notes and any other value entry notes; the same choice picks the note
    // number, the joins and the status filter below.
    c.Sql = QStringLiteral("SELECT n.PK_PEDIDONOTA, nt.CNPJ_CPF, mn.CODIBGE AS CODCIDADE, e.FK_UF, ") + emissao +
            QStringLiteral(" AS EMISSAO, ");
    // For exits the electronic number is used when present and not empty, otherwise the note's own
    // number; the same expression fills both the initial and the final number.
    const QString numero = tipo == 1 ? QStringLiteral("(CASE WHEN COALESCE(ne.NUMERONFE, '') = '' THEN n.NUMERO "
                                                      "ELSE ne.NUMERONFE END)")
                                     : QStringLiteral("n.NUMERO");
    c.Sql += numero + QStringLiteral(" AS NFINICIAL, ") + numero + QStringLiteral(" AS NFFINAL, ");
    c.Sql += QStringLiteral(
        "TRIM(sr.ESPECIE) AS ESPECIE, sr.SERIE, n.TOTALGERAL AS VALORCONTABIL, n.TOTALGERAL, ni.BASEISS, "
        "ni.BASEINSS, ");
    c.Sql += PrimeiroItem(QStringLiteral("i.ALIQISS")) + QStringLiteral(" AS ALIQISS, ");
    // A retained ISS replaces the computed one whenever it is not zero.
    c.Sql += QStringLiteral("(CASE WHEN ni.VLRISSRETIDO = 0 THEN ni.VLRISS ELSE ni.VLRISSRETIDO END) AS VLRISS, "
                            "ni.VLRISSRETIDO, n.OBSENTREGA, ni.BASEIR, ");
    c.Sql += PrimeiroItem(QStringLiteral("i.ALIQIR")) + QStringLiteral(" AS ALIQIR, ni.VLRIR, ");
    // 'O' when the note has no financial total, 'V' when its payment condition's description
    // contains VISTA, otherwise 'P'.
    c.Sql += QStringLiteral("(CASE WHEN n.TOTALGERALFINANCEIRO = 0 THEN 'O' WHEN (SELECT COUNT(1) FROM FATCONDPAGTO c "
                            "WHERE c.PK_CONDPAGTO = n.FK_CONDPAGTO AND c.DESCRICAO LIKE '%VISTA%') > 0 THEN 'V' "
                            "ELSE 'P' END) AS CONDPAGTO, ni.VLRINSS, ");
    c.Sql += PrimeiroItem(QStringLiteral("p.FK_CODIGOSERVICO"),
                          QStringLiteral("INNER JOIN FATPRODUTO p ON (p.PK_PRODUTO = i.FK_PRODUTO)")) +
             QStringLiteral(" AS CODSERV, ");
    c.Sql += PrimeiroItem(QStringLiteral("UDF_COPY(i.FK_MACRO, 1, 7)")) + QStringLiteral(" AS NATUREZA, ");
    // PIS and COFINS are computed on the note's total at fixed rates: a total of 1000 gives 16.50
    // and 76.00.
    c.Sql += QStringLiteral("ni.VLRPIS, ni.VLRCOFINS, ni.VLRCSLL, '1' AS GISSONLINE, "
                            "UDF_ROUNDDEC((n.TOTALGERAL * (n.PERCDESCONTO / 100)), 2) AS VLRDEDUCOES, "
                            "(CASE WHEN n.MOTIVOCANCELAMENTO IS NULL THEN '00' ELSE '02' END) AS SITDOC, "
                            "nt.ID_NFE, ") +
             emissao +
             QStringLiteral(" AS DTSERVICO, n.TOTALGERAL AS BASEPIS, 1.65 AS ALIQPIS, "
                            "(n.TOTALGERAL * 0.0165) AS VLRPISAP, ");
    c.Sql += PrimeiroItem(QStringLiteral("mc.FK_SITTRIBPIS"), kJuncaoMacro) + QStringLiteral(" AS CSTPIS, ");
    c.Sql += QStringLiteral("n.TOTALGERAL AS BASECOFINS, 7.6 AS ALIQCOFINS, (n.TOTALGERAL * 0.076) AS VLRCOFINSAP, ");
    c.Sql += PrimeiroItem(QStringLiteral("mc.FK_SITTRIBCOFINS"), kJuncaoMacro) + QStringLiteral(" AS CSTCOFINS, ");
    c.Sql += PrimeiroItem(QStringLiteral("i.FK_PRODUTO")) + QStringLiteral(" AS CODPRODUTO, ");
    c.Sql += PrimeiroItem(QStringLiteral("mc.LOCALPRESTACAO"), kJuncaoMacro) + QStringLiteral(" AS LOCALPRESTACAO, ");
    c.Sql += kContaCtb + QStringLiteral(" AS CONTA_CTB, cl.CTACTB_FOR_DES, emp.CNPJ AS CNPJEMPRESA ");
    c.Sql += QStringLiteral(
        "FROM PEDIDONOTA n INNER JOIN NOTA nt ON (nt.PK_PEDIDONOTA = n.PK_PEDIDONOTA) "
        "INNER JOIN ALLEMPRESAS emp ON (emp.PK_EMPRESAS = n.FK_EMPRESA) "
        "INNER JOIN FATOPERNOTA op ON (op.PK_OPERNOTA = n.FK_OPERNOTA) ");
    // Both branches alias the status table ns, so the status filter further down can name ns
    // whichever table it is.
    if (tipo == 1)
        c.Sql += QStringLiteral("INNER JOIN NOTASAIDA ns ON (ns.PK_PEDIDONOTA = nt.PK_PEDIDONOTA) "
                                "LEFT JOIN NOTAELETRONICA ne ON (ne.FK_PEDIDONOTA = nt.PK_PEDIDONOTA) ");
    else
        c.Sql += QStringLiteral("INNER JOIN NOTAENTRADA ns ON (ns.PK_PEDIDONOTA = nt.PK_PEDIDONOTA) ");
    c.Sql += QStringLiteral(
        "INNER JOIN FATSERIENOTA sr ON (sr.PK_SERIENOTA = nt.FK_SERIENOTA) "
        "INNER JOIN PEDIDONOTAIMPOSTO ni ON (ni.PK_PEDIDONOTAIMPOSTO = n.FK_PEDIDONOTAIMPOSTO) "
        "INNER JOIN ALLCLIFOR cl ON (cl.PK_CLIFOR = n.FK_CLIFOR) "
        "INNER JOIN ALLENDCLIFOR e ON (e.PK_ENDCLIFOR = n.FK_ENDCOMERCIAL) "
        "INNER JOIN ALLMUNICIPIO mn ON (mn.PK_MUNICIPIO = e.FK_MUNICIPIO) "
        "WHERE op.SERVICO = '1' AND emp.PK_EMPRESAS = :EMPRESA");
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaDaSessao());
    // The parameter is bound trimmed, matching the FiltraSerie test.
    if (FiltraSerie(serie)) {
        c.Sql += QStringLiteral(" AND nt.FK_SERIENOTA = :SERIE");
        c.Params.insert(QStringLiteral("SERIE"), serie.trimmed());
    }
    c.Sql += tipo == 1 ? QStringLiteral(" AND ns.FK_NOTASAIDASTATUS IN (2)")
                       : QStringLiteral(" AND ns.FK_NOTAENTRADASTATUS IN (3, 4)");
    // Appended last so its AND extends the WHERE built above.
    PeriodoOpcional(c, QStringLiteral("nt.DATAEMISSAO"), inicio, fim);
    return c;
}

TSqlComando TExportacaoSCIDAO::SqlNotasSaida(const QDate& inicio, const QDate& fim)
{
    // Grouped columns first (the GROUP BY counts them), then the sums.
    const QStringList agrupadas = {
        "n.PK_PEDIDONOTA", "i.ALIQICMS", "nt.CNPJ_CPF", "e.FK_UF", "ns.DATASAIDA", "ns.DATASAIDA AS EMISSAO",
        "n.NUMERO AS NFINICIAL", "sr.ESPECIE", "sr.SERIE", "i.FK_CFOP AS CFOP", "n.TIPOFRETE",
        "i.FK_CSTPIS AS CSTPIS", "i.FK_CSTCOFINS AS CSTCOFINS", "'2' AS NATFRETE", "nt.DATAEMISSAO",
        "emp.CNPJ AS CNPJEMPRESA", "sr.MODELODOCTO AS MODDOC", "nt.ID_NFE", "ns.FK_NOTASAIDASTATUS",
        "UDF_COPY(i.SITTRIBUTARIA, 1, 1) AS ST", "IIF(ni.VLRSUBST > 0, 'S', 'N') AS ICMSSUBST",
        "CAST(n.MOTIVOCANCELAMENTO AS VARCHAR(100)) AS OBSERVACAO", "n.TOTALGERALFINANCEIRO",
        "(CASE WHEN ni.VLRII > 0 THEN '0' ELSE ' ' END) AS DOCIMPORTACAO",
        "(CASE WHEN ni.VLRII > 0 THEN ni.VLRPIS ELSE 0 END) AS IMPORT_PIS",
        "(CASE WHEN ni.VLRII > 0 THEN ni.VLRCOFINS ELSE 0 END) AS IMPORT_COFINS", "n.VLRFRETE", "n.VLRSEGURO",
        "n.VLROUTRASDESP"};
    TSqlComando c;
    // DISTINCT with the positional GROUP BY gives one line per note for each distinct mix of
    // grouped item values: a note with items at two ICMS rates yields two lines, each summing only
    // its own items.
    c.Sql = QStringLiteral("SELECT DISTINCT ") + agrupadas.join(QStringLiteral(", ")) + QStringLiteral(", ") + kSomas +
            QStringLiteral(
                " FROM PEDIDONOTA n INNER JOIN FATOPERNOTA op ON (op.PK_OPERNOTA = n.FK_OPERNOTA) "
                "INNER JOIN ALLEMPRESAS emp ON (emp.PK_EMPRESAS = n.FK_EMPRESA) "
                "INNER JOIN NOTA nt ON (nt.PK_PEDIDONOTA = n.PK_PEDIDONOTA) "
                "INNER JOIN NOTASAIDA ns ON (ns.PK_PEDIDONOTA = nt.PK_PEDIDONOTA) "
                "INNER JOIN FATSERIENOTA sr ON (sr.PK_SERIENOTA = nt.FK_SERIENOTA) "
                "INNER JOIN ITEMPEDIDONOTA i ON (i.FK_PEDIDONOTA = n.PK_PEDIDONOTA) "
                "INNER JOIN PEDIDONOTAIMPOSTO ni ON (ni.PK_PEDIDONOTAIMPOSTO = i.FK_PEDIDONOTAIMPOSTO) "
                "INNER JOIN ALLCLIFOR cl ON (cl.PK_CLIFOR = n.FK_CLIFOR) "
                "INNER JOIN ALLENDCLIFOR e ON (e.PK_ENDCLIFOR = n.FK_ENDCOMERCIAL) "
                "WHERE op.SERVICO <> '1' AND ns.FK_NOTASAIDASTATUS IN (2, 4)");
    // The period goes in before GROUP BY because its AND belongs to the WHERE.
    PeriodoOpcional(c, QStringLiteral("nt.DATAEMISSAO"), inicio, fim);
    c.Sql += GroupBy(agrupadas.size());
    return c;
}

TSqlComando TExportacaoSCIDAO::SqlNotasEntrada(const QDate& inicio, const QDate& fim)
{
    // The same grouping as the exits, with entry columns added; the account subquery is a grouped
    // column and so takes a GROUP BY position.
    const QStringList agrupadas = {
        "n.PK_PEDIDONOTA", "i.ALIQICMS", "nt.CNPJ_CPF", "e.FK_UF", "ns.DATAENTRADA", "ns.DATAENTRADA AS EMISSAO",
        "n.NUMERO AS NFINICIAL", "sr.ESPECIE", "sr.SERIE", "i.FK_CFOP AS CFOP", "ns.NUMERODI", "n.TIPOFRETE",
        "i.FK_CSTPIS AS CSTPIS", "i.FK_CSTCOFINS AS CSTCOFINS", "'2' AS NATFRETE", "nt.DATAEMISSAO",
        "emp.CNPJ AS CNPJEMPRESA", "ns.EMISSAOPROPRIA", "sr.MODELODOCTO AS MODDOC", "nt.ID_NFE",
        "ns.FK_NOTAENTRADASTATUS", "UDF_COPY(i.SITTRIBUTARIA, 1, 1) AS ST",
        "IIF(ni.VLRSUBST > 0, 'S', 'N') AS ICMSSUBST", "CAST(n.MOTIVOCANCELAMENTO AS VARCHAR(100)) AS OBSERVACAO",
        "n.TOTALGERALFINANCEIRO", "(CASE WHEN ni.VLRII > 0 THEN '0' ELSE ' ' END) AS DOCIMPORTACAO",
        "(CASE WHEN ni.VLRII > 0 THEN ni.VLRPIS ELSE 0 END) AS IMPORT_PIS",
        "(CASE WHEN ni.VLRII > 0 THEN ni.VLRCOFINS ELSE 0 END) AS IMPORT_COFINS", kContaCtb + " AS CONTA_CTB",
        "cl.CTACTB_FOR_DES", "m.COFINSDESTAC", "m.PISDESTAC", "n.VLRFRETE", "n.VLRSEGURO",
        "n.VLROUTRASDESP"};
    TSqlComando c;
    // The macro join supplies its PIS and COFINS flags; only purchase operations with status 3 or
    // 4 of the session's company are read.
    c.Sql = QStringLiteral("SELECT DISTINCT ") + agrupadas.join(QStringLiteral(", ")) + QStringLiteral(", ") + kSomas +
            QStringLiteral(
                " FROM PEDIDONOTA n INNER JOIN FATOPERNOTA op ON (op.PK_OPERNOTA = n.FK_OPERNOTA) "
                "INNER JOIN ALLEMPRESAS emp ON (emp.PK_EMPRESAS = n.FK_EMPRESA) "
                "INNER JOIN NOTA nt ON (nt.PK_PEDIDONOTA = n.PK_PEDIDONOTA) "
                "INNER JOIN NOTAENTRADA ns ON (ns.PK_PEDIDONOTA = nt.PK_PEDIDONOTA) "
                "INNER JOIN FATSERIENOTA sr ON (sr.PK_SERIENOTA = nt.FK_SERIENOTA) "
                "INNER JOIN ITEMPEDIDONOTA i ON (i.FK_PEDIDONOTA = n.PK_PEDIDONOTA) "
                "INNER JOIN FATMACRO m ON (m.PK_MACRO = i.FK_MACRO) "
                "INNER JOIN PEDIDONOTAIMPOSTO ni ON (ni.PK_PEDIDONOTAIMPOSTO = i.FK_PEDIDONOTAIMPOSTO) "
                "INNER JOIN ALLCLIFOR cl ON (cl.PK_CLIFOR = n.FK_CLIFOR) "
                "INNER JOIN ALLENDCLIFOR e ON (e.PK_ENDCLIFOR = n.FK_ENDCOMERCIAL) "
                "WHERE op.COMPRA = '1' AND ns.FK_NOTAENTRADASTATUS IN (3, 4) AND emp.PK_EMPRESAS = :EMPRESA");
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaDaSessao());
    PeriodoOpcional(c, QStringLiteral("nt.DATAEMISSAO"), inicio, fim);
    c.Sql += GroupBy(agrupadas.size());
    return c;
}

namespace {

// One part of the instalments statement.
QString ParteDuplicatas(const QString& tipoMov, bool pagar, bool entrada, const QString& operacao,
                        const QString& cfop, bool nfse, const QString& filtros)
{
    // The alias pag or rec chosen here must match the join added further down, since the select
    // list names it.
    const QString t = pagar ? QStringLiteral("pag") : QStringLiteral("rec");
    // Every part casts its literals to fixed types so that the UNION ALL parts line up column for
    // column and type for type.
    QString s = QStringLiteral("SELECT %1.PK_%2 AS PK, CAST('%3' AS VARCHAR(2)) AS TIPOMOVIMENTO, nt.CNPJ_CPF AS CNPJ, "
                               "e.IE, e.FK_UF AS UF, nt.DATAEMISSAO AS DATA, n.NUMERO AS NFINICIAL, "
                               "n.NUMERO AS NFFINAL, ")
                    .arg(t, pagar ? QStringLiteral("CPAG") : QStringLiteral("CREC"), tipoMov);
    s += nfse ? QStringLiteral("CAST(nfs.NUMERONFE AS VARCHAR(20)) AS NUMERONFSE, ")
              : QStringLiteral("CAST('' AS VARCHAR(20)) AS NUMERONFSE, ");
    s += QStringLiteral("sr.ESPECIE, sr.SERIE, sr.MODELODOCTO AS MODELO, CAST(%1 AS VARCHAR(10)) AS CFOP, "
                        "CAST(' ' AS VARCHAR(30)) AS CTADEBITO, CAST(' ' AS VARCHAR(30)) AS CTACREDITO, "
                        "CAST(' ' AS VARCHAR(5)) AS HISTORICO, %2.VALORPARCELA AS VALOR, "
                        "CAST(%2.DTVENCIMENTO AS DATE) AS DATAVENCIMENTO, CAST(%2.DTLIQUIDACAO AS DATE) AS DATAPAGAMENTO, "
                        "0 AS NUMCHEQUE, %2.NUMDOCTO AS NUMDUPLICATA, CAST(' ' AS VARCHAR(20)) AS NUMPROMISSORIA, "
                        "CAST(' ' AS VARCHAR(20)) AS NUMRECIBO, CAST(' ' AS VARCHAR(1)) AS TIPO ")
             .arg(cfop, t);
    s += QStringLiteral("FROM PEDIDONOTA n INNER JOIN NOTA nt ON (nt.PK_PEDIDONOTA = n.PK_PEDIDONOTA) "
                        "INNER JOIN ALLEMPRESAS emp ON (emp.PK_EMPRESAS = n.FK_EMPRESA) "
                        "INNER JOIN FATOPERNOTA op ON (op.PK_OPERNOTA = n.FK_OPERNOTA) ");
    s += entrada ? QStringLiteral("INNER JOIN NOTAENTRADA ns ON (ns.PK_PEDIDONOTA = nt.PK_PEDIDONOTA) ")
                 : QStringLiteral("INNER JOIN NOTASAIDA ns ON (ns.PK_PEDIDONOTA = nt.PK_PEDIDONOTA) ");
    s += QStringLiteral("INNER JOIN FATSERIENOTA sr ON (sr.PK_SERIENOTA = nt.FK_SERIENOTA) "
                        "INNER JOIN ALLENDCLIFOR e ON (e.PK_ENDCLIFOR = n.FK_ENDCOMERCIAL) ");
    // Payables and receivables are joined through the note key plus a fixed origin code for each
    // table.
    s += pagar ? QStringLiteral("INNER JOIN FINCPAG pag ON (n.PK_PEDIDONOTA = pag.FK_ORIGEMDOCID AND pag.FK_ORIGEMDOC = 220) ")
               : QStringLiteral("INNER JOIN FINCREC rec ON (n.PK_PEDIDONOTA = rec.FK_ORIGEMDOCID AND rec.FK_ORIGEMDOC = 215) ");
    // A LEFT JOIN, so a service note without an electronic-note row still appears, with a null
    // NFS-e number.
    if (nfse)
        s += QStringLiteral("LEFT JOIN NOTAELETRONICA nfs ON (nfs.FK_PEDIDONOTA = n.PK_PEDIDONOTA) ");
    s += QStringLiteral("WHERE ") + operacao + filtros;
    return s;
}

QString FiltrosComuns(const QString& colunaPeriodo, const QString& serie, const QDate& inicio, const QDate& fim)
{
    // The filter text follows the same tests as ParametrosComuns, so each placeholder has its
    // parameter; the same names serve every UNION part.
    QString f = QStringLiteral(" AND emp.PK_EMPRESAS = :EMPRESA");
    if (inicio.isValid() || fim.isValid())
        f += QStringLiteral(" AND (%1 BETWEEN :INICIO AND :FIM)").arg(colunaPeriodo);
    if (TExportacaoSCIDAO::FiltraSerie(serie))
        f += QStringLiteral(" AND sr.PK_SERIENOTA = :SERIE");
    return f;
}

void ParametrosComuns(TSqlComando& c, const QString& serie, const QDate& inicio, const QDate& fim)
{
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaDaSessao());
    if (inicio.isValid() || fim.isValid()) {
        c.Params.insert(QStringLiteral("INICIO"), DiaOuZero(inicio));
        c.Params.insert(QStringLiteral("FIM"), DiaOuZero(fim));
    }
    if (TExportacaoSCIDAO::FiltraSerie(serie))
        c.Params.insert(QStringLiteral("SERIE"), serie.trimmed());
}

}  // namespace

TSqlComando TExportacaoSCIDAO::SqlDuplicatas(const QString& serie, const QDate& inicio, const QDate& fim)
{
    // The filters are built once and appended to each of the four parts: entry purchases and
    // service entries from payables, goods exits and service exits from receivables.
    const QString f = FiltrosComuns(QStringLiteral("nt.DATAEMISSAO"), serie, inicio, fim);
    TSqlComando c;
    // The two service parts write fixed CFOP literals instead of the first item's CFOP, and only
    // the last part reads the NFS-e number.
    c.Sql = ParteDuplicatas(QStringLiteral("E"), true, true,
                            QStringLiteral("ns.FK_NOTAENTRADASTATUS IN (3, 4) AND (op.COMPRA = '1') AND pag.FK_TIPODOC > 7"),
                            kCfopPrimeiroItem, false, f) +
            QStringLiteral(" UNION ALL ") +
            ParteDuplicatas(QStringLiteral("R"), true, true,
                            QStringLiteral("ns.FK_NOTAENTRADASTATUS IN (3, 4) AND (op.SERVICO = '1') AND pag.FK_TIPODOC > 7"),
                            QStringLiteral("'1126999'"), false, f) +
            QStringLiteral(" UNION ALL ") +
            ParteDuplicatas(QStringLiteral("S"), false, false,
                            QStringLiteral("ns.FK_NOTASAIDASTATUS IN (2) AND op.SERVICO <> '1'"), kCfopPrimeiroItem,
                            false, f) +
            QStringLiteral(" UNION ALL ") +
            ParteDuplicatas(QStringLiteral("R"), false, false,
                            QStringLiteral("ns.FK_NOTASAIDASTATUS IN (2) AND op.SERVICO = '1'"),
                            QStringLiteral("'5124999'"), true, f);
    ParametrosComuns(c, serie, inicio, fim);
    return c;
}

namespace {

// One receivable part of the write-offs statement.
QString ParteBaixas(const QString& tipoMov, bool servico, int tipoValor, const QString& filtros)
{
    // The two arrays are paired by tipoValor, 0 to 4: the value column read and the letter written
    // in TIPO.
    static const char* const valores[] = {"bxr.VALORDOCTOREC", "bxr.VALORDESCONTO", "bxr.VALORJUROSREC",
                                          "bxr.VALORMULTAREC", "bxr.VALOROUTROSACRES"};
    static const char* const tipos[] = {"P", "D", "J", "M", "O"};
    // Only tipoValor 0 takes the bank account's ledger account as debit; the others write '0'.
    const QString debito = tipoValor == 0 ? QStringLiteral("CAST(cc.CONTACONTABIL AS VARCHAR(30))")
                                          : QStringLiteral("CAST('0' AS VARCHAR(30))");
    QString s = QStringLiteral("SELECT bxr.PK_CRECDOCBAIXA AS PK, CAST('%1' AS VARCHAR(2)) AS TIPOMOVIMENTO, "
                               "nt.CNPJ_CPF AS CNPJ, e.IE, e.FK_UF AS UF, nt.DATAEMISSAO AS DATA, "
                               "n.NUMERO AS NFINICIAL, n.NUMERO AS NFFINAL, ")
                    .arg(tipoMov);
    s += servico ? QStringLiteral("CAST(nfs.NUMERONFE AS VARCHAR(20)) AS NUMERONFSE, ")
                 : QStringLiteral("CAST('' AS VARCHAR(20)) AS NUMERONFSE, ");
    s += QStringLiteral("sr.ESPECIE, sr.SERIE, sr.MODELODOCTO AS MODELO, CAST(%1 AS VARCHAR(10)) AS CFOP, "
                        "%2 AS CTADEBITO, CAST('159' AS VARCHAR(30)) AS CTACREDITO, "
                        "CAST('671' AS VARCHAR(5)) AS HISTORICO, %3 AS VALOR, "
                        "CAST(rec.DTVENCIMENTO AS DATE) AS DATAVENCIMENTO, "
                        "CAST(bxr.DTRECEBIMENTO AS DATE) AS DATAPAGAMENTO, 0 AS NUMCHEQUE, "
                        "rec.NUMDOCTO AS NUMDUPLICATA, CAST(' ' AS VARCHAR(20)) AS NUMPROMISSORIA, "
                        "CAST(' ' AS VARCHAR(20)) AS NUMRECIBO, CAST('%4' AS VARCHAR(1)) AS TIPO ")
             .arg(servico ? QStringLiteral("(CASE WHEN emp.FK_UF = e.FK_UF THEN '5124999' ELSE '6124999' END)")
                          : kCfopPrimeiroItem,
                  debito, QLatin1String(valores[tipoValor]), QLatin1String(tipos[tipoValor]));
    s += QStringLiteral(
        "FROM PEDIDONOTA n INNER JOIN NOTA nt ON (nt.PK_PEDIDONOTA = n.PK_PEDIDONOTA) "
        "INNER JOIN ALLEMPRESAS emp ON (emp.PK_EMPRESAS = n.FK_EMPRESA) "
        "INNER JOIN FATOPERNOTA op ON (op.PK_OPERNOTA = n.FK_OPERNOTA) "
        "INNER JOIN NOTASAIDA ns ON (ns.PK_PEDIDONOTA = nt.PK_PEDIDONOTA) "
        "INNER JOIN FATSERIENOTA sr ON (sr.PK_SERIENOTA = nt.FK_SERIENOTA) "
        "INNER JOIN ALLENDCLIFOR e ON (e.PK_ENDCLIFOR = n.FK_ENDCOMERCIAL) "
        "INNER JOIN FINCREC rec ON (n.PK_PEDIDONOTA = rec.FK_ORIGEMDOCID AND rec.FK_ORIGEMDOC = 215) "
        "INNER JOIN FINCRECDOCBAIXALINK lk ON (lk.FK_CREC = rec.PK_CREC) "
        "INNER JOIN FINCRECDOCBAIXA bxr ON (lk.FK_CRECDOCBAIXA = bxr.PK_CRECDOCBAIXA) "
        "INNER JOIN ALLCONTACORRENTE cc ON (cc.PK_CONTACORRENTE = bxr.FK_CONTACORRENTE) ");
    if (servico)
        s += QStringLiteral("LEFT JOIN NOTAELETRONICA nfs ON (nfs.FK_PEDIDONOTA = n.PK_PEDIDONOTA) ");
    // Goods notes accept exit statuses 2, 5 and 6, and service notes only 2.
    s += servico ? QStringLiteral("WHERE op.SERVICO = '1' AND ns.FK_NOTASAIDASTATUS IN (2)")
                 : QStringLiteral("WHERE op.SERVICO <> '1' AND ns.FK_NOTASAIDASTATUS IN (2, 5, 6)");
    s += QStringLiteral(" AND rec.FK_SITUACAO IN (9, 10) AND bxr.FK_SITUACAO <> 3") + filtros;
    // Above tipoValor 0, a write-off with zero in the chosen column is dropped; tipoValor 2, for
    // instance, keeps only write-offs whose interest is above zero.
    if (tipoValor > 0)
        s += QStringLiteral(" AND %1 > 0").arg(QLatin1String(valores[tipoValor]));
    return s;
}

}  // namespace

// The file carries the receivable write-offs only: the payable ones are left
// out, as the exporter has always read them.
TSqlComando TExportacaoSCIDAO::SqlBaixas(const QString& serie, int tipoValor, const QDate& inicio, const QDate& fim)
{
    // Any other value falls back to 0, which also keeps the index into ParteBaixas's arrays within
    // their five entries.
    if (tipoValor < 0 || tipoValor > 4)
        tipoValor = 0;
    // The period here is the write-off's receipt date, not the note's issue date.
    const QString f = FiltrosComuns(QStringLiteral("bxr.DTRECEBIMENTO"), serie, inicio, fim);
    TSqlComando c;
    c.Sql = ParteBaixas(QStringLiteral("PS"), false, tipoValor, f) + QStringLiteral(" UNION ALL ") +
            ParteBaixas(QStringLiteral("PR"), true, tipoValor, f);
    ParametrosComuns(c, serie, inicio, fim);
    return c;
}

TSqlComando TExportacaoSCIDAO::SqlProdutos(const QDate& inicio, const QDate& fim)
{
    TSqlComando c;
    // GRUPOINVENTARIO becomes 1 when null. The period filter is fixed in the text and always
    // bound.
    c.Sql = QStringLiteral(
        "SELECT p.PK_PRODUTO, p.DESCRICAORED, p.DESCRICAO, c.CLASSIFICACAO, p.FK_UNIDADEVENDA, "
        "COALESCE(p.GRUPOINVENTARIO, 1) AS GRUPOINVENTARIO, p.PRODUTOSERVICO, p.CODIGOBARRA, p.FK_CODIGOSERVICO "
        "FROM FATPRODUTO p INNER JOIN FATCLASFISCAL c ON (c.PK_CLASFISCAL = p.FK_CLASFISCAL) "
        "WHERE p.DATACADASTRO BETWEEN :INICIO AND :FIM");
    PeriodoSempre(c, inicio, fim);
    return c;
}

TSqlComando TExportacaoSCIDAO::SqlItensNotas(const QDate& inicio, const QDate& fim)
{
    // TPMOV maps document type 3 to 'E' and 4 to 'S', and any other type gives null; only products
    // marked 'P' are read.
    const QString colunas = QStringLiteral(
        "SELECT i.NUMEROITEM, i.FK_PRODUTO, (CASE p.TIPODOCUMENTO WHEN 3 THEN 'E' WHEN 4 THEN 'S' END) AS TPMOV, "
        "c.CPF, e.IE, p.NUMERO, n.DATAEMISSAO, e.FK_UF, s.SERIE, s.ESPECIE, s.MODELODOCTO, i.QUANTIDADE, "
        "i.VALORCONTABIL, i.ALIQICMS, pni.VLRIPI, pni.BASEICMS, pni.BASESUBST, "
        "(i.PERCDESCONTO * i.VALORCONTABIL) / 100 AS DESCONTO, i.FK_CFOP, i.SITTRIBUTARIA, i.FK_CSTPIS, "
        "i.FK_CSTCOFINS, i.FK_CSTIPI, i.ALIQIPI, pni.BASEIPI, i.ALIQPIS, pni.BASEPIS, pni.VLRPIS, i.ALIQCOFINS, "
        "pni.BASECOFINS, pni.VLRCOFINS, pni.VLRICMS, i.ALIQSUBST, pni.VLRSUBST, pni.BASEREDICMS, "
        "i.FK_UNIDADEFISICA, i.VLRUNITARIO, i.VLRFRETE, i.VLRSEGURO, i.ALIQFCP, pni.VLRFUNDOPOBREZA, "
        "pni.VLRICMSDESON, (CASE m.MOVIMENTAESTOQUE WHEN '1' THEN 'S' ELSE 'N' END) AS MOVESTQ, i.FK_CSOSN "
        "FROM ITEMPEDIDONOTA i INNER JOIN PEDIDONOTA p ON (p.PK_PEDIDONOTA = i.FK_PEDIDONOTA) "
        "INNER JOIN NOTA n ON (n.PK_PEDIDONOTA = p.PK_PEDIDONOTA) "
        "INNER JOIN ALLCLIFOR c ON (c.PK_CLIFOR = p.FK_CLIFOR) "
        "INNER JOIN ALLENDCLIFOR e ON (e.FK_CLIFOR = c.PK_CLIFOR AND ((e.COMERCIAL = '1') OR (e.ENDDEFAULT = '1'))) "
        "INNER JOIN FATSERIENOTA s ON (s.PK_SERIENOTA = n.FK_SERIENOTA) "
        "INNER JOIN PEDIDONOTAIMPOSTO pni ON (pni.PK_PEDIDONOTAIMPOSTO = i.FK_PEDIDONOTAIMPOSTO) "
        "INNER JOIN FATMACRO m ON (m.PK_MACRO = i.FK_MACRO) "
        "INNER JOIN FATPRODUTO prod ON (prod.PK_PRODUTO = i.FK_PRODUTO) ");
    // The shared tail of both halves; the trailing underscore keeps it apart from the parameter
    // fim. Both halves use the same named parameters, which are bound once.
    const QString fim_ = QStringLiteral(" AND p.FK_EMPRESA = :EMPRESA AND (n.DATAEMISSAO BETWEEN :INICIO AND :FIM)");
    TSqlComando c;
    // UNION rather than UNION ALL, so a row identical in both halves appears once.
    c.Sql = colunas +
            QStringLiteral("INNER JOIN NOTAENTRADA ne ON (ne.PK_PEDIDONOTA = n.PK_PEDIDONOTA) "
                           "WHERE prod.PRODUTOSERVICO = 'P' AND ne.FK_NOTAENTRADASTATUS IN (2, 3, 4)") +
            fim_ + QStringLiteral(" UNION ") + colunas +
            QStringLiteral("INNER JOIN NOTASAIDA ns ON (ns.PK_PEDIDONOTA = n.PK_PEDIDONOTA) "
                           "WHERE prod.PRODUTOSERVICO = 'P' AND ns.FK_NOTASAIDASTATUS IN (2, 3)") +
            fim_;
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaDaSessao());
    PeriodoSempre(c, inicio, fim);
    return c;
}

TSqlComando TExportacaoSCIDAO::SqlTransportadoraPropria(qint64 pedidoNota)
{
    TSqlComando c;
    // An inner join to the carrier, so a note with no carrier gives no row.
    c.Sql = QStringLiteral("SELECT t.TRANSPORTADORAPROPRIA FROM PEDIDONOTA n "
                           "INNER JOIN ALLCLIFOR t ON (t.PK_CLIFOR = n.FK_TRANSP) WHERE n.PK_PEDIDONOTA = :NOTA");
    c.Params.insert(QStringLiteral("NOTA"), pedidoNota);
    return c;
}

TSqlComando TExportacaoSCIDAO::SqlContaPreferencia(const QString& tipo, const QString& tipoMovimento)
{
    QString palavra;
    // Only D, M, J and O map to a preference column; any other letter returns a command with empty
    // text.
    if (tipo == QLatin1String("D"))
        palavra = QStringLiteral("DESC");
    else if (tipo == QLatin1String("M"))
        palavra = QStringLiteral("MULTA");
    else if (tipo == QLatin1String("J"))
        palavra = QStringLiteral("JUROS");
    else if (tipo == QLatin1String("O"))
        palavra = QStringLiteral("OUTDEDU");
    TSqlComando c;
    if (palavra.isEmpty())
        return c;
    // PE selects the payable column and any other movement the receivable one: J with PS reads
    // FK_APROPFINAN_JUROS_REC.
    const QString sufixo = tipoMovimento == QLatin1String("PE") ? QStringLiteral("_PAG") : QStringLiteral("_REC");
    c.Sql = QStringLiteral("SELECT ap.CONTACONTABIL FROM FINAPROPFINAN ap INNER JOIN FINPREFERENCIA pf "
                           "ON (ap.PK_APROPFINAN = pf.FK_APROPFINAN_%1%2) WHERE pf.FK_EMPRESAS = :EMPRESA")
                .arg(palavra, sufixo);
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaDaSessao());
    return c;
}
