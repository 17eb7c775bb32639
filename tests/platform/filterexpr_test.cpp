#include "kxexception.h"
#include "kxfilterexpr.h"

#include <gtest/gtest.h>

namespace {

QVector<TKxFieldDef> Fields()
{
    TKxFieldDef codigo;
    codigo.Name = QStringLiteral("CODIGO");
    codigo.DataType = ftInteger;
    return {codigo};
}

QString Repeat(const char* piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

// `depth` levels of parentheses around one comparison.
QString Parens(int depth)
{
    return Repeat("(", depth) + QStringLiteral("CODIGO = 1") + Repeat(")", depth);
}

// `count` NOTs before one comparison.
QString Nots(int count)
{
    return Repeat("NOT ", count) + QStringLiteral("CODIGO = 1");
}

// `count` comparisons joined by one keyword, the last one true.
QString Chain(const char* keyword, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(' ') + QString::fromLatin1(keyword) + QLatin1Char(' ');
        text += i + 1 == count ? QStringLiteral("CODIGO = 1") : QStringLiteral("CODIGO <> 2");
    }
    return text;
}

struct TNestingCase {
    const char* what;
    QString text;
    bool accepted;
    bool matchesOne;  // when accepted: the verdict for CODIGO = 1
};

// Texts come from users and stored settings: deep nesting is refused with a
// message before it can exhaust the stack, and long flat chains, which any
// generated filter may have, still read and evaluate.
TEST(FilterExpr, NestingLimitsAndLongChains)
{
    const TNestingCase cases[] = {
        {"200 parênteses", Parens(200), true, true},
        {"201 parênteses", Parens(201), false, false},
        {"20.000 parênteses", Parens(20000), false, false},
        {"200 NOTs", Nots(200), true, true},
        {"199 NOTs", Nots(199), true, false},
        {"201 NOTs", Nots(201), false, false},
        {"50.000 NOTs", Nots(50000), false, false},
        {"NOT e parênteses somados", Repeat("NOT (", 100) + QStringLiteral("CODIGO = 1") + Repeat(")", 100), true, true},
        {"NOT e parênteses além", Repeat("NOT (", 101) + QStringLiteral("CODIGO = 1") + Repeat(")", 101), false, false},
        {"parênteses em sequência não somam", Repeat("(CODIGO = 1) OR ", 5000) + Parens(200), true, true},
        {"100.000 ANDs", Chain("AND", 100000), true, true},
        {"20.000 ORs", Chain("OR", 20000), true, true},
    };
    for (const TNestingCase& c : cases) {
        if (!c.accepted) {
            try {
                TKxFilterExpr expr(c.text, Fields());
                ADD_FAILURE() << c.what << ": accepted";
            } catch (const EKxError& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("mais de 200 níveis de parênteses ou NOT"))) << e.what();
                // The message quotes the start of the filter, not all of it.
                EXPECT_LT(e.Message().size(), 400) << c.what;
            }
            continue;
        }
        TKxFilterExpr expr(c.text, Fields());
        EXPECT_EQ(expr.Matches({1}, 0), c.matchesOne) << c.what;
    }
}

struct TChainCase {
    const char* text;
    QList<int> matching;  // of the codes 1 to 4
};

// AND binds tighter than OR however many terms a chain has.
TEST(FilterExpr, ChainsKeepPrecedenceAndOrder)
{
    const TChainCase cases[] = {
        {"CODIGO = 1 OR CODIGO = 2 AND CODIGO > 1 OR CODIGO = 4", {1, 2, 4}},
        {"CODIGO > 1 AND CODIGO < 4 AND CODIGO <> 2", {3}},
        {"NOT CODIGO = 1 AND NOT CODIGO = 2", {3, 4}},
        {"NOT (CODIGO = 1 OR CODIGO = 2) OR CODIGO = 1", {1, 3, 4}},
        {"(CODIGO = 1 OR CODIGO = 2) AND (CODIGO = 2 OR CODIGO = 3)", {2}},
        {"CODIGO IS NULL OR CODIGO >= 3 AND CODIGO IS NOT NULL", {3, 4}},
    };
    for (const TChainCase& c : cases) {
        const TKxFilterExpr expr(QString::fromLatin1(c.text), Fields());
        QList<int> matching;
        for (int code = 1; code <= 4; ++code) {
            if (expr.Matches({code}, 0))
                matching << code;
        }
        EXPECT_EQ(matching, c.matching) << c.text;
    }
}

} // namespace
