/*
 * Checks the text helpers with pairs of input and expected output: padding and cutting, one-based
 * cuts and replacements, removing characters and masks, accents and case, positions, wrapping one
 * line out of a text, and turning plain text into RTF. The tests share no state, and each
 * expectation is a worked example of one rule.
 */
#include "kxtextutils.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(UtilsText, PaddingFillsShortTextsAndCutsLongOnes)
{
    EXPECT_EQ(PadLeft(QStringLiteral("78"), 5, u'0'), QStringLiteral("00078"));
    // Padding also cuts: a text longer than the width keeps its first five characters, so 567890
    // becomes 56789 on either side.
    EXPECT_EQ(PadLeft(QStringLiteral("567890"), 5, u'0'), QStringLiteral("56789"));
    EXPECT_EQ(PadRight(QStringLiteral("AB"), 4, u'*'), QStringLiteral("AB**"));
    EXPECT_EQ(PadRight(QStringLiteral("567890"), 5), QStringLiteral("56789"));
    // A width of zero gives an empty text.
    EXPECT_EQ(PadLeft(QStringLiteral("x"), 0), QString());
    EXPECT_EQ(Spaces(3), QStringLiteral("   "));
    // A negative count gives an empty text instead of failing.
    EXPECT_EQ(Spaces(-1), QString());
    EXPECT_EQ(ReplicateStr(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
}

TEST(UtilsText, CuttingCountsFromOneAndStaysInside)
{
    EXPECT_EQ(StrLeft(QStringLiteral("Kova"), 2), QStringLiteral("Ko"));
    EXPECT_EQ(StrRight(QStringLiteral("Kova"), 2), QStringLiteral("va"));
    EXPECT_EQ(StrLeft(QStringLiteral("Kova"), 10), QStringLiteral("Kova"));
    EXPECT_EQ(StrRight(QStringLiteral("Kova"), -1), QString());
    // Positions count from one. Start 2 with length 3 takes out BCD and puts xy in its place,
    // which gives AxyEF.
    EXPECT_EQ(StrReplaceAt(QStringLiteral("ABCDEF"), 2, 3, QStringLiteral("xy")), QStringLiteral("AxyEF"));
    // A start past the end appends the new text.
    EXPECT_EQ(StrReplaceAt(QStringLiteral("ABC"), 4, 2, QStringLiteral("x")), QStringLiteral("ABCx"));
    // A length of 0 inserts before the start character without removing anything.
    EXPECT_EQ(StrReplaceAt(QStringLiteral("ABC"), 1, 0, QStringLiteral("x")), QStringLiteral("xABC"));
}

TEST(UtilsText, CharactersAndMasksComeOff)
{
    EXPECT_TRUE(IsBlank(QStringLiteral(" \t ")));
    EXPECT_FALSE(IsBlank(QStringLiteral(" a ")));
    // Both functions drop every character listed in the second argument, wherever it appears.
    EXPECT_EQ(RemoveChars(QStringLiteral("a-b.c-d"), QStringLiteral("-.")), QStringLiteral("abcd"));
    EXPECT_EQ(DeleteChars(QStringLiteral("a-b.c-d"), QStringLiteral("-.")), QStringLiteral("abcd"));
    // RemoveMaskChars trims the text and strips dots, slashes and hyphens. It keeps parentheses
    // and inner blanks, unlike OnlyDigits, which keeps digits only.
    EXPECT_EQ(RemoveMaskChars(QStringLiteral(" 529.982.247-25 ")), QStringLiteral("52998224725"));
    EXPECT_EQ(RemoveMaskChars(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
    EXPECT_EQ(RemoveMaskChars(QStringLiteral("(11) 3333-4444")), QStringLiteral("(11) 33334444"));
    EXPECT_EQ(OnlyDigits(QStringLiteral("(11) 3333-4444")), QStringLiteral("1133334444"));
}

TEST(UtilsText, AccentsAndCase)
{
    // Besides dropping the accents, RemoveAccents also upper-cases its result.
    EXPECT_EQ(RemoveAccents(QStringLiteral("ação à última Índia, três Ônibus")),
              QStringLiteral("ACAO A ULTIMA INDIA, TRES ONIBUS"));
    // Only the accents of Portuguese go.
    EXPECT_EQ(RemoveAccents(QStringLiteral("über")), QStringLiteral("ÜBER"));
    // The first letter goes up and all the rest go down, accented letters included, so sÃO pAULO
    // becomes São paulo.
    EXPECT_EQ(Capitalize(QStringLiteral("sÃO pAULO")), QStringLiteral("São paulo"));
    EXPECT_EQ(Capitalize(QString()), QString());
}

TEST(UtilsText, Positions)
{
    // LastPos gives the one-based start of the last match, and 0 when there is no match or the
    // pattern is empty. In abcabd the last ab starts at 4.
    EXPECT_EQ(LastPos(QStringLiteral("f"), QStringLiteral("abcdef")), 6);
    EXPECT_EQ(LastPos(QStringLiteral("ab"), QStringLiteral("abcabd")), 4);
    EXPECT_EQ(LastPos(QStringLiteral("z"), QStringLiteral("abc")), 0);
    EXPECT_EQ(LastPos(QString(), QStringLiteral("abc")), 0);
    // Each accented character counts as one position, so çã in ação is found at 2.
    EXPECT_EQ(WidePos(QStringLiteral("çã"), QStringLiteral("ação")), 2);
    EXPECT_EQ(WidePos(QStringLiteral("x"), QStringLiteral("ação")), 0);
}

TEST(UtilsText, GetTextLineCutsAtWidthAndLineBreaks)
{
    const QString text = QStringLiteral("ABCDEFGHIJ\r\nsecond line\r\nx");
    struct Case {
        int number;
        int width;
        const char* line;
        bool last;
    };
    // Each case asks for one numbered line of the text wrapped at a width. A longer line is cut
    // into chunks of that width, and CR LF ends a line, so at width 4 the second line gives seco,
    // nd l and ine. Only the final chunk sets last, and asking past the end gives an empty line
    // with last set.
    const Case cases[] = {
        {1, 4, "ABCD", false},
        {2, 4, "EFGH", false},
        {3, 4, "IJ", false},
        {4, 4, "seco", false},
        {5, 4, "nd l", false},
        {6, 4, "ine", false},
        {7, 4, "x", true},
        {1, 20, "ABCDEFGHIJ", false},
        {2, 20, "second line", false},
        {3, 20, "x", true},
        {4, 20, "", true},
    };
    for (const Case& c : cases) {
        // line and last start with values different from the expected ones, which proves that both
        // are overwritten.
        QString line = QStringLiteral("old");
        bool last = !c.last;
        GetTextLine(text, c.number, c.width, line, last);
        EXPECT_EQ(line, QString::fromUtf8(c.line)) << "line " << c.number << " width " << c.width;
        EXPECT_EQ(last, c.last) << "line " << c.number << " width " << c.width;
    }
    // The rest after a cut is trimmed, so the blank that follows it is lost.
    QString line;
    bool last = false;
    GetTextLine(QStringLiteral("abcd efgh"), 2, 4, line, last);
    EXPECT_EQ(line, QStringLiteral("efgh"));
    EXPECT_TRUE(last);
}

TEST(UtilsText, TextToRtfWrapsWithTheFixedHeader)
{
    // Every conversion starts with this fixed RTF header.
    const QString header = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}{\\*\\generator Msftedit 5.41.15.1503;}\\viewkind4\\uc1\\pard\\f0\\fs24");
    // CR LF becomes a font and size switch followed by \par, and a tab becomes \tab.
    EXPECT_EQ(TextToRTF(QStringLiteral("a\r\nb\tc")), header + QStringLiteral("a\\f1\\fs20\\par b\\tab c"));
    // The colour markers for red, orange and black become colour entries 2, 6 and 1, each followed
    // by a space.
    EXPECT_EQ(TextToRTF(QStringLiteral("\\cfREDx\\cfORANGEy\\cfBLACK")),
              header + QStringLiteral("\\cf2 x\\cf6 y\\cf1 "));
    // Even for empty input, the result does not end with a closing brace.
    EXPECT_FALSE(TextToRTF(QString()).endsWith(u'}'));
}

} // namespace
