/*
 * Tests TMessage, a static front over one shared wait box TGRFrmMsg. Show creates the box on first
 * use and reuses it afterwards, optionally with a progress bar of a given maximum; Step advances
 * that bar and Hide hides the box without freeing it. Destroying any TMessage instance frees the
 * shared box. While shown the box is the active modal widget, so clicks on other windows do not
 * reach their controls.
 */
#include "grfrmmsg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every test starts and ends without a wait box.
class WaitBox : public ::testing::Test {
protected:
    // Constructing and at once destroying an instance frees any box a test left, because the
    // destruction of any instance does so.
    void TearDown() override { TMessage dropper; }
};

TEST_F(WaitBox, StepAndHideBeforeShowDoNothing)
{
    // With no box yet, both calls return without creating one.
    TMessage::Step();
    TMessage::Hide();
    EXPECT_EQ(TMessage::Form(), nullptr);
}

TEST_F(WaitBox, ShowCreatesTheBoxWithTextAndNoBar)
{
    TMessage::Show(QStringLiteral("Processando..."));
    TGRFrmMsg* form = TMessage::Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Label1()->text(), QStringLiteral("Processando..."));
    EXPECT_TRUE(form->Prog()->isHidden());
    // The box has a fixed size of 254 by 70, no frame, and stays on top.
    EXPECT_EQ(form->size(), QSize(254, 70));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(WaitBox, CountedStepsHideTheBarOnceAtTheMaximum)
{
    // A count shows the bar with that maximum, starting at 0.
    TMessage::Show(QStringLiteral("Lendo"), 3);
    QProgressBar* prog = TMessage::Form()->Prog();
    EXPECT_FALSE(prog->isHidden());
    EXPECT_EQ(prog->maximum(), 3);
    EXPECT_EQ(prog->value(), 0);
    TMessage::Step();
    TMessage::Step();
    EXPECT_FALSE(prog->isHidden());
    QElapsedTimer timer;
    timer.start();
    TMessage::Step();  // reaches the maximum: a short pause, then the bar goes
    // The step that reaches the maximum waits about 45 ms before hiding the bar.
    EXPECT_GE(timer.elapsed(), 45);
    EXPECT_TRUE(prog->isHidden());
    timer.restart();
    TMessage::Step();  // nothing new and no pause
    EXPECT_LT(timer.elapsed(), 45);
    // Steps past the maximum leave the value at 3 and the bar hidden.
    EXPECT_EQ(prog->value(), 3);
    EXPECT_TRUE(prog->isHidden());

    // A plain Show after a finished count leaves the bar hidden.
    TMessage::Show(QStringLiteral("Fim"));
    EXPECT_TRUE(prog->isHidden());
}

TEST_F(WaitBox, PlainShowDuringACountOnlyChangesTheText)
{
    TMessage::Show(QStringLiteral("Lendo"), 10);
    TMessage::Step();
    // Show without a count keeps the running bar with its value and maximum, replacing only the
    // text.
    TMessage::Show(QStringLiteral("Gravando"));
    QProgressBar* prog = TMessage::Form()->Prog();
    EXPECT_FALSE(prog->isHidden());
    EXPECT_EQ(prog->value(), 1);
    EXPECT_EQ(prog->maximum(), 10);
    EXPECT_EQ(TMessage::Form()->Label1()->text(), QStringLiteral("Gravando"));
}

TEST_F(WaitBox, HideKeepsTheBoxAndDropsTheBar)
{
    TMessage::Show(QStringLiteral("Lendo"), 5);
    TGRFrmMsg* form = TMessage::Form();
    // Hide keeps the box object, and the next Show reuses it, this time without a bar.
    TMessage::Hide();
    EXPECT_EQ(TMessage::Form(), form);
    EXPECT_FALSE(form->isVisible());
    TMessage::Show(QStringLiteral("De novo"));
    EXPECT_EQ(TMessage::Form(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Prog()->isHidden());
    EXPECT_EQ(form->Label1()->text(), QStringLiteral("De novo"));
}

TEST_F(WaitBox, ShowCentresOverTheActiveForm)
{
    QWidget screen;
    screen.setGeometry(100, 100, 600, 400);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    TMessage::Show(QStringLiteral("Centro"));
    const QRect frame = screen.frameGeometry();
    TGRFrmMsg* form = TMessage::Form();
    // The box is centred on the frame with integer halving, so its 254-pixel width moves it 127
    // pixels left of the frame's centre.
    EXPECT_EQ(form->x(), frame.x() + frame.width() / 2 - form->width() / 2);
    EXPECT_EQ(form->y(), frame.y() + frame.height() / 2 - form->height() / 2);
}

TEST_F(WaitBox, DestroyingAnyInstanceFreesTheBox)
{
    TMessage::Show(QStringLiteral("Um"));
    QPointer<TGRFrmMsg> first = TMessage::Form();
    {
        TMessage instance;
    }
    // The QPointer turns null once the box is deleted.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(TMessage::Form(), nullptr);
    TMessage other;
    other.Show(QStringLiteral("Outro"));
    ASSERT_NE(TMessage::Form(), nullptr);
    EXPECT_EQ(TMessage::Form()->Label1()->text(), QStringLiteral("Outro"));
}

// While the long work runs, the steps let the screens repaint but the user
// cannot start another action from them.
TEST_F(WaitBox, KeepsTheUserFromStartingASecondAction)
{
    QWidget screen;
    auto* button = new QPushButton(QStringLiteral("Processar"), &screen);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks]() { ++clicks; });
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    TMessage::Show(QStringLiteral("Processando"), 2);
    // Showing the box makes it the application's active modal widget.
    EXPECT_EQ(QApplication::activeModalWidget(), TMessage::Form());
    // Through the window system, as the user's click comes.
    const QPoint at = button->mapTo(&screen, button->rect().center());
    // The click goes to the window rather than straight to the button, so Qt's modal blocking
    // applies to it.
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, at);
    TMessage::Step();
    // Step processes events, yet the click never reached the button.
    EXPECT_EQ(clicks, 0);
    TMessage::Hide();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, at);
    // Once the box is hidden modality ends and the same click goes through.
    EXPECT_EQ(clicks, 1);
}

} // namespace
