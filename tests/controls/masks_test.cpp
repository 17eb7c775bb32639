/*
 * Checks how masks written in the source notation become Qt input masks, how a masked text becomes
 * a stored value, and a few text helpers. KxTranslateEditMask yields a TKxEditMask whose QtMask
 * feeds the widget and whose SaveLiterals decides whether KxMaskValue keeps the literal
 * characters. TKxEdit::SetMascara runs the same translation and applies it to the edit, so the
 * widget tests check both the stored source mask and the Qt mask it produced.
 */
#include "kxedit.h"
#include "kxeditmask.h"
#include "kxedittext.h"

#include <gtest/gtest.h>

namespace {

// One translation row: the source mask, the Qt mask expected from it, and whether the value keeps
// the literals.
struct MaskCase {
    const char* source;
    const char* qt;
    bool saveLiterals;
};

TEST(EditMaskTranslation, DigitsAndLettersMeanTheOppositeOfQt)
{
    // Traced from the rows: "9" becomes Qt "0" and "0" becomes "9", "L" becomes "A", "l" becomes
    // "a", "a" becomes "n", "c" becomes "x", "<>" becomes "!" and a leading "!" is dropped. The
    // second field ("1" or "0") sets SaveLiterals and the third, the blank character, follows the
    // ";".
    const MaskCase cases[] = {
        {"!99/99/9999;1; ", "00/00/0000; ", true},
        {"99:99;0; ", "00:00; ", false},
        {"99999-999;0; ", "00000-000; ", false},
        {"(99) 9999-9999;0; ", "(00) 0000-0000; ", false},
        {"000.000.000-00;0;_", "999.999.999-99;_", false},
        {"LLL-0000;1;_", "AAA-9999;_", true},
        {"llaacc;1;_", "aannxx;_", true},
        {">LL<ll<>##;1;_", ">AA<aa!##;_", true},
        // Characters special to Qt but literal here are escaped.
        {"\\9N-99;0;*", "\\9\\N-00;*", false},
        // A mask without fields keeps its literals and shows blanks as "_".
        {"99", "00;_", true},
    };
    for (const MaskCase& c : cases) {
        const TKxEditMask mask = KxTranslateEditMask(QString::fromUtf8(c.source));
        EXPECT_EQ(mask.QtMask.toStdString(), c.qt) << c.source;
        EXPECT_EQ(mask.SaveLiterals, c.saveLiterals) << c.source;
    }
    // An empty source mask gives a mask that reports IsEmpty.
    EXPECT_TRUE(KxTranslateEditMask(QString()).IsEmpty());
}

TEST(EditMaskTranslation, ValueKeepsOrDropsLiterals)
{
    const TKxEditMask cpf = KxTranslateEditMask(QStringLiteral("999.999.999-99;0; "));
    // With SaveLiterals off the "." and "-" are dropped, so "123.456.789-01" gives "12345678901";
    // a text of only blanks and literals gives an empty value, not the bare literals.
    EXPECT_EQ(KxMaskValue(cpf, QStringLiteral("123.456.789-01")), QStringLiteral("12345678901"));
    EXPECT_EQ(KxMaskValue(cpf, QStringLiteral("   .   .   -  ")), QString());
    const TKxEditMask date = KxTranslateEditMask(QStringLiteral("!99/99/9999;1; "));
    // With SaveLiterals on the slashes stay in the value, yet an unfilled date still gives an
    // empty value.
    EXPECT_EQ(KxMaskValue(date, QStringLiteral("31/01/2024")), QStringLiteral("31/01/2024"));
    EXPECT_EQ(KxMaskValue(date, QStringLiteral("  /  /    ")), QString());
    const TKxEditMask plate = KxTranslateEditMask(QStringLiteral("LLL-0000;1;_"));
    // "L" positions are required, so the "_" blank in the third place leaves the plate incomplete.
    EXPECT_FALSE(KxMaskComplete(plate, QStringLiteral("AB_-1234")));
    EXPECT_TRUE(KxMaskComplete(plate, QStringLiteral("ABC-1234")));
    // Optional positions never make a text incomplete.
    EXPECT_TRUE(KxMaskComplete(date, QStringLiteral("  /  /    ")));
}

TEST(EditMaskTranslation, EditAppliesMascara)
{
    TKxEdit edit;
    // A mask given without its ";" fields is stored with ";0; " appended, so it saves no literals
    // and uses a space as blank.
    edit.SetMascara(QStringLiteral("99/99/9999"));
    EXPECT_EQ(edit.Mascara(), QStringLiteral("99/99/9999;0; "));
    EXPECT_EQ(edit.EditMask().QtMask.toStdString(), "00/00/0000; ");
    edit.SetMascara(QStringLiteral("!99/99/9999;1;_"));
    EXPECT_EQ(edit.Mascara(), QStringLiteral("!99/99/9999;1;_"));
    EXPECT_EQ(edit.inputMask(), QStringLiteral("00/00/0000;_"));
    edit.SetMascara(QString());
    EXPECT_TRUE(edit.inputMask().isEmpty());

    edit.SetMascara(QStringLiteral("999.999.999-99;0; "));
    edit.setText(QStringLiteral("12345678901"));
    // The display shows the literals inserted, while MaskedText drops them because this mask saves
    // no literals.
    EXPECT_EQ(edit.displayText(), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(edit.MaskedText(), QStringLiteral("12345678901"));
}

TEST(EditText, Helpers)
{
    EXPECT_EQ(MascaraData(), QStringLiteral("!99/99/9999;1; "));
    // The thousands dot is removed and the decimal comma kept; in these rows the minus survives
    // only when it leads the text.
    EXPECT_EQ(LimpaNumero(QStringLiteral(" R$ -1.234,50 ")), QStringLiteral("1234,50"));
    EXPECT_EQ(LimpaNumero(QStringLiteral("-1.234,50")), QStringLiteral("-1234,50"));
    // Output uses a comma for decimals and dots for thousands, and a space follows the symbol, so
    // "R$ " ends with two spaces; 2.6755 at three decimals rounds to "2,676".
    EXPECT_EQ(FormataMoeda(QStringLiteral("R$ "), 2, 234.5), QStringLiteral("R$  234,50"));
    EXPECT_EQ(FormataMoeda(QStringLiteral("%"), 2, 12.5), QStringLiteral("% 12,50"));
    EXPECT_EQ(FormataMoeda(QString(), 0, 1234567.0), QStringLiteral("1.234.567"));
    EXPECT_EQ(FormataMoeda(QString(), 3, 2.6755), QStringLiteral("2,676"));
    EXPECT_EQ(RemoveCaracteres(QStringLiteral("123.456-78/9"), QStringLiteral("/-.")), QStringLiteral("123456789"));
}

} // namespace
