#pragma once

#include <QDate>
#include <QString>

class TKxDataSet;

// What the portfolio's options page holds, as typed.
struct TOpcoesCarteira {
    QString ProdutoInicial;
    QString ProdutoFinal;
    QString Fornecedor;  // "0" or empty: none chosen
    bool TodosFornecedores = false;
    QDate DataInicial;
    QDate DataFinal;
};

// A failed check: message and the field to focus ("ProdutoInicial",
// "ProdutoFinal", "Fornecedor", "DataInicial", "DataFinal").
struct TFalhaCarteira {
    QString Mensagem;
    QString Campo;
    bool Falhou() const { return !Mensagem.isEmpty(); }
};

// Opening and balances of the open purchase-order portfolio.
class TCarteiraPedidosHandle final {
public:
    static void AbreCarteira(TKxDataSet* dados);
    // SALDO := scheduled - received of every row (in memory only); first row.
    static void CalculaSaldos(TKxDataSet* dados);
    // True when every character is a digit (an empty text too).
    static bool SomenteDigitos(const QString& texto);
    // The checks of the options page in order; every one runs, whatever
    // product range came first.
    static TFalhaCarteira Valida(const TOpcoesCarteira& opcoes);
};
