#pragma once

#include "formpadraosql.h"

#include "kxvalues.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The payment conditions ("@Condições de pagamento"): in how many instalments,
// after how many days and in which shares a document is paid. The shares of a
// condition that is not split add up to 100; evenly spread instalments can be
// generated, kept beside the listed ones or in their place. The condition and
// its instalments are saved together, in one transaction.
class TManCondPagto : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManCondPagto(QWidget* parent = nullptr);
    ~TManCondPagto() override;

    TKxDataSet* qFatCondPagto;
    TKxDataSet* qFatParcCondPagto;
    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TLabelDBEdit* ldbDescricao;
    TLabelDBEdit* ldbJuros;
    TLabelDBComboBox* ldbContagem;
    TLabelDBComboBox* ldbDiasNaoUteis;
    TKxLocateCode* ldbIndice;
    TLabelDbCheckBox* ldbFracionada;
    TLabelDBEdit* ldbDiaFixo;
    TKxLocateCode* ldbInstrucao;
    TKxDbGrid* grdParcelas;
    QLabel* lblTotal;
    QTabWidget* pgParcelas;
    QWidget* tsManual;
    QWidget* tsGera;
    TKxToolNavigator* tnParcelas;
    QGroupBox* grpParcela;
    TLabelDBEdit* ldbDias;
    TLabelDBEdit* ldbPercentual;
    QSpinBox* edtQtdParcelas;
    QSpinBox* edtIntervalo;
    QRadioButton* rbMantem;
    QRadioButton* rbRedefine;
    QPushButton* btnExecutar;

    void btnIncluirParcelasClick();
    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnParcelasBeforeManagerRec(int operation, bool& trap);
    void tnParcelasAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCondicao();
    void CriaParcelas();
    void AbreCondicao();
    void AbreParcelasVazias();
    void MostraTotal(bool aposGerar = false);
    void AjustaFracionada();
    void AjustaEspecial();
    bool Fracionada() const;

    // The total of the percentages when an instalment last went into New or Edit.
    TKxDecimal m_totalLembrado{0, 4};
    TKxDecimal m_percAnterior{0, 4};
    bool m_pesquisaFeita = false;
};
