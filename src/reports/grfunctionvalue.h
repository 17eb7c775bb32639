#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVariant>

// The values of the report function language. A value is a variant: integer,
// float, currency (TKxDecimal of scale 4), text, date, date and time, boolean,
// Null or empty. Null and empty differ: Null is a value that is not there (a
// missing argument, a null column), empty is no value at all (a query without
// rows, a routine that answers nothing). Numbers are written and read in the
// program's fixed format, decimal comma and no grouping.

QVariant GRNull();
bool GRIsNull(const QVariant& value);
// Empty: an invalid QVariant.
bool GRIsEmpty(const QVariant& value);
// A value from the database or a host: a null column is Null, a timestamp a
// date and time.
QVariant GRFromOutside(const QVariant& value);

// The value's text as the language shows it: "" for Null and empty, "1,5"
// for numbers, "31/01/2024" for dates ("31/01/2024 10:30:00" with a time),
// "True"/"False" for booleans.
QString GRVarText(const QVariant& value);

// A number literal as the language reads it: the text is made of digits, ","
// and "." only; its first "." is taken as the decimal comma. Throws EKxError
// when it does not read as a number ("1.000,5", "", "1,2,3").
double GRReadNumberLiteral(const QString& text);
// The same rule to an exact decimal.
TKxDecimal GRReadDecimalLiteral(const QString& text);

// The exact decimal of a value: numbers as they are (a float by its shortest
// text), texts read with the decimal comma, dates as days since 30/12/1899,
// booleans 1 or 0, empty 0. Throws EKxError for Null and a text that is no number.
TKxDecimal GRToDecimal(const QVariant& value);
// The exact decimal of a float: its shortest text (0,1 is 0,1).
TKxDecimal GRDecimalOfDouble(double value);
// A float of the value (GRToDecimal's rule).
double GRToDouble(const QVariant& value);
// The value as a whole number, rounded half away from zero.
qint64 GRToInteger(const QVariant& value);
// A currency value: the decimal rounded half away from zero to four places.
QVariant GRCurrency(const TKxDecimal& value);

// Variant addition: Null with anything is Null, empty adds nothing, two texts
// are joined, numbers (and texts that read as numbers) are added exactly, a
// date plus a number of days is a date.
QVariant GRVarAdd(const QVariant& a, const QVariant& b);
// -1, 0 or 1. Null and empty are equal to each other and below every other
// value; texts compare as texts (case matters), numbers and dates by value,
// a text with a number as a number.
int GRVarCompare(const QVariant& a, const QVariant& b);
