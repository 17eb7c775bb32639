#pragma once

#include "titulo.h"

#include "kxvalues.h"

#include <QList>

class TfinCPag;
class TNotaSaida;

// What one write-off of a payable title settles (the row's values, its date
// being DTPAGAMENTO) and how it is posted.
struct TValoresBaixaCPag : titulo::TLancamento {
    bool GeraMovimento = true;
    // A return note being cancelled makes the posting subtract.
    TNotaSaida* NotaDevolucao = nullptr;
};

// A receivable of the supplier offset against a payment.
struct TCompensacaoCPag {
    qint64 TituloReceber = 0;
    TKxDecimal Valor;
};

// The posting of the write-off typed on the payables write-off screen: the
// payment of the title and the settlements of the supplier's receivables it
// offsets, in one transaction that is run again whole when it loses a race on
// an account balance. Either all of it is written or nothing is.
class TBaixaCPagHandle final {
public:
    TBaixaCPagHandle() = delete;

    // Posts the pending write-off of the loaded title (its DocBaixa row, in
    // edit or inserted) and settles each receivable by its offset value
    // (form 170, no account movement). False when the title's posting made
    // no write-off. Any failure rolls back everything and leaves the typed
    // write-off in memory as it was.
    static bool Efetua(TfinCPag* titulo, const QList<TCompensacaoCPag>& compensacoes = {});

    // A write-off of the loaded title from its values, in the caller's
    // transaction (or one of its own): the new row, its checks and the
    // posting. Refused checks leave nothing written and raise EBaixaRecusada.
    static bool Baixa(TfinCPag* titulo, const TValoresBaixaCPag& valores);

    // Posts the stored write-off `baixa` of the loaded title that waits for
    // its cheque or borderô, in the caller's transaction: the document's
    // emission settles it. False when the write-off is not found.
    static bool BaixaPendente(TfinCPag* titulo, qint64 baixa, bool geraMovimento = false);

    // The part of one receivable a payment can still offset: what the
    // payment leaves after the other deductions, at most the receivable's
    // balance, in cents. 0 or less when nothing is left.
    static TKxDecimal ValorCompensacao(const TKxDecimal& valorPago, const TKxDecimal& outrasDeducoes,
                                       const TKxDecimal& saldoReceber);

    // Settles one receivable by an offset, in the caller's transaction: a
    // gross receipt of the offset whose net is zero, without account movement.
    static void CompensaTituloReceber(const TCompensacaoCPag& compensacao);

    // The open or part-paid title of the company a user typed: its ID, or
    // else its document number when a single such title has it. 0 when none.
    static qint64 TituloParaBaixa(const QString& informado, int empresa);
};
