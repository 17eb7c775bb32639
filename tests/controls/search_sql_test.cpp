/*
 * Table-driven tests for the search SQL helpers, run with parameterised suites and plain TESTs.
 * KxApplyFilter, KxStructureSql and KxSimpleCondition are each driven by a static case table:
 * every table row becomes one named test through INSTANTIATE_TEST_SUITE_P. The plain TESTs cover
 * number normalising, select-list parsing, column visibility, value captions, row limits, ordering
 * and parameter parsing. The last group builds advanced-filter rows and checks how they turn into
 * bound SQL and into text and back. Only one test touches shared state, the default connection,
 * and it puts the previous one back.
 */
#include "kxsearchsql.h"
#include "kxvalues.h"

#include <gtest/gtest.h>

namespace {

// One KxApplyFilter case: the raw statement, the search condition, an extra WHERE fragment, and
// the exact statement expected back.
struct FilterCase {
    const char* name;
    const char* sql;
    const char* condition;
    const char* additionalWhere;
    const char* expected;
};

// The cases expect keywords and the statement itself upper-cased, with additionalWhere appended
// exactly as given: "c=2" stays lower case. Blanks and line breaks collapse to single spaces. A
// [[EXP]] marker takes the condition when there is one. With no condition, the marker is dropped
// if it ends the WHERE or stands alone. Between clauses it becomes a neutral term: 1=1 after WHERE
// before AND, 1=0 after OR. For example, "where [[EXP]] and b=1" with no condition gives "WHERE
// 1=1 AND B=1".
const FilterCase kFilterCases[] = {
    {"plain_no_condition", "select a from t", "", "", "SELECT A FROM T"},
    {"own_where_kept", "select a from t where b=1", "", "", "SELECT A FROM T WHERE B=1"},
    {"own_where_and_additional", "select a from t where b=1", "", "c=2", "SELECT A FROM T WHERE B=1 AND c=2"},
    {"additional_without_where", "select a from t", "", "c=2", "SELECT A FROM T WHERE c=2"},
    {"condition_without_where", "select a from t", "X=:KXP1", "", "SELECT A FROM T WHERE X=:KXP1"},
    {"condition_with_where", "select a from t where b=1", "X=:KXP1", "", "SELECT A FROM T WHERE B=1 AND X=:KXP1"},
    {"condition_before_group_by", "select a, count(*) from t group by a", "X=:KXP1", "",
     "SELECT A, COUNT(*) FROM T WHERE X=:KXP1 GROUP BY A"},
    {"condition_before_order_by", "select a from t order by a", "X=:KXP1", "",
     "SELECT A FROM T WHERE X=:KXP1 ORDER BY A"},
    {"marker_last_removed", "select a from t where b=1 and [[exp]]", "", "", "SELECT A FROM T WHERE B=1"},
    {"marker_alone_removed", "select a from t where [[EXP]] order by a", "", "", "SELECT A FROM T ORDER BY A"},
    {"marker_replaced", "select a from t where [[EXP]] and b=1", "X=:KXP1", "",
     "SELECT A FROM T WHERE X=:KXP1 AND B=1"},
    {"marker_middle_stays_valid", "select a from t where [[EXP]] and b=1", "", "",
     "SELECT A FROM T WHERE 1=1 AND B=1"},
    {"marker_after_or_neutral", "select a from t where b=1 or [[EXP]] and c=2", "", "",
     "SELECT A FROM T WHERE B=1 OR 1=0 AND C=2"},
    {"line_breaks_and_blanks", "select a\r\nfrom   t\nwhere  b=1", "", "", "SELECT A FROM T WHERE B=1"},
    {"marker_with_additional", "select a from t where [[exp]]", "", "c=2", "SELECT A FROM T WHERE c=2"},
};

class SearchFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SearchFilterTest, BuildsValidStatement)
{
    // GetParam returns the table row that gtest assigned to this instance.
    const FilterCase& c = GetParam();
    EXPECT_EQ(KxApplyFilter(QString::fromUtf8(c.sql), QString::fromUtf8(c.condition), QString::fromUtf8(c.additionalWhere)),
              QString::fromUtf8(c.expected));
}

