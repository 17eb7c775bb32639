#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The billing steps the NF-e runs need from invoicing, which stands above this
// area: invoicing installs its implementation at start (tests install their
// own). Refusals raise with a "-" message, which ends the run.
class TFaturamentoNfe {
public:
    virtual ~TFaturamentoNfe() = default;

    // Bills an outgoing note that is still open (the pre-billing checks, a
    // number, its titles rebuilt when their sum differs from the note) and
    // answers its number; a note already billed answers its number unchanged.
    // Empty when the note was not billed.
    virtual QString FaturaNota(qint64 pkNota) = 0;
    // An incoming note of own emission may be sent only once received; the
    // refusal is written through `log` and "false" answered, else its number.
    virtual QString ValidaNotaEntrada(qint64 pkNota, const std::function<void(const QString&)>& log) = 0;
    // Cancels a note the authority denied, with the authority's reason; runs
    // after the NF-e record was committed.
    virtual void CancelaNotaDenegada(qint64 pkNota, const QString& motivo) = 0;
    // The commissions of a note just authorised, when the company generates
    // them on authorisation; runs after the protocol was committed, in a
    // transaction of its own. Nothing by default.
    virtual void GeraComissoesNota(qint64 pkNota) { Q_UNUSED(pkNota); }

    // The installed implementation; raises when none was installed.
    static TFaturamentoNfe& Instalado();
    static void Instala(TFaturamentoNfe* faturamento);  // not owned; nullptr uninstalls
};
