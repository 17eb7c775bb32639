#pragma once

#include <QString>

// The check digits of a collection title's our number, one rule per bank as
// the banks' manuals give it. Each takes the number already padded with zeros
// to the width its bank uses, and refuses a number that is not all digits.
class TNossoNumero final {
public:
    TNossoNumero() = delete;

    // Module 11 over wallet and number, weights 2 to 7; "P" for a remainder of 1.
    static QString DigitoBradesco(const QString& carteira, const QString& numero11);
    static QString DigitoCaixa(const QString& numero10);
    static QString DigitoSantander(const QString& numero12);
    static QString DigitoSafra(const QString& numero12);
    static QString DigitoMod10(const QString& texto20);
    static QString DigitoConvenio(const QString& texto);
    static QString DigitoHSBC(const QString& texto);
};