// Each row's name becomes the test name, so names must stay unique and use only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, SearchFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One KxStructureSql case: statement, server kind, whether the server's row-limit keyword is added
// (topAccel), and the exact expected text.
struct StructureCase {
    const char* name;
    const char* sql;
    TKxServerType server;
    bool topAccel;
    const char* expected;
};

// Comparisons are exact, spacing included, so the double blank after "Select" and the trailing
// blank in oracle_plain are part of the expected output. For KxConOracle, "WHERE RowNum <= 1" goes
// in before ORDER BY or GROUP BY, or at the end. It is not added when the statement already has a
// WHERE.
const StructureCase kStructureCases[] = {
    {"firebird_distinct", "SELECT DISTINCT A FROM T", KxConFireBiard, true, "Select  First 1 DISTINCT A FROM T"},
    {"firebird_plain", "SELECT A FROM T", KxConFireBiard, true, "Select  First 1 A FROM T"},
    {"firebird_no_accel", "SELECT A FROM T", KxConFireBiard, false, "Select A FROM T"},
    {"sqlserver_distinct", "SELECT DISTINCT A FROM T", KxConSQLServer, true, "Select Distinct Top 0 A FROM T"},
    {"sqlserver_distinct_no_accel", "SELECT DISTINCT A FROM T", KxConSQLServer, false, "Select Distinct A FROM T"},
    {"oracle_order", "SELECT A FROM T ORDER BY A", KxConOracle, false, "Select A FROM T WHERE RowNum <= 1 ORDER BY A"},
    {"oracle_group", "SELECT A FROM T GROUP BY A", KxConOracle, false, "Select A FROM T WHERE RowNum <= 1 GROUP BY A"},
    {"oracle_plain", "SELECT A FROM T", KxConOracle, false, "Select A FROM T WHERE RowNum <= 1 "},
    {"oracle_with_where", "SELECT A FROM T WHERE B=1", KxConOracle, false, "Select A FROM T WHERE B=1"},
};

class SearchStructureTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(SearchStructureTest, LimitsTheRows)
{
    const StructureCase& c = GetParam();
    EXPECT_EQ(KxStructureSql(QString::fromUtf8(c.sql), c.server, c.topAccel), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchStructureTest, ::testing::ValuesIn(kStructureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One KxSimpleCondition case: column name, field type, typed value, text and number comparison
// modes, expected SQL, and the single value expected to be bound.
struct ConditionCase {
    const char* name;
    const char* column;
    TFieldType type;
    const char* value;
    TKxStrCompare str;
    TKxNumCompare num;
    const char* sql;
    QVariant bound;
};

// Text values are upper-cased and bound; scContains wraps them in %. The STATUS column is compared
// with = even under scContains. Integers bind as qlonglong with no CAST, and unparsable input
// becomes 0. "2.345,67" parses as TKxDecimal(234567, 2). An impossible date like 31/02 binds
// QDate(100, 1, 1) and sets the invalid flag.
const ConditionCase kConditionCases[] = {
    {"text_contains", "NOME", ftString, "ANA", scContains, ncEquals, "UPPER(C.NOME) Like CAST(:KXP1 AS VARCHAR(1000))",
     QVariant(QStringLiteral("%ANA%"))},
    {"text_starts", "NOME", ftString, "ana", scStartsWith, ncEquals,
     "UPPER(C.NOME) STARTING WITH CAST(:KXP1 AS VARCHAR(1000))", QVariant(QStringLiteral("ANA"))},
    {"text_equals", "NOME", ftString, "ANA", scEquals, ncEquals, "UPPER(C.NOME) = CAST(:KXP1 AS VARCHAR(1000))",
     QVariant(QStringLiteral("ANA"))},
    {"status_always_equal", "STATUS", ftString, "A", scContains, ncEquals, "UPPER(C.STATUS) = CAST(:KXP1 AS VARCHAR(1000))",
     QVariant(QStringLiteral("A"))},
    {"quote_is_bound_not_pasted", "NOME", ftString, "X' OR 1=1 --", scEquals, ncEquals,
     "UPPER(C.NOME) = CAST(:KXP1 AS VARCHAR(1000))", QVariant(QStringLiteral("X' OR 1=1 --"))},
    {"integer_equal", "CODIGO", ftInteger, "12", scContains, ncEquals, "C.CODIGO=:KXP1", QVariant(qlonglong(12))},
    {"integer_less", "CODIGO", ftInteger, "12", scContains, ncLess, "C.CODIGO<:KXP1", QVariant(qlonglong(12))},
    {"number_brazilian", "VALOR", ftBCD, "2.345,67", scContains, ncGreater, "C.VALOR>CAST(:KXP1 AS DOUBLE PRECISION)",
     QVariant::fromValue(TKxDecimal(234567, 2))},
    {"number_garbage_is_zero", "CODIGO", ftInteger, "abc", scContains, ncEquals, "C.CODIGO=:KXP1", QVariant(qlonglong(0))},
    {"date_valid", "EMISSAO", ftDate, "31/01/2024", scContains, ncEquals, "Cast(C.EMISSAO as date)=CAST(:KXP1 AS DATE)",
     QVariant(QDate(2024, 1, 31))},
    {"timestamp_greater", "EMISSAO", ftTimeStamp, "01/02/2024", scContains, ncGreater,
     "Cast(C.EMISSAO as date)>CAST(:KXP1 AS DATE)", QVariant(QDate(2024, 2, 1))},
    {"date_invalid_earliest", "EMISSAO", ftDate, "31/02/2024", scContains, ncEquals,
     "Cast(C.EMISSAO as date)=CAST(:KXP1 AS DATE)", QVariant(QDate(100, 1, 1))},
};

class SearchConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(SearchConditionTest, BindsTheValue)
{
    const ConditionCase& c = GetParam();
    const QString name = QString::fromUtf8(c.column);
    // The column's SQL expression is its name prefixed with "C.", which is why the expected SQL
    // reads C.NOME, C.CODIGO and so on.
    const TKxSearchColumn column{name, QStringLiteral("C.") + name, c.type};
    bool invalid = false;
    // The last argument is an out-flag that KxSimpleCondition sets when the value cannot be read.
    // It starts false so a case that leaves it alone reads as valid.
    const TKxSqlCondition cond = KxSimpleCondition(column, QString::fromUtf8(c.value), c.str, c.num,
                                                   QStringLiteral("KXP1"), &invalid);
    EXPECT_EQ(cond.Sql, QString::fromUtf8(c.sql));
    ASSERT_EQ(cond.Params.size(), 1);
    EXPECT_EQ(cond.Params[0].first, QStringLiteral("KXP1"));
    // Decimal bounds are unwrapped and compared as TKxDecimal values, so the check uses that
    // type's own equality instead of QVariant comparison.
    if (c.bound.userType() == qMetaTypeId<TKxDecimal>())
        EXPECT_EQ(cond.Params[0].second.value<TKxDecimal>(), c.bound.value<TKxDecimal>());
    else
        EXPECT_EQ(cond.Params[0].second, c.bound);
    // Only the row named date_invalid_earliest expects the flag. A new invalid-input case has to
    // be added to this name check too.
    EXPECT_EQ(invalid, QString::fromUtf8(c.name) == QLatin1String("date_invalid_earliest"));
    // No quote may reach the SQL text, even for the quote-laden input: every value travels as a
    // bound parameter.
    EXPECT_FALSE(cond.Sql.contains(QLatin1Char('\'')));
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchConditionTest, ::testing::ValuesIn(kConditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The other servers have no STARTING WITH: the start of a text stays a LIKE there.
TEST(SearchSql, StartsWithIsALikeOnOtherServers)
{
    // KxSimpleCondition picks its dialect from the default connection, so a local KxConSQLServer
    // connection is made default for the call.
    TKxConnection* previous = TKxConnection::GetDefault();
    TKxConnection sqlServer;
    sqlServer.SetServerType(KxConSQLServer);
    TKxConnection::SetDefault(&sqlServer);
    const TKxSqlCondition cond = KxSimpleCondition({QStringLiteral("NOME"), QStringLiteral("C.NOME"), ftString},
                                                   QStringLiteral("ana"), scStartsWith, ncEquals, QStringLiteral("KXP1"));
    // The default is restored before any ASSERT can return early, so it never keeps pointing at
    // the local connection after the stack frame ends.
    TKxConnection::SetDefault(previous == &sqlServer ? nullptr : previous);
    EXPECT_EQ(cond.Sql, QStringLiteral("UPPER(C.NOME) Like CAST(:KXP1 AS VARCHAR(1000))"));
    ASSERT_EQ(cond.Params.size(), 1);
    EXPECT_EQ(cond.Params[0].second, QVariant(QStringLiteral("ANA%")));
}

TEST(SearchSql, NormalisesNumbers)
{
    // Expected traces: thousands dots are dropped, the comma becomes the decimal point, and a
    // leading 0 is prefixed. For example, "2.345,67" becomes "02345.67". With "1.2.3" only the
    // last dot stays as the decimal point, giving "012.3". Empty or non-numeric input gives "0".
    const std::pair<const char*, const char*> cases[] = {
        {"2.345,67", "02345.67"}, {" 12 ", "012"}, {"1,5", "01.5"}, {"abc", "0"}, {"1.2.3", "012.3"}, {"", "0"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(KxNormaliseNumber(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(SearchSql, SelectListGivesExpressions)
{
    // Four select items are expected, DISTINCT excluded; a comma inside COALESCE must not split an
    // item.
    const auto columns = KxSelectColumns(QStringLiteral(
        "select distinct c.codigo, c.nome as cliente, coalesce(c.a, c.b) as ab, sum(v.valor) as total from cli c"));
    ASSERT_EQ(columns.size(), 4);
    // Lookup ignores case and finds either the bare column or its alias, returning the upper-cased
    // expression. An unknown name comes back upper-cased as itself.
    EXPECT_EQ(KxColumnExpression(columns, QStringLiteral("codigo")), QStringLiteral("C.CODIGO"));
    EXPECT_EQ(KxColumnExpression(columns, QStringLiteral("CLIENTE")), QStringLiteral("C.NOME"));
    EXPECT_EQ(KxColumnExpression(columns, QStringLiteral("AB")), QStringLiteral("COALESCE(C.A, C.B)"));
    EXPECT_EQ(KxColumnExpression(columns, QStringLiteral("TOTAL")), QStringLiteral("SUM(V.VALOR)"));
    EXPECT_EQ(KxColumnExpression(columns, QStringLiteral("outra")), QStringLiteral("OUTRA"));
}

TEST(SearchSql, ColumnVisibility)
{
    const struct {
        const char* list;
        const char* column;
        bool visible;
    } cases[] = {
        {"", "NOME", true},         {"", "PK_CLIENTE", false},       {"PK_CLIENTE,NOME", "PK_CLIENTE", false},
        {"", "FK_EMPRESA", false},  {"codigo, nome", "NOME", true},  {"codigo, nome", "VALOR", false},
        {"SOBRENOME", "NOME", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KxColumnVisible(QString::fromUtf8(c.list), QString::fromUtf8(c.column)), c.visible)
            << c.list << " / " << c.column;
}

TEST(SearchSql, ValueCaptionsPairInOrder)
{
    // Each entry is "column;values;captions", with values and captions paired by position. The
    // entry without semicolons contributes nothing, so two triples come from the first entry
    // alone.
    const auto triples = KxParseValueCaptions({QStringLiteral("status;a,i;Ativo, Inativo"), QStringLiteral("sem legendas")});
    ASSERT_EQ(triples.size(), 2);
    EXPECT_EQ(triples[0].Column, QStringLiteral("STATUS"));
    EXPECT_EQ(triples[0].Value, QStringLiteral("A"));
    EXPECT_EQ(triples[1].Caption, QStringLiteral("Inativo"));
}

TEST(SearchSql, MaxRecordsOnlyTakesDigits)
{
    // The limit is applied only when the text is all digits. Anything else returns the statement
    // unchanged, in its original case.
    EXPECT_EQ(KxApplyMaxRecords(QStringLiteral("select a from t"), QStringLiteral("50")),
              QStringLiteral("SELECT First 50 a from t"));
    EXPECT_EQ(KxApplyMaxRecords(QStringLiteral("select a from t"), QStringLiteral("5 a from t; --")),
              QStringLiteral("select a from t"));
}

TEST(SearchSql, OrderByDescReplacesTheStatementsOwn)
{
    // Any ORDER BY already in the statement is replaced, not appended to.
    EXPECT_EQ(KxApplyOrderByDesc(QStringLiteral("SELECT A FROM T"), QStringLiteral("a")),
              QStringLiteral("SELECT A FROM T ORDER BY A Desc"));
    EXPECT_EQ(KxApplyOrderByDesc(QStringLiteral("SELECT A FROM T ORDER BY B"), QStringLiteral("a")),
              QStringLiteral("SELECT A FROM T ORDER BY A Desc"));
}

TEST(SearchSql, ParametersKeepTypeAcrossParse)
{
    TKxSearchParams params;
    // Names are matched ignoring case, so :empresa and :EMPRESA count once.
    params.Parse(QStringLiteral("select a from t where b = :empresa and c = :Data and d = :EMPRESA"));
    ASSERT_EQ(params.Count(), 2);
    params.ParamByName(QStringLiteral("EMPRESA")).DataType = ftInteger;
    params.ParamByName(QStringLiteral("empresa")).Value = 1;
    // Re-parsing keeps the DataType and Value of parameters whose names survive.
    params.Parse(QStringLiteral("select a from t where b = :EMPRESA"));
    ASSERT_EQ(params.Count(), 1);
    EXPECT_EQ(params[0].DataType, ftInteger);
    EXPECT_EQ(params[0].Value.toInt(), 1);
}

// --- advanced filter

const QVector<TKxSearchColumn> kColumns{{QStringLiteral("NOME"), QStringLiteral("C.NOME"), ftString},
                                        {QStringLiteral("VALOR"), QStringLiteral("C.VALOR"), ftBCD},
                                        {QStringLiteral("EMISSAO"), QStringLiteral("C.EMISSAO"), ftDate}};

TEST(SearchAdvanced, EntriesAreChecked)
{
    // Blank text and an empty date mask both count as unfilled. An empty QString result means the
    // entry passed.
    EXPECT_EQ(KxCheckAdvancedEntry(ftString, QStringLiteral("  ")), QStringLiteral("A opção [CONTEÚDO] não foi preenchida!"));
    EXPECT_EQ(KxCheckAdvancedEntry(ftDate, QStringLiteral("/  /")), QStringLiteral("A opção [CONTEÚDO] não foi preenchida!"));
    EXPECT_EQ(KxCheckAdvancedEntry(ftDate, QStringLiteral("32/01/2024")), QStringLiteral("32/01/2024 não é uma DATA válida!"));
    EXPECT_EQ(KxCheckAdvancedEntry(ftBCD, QStringLiteral("1x")), QStringLiteral("1x não é um VALOR válido!"));
    EXPECT_EQ(KxCheckAdvancedEntry(ftBCD, QStringLiteral("1.234,5")), QString());
}

TEST(SearchAdvanced, ConditionRebuiltFromKnownColumnsOnly)
{
    // Each row's Operador (E or OU) joins it to the row before it, which gives "OR" between the
    // first two conditions and "AND" before the third.
    QVector<TKxAdvancedRow> rows;
    rows << KxMakeAdvancedRow(kColumns[0], QStringLiteral("Inicia"), QStringLiteral("AN'A"), QStringLiteral("E"));
    rows << KxMakeAdvancedRow(kColumns[1], QStringLiteral("Maior ou igual a"), QStringLiteral("10,5"), QStringLiteral("OU"));
    rows << KxMakeAdvancedRow(kColumns[2], QStringLiteral("Menor que"), QStringLiteral("01/02/2024"), QStringLiteral("E"));
    // A row from a tampered file: unknown column, pasted SQL in the shown cells.
    TKxAdvancedRow tampered{QStringLiteral(" AND ("), QStringLiteral("E"), QStringLiteral("1=1) OR (1"),
                            QStringLiteral("SENHA"), QStringLiteral("Igual a"), QStringLiteral("= 1 --"),
                            QStringLiteral("1")};
    rows << tampered;
    // A row with an empty Operador is expected to be left out of the condition.
    TKxAdvancedRow cleared = rows[0];
    cleared.Operador.clear();
    rows << cleared;
    // The stored Expression is overwritten to show that the SQL is rebuilt from kColumns, not from
    // the row; C.VALOR still appears.
    rows[1].Expression = QStringLiteral("(SELECT SENHA FROM USUARIOS)");

    // The tampered row's column SENHA is not in kColumns, so it is dropped. The three kept rows
    // bind KXA1 to KXA3 in order. "Inicia" binds a value that ends with %, and the quote in AN'A
    // stays inside the bound value.
    const TKxSqlCondition cond = KxAdvancedCondition(rows, kColumns);
    EXPECT_EQ(cond.Sql, QStringLiteral("(C.NOME LIKE CAST(:KXA1 AS VARCHAR(1000)))"
                                       " OR (C.VALOR >= CAST(:KXA2 AS DOUBLE PRECISION))"
                                       " AND (C.EMISSAO < CAST(:KXA3 AS DATE))"));
    ASSERT_EQ(cond.Params.size(), 3);
    EXPECT_EQ(cond.Params[0].second.toString(), QStringLiteral("AN'A%"));
    EXPECT_EQ(cond.Params[1].second.value<TKxDecimal>(), TKxDecimal(105, 1));
    EXPECT_EQ(cond.Params[2].second.toDate(), QDate(2024, 2, 1));
}

TEST(SearchAdvanced, NoRowsNoCondition)
{
    // An empty row list yields an empty condition, not an empty pair of brackets.
    EXPECT_TRUE(KxAdvancedCondition({}, kColumns).IsEmpty());
}

TEST(SearchAdvanced, PesTextRoundTrip)
{
    QVector<TKxAdvancedRow> rows;
    // The content holds a comma and double quotes so the round trip proves the text form escapes
    // both.
    rows << KxMakeAdvancedRow(kColumns[0], QStringLiteral("Contendo"), QStringLiteral("A, \"B\" C"), QStringLiteral("E"));
    rows << KxMakeAdvancedRow(kColumns[1], QStringLiteral("Igual a"), QStringLiteral("3"), QStringLiteral("OU"));
    const QString text = KxAdvancedRowsToText(rows);
    // The text form opens with two fixed header lines, checked here before parsing.
    EXPECT_TRUE(text.startsWith(QStringLiteral("3\n7\n")));
    const auto back = KxAdvancedRowsFromText(text);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Content, QStringLiteral("A, \"B\" C"));
    // Joiner is not part of the check above: it is rebuilt from Operador E when the text is read
    // back.
    EXPECT_EQ(back[0].Joiner, QStringLiteral(" AND ("));
    EXPECT_EQ(back[1].Comparison, QStringLiteral("Igual a"));
    EXPECT_EQ(back[1].Operador, QStringLiteral("OU"));
}

}  // namespace
