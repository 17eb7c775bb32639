#pragma once

#include "titulo.h"

#include "kxvalues.h"

#include <QList>
#include <QString>

#include <functional>

class TfinCRec;
class TPedidoNota;

// What one receipt of a receivable title settles (the row's values, its
// date being DTRECEBIMENTO) and how it is posted.
struct TValoresBaixaCRec : titulo::TLancamento {
    bool GeraMovimento = true;
    // The account movement is written as reconciled.
    bool Conciliado = false;
    // The return note a reversal comes from, named in the occurrence.
    TPedidoNota* NotaDevolucao = nullptr;
    // Not empty: the title's bank number, written once the receipt is posted.
    QString NumeroBancario;
};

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

    // The one door of a receipt of the loaded title, in the caller's
    // transaction (or one of its own): a new receipt row filled from
    // `valores`, its checks, and the posting (amounts, situation, occurrence,
    // link, advance, bank movement). Refused checks leave nothing written and
    // raise EBaixaRecusada; a title changed elsewhere since it was
    // loaded is refused too. False when the entity did not post it.
    static bool Baixa(TfinCRec* titulo, const TValoresBaixaCRec& valores);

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
