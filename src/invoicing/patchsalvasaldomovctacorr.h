#pragma once

#include "custompatch.h"

#include <QString>

// Saves every bank account's latest balance to the day's balance file, so
// that the balance correction can compare the rebuilt balances with it.
class TPatchSalvaSaldoMovCtaCorr final : public TCustomPatch {
public:
    TPatchSalvaSaldoMovCtaCorr();
    void Executa() override;

    // "SaldosCC" + the server date as yyyyMMdd + ".xml", in Pasta.
    static QString ArquivoSaldos();
    // The folder of the balance files; empty: the program's folder when
    // writable, else the user's data folder.
    static QString Pasta;
};

// A correction stopped by the user's answer.
[[noreturn]] void CancelaCorrecao();
