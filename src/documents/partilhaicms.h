#pragma once

#include "kxvalues.h"

#include <QDate>

#include <optional>

// The share of the destination state in the ICMS difference of an
// interstate sale to a final consumer who does not pay ICMS, by the date
// of the operation: art. 99 of the ADCT, added by Constitutional Amendment
// 87/2015 (and clause 10 of Convênio ICMS 93/2015) - 40 % in 2016, 60 % in
// 2017, 80 % in 2018 and the whole difference from 2019. Before 2016 the
// amendment gives no share (none for an invalid date either): the caller
// keeps the percentage it had.
inline std::optional<TKxDecimal> PercPartilhaDestinoPelaData(const QDate& data)
{
    if (!data.isValid() || data.year() < 2016)
        return std::nullopt;
    switch (data.year()) {
    case 2016:
        return TKxDecimal(40, 0);
    case 2017:
        return TKxDecimal(60, 0);
    case 2018:
        return TKxDecimal(80, 0);
    default:
        return TKxDecimal(100, 0);
    }
}
