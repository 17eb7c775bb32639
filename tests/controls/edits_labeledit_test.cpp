/*
 * Drives TKxLabelEdit, an unbound edit, through its money, percent, date, mask and secret modes by
 * typing keys and moving focus, and also checks TKxCheckList and TKxButton. The fixture shows two
 * edits in an active window and leaves focus on the second, so the first setFocus on edit is a
 * real entry and moving back to other is a real exit, where the value is formatted and checked. A
 * scripted message sink counts the messages shown.
 */
#include "kxbutton.h"
#include "kxchecklist.h"
#include "kxlabeledit.h"
#include "kxmessages.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Turns a QString into a std::string so failing expectations print readable text.
std::string S(const QString& s)
{
    return s.toStdString();
}

class LabelEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = new TKxLabelEdit(&window);
        edit->setGeometry(10, 20, 150, 21);
        other = new TKxLabelEdit(&window);
        other->setGeometry(10, 60, 150, 21);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus starts on other, so edit's first setFocus counts as entering it.
        other->setFocus();
    }

    // Selecting all first makes the typed text replace any earlier value; the exit at the end is
    // what triggers rounding, formatting and checks.
    void TypeAndLeave(const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        other->setFocus();
    }

    QWidget window;
    TKxLabelEdit* edit = nullptr;
    TKxLabelEdit* other = nullptr;
    TKxScriptedMessageSink messages;
};

TEST_F(LabelEditTest, MoneyValueRoundedAndFormatted)
{
    edit->SetMoeda(QStringLiteral("R$"));
    edit->SetTypeMask(lbMoeda);
    TypeAndLeave(QStringLiteral("2875,456"));
    // 2875,456 is rounded to two places on leaving: 2875.46.
    EXPECT_DOUBLE_EQ(edit->Valor(), 2875.46);
    EXPECT_EQ(S(edit->text()), "R$ 2.875,46");
    // In and out again without typing keeps the value, also past a million.
    edit->setFocus();
    // A second visit with no typing must not parse the formatted text again and change the value.
    other->setFocus();
    EXPECT_DOUBLE_EQ(edit->Valor(), 2875.46);
    TypeAndLeave(QStringLiteral("1234567,891"));
    edit->setFocus();
    other->setFocus();
    EXPECT_DOUBLE_EQ(edit->Valor(), 1234567.89);
    EXPECT_EQ(S(edit->text()), "R$ 1.234.567,89");
    // Halves go to the even neighbour.
    TypeAndLeave(QStringLiteral("0,125"));
    // 0,125 lies halfway between 0,12 and 0,13 and ends at 0,12.
    EXPECT_DOUBLE_EQ(edit->Valor(), 0.12);
}

TEST_F(LabelEditTest, PercentAfterTheNumberAndMaxValor)
{
    edit->SetMoeda(QStringLiteral("%"));
    edit->SetTypeMask(lbMoeda);
    edit->SetMaxValor(100);
    TypeAndLeave(QStringLiteral("12,5"));
    // With % the symbol follows the number with no space, unlike R$ in front.
    EXPECT_EQ(S(edit->text()), "12,50%");
    TypeAndLeave(QStringLiteral("150"));
    // 150 is over MaxValor 100, so leaving is refused, the text stays unformatted, and no message
    // is shown.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(S(edit->text()), "150");
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(LabelEditTest, MoneyModeDropsLetters)
{
    edit->SetTypeMask(lbMoeda);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1a2.3,4,5"));
    // Letters and dots are dropped and only the first comma is kept, so 1a2.3,4,5 gives 123,45.
    EXPECT_EQ(S(edit->text()), "123,45");
}

TEST_F(LabelEditTest, SeparatorOutsideMoneyMode)
{
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1.5.2"));
    // Outside money mode a dot is turned into a comma and the second separator is dropped, so
    // 1.5.2 gives 1,52.
    EXPECT_EQ(S(edit->text()), "1,52");
}

TEST_F(LabelEditTest, DateChecked)
{
    edit->SetTypeMask(lbData);
    edit->setFocus();
    edit->setCursorPosition(0);
    // The mask accepts the digits as typed; the date is only checked on leaving.
    QTest::keyClicks(edit, QStringLiteral("31022024"));
    EXPECT_EQ(S(edit->text()), "31/02/2024");
    other->setFocus();
    // February 31 is refused: the focus stays, one message is shown, and the text is cleared to
    // the empty pattern.
    EXPECT_TRUE(edit->hasFocus());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(S(messages.Last().Text), "Data inválida!");
    EXPECT_EQ(S(edit->text()), "  /  /    ");
    // The empty pattern is no date and passes.
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(messages.Count(), 1);

    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("0503"));
    // Six digits fill only a two-digit year; the year is widened when the edit is left.
    QTest::keyClicks(edit, QStringLiteral("24"));
    other->setFocus();
    EXPECT_EQ(S(edit->text()), "05/03/2024");  // two-digit year in the 70-year window
}

