#pragma once

#include <QString>

// Look-ups on the companies that other areas ask for.
class TEmpresaHandle final {
public:
    TEmpresaHandle() = delete;

    // The commercial-preference key of a company; 0 when the company does
    // not exist or has none.
    static qint64 GetPreferencia(qint64 empresa);
    // Another company holding the CNPJ: its key, a blank and its name,
    // trimmed; empty when none.
    static QString EmpresaComMesmoCNPJ(const QString& cnpj, qint64 empresa);
};
