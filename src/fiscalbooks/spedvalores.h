#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

// The values of the SPED files' statements, read alike by both SPED writers:
// whatever kind the column comes back as, a decimal or a date.
namespace spedvalores {

inline TKxDecimal Dec(const QVariant& v)
{
    if (v.isNull())
        return TKxDecimal();
    if (v.metaType() == QMetaType::fromType<TKxDecimal>())
        return v.value<TKxDecimal>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return TKxDecimal::FromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return TKxDecimal::FromDouble(v.toDouble(), 6);
    default:
        break;
    }
    TKxDecimal d;
    return TKxDecimal::TryParse(v.toString().trimmed(), &d) ? d : TKxDecimal();
}

inline QDate Data(const QVariant& v)
{
    if (v.isNull())
        return QDate();
    if (v.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return v.value<TKxTimeStamp>().Date();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

} // namespace spedvalores
