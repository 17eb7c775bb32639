#pragma once

#include "nfewebservice.h"

#include <QString>

// What the clerk types to void a range of NF-e numbers, as typed.
struct TInutilizacaoCampos {
    QString Ano;            // two digits
    QString Modelo;
    QString Serie;
    QString NumIni;
    QString NumFim;
    QString Justificativa;
};

// Voiding of NF-e number ranges: the checks before anything is sent, the
// request to the authority, and the record of each range it accepted
// (INUTILIZACAONFE), which the fiscal books read.
class TInutilizacaoNFeHandle final {
public:
    TInutilizacaoNFeHandle() = delete;

    // Refuses empty fields, numbers that are not positive integers, a last
    // number below the first and a justification under 15 characters.
    static void ValidaCampos(const TInutilizacaoCampos& campos);
    // Refuses a range that overlaps one already recorded for the same year,
    // model and series: it was voided already, and sending it again would only
    // be rejected by the authority.
    static void VerificaSobreposicao(const TInutilizacaoCampos& campos);
    // Records an accepted range, in a transaction of its own.
    static void GravaInutilizacao(const TInutilizacaoCampos& campos, const QString& usuario);

    // The whole action: checks, sends, and records the range only when the
    // authority answered 102 (voiding accepted). The answer is returned for its
    // reason to be shown whatever the outcome.
    static TNfeResposta Inutiliza(TNfeWebService& servico, const TInutilizacaoCampos& campos, const QString& cnpj,
                                  const QString& usuario);
};
