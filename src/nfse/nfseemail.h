#pragma once

#include "kxvalues.h"

#include <QString>

// The message that takes an issued NFS-e to its client: subject and body.
class TNFSeEmail final {
public:
    TNFSeEmail() = delete;

    struct TDados {
        QString NumeroNfe;
        QString CodigoVerificacao;
        TKxDecimal TotalGeral;
        QString NomeEmpresa;
        QString Cnpj;
        QString Ccm;          // the company's municipal registration; empty: no link paragraph
        QString Link;         // the printable note's address, markers already replaced
        QString Portal;       // the city's NFS-e portal; empty: that line is left out
    };

    static const QString Assunto;    // "Nota Fiscal Eletrônica (NFS-e)"

    // Lines separated by CR LF.
    static QString Corpo(const TDados& dados);
    // The value as plain text: decimal comma, no thousands, only the
    // decimals needed ("150,5", "300").
    static QString Valor(const TKxDecimal& valor);
};
