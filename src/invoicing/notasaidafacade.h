#pragma once

#include "notafacade.h"
#include "notasaidadao.h"

#include <QDate>

#include <functional>

class TDMImpressaoFiscalPrint;
class TKxDataSet;
class TKxDecimal;
class TNotaSaida;

// What the outgoing-note screens ask of the note queries and processes: each
// call hands its arguments on unchanged.
class TNotaSaidaFacade : public TNotaFacade {
public:
    TNotaSaidaFacade() = delete;

    // The note list of the session company, restricted to the salesman's
    // portfolio when his record asks for it.
    static TSqlComando SqlPesquisa(const QVector<TNotaSaidaDAO::TFiltroNotaSaida>& filtro = {});
    static TSqlComando SqlPedidosDaNota(int pkNota);
    static QString ListaStatus();
    static QString GetProximoNumeroNota(int empresa, const QString& serie);
    static TSqlComando SqlNotasEmitir(int empresa, const QString& serie, int clienteIni, int clienteFim,
                                      const QDate& dataIni, const QDate& dataFim);
    static TSqlComando SqlTitulosDaNota(int pkNota);
    static TSqlComando SqlItensDevolvidos(int pkItem);
    static TSqlComando SqlMaiorCompra(int empresa, int cliente);
    static TSqlComando SqlUltimaCompra(int empresa, int cliente);
    static TSqlComando SqlTotalEmCarteira(int empresa, int cliente);
    static TSqlComando SqlNotasCanceladas(int empresa, const QDate& dataIni, const QDate& dataFim);

    // --- Issue ------------------------------------------------------------
    // Every issue is one transaction that starts by locking the series
    // counter, so two workstations never take one number; the questions and
    // the print dialog come before it, the print after its commit (the page
    // reads the note as stored, with its number). An update conflict with
    // another workstation is retried whole; a failure leaves the note as it
    // is stored. A print that fails after the issue is said, and the note
    // stays issued.

    // Statuses 1, 2 and 9 may be printed; "-Status da Nota não permite impressão!" else.
    static void ValidaStatusImpressao(TNotaSaida* nota);
    // Asks whether to print and, if so, the print dialog; then issues. False
    // when the user cancelled the dialog (nothing changed).
    static bool Imprimir(TNotaSaida* nota);
    // The batch printing screen: issues and prints with the caller's choice.
    static void ImprimirComData(TNotaSaida* nota, const QString& layout, const QString& impressora,
                                const QString& tipoImpressora, int indiceImpressora, const QDate& dataEmissao);
    // The NF-e sending and batch printing screens; failures read
    // "Erro no faturamento da NF. " and the cause. With `imprime`, the RPS
    // is printed after the commit; its failure keeps the note issued.
    static void FaturarComNumero(TNotaSaida* nota, const QString& layout, const QString& impressora,
                                 const QString& tipoImpressora, int indiceImpressora, const QDate& dataEmissao,
                                 bool imprime);
    // Prints the note again through the print dialog; no billing, no status change.
    static void Reimprimir(TNotaSaida* nota, bool imprime1, bool imprime2, TDMImpressaoFiscalPrint* moduloFiscal,
                           bool dialogo);

    // --- Cancelling -------------------------------------------------------

    // Asks the reason, then cancels in one transaction with the income tax
    // the note accumulated.
    static void CancelaNota(TNotaSaida* nota);

    // --- Stock, copies and discounts ---------------------------------------

    // "-" with the products short in stock, before the print action.
    static void VerificaSaldoEstoque(TNotaSaida* nota);
    // A new note copied from the cancelled one the data set stands on, saved
    // in its own transaction; the new note's key.
    static int CopiaNotaCancelada(TKxDataSet* origem);
    // Mode "P": every item takes `valor` as its discount percentage; any other
    // mode spreads the value over the items by their share of the total.
    static void RateiaDesconto(TNotaSaida* nota, const QString& modo, const TKxDecimal& valor);

    // What the screens put in place at start; each is optional.
    struct THooks {
        // The reason dialog ("Definição do motivo"); false when not confirmed.
        std::function<bool(QString& motivo)> ObterMotivo;
        // A line of text asked of the user (caption, prompt); false when cancelled.
        std::function<bool(const QString& titulo, const QString& texto, QString& resposta)> PedeTexto;
        // The service e-invoice sending form, opened after a service note was
        // issued without printing when the company sends them automatically.
        std::function<void(TNotaSaida* nota)> EnviaNFSe;
        // The authority's page of an NF-e, by its access key.
        std::function<void(const QString& chave)> ConsultaNFe;
    };
    static THooks Hooks;
};
