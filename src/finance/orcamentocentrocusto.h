#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>

// The yearly budget of a cost centre spread over its twelve months: each
// month gets the total divided by twelve, in cents, and December takes what
// the rounding left, so that the months always add up to the total.
class TOrcamentoCentroCusto final {
public:
    TOrcamentoCentroCusto() = delete;

    // Twelve planned values, January first; empty when the total is not above 0
    // (the months are then created without a planned value).
    static QVector<TKxDecimal> DivideMensal(const TKxDecimal& total);
    // The total typed in the input box; text that is not a number counts as 0.
    static TKxDecimal LeTotal(const QString& texto);
    // The month's Portuguese name; "" outside 1 to 12.
    static QString NomeMes(int mes);
    // 100 - realised / planned x 100 with two decimals; "" when nothing was planned.
    static QString PercentualDisponivel(const TKxDecimal& previsto, const TKxDecimal& realizado);
};
