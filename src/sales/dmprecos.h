#pragma once

#include "kxvalues.h"

#include <QObject>
#include <QString>

#include <functional>

class TKxDataSet;
class TKxDataSource;

// The price data module: the price table being edited with its prices, the
// promotions with their tables and products, cost prices, and the history of
// price changes (FATTABPRECOLOG) with the product's change date. The price
// tables and promotions screens bind to it; the client register writes its
// price history through it too. Writes run inside the caller's transaction
// when one is open, else in one of their own.
class TDmPrecos final : public QObject {
    Q_OBJECT
public:
    explicit TDmPrecos(QObject* owner = nullptr);
    ~TDmPrecos() override;

    TKxDataSet* qTabPreco;
    TKxDataSet* qFatPrecoVenda;
    TKxDataSet* qFatTabPromocao;
    TKxDataSet* qFatPrecoPromProd;
    TKxDataSet* qFatTabPromAdj;
    TKxDataSet* qFatPrecoCusto;
    TKxDataSet* qTabPrecoLog;
    TKxDataSet* qFatProduto;

    TKxDataSource* dsTabPreco;
    TKxDataSource* dsFatPrecoVenda;
    TKxDataSource* dsFatTabPromocao;
    TKxDataSource* dsFatPrecoPromProd;
    TKxDataSource* dsFatTabPromAdj;
    TKxDataSource* dsFatPrecoCusto;

    // Asks a line of text (caption, prompt, text in and out); false when the
    // user gave up. The screens library installs the dialog; without one the
    // answer is empty.
    static std::function<bool(const QString& caption, const QString& prompt, QString& texto)> PedeTexto;

    // Asks why the price changed and writes the history row of the product
    // with its former value, for the table `Chave` (PorTabela) or the client
    // `Chave`. An empty reason asks whether to give up: Yes writes nothing
    // and answers false, No asks the reason again.
    bool RegistraHistoricoPreco(bool PorTabela, const QString& Produto, const TKxDecimal& ValorAnterior, int Chave);
    // The two halves of RegistraHistoricoPreco, for a register that asks when
    // the price row is posted and writes with its own save: the reason (false
    // when the user gave up), and the history row itself.
    bool PedeHistoricoPreco(QString& historico);
    void GravaHistoricoPreco(bool PorTabela, const QString& Produto, const TKxDecimal& ValorAnterior, int Chave,
                             const QString& historico);
    // Stamps the product's change date with the server's date. A product that
    // does not exist is told and answers false.
    bool AtualizaDataAlteracaoProduto(const QString& Produto);

    // Every price of the open table times (1 + percent / 100), unrounded,
    // posted to the price set (saved with the table).
    void ReajustaPrecos(const TKxDecimal& percentual);
    // A new table made from the table `origem`: its description with
    // "(Copia)", its index, fixed currency value, ICMS and calculation flags,
    // and every price with both tolerances times (1 + percent / 100); saved
    // whole. The table row being inserted is taken when there is one. False,
    // and nothing made, when the source has no prices.
    bool CopiaTabela(int origem, const TKxDecimal& percentual);

    // Reads a typed percentage: "." counts as the decimal comma, and what is
    // no number counts as 0.
    static TKxDecimal LePercentual(const QString& texto);

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, TKxDataSet* master = nullptr);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TDmPrecos* DmPrecos();
// Gives the party register the price history of client prices (asked when a
// price row is posted, written with the party's save).
void InstalaHistoricoPrecoCliente();