TEST_F(LabelEditTest, MaskRefusesLettersJumpsLiteralsAndSkips)
{
    edit->SetMascara(QStringLiteral("99/9999"));
    edit->AutoSkip = true;
    edit->setFocus();
    edit->setCursorPosition(0);
    // The x is refused, and after the 2 the cursor moves past the slash to position 3.
    QTest::keyClicks(edit, QStringLiteral("1x2"));
    EXPECT_EQ(S(edit->text()), "12/    ");
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClicks(edit, QStringLiteral("202"));
    // Three year digits do not fill the mask, so the focus stays.
    EXPECT_TRUE(edit->hasFocus());
    // The last digit fills the mask, and AutoSkip moves the focus to the next edit.
    QTest::keyClicks(edit, QStringLiteral("4"));
    EXPECT_EQ(S(edit->text()), "12/2024");
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(LabelEditTest, DeleteAndBackspaceJumpLiterals)
{
    edit->SetMascara(QStringLiteral("99/9999"));
    edit->setText(QStringLiteral("12/2024"));
    edit->setFocus();
    edit->setCursorPosition(3);
    // Backspace just after the slash keeps the slash in place; the year digits move left and a
    // blank pads the end.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(S(edit->text()), "12/024 ") ;
    edit->setCursorPosition(2);
    // Delete on the slash removes the digit after it and leaves the cursor where it was.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(S(edit->text()), "12/24  ");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(LabelEditTest, SecretEntryKeepsTheCharacters)
{
    edit->SetMascara(QStringLiteral("*"));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    // The screen shows one asterisk per key while Texto keeps the typed characters.
    EXPECT_EQ(S(edit->text()), "***");
    EXPECT_EQ(S(edit->Texto()), "abc");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(S(edit->Texto()), "ab");
    EXPECT_EQ(S(edit->text()), "**");
}

TEST_F(LabelEditTest, AplicaMascaraTable)
{
    edit->SetMascara(QStringLiteral("(99) AAaa-9"));
    // Digits go into 9, letters into A and a, and the literals are copied from the mask.
    EXPECT_EQ(S(edit->AplicaMascara(QStringLiteral("11xyZW5"))), "(11) xyZW-5");
    // Mask positions with no input are filled with blanks while the literals stay.
    EXPECT_EQ(S(edit->AplicaMascara(QStringLiteral("1"))), "(1 )     - ");
    // Strips parentheses, underscore, comma, dash, dot and slash, leaving only the digits.
    EXPECT_EQ(S(TKxLabelEdit::RemoveLiterais(QStringLiteral("(1_2),3-4.5/6"))), "123456");
}

TEST(CheckList, RefusedClickKeepsTheMark)
{
    TKxCheckList list;
    list.AddItem(QStringLiteral("Um"), true);
    list.AddItem(QStringLiteral("Dois"));
    QVector<int> clicks;
    list.OnClickCheck = [&](int i) { clicks << i; };
    // With EnabledEdit off, a change of the mark is undone, but OnClickCheck is still called with
    // the index.
    list.EnabledEdit = false;
    list.item(0)->setCheckState(Qt::Unchecked);  // as a click on the mark does
    EXPECT_TRUE(list.Checked(0));
    list.EnabledEdit = true;
    list.item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(list.Checked(1));
    // Both changes reached the handler, the refused one too.
    EXPECT_EQ(clicks, (QVector<int>{0, 1}));
}

TEST(Button, CaptionPlace)
{
    TKxButton button;
    // A new button centres its caption vertically.
    EXPECT_TRUE(button.CaptionFlags() & Qt::AlignVCenter);
    button.SetLayout(blBottom);
    button.SetWordWrap(true);
    EXPECT_TRUE(button.CaptionFlags() & Qt::AlignBottom);
    EXPECT_TRUE(button.CaptionFlags() & Qt::TextWordWrap);
}

} // namespace
