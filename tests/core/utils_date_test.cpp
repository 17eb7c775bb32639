/*
 * Checks the date helpers without a database. It covers Portuguese month and weekday names padded
 * to a fixed width, date parts and the long date text, month arithmetic that clamps to the month's
 * last day, and a two-digit year window. It also covers reading and writing dd/mm/yyyy text and a
 * day serial whose day 0 is 1899-12-30. The window and parsing tests derive their expectations
 * from the current year, so they hold whenever they run.
 */
#include "kxdateutils.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(UtilsDate, NamesArePadded)
{
    // Month names are padded with spaces to the nine characters of "Fevereiro", and weekday names
    // to the seven of "Domingo". Numbers outside 1..12 give an empty string.
    EXPECT_EQ(MonthName(3), QStringLiteral("Março    "));
    EXPECT_EQ(MonthName(9), QStringLiteral("Setembro "));
    EXPECT_EQ(MonthName(2), QStringLiteral("Fevereiro"));
    EXPECT_EQ(MonthName(0), QString());
    EXPECT_EQ(MonthName(13), QString());
    // 2024-03-05 falls on a Tuesday, and 2024-03-03 on a Sunday.
    EXPECT_EQ(WeekdayName(QDate(2024, 3, 5)), QStringLiteral("Terça  "));
    EXPECT_EQ(WeekdayName(QDate(2024, 3, 3)), QStringLiteral("Domingo"));
    EXPECT_EQ(WeekdayName(QDate(2024, 3, 9)), QStringLiteral("Sábado "));
}

TEST(UtilsDate, PartsAndLongText)
{
    const QDate date(2024, 3, 5);
    EXPECT_EQ(DayOfDate(date), 5);
    EXPECT_EQ(MonthOfDate(date), 3);
    EXPECT_EQ(YearOfDate(date), 2024);
    // The year without a thousands separator.
    EXPECT_EQ(DateToLongText(date), QStringLiteral("05 de Março de 2024"));
    EXPECT_EQ(DateToLongText(QDate(1999, 12, 31)), QStringLiteral("31 de Dezembro de 1999"));
    // February of leap year 2024 has 29 days.
    EXPECT_EQ(DaysInMonthOfDate(QDate(2024, 2, 10)), 29);
    EXPECT_EQ(DaysInMonthOfDate(QDate(2023, 2, 10)), 28);
    EXPECT_EQ(DaysInMonthOfDate(QDate(2023, 4, 1)), 30);
}

