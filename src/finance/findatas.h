#pragma once

#include <QDate>
#include <QtGlobal>

class TKxConnection;

// Date routines of the bank ledger and the cash flow: holidays and the next
// business day.
class TFinDatas final {
public:
    TFinDatas() = delete;

    // True when the date has a holiday row without a municipality (a national
    // holiday), whatever municipal rows the same date also has.
    static bool FeriadoNacional(const QDate& data, TKxConnection* connection = nullptr);

    // The date moved off a national holiday and off the weekend: forward when
    // `prorroga`, back otherwise. The day reached after leaving a holiday is
    // not tested for holidays again. The municipality plays no part.
    static QDate ProximoDiaUtil(bool prorroga, qint64 municipio, const QDate& data,
                                TKxConnection* connection = nullptr);

    // The day a card operator settles a payment made on `data`: its settlement
    // day of this month, or of the next when that day has passed (the last day
    // of a shorter month), then `diasCredito` days on.
    static QDate DataOperadora(const QDate& data, int diaPagtoOperadora, int diasCredito);
};
