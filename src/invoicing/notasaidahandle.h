#pragma once

#include "notahandle.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

class TCliForEndereco;
class TDMImpressaoFiscalPrint;
class TItemPedidoNota;
class TEntidadeCustom;
class TNota;
class TCertificadoA1;
struct TNfeConfiguracaoWs;
class TNotaSaida;
class TfinCRec;

// Processes of outgoing notes, as class methods. None starts or commits a
// transaction: billing and cancelling hold them in theirs.
class TNotaSaidaHandle final : public TNotaHandle {
public:
    TNotaSaidaHandle() = delete;

    // The note statuses for a search form's option list: the keys joined by
    // ",", then ";", then the descriptions joined by ",", in the table's
    // order ("1,2;Digitada,Emitida"); ";" when there is none.
    static QString ListaStatus();

    // --- Receivable titles ------------------------------------------------

    // One title per instalment, with the withheld taxes deducted and recorded,
    // the apportionment, and the settlements of titles absorbed by deductions
    // or paid through a card operator. `regeracao`: the titles of a note
    // already billed are made again.
    static void GeraTitulos(TNota* nota, bool regeracao);
    // Complement notes: the complemented value spread over the instalments.
    static void GeraTitulosComplemento(TNota* nota);
    // A tax row on the new title, when the amount is not 0.
    static void GravaImpostoTitulo(TfinCRec* titulo, int imposto, const TKxDecimal& valor);

    // --- Income tax accumulated per client and day ------------------------

    static void GravaImpostoRendaAcum(TNota* nota);
    static TKxDecimal GetIrAcumuladoDia(TNota* nota);
    static TKxDecimal GetIrPendente(TNota* nota);
    static bool IrPendenteAcimaMinimo(TNota* nota);
    static void RetemImpostoRendaAcum(TNota* nota);
    static void AtualizaBaseIrAcumulado(TNota* nota);
    static void EstornaImpostoRendaAcum(int pkNota);

    // --- Issue and billing ------------------------------------------------

    // Bills a typed (1) or generated (9) note in the caller's transaction:
    // number, emission stamp, stock, withheld taxes, titles, billed
    // quantities, referenced notes, commissions. Any other status is refused,
    // so a note is never billed twice.
    static void Faturar(TNotaSaida* nota, const QString& numero, const QDate& dataEmissao);
    // Status 3, the emission date and the server's time.
    static void MarcaFaturada(TNotaSaida* nota, const QDate& dataEmissao);
    // Status 2.
    static void MarcaEmitida(TNotaSaida* nota);
    // After Faturar: the series counter moves past the note's number (the
    // number recorded as used), the note is printed unless `indiceImpressora`
    // is -2, gets status 2 and, for a service operation, its RPS number. The
    // print reads the stored note in a transaction of its own: the issues
    // print after their commit and pass -2 here.
    static void ConcluiImpressao(TNotaSaida* nota, const QString& layout, const QString& impressora,
                                 const QString& tipoImpressora, int indiceImpressora);
    static void ImprimeNota(TNotaSaida* nota, const QString& layout, const QString& impressora,
                            const QString& tipoImpressora, int indiceImpressora, bool imprime1, bool imprime2,
                            TDMImpressaoFiscalPrint* moduloFiscal);
    // The workflow occurrences of an issued note (types 35, 55, 50), after
    // the commit.
    static void GeraOcorrenciasEmissao(TNotaSaida* nota);

    // --- Cancelling -------------------------------------------------------

    // In the caller's transaction: 1 or 9 become 10, 2 or 3 become 4 with the
    // billing undone (reversed when the period is already closed).
    static void Cancelar(TNotaSaida* nota, const QString& motivo);
    static void CancelaNotaAberta(TNotaSaida* nota, const QString& motivo);
    static void CancelaNotaFechada(TNotaSaida* nota, const QString& motivo);
    static void MarcaCanceladaNaoFaturada(TNotaSaida* nota, const QString& motivo);
    static void MarcaCancelada(TNotaSaida* nota, const QString& motivo);
    static void CancelaTitulos(TNotaSaida* nota);
    static void EstornaTitulos(TNotaSaida* nota);
    // Cancels the payables of the note's commissions and deletes them, both
    // those linked to its items and those linked to the note itself.
    static void EstornaComissoes(TNotaSaida* nota);
    // The NF-e cancelling event at the authority, then, on its acceptance,
    // every local change in one transaction.
    static void CancelaNFe(TNotaSaida* nota);
    static void ValidaTitulosCancelamento(TNotaSaida* nota);
    static QString ExtraiProtocolo(const QString& resposta);
    static QString ExtraiMotivo(const QString& resposta);
    static int PosicaoTexto(const QString& texto, const QString& em);
    static QString GetSerie(const QString& serie);

    // --- Checks before and during issue -----------------------------------

    // Raised when the lot screen of billing or of the end reports a
    // failure; the transaction rolls back.
    static const QString MsgFalhaLotesFaturamento;
    static const QString MsgFalhaLotesImpressao;

