#pragma once

#include <QString>

// The statements of the apportionment adjustment of bank movements paid by
// cheque. Every value reaches them as a bound parameter.
class TAjusteRateioContaCorrenteDAO final {
public:
    // The payables' apportionment rows behind the cheque movements dated from
    // :INICIO to :FIM, both included: the movement's value, key and date, then
    // every column of the apportionment row; ordered by movement, then row.
    static QString SQLRateiosCheques();
    // Every apportionment row of the movement :MOVIMENTO.
    static QString SQLRateioMovimento();
    static QString SQLApagaRateioMovimento();
    static QString SQLInsereRateioMovimento();
};