TEST(UtilsDate, AddMonthsKeepsTheDayOrTakesTheMonthsLast)
{
    struct Case {
        int months;
        QDate from;
        QDate expected;
    };
    const Case cases[] = {
        {1, QDate(2024, 1, 15), QDate(2024, 2, 15)},
        {12, QDate(2024, 1, 15), QDate(2025, 1, 15)},
        {-2, QDate(2024, 1, 15), QDate(2023, 11, 15)},
        {0, QDate(2024, 1, 15), QDate(2024, 1, 15)},
        {11, QDate(2024, 3, 10), QDate(2025, 2, 10)},
        {-13, QDate(2024, 1, 10), QDate(2022, 12, 10)},
        {25, QDate(2024, 12, 1), QDate(2027, 1, 1)},
        {1, QDate(2024, 1, 31), QDate(2024, 2, 29)},
        {1, QDate(2023, 1, 31), QDate(2023, 2, 28)},
        {1, QDate(2100, 1, 31), QDate(2100, 2, 28)},
        {1, QDate(2000, 1, 31), QDate(2000, 2, 29)},
        {12, QDate(2024, 2, 29), QDate(2025, 2, 28)},
        {48, QDate(2024, 2, 29), QDate(2028, 2, 29)},
        {1, QDate(2024, 3, 31), QDate(2024, 4, 30)},
        {-1, QDate(2024, 3, 31), QDate(2024, 2, 29)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddMonths(c.months, c.from), c.expected)
            << c.months << " from " << c.from.toString(Qt::ISODate).toStdString();
    // An invalid date stays invalid rather than being shifted.
    EXPECT_FALSE(AddMonths(1, QDate()).isValid());
}

TEST(UtilsDate, TwoDigitYearsAtTheWindowEdges)
{
    // The first argument is the two-digit year, and the second is the current year. The window
    // runs from 70 years back to 29 years ahead: for 2026 that is 1956 through 2055, and for 2000
    // it is 1930 through 2029.
    EXPECT_EQ(KxWindowYear(56, 2026), 1956);
    EXPECT_EQ(KxWindowYear(99, 2026), 1999);
    EXPECT_EQ(KxWindowYear(0, 2026), 2000);
    EXPECT_EQ(KxWindowYear(55, 2026), 2055);
    EXPECT_EQ(KxWindowYear(30, 2000), 1930);
    EXPECT_EQ(KxWindowYear(29, 2000), 2029);
    EXPECT_EQ(KxWindowYear(69, 2039), 1969);
    EXPECT_EQ(KxWindowYear(68, 2039), 2068);
}

TEST(UtilsDate, ReadsDatesInTheBrazilianFormat)
{
    // The same window is rebuilt from today's year, so the edge cases below stay right whenever
    // the test runs.
    const int year = QDate::currentDate().year();
    const int oldest = year - 70;
    const int lastOfCentury = oldest + 99;
    QDate date;

    ASSERT_TRUE(KxTryStrToDate(QStringLiteral("05/03/2024"), &date));
    EXPECT_EQ(date, QDate(2024, 3, 5));
    ASSERT_TRUE(KxTryStrToDate(QStringLiteral(" 5/3/2024 "), &date));
    EXPECT_EQ(date, QDate(2024, 3, 5));
    ASSERT_TRUE(KxTryStrToDate(QStringLiteral("29/02/2024"), &date));
    EXPECT_EQ(date, QDate(2024, 2, 29));
    // A date without a year takes the current year.
    ASSERT_TRUE(KxTryStrToDate(QStringLiteral("05/03"), &date));
    EXPECT_EQ(date, QDate(year, 3, 5));

    // Two-digit years: the oldest year of the window and the last one.
    ASSERT_TRUE(KxTryStrToDate(QStringLiteral("01/01/%1").arg(oldest % 100, 2, 10, QLatin1Char('0')), &date));
    // The two-digit year is zero-padded, so a window edge like 05 is written as "05", not "5".
    EXPECT_EQ(date.year(), oldest);
    ASSERT_TRUE(KxTryStrToDate(QStringLiteral("31/12/%1").arg(lastOfCentury % 100, 2, 10, QLatin1Char('0')), &date));
    EXPECT_EQ(date.year(), lastOfCentury);

    // Impossible days, other separators, month 13, a five-digit year and day 0 are all refused.
    // IsDate gives the same answer as KxTryStrToDate for each of them.
    for (const char* bad : {"31/02/2024", "29/02/2023", "2024-03-05", "05.03.2024", "5/13/2024", "abc", "", "05/03/20245",
                            "00/01/2024"}) {
        EXPECT_FALSE(KxTryStrToDate(QString::fromUtf8(bad), &date)) << bad;
        EXPECT_FALSE(IsDate(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_TRUE(IsDate(QStringLiteral("01/01/99")));
    EXPECT_EQ(KxDateToStr(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    // An invalid date is written as an empty string.
    EXPECT_EQ(KxDateToStr(QDate()), QString());
}

TEST(UtilsDate, DatesStoredAsDaysSince1899)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2. The fraction is the part of the day: .75 of 24
    // hours is 18:00.
    EXPECT_EQ(KxDateToSerial(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(KxDateToSerial(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(KxDateToSerial(QDate(2024, 3, 5)), 45356);
    EXPECT_EQ(KxSerialToDate(45356.75), QDate(2024, 3, 5));
    EXPECT_EQ(KxDateTimeToSerial(QDateTime(QDate(2024, 3, 5), QTime(18, 0))), 45356.75);
    EXPECT_EQ(KxSerialToDateTime(45356.75), QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
    // Before the base the fraction still counts the hours forward.
    EXPECT_EQ(KxSerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(KxDateTimeToSerial(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    const QDateTime moment(QDate(2031, 7, 9), QTime(13, 45, 12, 345));
    // A moment with milliseconds survives the round trip through a serial unchanged.
    EXPECT_EQ(KxSerialToDateTime(KxDateTimeToSerial(moment)), moment);
}

} // namespace
