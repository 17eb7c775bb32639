#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TNotaSaida;

// What the outgoing-note screen does to a note besides issuing it: the save
// of the typed note, and the administrator's adjustment of number and date.
class TNotaSaidaAjusteHandle final {
public:
    TNotaSaidaAjusteHandle() = delete;

    // Posts and saves the note with all its rows in one transaction of the
    // default connection, running `naTransacao` (the automatic commissions)
    // inside it before the commit. An update conflict with another
    // workstation is retried whole while no question was asked inside the
    // transaction; otherwise it is reported plainly. A failure leaves the
    // note as the user left it.
    static void Grava(TNotaSaida* nota, const std::function<void(TNotaSaida*)>& naTransacao = {},
                      int tentativas = 3);

    // Gives a note the number and emission date it was really issued with
    // (status 2, exit date = emission date, the server's time) and saves it.
    // Refused for a note whose NF-e has a receipt or protocol (its number and
    // date are in the access key), and for a number another outgoing note of
    // the same series and company holds.
    // The commissions a sale or service note proposes at its save, when the
    // installation asks for them; inside the caller's transaction.
    static void ComissoesAutomaticas(TNotaSaida* nota);
    static bool ConfiguracaoLigada(const QString& nome);

    static void AjustaNota(TNotaSaida* nota, const QString& numero, const QDate& emissao);

    static const QString MsgNFeTransmitida;
    static const QString MsgNumeroEmUso;
};