    // What the screens above this area lend it: the client register opened
    // on the client whose addresses must be fixed, modally.
    struct THooks {
        std::function<void(TNota* nota, int cliente)> AlteraCadastroCliente;
    };
    static THooks Hooks;

    // The client must have one default address per kind; asks whether to
    // fix the register and checks again, and raises (without "-") when not.
    static void ValidaEnderecosCliente(TNota* nota);
    static QString VerificaCadastroCliente(TNota* nota);
    static QString VerificaEnderecoDefault(TCliForEndereco* enderecos);
    // Refuses the items whose goods are not in stock; what the order behind
    // an item reserved counts as available to it.
    static void VerificaSaldoEstoque(TNota* nota);
    static bool AlertaComissao(TNota* nota, bool comissaoPorNota);
    static bool PossuiVendedores(int pkNota, bool comissaoPorNota);
    static bool PossuiCfopComissao(TNota* nota);
    static void RecalculaNotaGravaLog(TNota* nota);
    static void ValidaProdutosLocalEstoque(TNota* nota);
    // Simples Nacional: the item takes its formula's CSOSN until the
    // company's billing of the year passes its ceiling.
    static void VerificaTetoSimples(TItemPedidoNota* item);

    // --- Returns and referenced notes ---------------------------------------

    static void AtualizaNotasReferenciadas(TNota* nota);
    static void EstornaNotasReferenciadas(TNota* nota);
    // An incoming note returned goods of this outgoing note: its status
    // follows the returned quantities, then its orders (atualizaPedidos) or
    // its titles do. Saves the outgoing note.
    static void ProcessaDevolucao(TNota* nota, TNota* notaEntrada, bool atualizaPedidos);
    static void AtualizaStatusDevolucao(TNota* nota, bool devolucao, bool transferencia, bool beneficiamento);
    static void MarcaDevolvidaParcial(TNota* nota);
    static void MarcaDevolvidaTotal(TNota* nota);
    static void MarcaRetornadaParcial(TNota* nota);
    static void MarcaRetornadaTotal(TNota* nota);
    static void MarcaTransferidaParcial(TNota* nota);
    static void MarcaTransferidaTotal(TNota* nota);
    static void CancelaTitulosComAviso(TNota* nota, TNota* notaEntrada);

    // --- Automatic messages -------------------------------------------------

    // The standard messages of the items' CFOPs and formulas and of the
    // client, each once; `atualiza` first drops the automatic lines.
    static void GeraMensagens(TNota* nota, bool atualiza);
    static void RemoveMensagensAutomaticas(TNota* nota);
    static bool LocalizaMensagem(TNota* nota, int mensPadrao);
    static void IncluiMensagemPadrao(TNota* nota, int mensPadrao);

    // --- Copy, discount and pre-billing summary ------------------------------

    // A new outgoing note from the cancelled note the data set stands on (the
    // columns of TNotaSaidaFacade::SqlNotasCanceladas), saved in the caller's
    // transaction; answers its key.
    static int CopiaNotaCancelada(TKxDataSet* origem);
    // Mode "P": every item gets the percentage; otherwise the value is spread
    // by each item's share of the goods and services total.
    static void RateiaDesconto(TNota* nota, const QString& modo, const TKxDecimal& valor);
    // The pre-billing rows of the contract and billing date behind the note's
    // current item, open; null when the item came from no pre-billing.
    static std::unique_ptr<TKxDataSet> ResumoPreFaturamento(TNota* nota);

    // --- NF-e cancelling event ----------------------------------------------

    // What the authority answered to a cancelling event.
    struct TRetornoCancelamentoNFe {
        bool Cancelada = false;     // registered (135, 155) or found cancelled (101, 151)
        bool JaCancelada = false;   // the cancelling protocol was stored before: nothing was sent
        QString cStat;
        QString Protocolo;          // the cancelling protocol
        QString Motivo;             // the authority's reason, for the user
        QByteArray Resposta;        // the answer, to store in Xml_Cancelamento
        QDateTime DataHrCancel;     // the event's moment
    };
    // Builds the cancelling event of the note's NF-e (the company state's
    // time zone), signs, checks and sends it and, when it was not registered,
    // asks the authority how the note stands. Writes nothing to the database:
    // the caller stores the answer and cancels the note in one transaction.
    static TRetornoCancelamentoNFe TransmiteCancelamentoNFe(TNota* nota, const QString& justificativa);
    // The same with a given certificate and authority (the session
    // company's otherwise).
    static TRetornoCancelamentoNFe TransmiteCancelamentoNFe(const TCertificadoA1& certificado,
                                                            const TNfeConfiguracaoWs& configuracao, TNota* nota,
                                                            const QString& justificativa);
    // The envEvento of a cancelling, unsigned.
    static QByteArray MontaEventoCancelamento(const QString& chave, const QString& protocolo,
                                              const QString& justificativa, const QDateTime& momento,
                                              const QString& uf, const QString& cnpj, bool homologacao);
};
