#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

// The statements of the SPED files, read alike by both SPED writers: their
// rows, and each value, whatever kind the column comes back as, as a decimal
// or a date.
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

// Runs the statement on the default connection and keeps every row, with
// its columns by name (upper case).
void LeLinhas(const TSqlComando& comando, QHash<QString, int>& colunas, QVector<QVector<QVariant>>& linhas);

} // namespace spedvalores
