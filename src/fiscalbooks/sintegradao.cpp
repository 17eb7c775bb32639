/*
 * Builds the SQL text and bound parameters that list a company's notes for a period, one row per
 * item row, for the Sintegra generation. Colunas gives both directions the same column list with
 * the same order and types; only the view aliases and the fallbacks for a missing item differ.
 * FiltroUf adds the optional state clause, and Parametros checks the state and builds the matching
 * parameter map. SqlNotasSaida and SqlNotasEntrada wrap these around their own FROM and WHERE
 * texts. SqlNotasTodas appends the outgoing text to the incoming one with UNION and keeps the
 * incoming parameter map, since both halves use the same placeholder names.
 */
#include "sintegradao.h"

#include "kxexception.h"

#include <QRegularExpression>

namespace {

// One column list for both directions: %1 the note view's alias, %2 the item
// view's alias. Items are optional on the outgoing side (a note without items
// takes its per-note values), so its item columns fall back to zero there.
QString Colunas(bool saida)
{
    // The note view's alias, NS or NE, and the item view's alias, NSI or NEI, are the only names
    // that change between directions, so each %1 below is filled with one of them.
    const QString cab = saida ? QStringLiteral("NS") : QStringLiteral("NE");
    const QString item = saida ? QStringLiteral("NSI") : QStringLiteral("NEI");
    // num reads a numeric item column, with NULL turned into zero and cast to a fixed type. For
    // example, num("QUANTIDADE", "QTDITEM") on the outgoing side gives
    // "CAST(COALESCE(NSI.QUANTIDADE, 0) AS NUMERIC(18,4)) QTDITEM".
    auto num = [&](const QString& coluna, const QString& alias) {
        return QStringLiteral("CAST(COALESCE(%1.%2, 0) AS NUMERIC(18,4)) %3").arg(item, coluna, alias);
    };
    // imp reads from the tax row, which both queries join under the same alias NII, so it needs no
    // direction.
    auto imp = [&](const QString& coluna, const QString& alias) {
        return QStringLiteral("CAST(COALESCE(NII.%1, 0) AS NUMERIC(18,4)) %2").arg(coluna, alias);
    };
    QStringList c;
    // On the outgoing side FST is reached only through the optional item and its macro, so the tax
    // situation falls back to the NSS view's column when there is no item.
    c << (saida ? QStringLiteral("CAST(COALESCE(FST.PK_SITTRIBUTARIA, NSS.FK_SITTRIBUARIA) AS VARCHAR(10)) "
                                 "PK_SITTRIBUTARIA")
                : QStringLiteral("CAST(FST.PK_SITTRIBUTARIA AS VARCHAR(10)) PK_SITTRIBUTARIA"));
    c << (saida ? QStringLiteral("CAST(COALESCE(FST.CALCIPI, NSS.CALCIPI) AS VARCHAR(1)) CALCIPI")
                : QStringLiteral("CAST(FST.CALCIPI AS VARCHAR(1)) CALCIPI"));
    // The participant's state, registration and document come from the note's commercial address
    // in both queries.
    c << QStringLiteral("CAST(EN.FK_UF AS VARCHAR(2)) FK_UF");
    c << QStringLiteral("CAST(EN.IE AS VARCHAR(30)) IE");
    c << QStringLiteral("CAST(CLA.CLASSIFICACAO AS VARCHAR(20)) CLASSIFICACAO");
    c << QStringLiteral("CAST(%1.NUMERO AS VARCHAR(20)) NUMERONOTA").arg(cab);
    c << QStringLiteral("CAST(COALESCE(%1.BASEICMS, 0) AS NUMERIC(18,4)) BASEICMSTOTAL").arg(cab);
    c << QStringLiteral("CAST(COALESCE(%1.VLRICMS, 0) AS NUMERIC(18,4)) VALORICMSTOTAL").arg(cab);
    c << QStringLiteral("CAST(COALESCE(%1.ISENTOICMS, 0) AS NUMERIC(18,4)) ISENTOICMSTOTAL").arg(cab);
    c << QStringLiteral("CAST(COALESCE(%1.OUTROSICMS, 0) AS NUMERIC(18,4)) OUTROSICMSTOTAL").arg(cab);
    c << num(QStringLiteral("QUANTIDADE"), QStringLiteral("QTDITEM"));
    c << QStringLiteral("CAST(COALESCE(ICC.QUANTIDADE, 0) AS NUMERIC(18,4)) QTDICC");
    c << QStringLiteral("CAST(COALESCE(%1.NUMEROITEM, 0) AS INTEGER) NUMEROITEM").arg(item);
    c << num(QStringLiteral("VLRUNITARIO"), QStringLiteral("VLRUNITARIO"));
    c << num(QStringLiteral("PERCDESCONTO"), QStringLiteral("PERCDESCONTO"));
    // Text item columns fall back to an empty string. A note without items therefore has an empty
    // product code, and the handle skips such rows when it collects products.
    c << QStringLiteral("CAST(COALESCE(%1.FK_PRODUTO, '') AS VARCHAR(30)) FK_PRODUTO").arg(item);
    c << QStringLiteral("CAST(COALESCE(PRO.DESCRICAO, '') AS VARCHAR(120)) DESCRICAOPRO");
    c << QStringLiteral("CAST(COALESCE(PRO.FK_UNIDADEVENDA, '') AS VARCHAR(10)) FK_UNIDADEVENDA");
    c << num(QStringLiteral("ALIQICMS"), QStringLiteral("ALIQICMSITEM"));
    c << num(QStringLiteral("ALIQIPI"), QStringLiteral("ALIQIPIITEM"));
    c << QStringLiteral("CAST(%1.FK_SERIENOTA AS VARCHAR(10)) FK_SERIENOTA").arg(cab);
    c << QStringLiteral("CAST(PRO.FK_CODIGOSERVICO AS VARCHAR(20)) FK_CODIGOSERVICO");
    c << QStringLiteral("CAST(SER.ESPECIE AS VARCHAR(10)) ESPECIE");
    c << QStringLiteral("CAST(SER.MODELODOCTO AS VARCHAR(5)) MODELO");
    c << QStringLiteral("CAST(FST.OUTROSIPI AS VARCHAR(1)) OUTROSIPISITTRIB");
    c << imp(QStringLiteral("BASEIPI"), QStringLiteral("BSCIPIITEM"));
    c << imp(QStringLiteral("ISENTOIPI"), QStringLiteral("ISENTOIPIITEM"));
    c << imp(QStringLiteral("OUTROSIPI"), QStringLiteral("OUTROSIPIITEM"));
    // The outgoing side can also take the item IPI from the NSS view when there is no tax row. The
    // incoming side joins the tax row as INNER, so it only needs the zero fallback.
    c << (saida ? QStringLiteral("CAST(COALESCE(NII.VLRIPI, NSS.VLRIPI, 0) AS NUMERIC(18,4)) VLRIPIITEM")
                : QStringLiteral("CAST(COALESCE(NII.VLRIPI, 0) AS NUMERIC(18,4)) VLRIPIITEM"));
    c << imp(QStringLiteral("BASEICMS"), QStringLiteral("BSCICMSITEM"));
    c << imp(QStringLiteral("VLRICMS"), QStringLiteral("VLRICMSITEM"));
    c << imp(QStringLiteral("ISENTOICMS"), QStringLiteral("ISENTOICMSITEM"));
    c << imp(QStringLiteral("OUTROSICMS"), QStringLiteral("OUTROSICMSITEM"));
    c << num(QStringLiteral("ALIQREDICMS"), QStringLiteral("ALIQREDICMS"));
    c << QStringLiteral("CAST(%1.FK_CLIFOR AS INTEGER) FK_CLIFOR").arg(cab);
    // The whole CFOP: the file takes its first four digits once the points are gone.
    c << (saida ? QStringLiteral("CAST(COALESCE(NSI.FK_CFOP, NSS.FK_CFOP) AS VARCHAR(10)) FK_CFOP")
                : QStringLiteral("CAST(NEI.FK_CFOP AS VARCHAR(10)) FK_CFOP"));
    // The handle reads PK_PEDIDONOTA, PK_ITEMPEDIDONOTA and NUMEROITEM by these aliases, so
    // renaming an alias here breaks the reader.
    c << QStringLiteral("CAST(%1.PK_PEDIDONOTA AS INTEGER) PK_PEDIDONOTA").arg(cab);
    // This is zero for an outgoing note without items. The handle treats PkItem 0 as "no item":
    // such a row adds no amounts to an entry and gives no record 54.
    c << QStringLiteral("CAST(COALESCE(%1.PK_ITEMPEDIDONOTA, 0) AS INTEGER) PK_ITEMPEDIDONOTA").arg(item);
    c << num(QStringLiteral("TOTALLIQUIDO"), QStringLiteral("TOTALLIQUIDO"));
    c << num(QStringLiteral("VALORCONTABIL"), QStringLiteral("VALORCONTABIL"));
    // Both status columns are exposed under one alias so that the UNION lines up and the reader
    // needs only one field name.
    c << (saida ? QStringLiteral("CAST(NS.FK_NOTASAIDASTATUS AS INTEGER) FK_NOTASTATUS")
                : QStringLiteral("CAST(NE.FK_NOTAENTRADASTATUS AS INTEGER) FK_NOTASTATUS"));
    c << QStringLiteral("CAST(COALESCE(%1.VLRIPI, 0) AS NUMERIC(18,4)) VLRIPI").arg(cab);
    c << QStringLiteral("%1.DATAEMISSAO DATAEMISSAO").arg(cab);
    // For outgoing rows DATAGERACAO fills DATAENTRADA. The handle uses DataEntrada as the record
    // date only for rows whose TIPONOTA is 'E'.
    c << (saida ? QStringLiteral("NS.DATAGERACAO DATAENTRADA") : QStringLiteral("NE.DATAENTRADA DATAENTRADA"));
    c << QStringLiteral("CAST(EN.CNPJ_CPF AS VARCHAR(30)) CNPJ_CPF");
    c << QStringLiteral("CAST(COALESCE(%1.TOTALGERAL, 0) AS NUMERIC(18,4)) TOTALGERAL").arg(cab);
    c << QStringLiteral("CAST(%1.DESCZFM AS VARCHAR(1)) DESCZFM").arg(item);
    c << num(QStringLiteral("BASESUBST"), QStringLiteral("BASESUBST"));
    c << num(QStringLiteral("VLRSUBST"), QStringLiteral("VLRSUBST"));
    c << num(QStringLiteral("VLRISS"), QStringLiteral("VLRISS"));
    c << num(QStringLiteral("BASEISS"), QStringLiteral("BASEISS"));
    c << num(QStringLiteral("TOTALBRUTO"), QStringLiteral("TOTALBRUTO"));
    c << QStringLiteral("CAST(SER.SERIE AS VARCHAR(10)) SERIE");
    c << QStringLiteral("CAST(%1.SITTRIBUTARIA AS VARCHAR(10)) SITTRIBUTARIA").arg(item);
    c << QStringLiteral("CAST(COALESCE(%1.VLRFRETE, 0) AS NUMERIC(18,4)) VLRFRETE").arg(cab);
    c << QStringLiteral("CAST(COALESCE(%1.VLRSEGURO, 0) AS NUMERIC(18,4)) VLRSEGURO").arg(cab);
    c << QStringLiteral("CAST(COALESCE(%1.VLROUTRASDESP, 0) AS NUMERIC(18,4)) VLROUTRASDESP").arg(cab);
    c << QStringLiteral("CAST(CLI.TIPOPESSOA AS VARCHAR(1)) TIPOPESSOA");
    // This literal marks each row's direction. It keeps the two halves of the UNION apart and is
    // what the handle tests against 'S' and 'E'.
    c << (saida ? QStringLiteral("CAST('S' AS VARCHAR(1)) TIPONOTA") : QStringLiteral("CAST('E' AS VARCHAR(1)) TIPONOTA"));
    // UNION matches columns by position, so both directions must append the same columns in this
    // order.
    return c.join(QStringLiteral(", "));
}

// A blank state adds no clause. Otherwise the clause binds :UF, which Parametros inserts only
// under the same trimmed-empty test, so the placeholder and the map stay in step.
QString FiltroUf(const QString& uf)
{
    return uf.trimmed().isEmpty() ? QString() : QStringLiteral(" AND (EN.FK_UF = :UF)");
}

QVariantMap Parametros(int empresa, const QString& uf, const QDate& dataInicial, const QDate& dataFinal)
{
    // Exactly two ASCII letters after trimming are accepted. For example, " sp " passes and is
    // bound as "SP", while "S" or "SP1" throws.
    static const QRegularExpression sigla(QStringLiteral("^[A-Za-z]{2}$"));
    if (!uf.trimmed().isEmpty() && !sigla.match(uf.trimmed()).hasMatch())
        throw EKxError(QStringLiteral("-Estado inválido: informe a sigla de duas letras."));
    // Both dates bind as QDate, and the WHERE clauses use >= and <=, so the first and last days
    // are included.
    QVariantMap p{{QStringLiteral("EMPRESA"), empresa},
                  {QStringLiteral("DATAINI"), dataInicial},
                  {QStringLiteral("DATAFIM"), dataFinal}};
    if (!uf.trimmed().isEmpty())
        p.insert(QStringLiteral("UF"), uf.trimmed().toUpper());
    return p;
}

} // namespace

