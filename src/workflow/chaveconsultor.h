#pragma once

#include <QString>

// The consultant's key that guards the maintenance actions. No key is built
// into the program: an administrator sets it, and only its salted hash is kept
// (the named configuration "CHAVECONSULTOR"). Until a key is set nobody passes.
class TChaveConsultor final {
public:
    static const QString NomeConfiguracao;  // "CHAVECONSULTOR"
    // What the user is told while no key is set.
    static const QString MensagemNaoDefinida;

    static bool Definida();
    // Whether the typed key is the one set; false while none is set.
    static bool Confere(const QString& chave);
    // Keeps the hash of a new key (digits only), in a transaction of its own.
    static void Define(const QString& chave);
};
