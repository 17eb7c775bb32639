#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class TKxConnection;
class TKxDataSet;
class TNota;
class TNotaSaida;

// The SQL layer of outgoing notes: class methods without state. Every value
// reaches the SQL as a bound parameter.
//
// Numbering. A note number is given inside the transaction that saves the
// note, never from a generator (a rollback would use it up):
//   1. the caller starts the transaction;
//   2. SelecionaSerieComLock locks the (company, series) counter row, so a
//      second workstation waits until this transaction ends; n := PROXIMANOTA;
//   3. while NumeroJaUsado(company, series, n), n := n + 1;
//   4. the note is billed with n formatted "000000";
//   5. AvancaNumeroSerie (or AvancaNumeroSerieDireto with the note's key)
//      moves the counter past n and records n as used by the note;
//   6. the caller commits; on any error it rolls back and nothing is used up.
// A number recorded as used by one note can never be given to another: the
// database refuses it, and the second issue rolls back whole.
//
// The methods that read a counter to use or advance it lock the row in the
// caller's transaction and refuse to run outside one. A connection left null
// means the default connection.
class TNotaSaidaDAO final {
public:
    TNotaSaidaDAO() = delete;

    // ---- Numbering

    // PROXIMANOTA of the company's series formatted "000000"; "000000" when
    // the company has no counter row of the series or the counter is null.
    // Inside a transaction the row is locked as SelecionaSerieComLock does,
    // since the number read there is about to be used; outside one it is only
    // shown.
    static QString GetProximoNumeroNota(int empresa, const QString& serie, TKxConnection* conexao = nullptr);

    // The counter row of the company's series (PK_SERIENOTAEMPRESA,
    // PROXIMANOTA), open, locked until the caller's transaction ends; empty
    // when the company has no row of the series. When another workstation
    // holds the row, this waits for it and then reads the number it left.
    static std::unique_ptr<TKxDataSet> SelecionaSerieComLock(int empresa, const QString& serie,
                                                            TKxConnection* conexao = nullptr);

    // Steps 2 and 3 above: the first free number from the series' counter
    // (1 when it is null or below 1), formatted, with the counter row locked
    // until the caller's transaction ends; "" when the company has no counter
    // row of the series.
    static QString ProximoNumeroLivreComLock(int empresa, const QString& serie, TKxConnection* conexao = nullptr);

    // The number is taken in the company's series: recorded as used, or
    // carried by an own-issue note of the company in the series (an outgoing
    // note, or an incoming note issued by the company itself), cancelled
    // ones included.
    static bool NumeroJaUsado(int empresa, const QString& serie, const QString& numero,
                              TKxConnection* conexao = nullptr);

    // After a note has been numbered: the counter of its company and series
    // moves to its number + 1 (never back), its number is recorded as used
    // by it, and a series that follows the note's series gets the note's
    // number itself as its next number. A number that is not a positive
    // integer is refused ("-Número de nota inválido para a série: "), and a
    // number another note already took is refused; either way nothing changes.
    static void AvancaNumeroSerie(TNota* nota);
    static void AvancaNumeroSerie(int empresa, const QString& serie, const QString& numero, qint64 pedidoNota,
                                  TKxConnection* conexao = nullptr);

    // The counter of the company's series moves to numero + 1 (never back) and
    // numero is recorded as used, by `pedidoNota` when given (0: by no note
    // known yet; the first note that records the number claims it). Errors
    // reach the caller, whose transaction must then roll back; other than
    // refusals they read "Houve um erro ao salvar o número da Nota. " first.
    static void AvancaNumeroSerieDireto(int numero, const QString& serie, int empresa, qint64 pedidoNota = 0,
                                        TKxConnection* conexao = nullptr);

    // The service receipt number of a saved note: the company's "RPS" counter
    // (when it has one above 0; numbers recorded as used are passed over)
    // goes into the note's NUMERORECIBO, is recorded as used, and the counter
    // moves past it. Answers the number given, 0 when none.
    static int NumeraRPS(TNota* nota);
    static int NumeraRPS(int empresa, qint64 pedidoNota, TKxConnection* conexao = nullptr);

    // The series whose FK_SERIE names this one; "" when none.
    static QString GetSerieSeguinte(const QString& serie, TKxConnection* conexao = nullptr);

    // MODELODOCTO and SERIE of a series.
    static TSqlComando GetModeloSerie(const QString& serie);

    // The text of a note number: at least six digits, zero-padded.
    static QString FormataNumero(qint64 numero);

    // ---- Queries of outgoing notes
    // The builders answer the text with its ":NAME" parameters and the values
    // to bind; nothing given is pasted into the text.

    // How a condition of the note list compares its column with the value.
    enum TComparacaoFiltro {
        cfIgual,
        cfDiferente,
        cfMenor,
        cfMaior,
        cfMenorIgual,
        cfMaiorIgual,
        cfIniciaCom,  // text columns only
        cfContem,     // text columns only, without regard to case
    };
    // A condition of the note list on one of its columns, named by caption
    // ("Número", "Nome Cliente", ...) or column; the value is checked for the
    // column's type and bound. Text compares without regard to case.
    struct TFiltroNotaSaida {
        QString Coluna;
        TComparacaoFiltro Comparacao = cfIgual;
        QVariant Valor;
    };