// Items, tax rows, macros, products and classification are LEFT JOINed here, so a note without
// items still yields one row with zero or empty item columns. The NSS view supplies per-note
// fallbacks for the CFOP, the situation and the IPI.
TSqlComando TSintegraDAO::SqlNotasSaida(int empresa, const QString& uf, const QDate& dataInicial,
                                        const QDate& dataFinal)
{
    // The CFOP first digit is taken from the item, or else from NSS. When both are NULL the
    // COALESCE to '' keeps the row, because '' differs from both '4' and '8'. Series '55' notes
    // without NUMPROTOCOLOREC, number '000000' and numbers containing '#' are dropped. FiltroUf's
    // text is appended last, so it must begin with " AND".
    QString sql = QStringLiteral("SELECT ") + Colunas(true) +
                  QStringLiteral(
                      " FROM VIEW_NOTASAIDA NS"
                      " LEFT JOIN VIEW_NOTASAIDAITEM NSI ON (NSI.FK_PEDIDONOTA = NS.PK_PEDIDONOTA)"
                      " INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NS.PK_PEDIDONOTA)"
                      " LEFT JOIN PEDIDONOTAIMPOSTO NII ON (NII.PK_PEDIDONOTAIMPOSTO = NSI.FK_PEDIDONOTAIMPOSTO)"
                      " LEFT JOIN FATMACRO FM ON (NSI.FK_MACRO = FM.PK_MACRO)"
                      " LEFT JOIN FATSITTRIBUTARIA FST ON (FM.FK_SITTRIBUTARIA = FST.PK_SITTRIBUTARIA)"
                      " LEFT JOIN ITEMCENTROCUSTO ICC ON (ICC.FK_ITEMPEDIDONOTA = NSI.PK_ITEMPEDIDONOTA)"
                      " LEFT JOIN VIEWFATCLASFISCAL CLA ON (CLA.PK_CLASFISCAL = NSI.FK_CLASFISCAL)"
                      " INNER JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = NS.FK_CLIFOR)"
                      " INNER JOIN ALLENDCLIFOR EN ON (EN.PK_ENDCLIFOR = NS.FK_ENDCOMERCIAL)"
                      " LEFT JOIN FATPRODUTO PRO ON (NSI.FK_PRODUTO = PRO.PK_PRODUTO)"
                      " INNER JOIN FATSERIENOTA SER ON (SER.PK_SERIENOTA = NS.FK_SERIENOTA)"
                      " LEFT JOIN VIEW_NOTASAIDASINTEGRA NSS ON (NSS.PK_PEDIDONOTA = NS.PK_PEDIDONOTA)"
                      " WHERE NS.FK_EMPRESA = :EMPRESA"
                      " AND NS.DATAEMISSAO >= :DATAINI"
                      " AND NS.DATAEMISSAO <= :DATAFIM"
                      " AND NS.FK_NOTASAIDASTATUS IN (2, 3, 4, 5, 6, 7, 8)"
                      " AND COALESCE(KX_SUBSTR(COALESCE(NSI.FK_CFOP, NSS.FK_CFOP), 1, 1), '') <> '4'"
                      " AND COALESCE(KX_SUBSTR(COALESCE(NSI.FK_CFOP, NSS.FK_CFOP), 1, 1), '') <> '8'"
                      " AND (CASE WHEN NS.FK_SERIENOTA = '55' AND N.NUMPROTOCOLOREC IS NULL THEN 'N' ELSE 'S' END)"
                      " = 'S'"
                      " AND NS.NUMERO <> '000000'"
                      " AND NOT NS.NUMERO LIKE '%#%'") +
                  FiltroUf(uf);
    // Parametros runs after the text is built, so an invalid state throws from here before any
    // query is opened.
    return {sql, Parametros(empresa, uf, dataInicial, dataFinal)};
}

