#pragma once

#include "frmrenegociacaotitulo.h"
#include "kxvalues.h"
#include "renegociacaocrechandle.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Renegociação de Títulos a Receber": picks open titles of one client, works
// out what is owed with interest, fine and a financial expense, splits it in
// instalments and runs the renegotiation, whole or not at all.
class TFrmRenegociacaoCRecNNF final : public TFrmRenegociacaoTitulo {
    Q_OBJECT
public:
    explicit TFrmRenegociacaoCRecNNF(QWidget* parent = nullptr);
    ~TFrmRenegociacaoCRecNNF() override;

    void SetCliente(qint64 cliente);
    qint64 Cliente() const;

    QWidget* tsFiltros;
    TKxLocateCode* edtCliente;
    QDateEdit* dtInicio;
    QDateEdit* dtFim;
    QPushButton* btnBuscar;
    TKxDbGrid* dbgTitulos;
    QPushButton* btnTodos;
    QPushButton* btnNenhum;
    QDateEdit* dtJurosAPartir;
    QDateEdit* dtMultaAPartir;
    QPushButton* sbReCalc;

    TKxDataSet* qTitulos() const { return m_titulos.get(); }
    const QStringList& Chaves() const { return m_chaves; }
    const QList<TParcelaRenegociacao>& Parcelas() const { return m_parcelas; }

    // "Buscar": the open titles of the client in the due-date range.
    void btn1Click();
    void Seleciona(qint64 titulo, bool selecionado);
    void btnTodosClick();
    void btnNenhumClick();
    // Entering "Renegociação": the selected titles and what they still owe.
    void tsRenegociacaoShow();
    void PercMultaExit() override;
    void ValorMultaExit() override;
    void rgAplicarJurosAteClick() override;
    void sbReCalcClick();
    void tsParcelasShow() override;
    void tsProcessoShow() override;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void OutraPaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TKxDataSet> m_titulos;
    TKxDataSource* m_dsTitulos;
    TKxDataSet* m_cdsCliente;
    TKxDataSource* m_dsCliente;
    qint64 m_cliente = 0;
    QSet<qint64> m_selecionados;
    QStringList m_chaves;
    qint64 m_modelo = 0;
    QDate m_primeiroVencimento;
    QList<TParcelaRenegociacao> m_parcelas;
};
