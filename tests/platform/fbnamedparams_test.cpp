/*
 * Checks FbReplaceNamedParams, which rewrites each :name in SQL to ? and fills the list with the
 * upper-cased names in order, repeats included, leaving quoted text and comments alone. Also
 * checks FbIsIdentifier, which accepts only plain unquoted names.
 */
#include "fbstatement.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct NamedParamsCase {
    const char* Sql;
    const char* Expected;
    const char* Names; // comma-separated
};

void PrintTo(const NamedParamsCase& c, std::ostream* os)
{
    *os << c.Sql;
}

class FbReplaceNamedParamsTest : public ::testing::TestWithParam<NamedParamsCase> {};

TEST_P(FbReplaceNamedParamsTest, ReplacesOnlyRealParameters)
{
    const NamedParamsCase& c = GetParam();
    // The list starts with a stray entry, so each case shows that the function replaces the list's
    // contents rather than appending.
    QStringList names{QStringLiteral("sobra")};
    EXPECT_EQ(FbReplaceNamedParams(QString::fromUtf8(c.Sql), &names), QString::fromUtf8(c.Expected));
    const QString expectedNames = QString::fromUtf8(c.Names);
    // An empty Names means an empty list, because splitting an empty string gives one empty entry.
    EXPECT_EQ(names, expectedNames.isEmpty() ? QStringList() : expectedNames.split(QLatin1Char(',')));
}

// Colons stay as they are inside quoted strings (doubled quotes included), quoted names, line
// comments and block comments. They also stay in ::, before a digit, a space or $, and in the rest
// of an unclosed string. Accented letters count as part of a name. A ? already present is kept and
// adds no name.
INSTANTIATE_TEST_SUITE_P(
    Values, FbReplaceNamedParamsTest,
    ::testing::Values(
        NamedParamsCase{"select * from T where A = :a and B = :Cod_2", "select * from T where A = ? and B = ?",
                        "A,COD_2"},
        NamedParamsCase{"where A = :x or B = :X", "where A = ? or B = ?", "X,X"},
        NamedParamsCase{"where A = ':nao' and B = :sim", "where A = ':nao' and B = ?", "SIM"},
        NamedParamsCase{"where A = 'it''s :nao' and B = :sim", "where A = 'it''s :nao' and B = ?", "SIM"},
        NamedParamsCase{"select \"A:b\" from T where C = :c", "select \"A:b\" from T where C = ?", "C"},
        NamedParamsCase{"select 1 -- :nao\nfrom T where C = :c", "select 1 -- :nao\nfrom T where C = ?", "C"},
        NamedParamsCase{"select /* :nao\n :nao */ :sim from T", "select /* :nao\n :nao */ ? from T", "SIM"},
        NamedParamsCase{"select a::b, :1, : x, :$y from T", "select a::b, :1, : x, :$y from T", ""},
        NamedParamsCase{"insert into T values (:a,:b)", "insert into T values (?,?)", "A,B"},
        NamedParamsCase{"where A = :ação", "where A = ?", "AÇÃO"},
        NamedParamsCase{"where A = 'sem fim :x", "where A = 'sem fim :x", ""},
        NamedParamsCase{"where A = ? and B = :b", "where A = ? and B = ?", "B"},
        NamedParamsCase{"", "", ""}));

TEST(FbIsIdentifierTest, AcceptsOnlyPlainNames)
{
    for (const char* good : {"A", "GR_WORKFLOWID", "_x", "rdb$database", "T1"})
        EXPECT_TRUE(FbIsIdentifier(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "1A", "$A", "A B", "A;drop table T", "\"A\"", "A-B", "A.B"})
        EXPECT_FALSE(FbIsIdentifier(QString::fromLatin1(bad))) << bad;
    // A name may not start with a digit or $, and accented letters are refused here although
    // parameter names accept them.
    EXPECT_FALSE(FbIsIdentifier(QStringLiteral("AÇÃO")));
}

} // namespace
