#pragma once

#include <QString>

// The statements and look-ups of the fiscal classifications; every value
// typed by a user is bound, never pasted.
class TClassifFiscalDAO final {
public:
    TClassifFiscalDAO() = delete;

    // The search list of the classification screen; returns "Código".
    static QString SqlPesquisa();
    // The highest split stored for a code, whether it was stored with points
    // or without: one row, MAIOR null when there is none. Parameter :CODIGO,
    // the code without points, at most TamanhoMaximoCodigo characters.
    static QString SqlMaiorDesmembramento();

    // The split a new classification of this code takes: the highest one
    // stored for the code + 1, or 1 when there is none. Points in the typed
    // code and in the stored ones are ignored ("8471.30.12" and "84713012"
    // are one code); any text gives a number, never an error of its own.
    // The classification screen and the fiscal books ask it.
    static int ProximoDesmembramento(const QString& classificacao);

    // Wider than any stored code: a longer text matches none.
    static constexpr int TamanhoMaximoCodigo = 100;
};