// Here items, tax rows, macros, classification and products are INNER JOINed, so an incoming note
// lacking any of them yields no row. Rows are chosen by entry date, not emission date. Series '55'
// rows without a protocol are dropped only when EMISSAOPROPRIA is '1', and rows with
// EMISSAOPROPRIA '0' in status 5 are dropped as well.
TSqlComando TSintegraDAO::SqlNotasEntrada(int empresa, const QString& uf, const QDate& dataInicial,
                                          const QDate& dataFinal)
{
    QString sql = QStringLiteral("SELECT ") + Colunas(false) +
                  QStringLiteral(
                      " FROM VIEW_NOTAENTRADA NE"
                      " INNER JOIN VIEW_NOTAENTRADAITEM NEI ON (NEI.FK_PEDIDONOTA = NE.PK_PEDIDONOTA)"
                      " INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NE.PK_PEDIDONOTA)"
                      " INNER JOIN NOTAENTRADA NEN ON (NEN.PK_PEDIDONOTA = N.PK_PEDIDONOTA)"
                      " INNER JOIN PEDIDONOTAIMPOSTO NII ON (NII.PK_PEDIDONOTAIMPOSTO = NEI.FK_PEDIDONOTAIMPOSTO)"
                      " INNER JOIN FATMACRO FM ON (NEI.FK_MACRO = FM.PK_MACRO)"
                      " LEFT JOIN FATSITTRIBUTARIA FST ON (FM.FK_SITTRIBUTARIA = FST.PK_SITTRIBUTARIA)"
                      " LEFT JOIN ITEMCENTROCUSTO ICC ON (ICC.FK_ITEMPEDIDONOTA = NEI.PK_ITEMPEDIDONOTA)"
                      " INNER JOIN VIEWFATCLASFISCAL CLA ON (CLA.PK_CLASFISCAL = NEI.FK_CLASFISCAL)"
                      " INNER JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = NE.FK_CLIFOR)"
                      " INNER JOIN ALLENDCLIFOR EN ON (EN.PK_ENDCLIFOR = NE.FK_ENDCOMERCIAL)"
                      " INNER JOIN FATPRODUTO PRO ON (NEI.FK_PRODUTO = PRO.PK_PRODUTO)"
                      " INNER JOIN FATSERIENOTA SER ON (SER.PK_SERIENOTA = NE.FK_SERIENOTA)"
                      " WHERE NE.FK_EMPRESA = :EMPRESA"
                      " AND NE.DATAENTRADA >= :DATAINI"
                      " AND NE.DATAENTRADA <= :DATAFIM"
                      " AND NE.FK_NOTAENTRADASTATUS IN (3, 4, 5, 6, 7, 8, 9)"
                      " AND COALESCE(KX_SUBSTR(NEI.FK_CFOP, 1, 1), '') <> '4'"
                      " AND COALESCE(KX_SUBSTR(NEI.FK_CFOP, 1, 1), '') <> '8'"
                      " AND NOT NE.NUMERO LIKE '%#%'"
                      " AND (CASE WHEN NE.FK_SERIENOTA = '55' AND N.NUMPROTOCOLOREC IS NULL"
                      " AND NEN.EMISSAOPROPRIA = '1' THEN 'N' ELSE 'S' END) = 'S'"
                      " AND (CASE WHEN NEN.EMISSAOPROPRIA = '0' AND NE.FK_NOTAENTRADASTATUS = 5 THEN 'N' ELSE 'S' END)"
                      " = 'S'"
                      " AND NE.NUMERO <> '000000'") +
                  FiltroUf(uf);
    return {sql, Parametros(empresa, uf, dataInicial, dataFinal)};
}

// UNION, not UNION ALL, also removes duplicate rows within each half. Rows of the two halves never
// match each other, because TIPONOTA is 'E' in one and 'S' in the other.
TSqlComando TSintegraDAO::SqlNotasTodas(int empresa, const QString& uf, const QDate& dataInicial,
                                        const QDate& dataFinal)
{
    TSqlComando entrada = SqlNotasEntrada(empresa, uf, dataInicial, dataFinal);
    // Only the outgoing SQL text is taken. Its parameters carry the same names and values as the
    // incoming map that is returned, although the state is still validated a second time by the
    // inner call.
    entrada.Sql += QStringLiteral(" UNION ") + SqlNotasSaida(empresa, uf, dataInicial, dataFinal).Sql;
    return entrada;
}
