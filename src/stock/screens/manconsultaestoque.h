#pragma once

#include "consumomedio.h"
#include "frmconsultasimples.h"

#include <QVector>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TKxDataSet;
class TLookUpForm;

// "Movimento de Estoque": one product's movements in a period with the
// opening balance and the running physical balance; by lot for a
// lot-controlled product.
class TManConsultaMovEstoque final : public TFrmConsultaSimples {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManConsultaMovEstoque(QWidget* parent = nullptr);
    ~TManConsultaMovEstoque() override;

    QLineEdit* breProduto;
    QLineEdit* breLocalEstoque;
    QDateEdit* DTPDataInicial;
    QDateEdit* DTPDataFinal;
    QComboBox* cbMovimento;
    QCheckBox* ckbLote;
    QLabel* lblSaldoInicial;
    QLabel* lblSaldoFisico;
    TLookUpForm* LKFProduto;
    TLookUpForm* LKFlocalEstoque;
    QLabel* lblProduto;
    QLabel* lblLocalEstoque;

    void btnResClick() override;
    void breProdutoExit();
    // Each shows the description, or says the code is unknown and takes the focus back.
    bool MostraProduto();
    bool MostraLocalEstoque();
    TKxDataSet* Resultado() const { return m_resultado.get(); }

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TKxDataSet> m_resultado;
};

// "Saldo Estoque": physical, reserved, available and on-order quantities per
// product and place on a date.
class TManConsultaSaldoEstoque final : public TFrmConsultaSimples {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManConsultaSaldoEstoque(QWidget* parent = nullptr);
    ~TManConsultaSaldoEstoque() override;

    QLineEdit* breProduto;
    QLineEdit* breLocalEstoque;
    QDateEdit* DTPData;
    TLookUpForm* LKFProduto;
    TLookUpForm* LKFlocalEstoque;
    QLabel* lblProduto;
    QLabel* lblLocalEstoque;

    void btnResClick() override;
    bool MostraProduto();
    bool MostraLocalEstoque();
    TKxDataSet* Resultado() const { return m_resultado.get(); }

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TKxDataSet> m_resultado;
};

// "Consumo Médio": average daily consumption per product, and the button that
// stores it as the marked products' minimum stock.
class TManConsultaConsumoMedio final : public TFrmConsultaSimples {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManConsultaConsumoMedio(QWidget* parent = nullptr);
    ~TManConsultaConsumoMedio() override;

    QLineEdit* breProduto;
    QDateEdit* DTPDataInicial;
    QDateEdit* DTPDataFinal;
    QPushButton* btbLiberar;
    TLookUpForm* LKFProduto;
    QLabel* lblProduto;

    void btnResClick() override;
    bool MostraProduto();
    void btbLiberarClick();
    QVector<TLinhaConsumoMedio> Linhas;
    TKxDataSet* Resultado() const { return m_resultado.get(); }

protected:
    void FormCreate() override;

private:
    void MostraLinhas();
    std::unique_ptr<TKxDataSet> m_resultado;
};
