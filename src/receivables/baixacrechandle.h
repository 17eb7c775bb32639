#pragma once

#include "kxvalues.h"

#include <QList>

#include <functional>

class TfinCRec;

// A payable of the same party offset against a receipt.
struct TCompensacaoCRec {
    qint64 TituloPagar = 0;
    TKxDecimal Valor;
};

// Posting and cancelling of one receipt of a receivable title, each in one
// transaction: the receipt, its link, the bank movement, the advance rows and
// every payable written off by compensation are there together or not at all.
// The payable side and the integration record belong to areas above this one:
// the caller hands them in.
class TBaixaCRecHandle final {
public:
    TBaixaCRecHandle() = delete;

    // Writes off one payable by the offset value, inside the posting's transaction.
    using TCompensa = std::function<void(const TCompensacaoCRec& compensacao)>;
    // Records a posted (estorno false) or cancelled receipt for the integration.
    using TRegistra = std::function<void(qint64 origemId, qint64 titulo, bool estorno)>;

    // Posts the receipt typed on the title's `Baixa` and, when it was posted,
    // the compensations. A race lost to another workstation is run again
    // whole; any other failure rolls everything back, leaves the title and the
    // receipt in memory as they were, and reaches the caller. False when the
    // entity refused to post it.
    static bool Efetua(TfinCRec* titulo, const QList<TCompensacaoCRec>& compensacoes = {},
                       const TCompensa& compensa = {}, const TRegistra& registra = {});

    // Cancels the receipt of that key of the loaded title in one transaction;
    // failures roll back and arrive as "-Erro no cancelamento da Baixa !...".
    static bool Cancela(TfinCRec* titulo, qint64 baixa, const TRegistra& registra = {});

    // The value a compensation row offsets: what is left of the receipt after
    // the other deductions, at most the payable's balance. Not above 0 means
    // nothing is left to offset.
    static TKxDecimal ValorCompensacao(const TKxDecimal& valorRecebido, const TKxDecimal& outrasDeducoes,
                                       const TKxDecimal& saldoPagar);

    // Whether a receipt may still be cancelled, judged by its own account
    // movements: none, or one still open (situation 1 or 4, not reconciled).
    static bool PermiteCancelar(qint64 baixa);
    // Whether the title has a receipt written by a renegotiation (never cancelled here).
    static bool TemBaixaRenegociacao(qint64 titulo);
};
