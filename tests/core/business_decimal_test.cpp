/*
 * Checks that decimal reads and writes on item columns follow each column's scale. The getter
 * formats to the column's digits and gives zero at that scale for null. The setter rounds half
 * away from zero to the scale, and the rounded value is what the database keeps after a save. The
 * helper D turns comma-decimal literals into TKxDecimal values so the cases read as typed text.
 */
#include "business_test.h"

namespace {

// Parses a literal into a TKxDecimal. If parsing fails, it records a non-fatal failure and returns
// a default value, so the remaining cases still run.
TKxDecimal D(const char* text)
{
    TKxDecimal value;
    if (!TKxDecimal::TryParse(QString::fromLatin1(text), &value))
        ADD_FAILURE() << "unreadable test value " << text;
    return value;
}

TEST_F(BusinessTest, DecimalGetterReadsTheColumnScaleAndZeroForNull)
{
    TTbItem item;
    ASSERT_TRUE(item.LoadByPk(12));
    // Each column shows its own scale: four digits for the price, three for the quantity, none for
    // the integer order.
    EXPECT_EQ(item.GetFieldAsDecimal(TTbItem::colPreco).ToString(), QStringLiteral("0.7500"));
    EXPECT_EQ(item.GetFieldAsDecimal(TTbItem::colQtd).ToString(), QStringLiteral("5.000"));
    EXPECT_EQ(item.GetFieldAsDecimal(TTbItem::colOrdem).ToString(), QStringLiteral("1"));
    item.SetFieldNull(TTbItem::colPreco);
    // A null price reads as zero written at the column's four-digit scale, not as an empty string.
    EXPECT_EQ(item.GetFieldAsDecimal(TTbItem::colPreco).ToString(), QStringLiteral("0.0000"));
    item.Cancel();
}

TEST_F(BusinessTest, DecimalSetterIsExactAndRoundsHalfAwayToTheColumnScale)
{
    struct Case {
        const char* Value;
        const char* Preco;  // NUMERIC(15,4)
        const char* Qtd;    // NUMERIC(15,3)
        int Ordem;          // INTEGER
    };
    // Example: "2,00005" at scale 4 rounds its fifth digit up to 2.0001, at scale 3 it becomes
    // 2.000, and as an integer it becomes 2. "2,5" and "-2,5" become 3 and -3, which is half away
    // from zero rather than half to even.
    const Case cases[] = {
        {"0,1", "0.1000", "0.100", 0},
        {"2,00005", "2.0001", "2.000", 2},
        {"-2,00005", "-2.0001", "-2.000", -2},
        {"1,0005", "1.0005", "1.001", 1},
        {"2,5", "2.5000", "2.500", 3},
        {"-2,5", "-2.5000", "-2.500", -3},
        {"123456789,123456789", "123456789.1235", "123456789.123", 123456789},
    };
    TTbItem item;
    ASSERT_TRUE(item.LoadByPk(11));
    for (const Case& c : cases) {
        item.SetFieldDecimal(TTbItem::colPreco, D(c.Value));
        item.SetFieldDecimal(TTbItem::colQtd, D(c.Value));
        item.SetFieldDecimal(TTbItem::colOrdem, D(c.Value));
        EXPECT_EQ(item.GetFieldAsDecimal(TTbItem::colPreco).ToString(), QString::fromLatin1(c.Preco)) << c.Value;
        EXPECT_EQ(item.GetFieldAsDecimal(TTbItem::colQtd).ToString(), QString::fromLatin1(c.Qtd)) << c.Value;
        EXPECT_EQ(item.GetFieldAsInteger(TTbItem::colOrdem), c.Ordem) << c.Value;
    }
    // What is set is what the database keeps.
    item.SetFieldDecimal(TTbItem::colPreco, D("9876543,21999"));
    // 9876543,21999 rounds at scale 4 to 9876543.2200. Reading it through a fresh object shows the
    // saved value and not the one held in memory.
    SaveObject(item);
    TTbItem lido;
    ASSERT_TRUE(lido.LoadByPk(11));
    EXPECT_EQ(lido.GetFieldAsDecimal(TTbItem::colPreco).ToString(), QStringLiteral("9876543.2200"));
}

} // namespace
