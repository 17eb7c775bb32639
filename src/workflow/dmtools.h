#pragma once

#include "kxvalues.h"

#include <QString>

// The tools data module: the program-wide home of the approval-limit gate
// that also tells the user about requests he already sent.
class TDMTools final {
public:
    // Like TCheckAlcada::VerificaOuSolicita, always ready to ask, but when the
    // user already has a pending request for the document and activity he is
    // told so and nothing is sent. True only when the operation may pass.
    bool VerificaAlcada(int tipoAlcada, int tipoDoc, qint64 idDoc, const TKxDecimal& valor, const QString& numDoc,
                        const QString& atividade, const QString& infoDoc);
};

// The program-wide instance, created on first use.
TDMTools* DMTools();
