#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>

class TKxConnection;
class TKxDataSet;
class TUnidadeFisica;

// What every area asks about stock: balances per place and date, what is free
// of reservations or still to arrive, the average cost, the default places of
// operations and products. Stateless: each call runs its own small query on
// the default connection, inside whatever transaction the caller has open, and
// commits nothing. Balances are in the product's stock unit.
class TEstoque {
public:
    // Balance on the date; place 0 or less sums the latest balance of every place.
    static TKxDecimal SaldoProduto(const QString& produto, int local, const QDate& data);
    // Balance less the reserved quantity, never below 0.
    static TKxDecimal SaldoDisponivel(const QString& produto, int local, const QDate& data);
    static TKxDecimal SaldoReservado(const QString& produto, int local, const QDate& data);
    // Still to arrive on purchase orders released for receipt (status 3 and 5)
    // generated up to the date, whose operation enters at the place (any place
    // when 0 or less).
    static TKxDecimal SaldoPedidosCompra(const QString& produto, int local, const QDate& data);

    // The place of the operation's first line (lowest key) of the posting type
    // ("E"/"S"); with a product, of the first such line at the product's
    // default place. 0 when none. tipoBaixa, when given, receives that line's
    // TIPOBAIXA ("N", "C", "P"; empty when no line).
    static int LocalEstoqueOperacao(int operacao, const QString& tipoLancamento, QString* tipoBaixa = nullptr,
                                    const QString& produto = QString());
    // Free balance at the operation's exit place, in the given unit (the stock
    // unit when none).
    static TKxDecimal SaldoDisponivelOperacao(const QString& produto, int operacao, const QDate& data,
                                              TUnidadeFisica* unidade);
    // The operation's place lines (tipolancamento, fk_localestoque, tipobaixa), open, by key.
    static std::unique_ptr<TKxDataSet> LinhasOperacaoFisica(int operacao);

    static int LocalEstoquePadrao(const QString& produto, int empresa);
    static bool ProdutoNoLocal(const QString& produto, int local);
    static bool PermiteEstoqueNegativo(const QString& produto);
    // Appends "Saldo em: <place>, é de: <free balance>" + CR LF per place of
    // the product in the session company; the text is not cleared first.
    static void SaldosPorLocal(const QString& produto, bool somentePositivo, QString& texto);

    // Average unit cost (four decimals) of the latest "CO" row up to the date; 0 when none.
    static TKxDecimal CustoMedio(int empresa, const QString& produto, const QDate& data);
    // The same, and the key of the cost row used (0 when none).
    static TKxDecimal CustoMedioComChave(int empresa, const QString& produto, const QDate& data, int& chave);

    static bool ExisteMovimento(int local, const QString& produto);
    static bool ExisteMovimentoControleInterno(int linhaControleInterno);
    // The place whose Referencia is the text, as text; empty when none.
    static void LocalPorReferencia(const QString& referencia, QString& local);

    // Raises the minimum-stock alert of the product at the place when its free
    // stock, with what is due on purchase orders, is at or below its minimum,
    // or re-arms it once above; in the caller's transaction.
    static void VerificaEstoqueMinimo(const QString& produto, int local);

    // Whether the product can move through the place lines of the operation
    // (itself on "N" lines and at its default place on "P" lines, each direct
    // component with its share on "C" lines): every place touched holds what
    // moves there, and every exit of what may not go negative is covered by
    // the balance at the server's date (the free balance with modo "D", the
    // physical one otherwise). False with the last failure found in mensagem.
    static bool ValidaBaixa(const QString& produto, int operacao, const TKxDecimal& quantidade, QString& mensagem,
                            const QString& modo);
    // Replaces the movements of one internal control line, in the caller's
    // transaction. On a refusal the line's earlier movements and cost rows
    // are already deleted: the caller rolls its transaction back.
    static void GeraMovimentoControleInterno(int linhaControleInterno);
    // Inserts one movement with every value bound and answers its new key,
    // which is also the first value after "Values (" of the statement handed
    // back in sql. The five source keys and the service-order item are a key
    // or "NULL"; a parent product "NULL" (or empty) is none.
    static qint64 InsereMovimento(int local, const QString& produto, const QString& unidade,
                                  const QString& controleInternoAdj, const QString& notaFiscal,
                                  const QString& recebimentoFisicoItem, const QString& inventarioAdj,
                                  const QString& pedidoItem, const QDateTime& data, const TKxDecimal& quantEntrada,
                                  const TKxDecimal& quantSaida, const QString& tipoLancamento,
                                  const TKxDecimal& vlrUnitario, const QString& documento, const QString& descricao,
                                  const QString& produtoPai, const QString& osItem, QString& sql);

    // Kept for the screens that hold an engine object; no operation reads it.
    void SetConnection(TKxConnection* connection) { m_connection = connection; }
    TKxConnection* Connection() const { return m_connection; }

private:
    TKxConnection* m_connection = nullptr;
};

// A quantity between a unit and the product's stock unit: with paraUnidade
// set, a stock-unit quantity turned into the unit; clear, a quantity in the
// unit turned into the stock unit. An empty unit code is the stock unit; a
// factor of 0 or less counts as 1; an unregistered unit is refused.
TKxDecimal ConverteQuantidadeUnidade(const QString& produto, const QString& unidade, bool paraUnidade,
                                     const TKxDecimal& quantidade);