    // The note list of the session company, restricted to the user's
    // portfolio when his salesman record asks for it; every condition joined
    // with AND. An unknown column or a value of the wrong type is refused.
    static TSqlComando SqlNotasSaida(const QVector<TFiltroNotaSaida>& filtro = {});
    static TSqlComando SqlStatusNotaSaida();
    static std::unique_ptr<TKxDataSet> GetStatusNotaSaida();
    // Notes awaiting issue (status 1 or 9); an invalid date or a client 0
    // leaves its end of the range open.
    static TSqlComando SqlNotasParaImpressao(int empresa, const QString& serie, int clienteIni, int clienteFim,
                                             const QDate& dataIni, const QDate& dataFim);
    // The latest emission date of the series' notes past typing; invalid when none.
    static QDate GetDataLimiteSerie(int empresa, const QString& serie);
    static TSqlComando SqlNotasCanceladasPeriodo(int empresa, const QDate& dataIni, const QDate& dataFim);
    // The company's issued notes (status 2) of the series and day that the
    // tax authority never received (no receipt nor protocol on the note or
    // its NF-e): PK_PEDIDONOTA, NUMERO, DATAEMISSAO, NOME, TOTALGERAL, by
    // number; with `somenteContratos`, only notes with an item of a contract.
    static TSqlComando SqlNotasARenumerar(int empresa, const QString& serie, const QDate& emissao,
                                          bool somenteContratos);
    static TSqlComando SqlDadosNotaCopia(int pkNota);
    static TSqlComando SqlItensNotaCopia(int pkNota);
    // Issued notes whose numbers lie between the bounds, compared as text.
    static TSqlComando SqlNotasPorNumero(const QString& numeroIni, const QString& numeroFim, int empresa);
    static TSqlComando SqlPedidosDaNota(int pkNota);
    static TSqlComando SqlDevolucoesDoItem(int pkItem);
    static TSqlComando SqlUltimaCompra(int empresa, int cliente);
    static TSqlComando SqlMaiorCompra(int empresa, int cliente);
    static TSqlComando SqlTotalEmCarteira(int empresa, int cliente);
    static TSqlComando SqlMensagens(int pkNota);
    // The standard messages of a comma-separated key list; an element that
    // is not an integer is refused, an empty list gives no row.
    static TSqlComando SqlMensPadrao(const QString& lista);
    static TSqlComando SqlCentrosCustoItem(int pkItem);
    static TSqlComando SqlPreFatItemNota(int pkItemNota);
    // The pre-billing of the note's current item.
    static TSqlComando SqlPreFaturamentoItem(TNotaSaida* nota);
    static TSqlComando SqlPreFaturamento(int pkPreFaturamento);
    static TSqlComando SqlPreFatContrato(int pkContratoServico, const QDate& dataFaturamento);
    static TSqlComando SqlTitulosDaNota(int pkNota);
    static TSqlComando SqlTitulosNaoSituacao1(int pkNota);
    static TSqlComando SqlComissoesDaNotaPagas(int pkNota);
    static TSqlComando SqlVendedoresNota(int pkNota, bool doCabecalho);
    static TSqlComando SqlAliqISS(int pkNota);
    static TSqlComando SqlRegistrosLoteItem(const QString& produto, int pkNota);
    static bool NotaTemLoteDoPedido(int pkNota);
    static TSqlComando SqlDadosNFe(int pkNota);
    // 0 when no item of the note came from a contract.
    static int GetContratoDaNota(int pkNota);
    // The contact of the note a receivable title comes from; "" when none.
    static QString GetEmailContatoTitulo(int pkCRec);
    static QString GetCelularContatoTitulo(int pkCRec);
    static bool PossuiImpostoRetido(int pkNota);

    // Income tax of service notes accumulated per company, day and client root.
    static TSqlComando SqlIRAcumuladoDia(TNota* nota);
    // Over every accumulation status; the server's date when the note has none.
    static TSqlComando SqlIRAcumuladoDiaTodos(TNota* nota);
    // The caller binds emp, cli and Pedido.
    static TSqlComando SqlImpostoRendaAcumParam();
    static TSqlComando SqlApagaIRAcumNota(int pkNota);
    // Retains the day's pending rows of this note and the earlier ones.
    static TSqlComando SqlRetemIRAcum(TNota* nota);
    static TSqlComando SqlIRAcumNota(TNota* nota);
    static TSqlComando SqlIRAcumEmpresaNota(TNota* nota);
    static TSqlComando SqlEstornaIRRetido(int pkNota);
    static TSqlComando SqlIRRetidoPorNota(int pkNota);

    // Sentido 1 outgoing notes, 0 own-issue incoming notes, 2 both; modo 0 to
    // 2 valid notes (all, totals of 1000 or more, below 1000), else cancelled.
    static TSqlComando SqlNFP(int modo, int sentido, const QDate& dataIni, const QDate& dataFim);
    static TSqlComando SqlItensNFP(int pkNota, int sentido);
};
