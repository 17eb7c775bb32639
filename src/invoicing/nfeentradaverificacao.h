#pragma once

#include "nfeassinatura.h"

#include <QString>

class TNFeXml;

// What a supplier's NF-e must show before any of it becomes an incoming note:
// that it is the note the authority authorised (key, signature, protocol) and
// that its amounts add up and fit the note's columns. Every refusal names
// what does not hold, with the values.
class TNFeEntradaVerificacao final {
public:
    TNFeEntradaVerificacao() = delete;

    static const QString MsgSemProtocolo;

    struct TAutenticidade {
        TNfeAssinatura::TVerificacao Assinatura;
        // False when the file carries no protocol: the caller asks the user.
        bool Autorizada = false;
    };
    // The 44-character key of the Id with its check digit, the issuer's CNPJ
    // and number in it, the signature over infNFe, and the protocol, when
    // there is one, of this key, authorised (cStat 100 or 150) and of this
    // signed content.
    static TAutenticidade VerificaAutenticidade(const TNFeXml& xml);
    // Asks the user whether a note never authorised is imported all the
    // same; a silent abort when not.
    static void ConfirmaSemProtocolo(const TNFeXml& xml);
    // No negative amount and none beyond its column; the items add up to
    // ICMSTot (a cent per item of slack), ICMSTot to the note's total, and
    // the instalments stay within the invoice's net value or the note's total.
    static void VerificaValores(const TNFeXml& xml);
};
