#pragma once

#include "notafacade.h"

#include <QString>

class TNotaEntrada;

// The one door the incoming-note screens and wizards use to receive, cancel
// and print an incoming note. Each receipt and each cancel is one transaction:
// any failure rolls back everything and the note is read again as stored.
// Another workstation's change met on the way is retried a few times when
// no dialog or question ran inside; otherwise it is reported with a "-"
// message. Each returns 0 or raises.
class TNotaEntradaFacade : public TNotaFacade {
public:
    TNotaEntradaFacade() = delete;

    static int ProcessaRecebimentoFisico(TNotaEntrada* nota);
    static int ProcessaRecebimentoFiscal(TNotaEntrada* nota);
    // A note dated on or before the latest closing of the books is cancelled
    // by reversal postings, any other by deleting its postings.
    static int CancelaRecebimentoFisico(TNotaEntrada* nota);
    static int CancelaRecebimentoFiscal(TNotaEntrada* nota);
    // Numbers (when it has no number yet) and prints a note of own issue; the
    // print dialog is asked before the transaction, cancelling it changes nothing.
    // The print comes after the commit; a print that fails keeps the number
    // and is said.
    static int Imprimir(TNotaEntrada* nota);
    static int Reimprimir(TNotaEntrada* nota, bool preview);
    // The note's instalments written into its custom instalment rows.
    static int GeraPagamentoCustomizado(TNotaEntrada* nota);

    static QString GetStatusList();
    static TSqlComando SQLPedidosDaNota(int pkNota);
    static TSqlComando SQLNotas();
    static TSqlComando SQLTitulosNota(int pkNota);
    static QString GetProximoNumero(int empresa, const QString& serie);

    // How often a transaction that met another workstation's change is run.
    static constexpr int TentativasConflito = 3;
};
