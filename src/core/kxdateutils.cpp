/*
 * Turns dates into the program's dd/mm/yyyy text and back, using two-digit-year windowing and
 * Portuguese month and weekday names. It also adds months with day clamping and converts between
 * dates and numeric serials counted from SerialBase. The serial conversions share SerialBase and
 * MsecsPerDay, and a negative serial keeps its time of day as a positive fraction subtracted from
 * the day count.
 */
#include "kxdateutils.h"

#include "kxtextutils.h"

#include <QRegularExpression>

#include <cmath>

namespace KxDateUtilsImpl {

// Indexed by month minus one.
const char16_t* const MonthNames[] = {u"Janeiro", u"Fevereiro", u"Março", u"Abril", u"Maio", u"Junho",
                                      u"Julho", u"Agosto", u"Setembro", u"Outubro", u"Novembro", u"Dezembro"};
// Sunday comes first, so dayOfWeek() % 7 maps Qt's Sunday (7) to 0 and Monday (1) to 1.
const char16_t* const WeekdayNames[] = {u"Domingo", u"Segunda", u"Terça", u"Quarta", u"Quinta", u"Sexta", u"Sábado"};

// Serial day zero.
const QDate SerialBase(1899, 12, 30);
constexpr qint64 MsecsPerDay = 86400000;

} // namespace KxDateUtilsImpl

int DayOfDate(const QDate& date)
{
    return date.day();
}

int MonthOfDate(const QDate& date)
{
    return date.month();
}

int YearOfDate(const QDate& date)
{
    return date.year();
}

QString MonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return PadRight(QString::fromUtf16(KxDateUtilsImpl::MonthNames[month - 1]), 9);
}

QString WeekdayName(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // Qt counts Monday as 1 and Sunday as 7; the table starts on Sunday.
    return PadRight(QString::fromUtf16(KxDateUtilsImpl::WeekdayNames[date.dayOfWeek() % 7]), 7);
}

QString DateToLongText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // A year is a number no one reads with a thousands separator ("2.026").
    return QStringLiteral("%1 de %2 de %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(MonthName(date.month()).trimmed())
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate AddMonths(int months, const QDate& date)
{
    if (!date.isValid())
        return QDate();
    // Division and remainder truncate toward zero. Example: -13 months from 15/01/2024 gives year
    // 2023 and month 0, which wraps to 12/2022. Example: 14 months from 15/11/2024 gives year 2025
    // and month 13, which wraps to 01/2026.
    int year = date.year() + months / 12;
    int month = date.month() + months % 12;
    if (month > 12) {
        month -= 12;
        ++year;
    } else if (month < 1) {
        month += 12;
        --year;
    }
    // Where the target month is shorter, its last day.
    const int day = qMin(date.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

int DaysInMonthOfDate(const QDate& date)
{
    return date.daysInMonth();
}

int KxWindowYear(int twoDigitYear, int currentYear)
{
    // In 2026 the window starts at 1956, and 1956 - 56 + 30 gives 1930, which is below the start
    // and so becomes 2030; 56 gives 1956 itself.
    const int start = currentYear - 70;
    int year = start - start % 100 + twoDigitYear;
    if (year < start)
        year += 100;
    return year;
}

bool KxTryStrToDate(const QString& text, QDate* date)
{
    // The input is trimmed first. A year of three or four digits is taken as written, while one or
    // two digits are windowed: "1/2/5" in 2026 is 01/02/2005.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})(?:/(\\d{1,4}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    int year = QDate::currentDate().year();
    if (m.capturedLength(3) > 0) {
        year = m.captured(3).toInt();
        if (m.capturedLength(3) <= 2)
            year = KxWindowYear(year);
    }
    // QDate validity rejects impossible days such as 31/02.
    const QDate result(year, month, day);
    if (!result.isValid())
        return false;
    // A null pointer only tests the text, which is how IsDate uses it.
    if (date)
        *date = result;
    return true;
}

bool IsDate(const QString& text)
{
    return KxTryStrToDate(text, nullptr);
}

QString KxDateToStr(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

double KxDateTimeToSerial(const QDateTime& value)
{
    const qint64 days = KxDateUtilsImpl::SerialBase.daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / KxDateUtilsImpl::MsecsPerDay;
    // The fraction is subtracted before the base: 29/12/1899 06:00 is day -1 with fraction 0.25,
    // giving -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime KxSerialToDateTime(double serial)
{
    if (!std::isfinite(serial))
        return QDateTime();
    const double whole = std::trunc(serial);
    // The time is read from the absolute fraction, so -1.25 gives day -1 at 06:00, the inverse of
    // the conversion above.
    qint64 msecs = qint64(std::llround(std::fabs(serial - whole) * KxDateUtilsImpl::MsecsPerDay));
    qint64 days = qint64(whole);
    // Rounding can reach a whole day, for example 0.9999999999. That day carries over, away from
    // zero.
    if (msecs >= KxDateUtilsImpl::MsecsPerDay) {
        msecs -= KxDateUtilsImpl::MsecsPerDay;
        days += serial >= 0 ? 1 : -1;
    }
    return QDateTime(KxDateUtilsImpl::SerialBase.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

int KxDateToSerial(const QDate& date)
{
    // The day count is truncated to int.
    return int(KxDateUtilsImpl::SerialBase.daysTo(date));
}

QDate KxSerialToDate(double serial)
{
    if (!std::isfinite(serial))
        return QDate();
    // Truncation goes toward zero, so -1.25 lands on 29/12/1899 like the date-time version.
    return KxDateUtilsImpl::SerialBase.addDays(qint64(std::trunc(serial)));
}
