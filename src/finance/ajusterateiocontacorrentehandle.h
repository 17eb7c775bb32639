#pragma once

#include <QDateTime>

#include <functional>

// Rebuilds the apportionment of the bank movements paid by cheque from the
// apportionment of the payables each cheque paid: per movement, one row per
// payable row with its value, the difference to the movement's value on the
// last row. Runs in the caller's transaction.
class TAjusteRateioContaCorrenteHandle final {
public:
    QDateTime DataInicio;
    QDateTime DataFim;
    // The movement being adjusted while the run goes on.
    qint64 Movimento = 0;

    // Optional: called once per movement adjusted.
    std::function<void()> OnMovimento;

    // The number of movements adjusted.
    int Executa();
};
