#pragma once

#include "notahandle.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class TNotaEntrada;
class TNotaSaida;
class TfinCPag;
class TCertificadoA1;
struct TNfeConfiguracaoWs;

// Processes of incoming notes, as class methods: the physical receipt (stock
// and purchase orders), the fiscal receipt (own-issue number, withheld taxes,
// payable titles), their cancelling, the rules the note and its items run
// when posted, the copy of a note and the freight bill's share of the goods'
// average cost. None starts or commits a transaction: the facade holds each
// receipt and each cancel in one.
class TNotaEntradaHandle final : public TNotaHandle {
public:
    TNotaEntradaHandle() = delete;

    // Statuses of an incoming note (NOTAENTRADASTATUS).
    enum TStatusNotaEntrada : int {
        StDigitada = 1,
        StRecebidaFisico = 2,
        StRecebidaFiscal = 3,
        StRecebida = 4,
        StCancelada = 5,
        StDevolvidaTotal = 6,
        StDevolvidaParcial = 7,
        StRetornadaTotal = 8,
        StRetornadaParcial = 9,
        StTransferidaParcial = 10,
        StTransferidaTotal = 11,
        StCanceladaSemNumero = 12,
    };

    // Dialogs the receipt opens, installed by the screens. Without one the
    // receipt goes on with what is stored (a freight bill must then already be
    // linked to its notes).
    struct THooks {
        // The freight-bill link screen, modal, on the freight bill.
        std::function<void(TNotaEntrada* conhecimento)> VinculaConhecimento;
    };
    static THooks Hooks;
    // How many dialogs the receipts opened so far: a transaction that saw
    // one is not repeated silently after another workstation's change.
    static int DialogosAbertos();

    // --- Receipts and cancels ---------------------------------------------

    // Goods into stock and the purchase orders behind them; status 2, or 4
    // after the fiscal receipt. Movements of an earlier receipt are removed
    // first, in the same transaction.
    static void ProcessaRecebimentoFisico(TNotaEntrada* nota);
    // Own-issue number under the series lock, withheld taxes, payable titles;
    // status 3, or 4 after the physical receipt.
    static void ProcessaRecebimentoFiscal(TNotaEntrada* nota);
    // Cancelling the note in a closed period: reversal postings.
    static void CancelaNotaEstorno(TNotaEntrada* nota);
    // Cancelling the note in an open period: its postings are deleted.
    static void CancelaNotaExclusao(TNotaEntrada* nota);
    // Undoing the fiscal receipt: titles reversed (closed period) or cancelled.
    static void CancelaFiscalEstorno(TNotaEntrada* nota);
    static void CancelaFiscalExclusao(TNotaEntrada* nota);
    // The latest closing date of the books; invalid when none.
    static QDate UltimoFechamento();
    // The cancel that suits the note's date: by reversal postings when it lies
    // on or before the latest closing, by deleting its postings otherwise.
    static void CancelaRecebimentoFisico(TNotaEntrada* nota);
    static void CancelaRecebimentoFiscal(TNotaEntrada* nota);

    // --- NF-e of own issue --------------------------------------------------

    // Cancels the note's NF-e at the tax authority, then, in one transaction,
    // stores the answer and undoes what the note's receipts did (the fiscal
    // half first). Asks the question and the justification; a refusal by the
    // authority changes nothing. The session company's certificate and
    // authority, or the given ones.
    static void TransmiteCancelamentoNFe(TNotaEntrada* nota);
    static void TransmiteCancelamentoNFe(const TCertificadoA1& certificado, const TNfeConfiguracaoWs& configuracao,
                                         TNotaEntrada* nota);

    // The outgoing notes this note returns, processes or transfers follow its
    // quantities. On a cancel (`estorno`) the returned quantities and statuses
    // are taken back, but the receivable titles the receipt wrote off stay as
    // they are: they were settled once, and cancelling them again would take
    // the returned value off a second time.
    static void AtualizaNotasDevolvidas(TNotaEntrada* nota, bool estorno);
    // The status of this note after an outgoing note returned, processed or
    // transferred some of its items; the note is saved.
    static void AtualizaNotaDevolvidaPorSaida(TNotaEntrada* nota, TNotaSaida* saida);
    // Writes the status with validation off (posted, not saved).
    static void AtribuiStatus(TNotaEntrada* nota, int status);
    // The statuses as "keys;descriptions", each part joined by ",".
    static QString ListaStatus();

    // The note's number from the series counter, locked until the caller's
    // transaction ends; the number is recorded as used by the note.
    static QString NumeraEmissaoPropria(TNotaEntrada* nota);

    // --- Payable titles ---------------------------------------------------

    // One title per instalment, net of the withheld taxes, and one title per
    // withheld tax payable to the tax's creditor.
    static void GeraTitulosContasPagar(TNotaEntrada* nota);
    static void GeraTitulosImportacao(TNotaEntrada* nota);
    // A withheld-tax row on the supplier's title when the value is not 0.
    static void GravaImpostoTitulo(TfinCPag* titulo, int imposto, const TKxDecimal& valor);
    static void CancelaTitulos(TNotaEntrada* nota);
    static void EstornaTitulos(TNotaEntrada* nota);

    // --- Rules, copy and freight bills ------------------------------------

    // A supplier-product row for each bought product the supplier never sold
    // the company before.
    static void RegistraFornecedorProduto(TNotaEntrada* nota);
    // The note's tax totals of an import note, summed from its items.
    static void TotalizaImpostosImportacao(TNotaEntrada* nota);
    // No other note of the supplier and series, cancelled ones aside, has the number.
    static bool NumeroDisponivel(TNotaEntrada* nota);
    // A new note in `destino` filled from the stored note `origem`; the key of
    // the new note. The caller saves it.
    static QVariant CopiaNota(const QVariant& origem, TNotaEntrada* destino);
    // The rates an item of an import operation takes when the note did not
    // come from the supplier's XML: IPI from the classification's import rate,
    // ICMS from the formula's ICMS class for the state of the note's
    // commercial address (unchanged when the class has no rate there).
    static void AplicaAliquotasImportacao(TItemNota* item, TNotaEntrada* nota);
    // The freight bill's link rows into the data set (closed first), open.
    static void AbreLinksConhecimento(int conhecimento, TKxDataSet* links);

    // One item a freight bill carried and its share of the freight.
    struct TParteFrete {
        QString Produto;
        TKxDecimal Medida;       // quantity or gross weight, by the preference
        TKxDecimal Quantidade;
        TKxDecimal Parte;        // in cents
        TKxDecimal ParteUnitaria;
    };
    // Spreads `valor` over the items by their measure: each share in cents,
    // the rest of the rounding on the largest one, so the shares add up to the
    // value; the unit share is the share over the item's quantity. Items
    // without measure take nothing; nothing at all when no item has one.
    static void RateiaFrete(const TKxDecimal& valor, QVector<TParteFrete>& partes);
    // The freight bill's value spread over the items of all the notes it
    // carried and posted as one freight cost per item into its product's
    // average cost. `notas` are the carried notes' keys.
    static void ApropriaFreteConhecimento(TNotaEntrada* conhecimento, const QVector<int>& notas);
};
