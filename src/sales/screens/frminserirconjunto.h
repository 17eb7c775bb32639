#pragma once

#include "kxvalues.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TKxLocateCode;

// "Informe o conjunto desejado": a product set (a product with a tree), its
// quantity and value; the items frame inserts its components.
class TFrmInserirConjunto final : public QDialog {
    Q_OBJECT
public:
    TFrmInserirConjunto(int tabPreco, qint64 cliFor, QWidget* parent = nullptr);
    ~TFrmInserirConjunto() override;

    static bool Executa(TKxDecimal& quantidade, TKxDecimal& valor, QString& produto, int tabPreco, qint64 cliFor);

    // Prices the set for the typed quantity.
    void edtQtdeExit();
    // True when a set and a value above 0 were given; the dialog closes either way.
    bool btnAddClick();

    TKxDecimal Quantidade() const;
    TKxDecimal Valor() const;
    QString Produto() const;

    TKxLocateCode* edtProduto = nullptr;
    QLineEdit* edtQtde = nullptr;
    QLineEdit* edtValor = nullptr;
    QPushButton* btnAdd = nullptr;

private:
    int m_tabPreco = 0;
    qint64 m_cliFor = 0;
    bool m_ok = false;
};
