/*
 * Checks the calendar control in several areas. These are its six-by-seven date grid and the size
 * derived from its cells, the colour chosen for holidays, Sundays and days of other months, and
 * date moves by key and method, including end-of-month clamping and month-locked arrows. It also
 * covers shift-extended block selection. A last test loads the calendar form from a test database
 * and checks how it merges the fixed holidays with those of the session's city.
 */
#include "calend.h"
#include "kxcalendar.h"

#include "kxexception.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Converting to std::string lets gtest print both sides readably when a comparison fails.
std::string Std(const QString& s) { return s.toStdString(); }

// With Sunday first, September 2024 starts on a Sunday, so its first day sits in cell 7 after a
// whole row of August (25 to 31). The 42 cells then end on 5 October: 42 - 7 - 30 leaves 5.
TEST(Calendar, MonthStartingOnTheFirstWeekdayShowsAWholePreviousRow)
{
    TKxCalendar calendar;
    calendar.SetFirstDayOfWeek(Qt::Sunday);
    calendar.SetDate(QDate(2024, 9, 10));  // 1 September 2024 is a Sunday
    EXPECT_EQ(calendar.FirstCell(), 7);
    const QVector<QDate> dates = calendar.GridDates();
    ASSERT_EQ(dates.size(), 42);
    EXPECT_EQ(dates.first(), QDate(2024, 8, 25));
    EXPECT_EQ(dates[7], QDate(2024, 9, 1));
    EXPECT_EQ(dates.last(), QDate(2024, 10, 5));

    // Size follows the cells: 7 columns and 9 + 1 rows.
    EXPECT_EQ(calendar.width(), 7 * 28 + 10);
    EXPECT_EQ(calendar.height(), 10 * 22 + 6);
    calendar.SetShowWeekNumbers(true);
    // Week numbers add an eighth 28-pixel column to the width. The first day cell starts that much
    // further right, at 28 + 5.
    EXPECT_EQ(calendar.width(), 8 * 28 + 10);
    EXPECT_EQ(calendar.DayCell(0, 0).left(), 28 + 5);
}

// 1 September is both a Sunday and a holiday, and it gets the holiday colour. 8 September is a
// plain Sunday and gets MarkColor, set to blue here. 31 August is a holiday in the trailing row,
// and the other-month colour wins over it.
TEST(Calendar, HolidayColoursWinOverSundaysButNotOverOtherMonths)
{
    TKxCalendar calendar;
    calendar.SetDate(QDate(2024, 9, 10));
    calendar.Holidays().Add(1, 9);   // a Sunday
    calendar.Holidays().Add(31, 8);  // shown in the grid, from August
    const TKxCalendarColors colors = calendar.Colors();
    // The lambda copies the current colours and changes only MarkColor.
    calendar.SetColors([&] {
        TKxCalendarColors c = colors;
        c.MarkColor = Qt::blue;
        return c;
    }());
    EXPECT_EQ(calendar.DayColor(QDate(2024, 9, 1)), calendar.Colors().HolidayColor);
    EXPECT_EQ(calendar.DayColor(QDate(2024, 9, 8)), QColor(Qt::blue));
    EXPECT_EQ(calendar.DayColor(QDate(2024, 8, 31)), calendar.Colors().TrailingDasyColor);
}

