#pragma once

#include "kxfieldtype.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVariant>

// Value rules shared by the fields, the filter and the index of the data set:
// which QVariant type a field type stores, the program's fixed Brazilian text
// forms, and one ordering for every stored type.

// The metatype a field of this type stores (an invalid one for ftUnknown).
QMetaType KxStorageType(TFieldType type);

// True for a null variant (invalid, or holding nullptr). Asked of nearly every
// value the data set reads: the flags are read in place, and only a pointer
// type is left to QVariant::isNull (a library call).
inline bool KxIsNull(const QVariant& v)
{
    const auto& data = v.data_ptr();
    const QtPrivate::QMetaTypeInterface* type = data.typeInterface();
    if (data.is_null || !type)
        return true;
    return (QMetaType::TypeFlags(type->flags) & QMetaType::IsPointer) && v.isNull();
}

// The id of a variant's type when it is a built-in one (QMetaType::Int,
// QMetaType::LongLong...), read in place; 0 for no type and for a type not
// registered yet. For comparing with built-in ids only.
inline int KxBuiltinTypeOf(const QVariant& v)
{
    const QtPrivate::QMetaTypeInterface* type = v.data_ptr().typeInterface();
    return type ? type->typeId.loadRelaxed() : 0;
}

// A whole number kept as int or qlonglong, not null, read in place.
inline bool KxWholeInPlace(const QVariant& v, qint64* out)
{
    const int type = KxBuiltinTypeOf(v);
    if ((type != QMetaType::Int && type != QMetaType::LongLong) || v.data_ptr().is_null)
        return false;
    *out = type == QMetaType::Int ? qint64(*static_cast<const int*>(v.constData()))
                                  : *static_cast<const qlonglong*>(v.constData());
    return true;
}

// The whole number a variant of a signed (or narrow unsigned) integral type
// holds, read in place: QVariant::toLongLong goes through the metatype
// conversion registry, dearer than most of the work it serves. False for any
// other type (unsigned 64 bits and booleans included).
bool KxIntegralOf(const QVariant& v, qint64* out);

// Orders two stored values: nulls first, numbers by value whatever their type,
// dates and timestamps on one time line, strings by QString::compare.
int KxCompareValues(const QVariant& a, const QVariant& b,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Same type class and equal by KxCompareValues (null equals only null).
bool KxSameValue(const QVariant& a, const QVariant& b);

// "31/01/2024", "31/01/24" (70-year window back), "31012024", "2024-01-31".
bool KxParseDate(const QString& text, QDate* out);
// "10:30", "10:30:15", "10:30:15.250".
bool KxParseTime(const QString& text, QTime* out);
// A date in one of the forms above, optionally followed by a time (blank or "T").
bool KxParseTimeStamp(const QString& text, TKxTimeStamp* out);
// "S"/"N", "Sim"/"Não", "1"/"0", "True"/"False", "T"/"F", any case.
bool KxParseBoolean(const QString& text, bool* out);
// True when the text is empty once blanks and the mask's date/time separators are removed.
bool KxIsBlankText(const QString& text);

// The date Delphi counts days from; numbers stored as dates count from it.
inline QDate KxDayZero() { return QDate(1899, 12, 30); }

// "1.234,56": dot for thousands, comma for decimals, exactly the decimal's scale.
QString KxFormatDecimal(const TKxDecimal& value);
// Machine text of a timestamp: "2024-01-31 10:30:00", with ".1234" when it has a fraction.
QString KxTimeStampText(const TKxTimeStamp& value);
// A time of day from a timestamp's ticks.
QTime KxTimeOfTicks(qint64 ticks);
