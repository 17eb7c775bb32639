#pragma once

#include "kxvalues.h"

#include <QVariant>

// A numeric column as read by kxsql: exact when the driver gave a decimal,
// parsed otherwise; null is 0.
inline TKxDecimal PatchDecimal(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal();
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}
