#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates in the program's fixed Brazilian format (dd/mm/yyyy), month and weekday
// names, adding months, and dates stored as numbers (days since 30/12/1899).

int DayOfDate(const QDate& date);
int MonthOfDate(const QDate& date);
int YearOfDate(const QDate& date);
// Padded with blanks to 9 characters ("Março    "); empty outside 1 to 12.
QString MonthName(int month);
// Padded with blanks to 7 characters ("Terça  ").
QString WeekdayName(const QDate& date);
// "05 de Março de 2024".
QString DateToLongText(const QDate& date);
// The same day `months` later (earlier when negative); a day the target month
// lacks becomes its last day: 31/01/2024 plus one month is 29/02/2024.
QDate AddMonths(int months, const QDate& date);
int DaysInMonthOfDate(const QDate& date);

// A two-digit year read in the window of 70 years back from `currentYear`: in
// 2026, 56 to 99 give 1956 to 1999 and 00 to 55 give 2000 to 2055.
int KxWindowYear(int twoDigitYear, int currentYear = QDate::currentDate().year());
// Reads "dd/mm/yyyy", "d/m/yy" or "dd/mm" (current year); false for anything
// else or an impossible date.
bool KxTryStrToDate(const QString& text, QDate* date);
bool IsDate(const QString& text);
// "dd/mm/yyyy"; empty for an invalid date.
QString KxDateToStr(const QDate& date);

// A date-time stored as a number: whole days since 30/12/1899, the fraction the
// time of day (before 1899 the fraction still counts forward from midnight).
double KxDateTimeToSerial(const QDateTime& value);
QDateTime KxSerialToDateTime(double serial);
int KxDateToSerial(const QDate& date);
QDate KxSerialToDate(double serial);
