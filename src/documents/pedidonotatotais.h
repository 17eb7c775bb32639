#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>

#include <functional>

class TPedidoNota;

// The totals run of an order or note: every item's totals, expense shares,
// taxes and accounting value, the header's totals, weights and tax row, the
// withheld-IR minimum and the fiscal messages the system writes itself. The
// header's CalculaTotais hands its work to it.
class TPedidoNotaTotais final {
public:
    // Processes the run calls, each skipped while it is empty: the IR
    // accumulation belongs to an area above this one; the tax-transparency
    // rates come from this area's own look-up unless a caller replaces it.
    struct THooks {
        // The current item's tax-transparency rates (servico: a service item).
        std::function<void(TPedidoNota* pedidoNota, bool servico)> AliquotasIbpt;
        // Records the outgoing note's withheld IR in the IR accumulation.
        std::function<void(TPedidoNota* pedidoNota)> AcumulaIR;
    };
    static THooks Hooks;

    static void CalculaTotais(TPedidoNota* pedidoNota);

    // A header amount spread over the items as the run spreads freight,
    // insurance and other expenses: by the company's rule (weight, quantity of
    // the goods or gross total), in cents, the last weighed item taking the
    // rest. One share per item, in the items' order; all 0 with no rule, no
    // weight or no amount.
    static QVector<TKxDecimal> RateioDespesa(TPedidoNota* pedidoNota, const TKxDecimal& valor);

    // Outgoing notes with a client's CPF/CNPJ: a withheld IR not above the
    // company's minimum is dropped from the header and from every item.
    static void AplicaValorMinimoIR(TPedidoNota* pedidoNota);

    // The fiscal messages (kind "4") of the document: the run deletes the old
    // ones once, then each generator appends its own after those already
    // written, so that a note meeting several rules keeps them all.
    static void ApagaMensagensFiscais(TPedidoNota* pedidoNota);
    static void GeraMensagemSubstTrib(TPedidoNota* pedidoNota, const TKxDecimal& valor);
    static void GeraMensagensZFM(TPedidoNota* pedidoNota, const TKxDecimal& aliqIcms, const TKxDecimal& aliqPis,
                                 const TKxDecimal& aliqCofins);
    static void AjustaImpostosZFM(TPedidoNota* pedidoNota);
    static void GeraMensagensSimples(TPedidoNota* pedidoNota);

    // "1.234,56": the format of values in messages.
    static QString FormataValor(const TKxDecimal& valor);
    // A rate as plain text: "18", "2,5".
    static QString FormataAliquota(const TKxDecimal& aliquota);
};