// Ctrl+PageUp moves one year and clamps the day: 29/02/2024 becomes 28/02/2025. OnDateChange fires
// once with the old and new dates. Plain PageUp moves one month, clamping 31 January to 29
// February.
TEST(Calendar, KeysMoveTheDate)
{
    TKxCalendar calendar;
    QVector<QPair<QDate, QDate>> changes;
    calendar.OnDateChange = [&](TKxCalendar*, const QDate& from, const QDate& to) { changes.append({from, to}); };
    calendar.SetDate(QDate(2024, 2, 29));
    QTest::keyClick(&calendar, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(calendar.Date(), QDate(2025, 2, 28));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].first, QDate(2024, 2, 29));
    EXPECT_EQ(changes[0].second, QDate(2025, 2, 28));

    calendar.SetDate(QDate(2024, 2, 29));
    calendar.NextYear();
    EXPECT_EQ(calendar.Date(), QDate(2025, 2, 28));
    calendar.SetDate(QDate(2024, 1, 31));
    QTest::keyClick(&calendar, Qt::Key_PageUp);
    EXPECT_EQ(calendar.Date(), QDate(2024, 2, 29));

    // Without month changes the arrows stop at the month's edges.
    calendar.SetCanChangeMonthYear(false);
    calendar.SetDate(QDate(2024, 3, 1));
    QTest::keyClick(&calendar, Qt::Key_Left);
    EXPECT_EQ(calendar.Date(), QDate(2024, 3, 1));
    calendar.SetDate(QDate(2024, 3, 28));
    QTest::keyClick(&calendar, Qt::Key_Down);
    EXPECT_EQ(calendar.Date(), QDate(2024, 3, 28));
    QTest::keyClick(&calendar, Qt::Key_Right);
    EXPECT_EQ(calendar.Date(), QDate(2024, 3, 29));
    // A month step is refused as well while month changes are off.
    QTest::keyClick(&calendar, Qt::Key_PageDown);
    EXPECT_EQ(calendar.Date(), QDate(2024, 3, 29));

    calendar.MinDate = QDate(2024, 3, 29);
    // ChangeDate returns false when asked for a date before MinDate.
    EXPECT_FALSE(calendar.ChangeDate(false, true, QDate(2024, 3, 28)));
}

// In block mode, each Shift+Right extends the block end by one day, from 10 to 12. A plain Right
// collapses the block onto the new date, 13.
TEST(Calendar, ShiftArrowsExtendTheBlock)
{
    TKxCalendar calendar;
    calendar.SelectType = stBlockSelect;
    calendar.SetDate(QDate(2024, 5, 10));
    QTest::keyClick(&calendar, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&calendar, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(calendar.BlockStart(), QDate(2024, 5, 10));
    EXPECT_EQ(calendar.BlockEnd(), QDate(2024, 5, 12));
    QTest::keyClick(&calendar, Qt::Key_Right);
    EXPECT_EQ(calendar.BlockStart(), QDate(2024, 5, 13));
    EXPECT_EQ(calendar.BlockEnd(), QDate(2024, 5, 13));
}

// The fixed dd/mm holidays are merged with the ALLFERIADO rows of the session's city only. The
// other city's 09/07 is left out, and the list is sorted by month and then day. A day that is not
// a number makes MontaFeriados throw.
TEST(Calendar, CityHolidaysFollowTheFixedOnesByMonthAndDay)
{
    TKxTestDatabase db;
    db.Execute({
        QStringLiteral("INSERT INTO ALLFERIADOFIXO VALUES ('01/01', 'CONFRATERNIZAÇÃO')"),
        QStringLiteral("INSERT INTO ALLFERIADOFIXO VALUES ('21/04', 'TIRADENTES')"),
        QStringLiteral("INSERT INTO ALLFERIADOFIXO VALUES ('25/12', 'NATAL')"),
        QStringLiteral("INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO) VALUES (2, 'OUTRA')"),
        QStringLiteral("INSERT INTO ALLFERIADO VALUES (1, 1, '2024-12-31', 'FIM DE ANO')"),
        QStringLiteral("INSERT INTO ALLFERIADO VALUES (2, 1, '2024-03-19', 'SÃO JOSÉ')"),
        QStringLiteral("INSERT INTO ALLFERIADO VALUES (3, 2, '2024-07-09', 'DE OUTRA CIDADE')"),
    });
    // The city hook is set just for FormCreate and cleared right after, so no other test sees city
    // 1.
    TCalend::MunicipioSessao() = [] { return 1; };
    TCalend form(nullptr, db.Connection());
    form.FormCreate();
    TCalend::MunicipioSessao() = nullptr;
    QStringList keys;
    for (const auto& item : form.Lista())
        keys << item.first;
    EXPECT_EQ(Std(keys.join(QLatin1Char(' '))), "01/01 19/03 21/04 25/12 31/12");
    EXPECT_EQ(form.KxCalendario->Holidays().Count(), 5);
    EXPECT_TRUE(form.KxCalendario->Holidays().Contains(19, 3));
    EXPECT_EQ(form.KxCalendario->Date(), db.Connection()->DATE());

    THolidays holidays;
    EXPECT_THROW(TCalend::MontaFeriados({{QStringLiteral("xx/01"), QStringLiteral("?")}}, holidays), EKxError);
}

} // namespace
