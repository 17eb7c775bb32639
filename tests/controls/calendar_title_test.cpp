#include "kxcalendar.h"

#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::string Std(const QString& s) { return s.toStdString(); }

class CalendarTitle : public ::testing::Test {
protected:
    void SetUp() override
    {
        calendar.SetDate(QDate(2024, 1, 31));
        calendar.OnDateChange = [this](TKxCalendar*, const QDate& from, const QDate& to) {
            changes.append({from, to});
        };
        calendar.show();
    }
    void Press(const QRect& where) { QTest::mouseClick(&calendar, Qt::LeftButton, {}, where.center()); }

    TKxCalendar calendar;
    QVector<QPair<QDate, QDate>> changes;
};

TEST_F(CalendarTitle, MonthMenuKeepsTheYearAndCutsTheDay)
{
    QMenu* menu = calendar.MonthMenu();
    ASSERT_EQ(menu->actions().size(), 12);
    EXPECT_EQ(Std(menu->actions().at(0)->text()), "Janeiro");
    EXPECT_EQ(Std(menu->actions().at(2)->text()), "Março");

    Press(calendar.TitleMonthRect());
    EXPECT_TRUE(menu->isVisible());
    menu->actions().at(1)->trigger();
    menu->hide();
    EXPECT_EQ(calendar.Date(), QDate(2024, 2, 29));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].first, QDate(2024, 1, 31));

    // The title is re-laid for the new month: the year still sits after it.
    EXPECT_GT(calendar.TitleYearRect().left(), calendar.TitleMonthRect().right());

    // Without month and year changes the title opens nothing.
    calendar.SetCanChangeMonthYear(false);
    Press(calendar.TitleMonthRect());
    EXPECT_FALSE(menu->isVisible());
    Press(calendar.TitleYearRect());
    EXPECT_FALSE(calendar.YearSpinner()->isVisible());
}

TEST_F(CalendarTitle, YearSpinnerStepsOneYearAndHidesOnAnyKey)
{
    calendar.SetDate(QDate(2024, 2, 29));
    QSpinBox* spinner = calendar.YearSpinner();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(spinner->minimum(), 1800);
    EXPECT_EQ(spinner->maximum(), 9999);

    Press(calendar.TitleYearRect());
    ASSERT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->value(), 2024);
    spinner->stepUp();
    EXPECT_EQ(calendar.Date(), QDate(2025, 2, 28));
    spinner->stepDown();
    EXPECT_EQ(calendar.Date(), QDate(2024, 2, 28));

    // A year the calendar refuses puts the spinner back.
    calendar.MaxDate = QDate(2024, 12, 31);
    spinner->stepUp();
    EXPECT_EQ(calendar.Date(), QDate(2024, 2, 28));
    EXPECT_EQ(spinner->value(), 2024);

    // Other moves keep the spinner on the shown year.
    calendar.PrevYear();
    EXPECT_EQ(spinner->value(), 2023);

    QTest::keyClick(&calendar, Qt::Key_Right);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(calendar.Date(), QDate(2023, 3, 1));

    // No year in the title: nothing to press.
    calendar.ShowYear = false;
    EXPECT_TRUE(calendar.TitleYearRect().isEmpty());
}

} // namespace
