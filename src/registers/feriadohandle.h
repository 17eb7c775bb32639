#pragma once

#include <QDate>

class TKxConnection;

// Holidays decide on which days money is due: a due date that falls on a
// holiday moves to a working day before or after it.
class TFeriadoHandle final {
public:
    TFeriadoHandle() = delete;

    // The date to use for `data` in the municipality `municipio` (a key of
    // ALLMUNICIPIO). A date that is neither a holiday of the municipality nor
    // a fixed holiday (ALLFERIADOFIXO, "dd/mm") comes back unchanged, even on a
    // weekend. Otherwise it moves one day at a time, towards earlier days with
    // `antecipa`, later ones without, for as long as the day reached is a
    // Saturday, a Sunday or again a holiday of either kind.
    // Runs on the default connection unless given another (inside its open
    // transaction when there is one).
    static QDate AjustaDataFeriado(int municipio, bool antecipa, const QDate& data,
                                   TKxConnection* connection = nullptr);
};
