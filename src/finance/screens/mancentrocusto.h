#pragma once

#include "formpadraosql.h"

#include <QVariant>

#include <functional>

class QGroupBox;
class QSpinBox;
class QTabWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The cost centres of the session company ("Centro de Custos") with their
// planned values month by month. A code never changes after creation and is
// unique within the company; the budget of a year is created in one step
// from its yearly total and saved with the cost centre.
class TManCentroCusto : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManCentroCusto(QWidget* parent = nullptr);
    ~TManCentroCusto() override;

    TKxDataSet* qConCentroCusto;
    TKxDataSet* QryOrcCentroCusto;
    TLookUpForm* lkfCentroCusto;
    QTabWidget* pgcDados;
    QGroupBox* PanelEdit;
    TLabelDBEdit* Codigo;
    TLabelDBEdit* Descricao;
    TLabelDBEdit* Apelido;
    TLabelDbCheckBox* Ativo;
    TLabelDBEdit* CONTACONTABIL;
    TKxLocateCode* CODCENTROCUSTOPAI;
    QSpinBox* EdtAno;
    TKxDbGrid* DbgOrc;
    TLabelDBEdit* VlrPrevisto;
    TLabelDBEdit* VlrRealizado;
    TKxToolNavigator* ToolNavigator2;

    // Asks the yearly total to split; answers the typed text ("0" when cancelled).
    std::function<QString()> PerguntaTotal;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void ToolNavigator2AfterManagerRec(int operation, bool erroTrans);
    bool ValidaDados();
    void EdtAnoChange();
    void FormActivate() override;

    // The key the search returned, "-1" when none.
    QString ChaveEscolhida() const;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void GeraOrcamentoMensal();
    void ReabreOrcamento();
    void HabilitaEdicao(bool habilita);

    bool m_pesquisaCriada = false;
    // The record just saved: the base form reopens the data page for an
    // Edit right after an insert, and must find that record, not the search's.
    QVariant m_chaveLembrada;
    bool m_empresasAbertas = false;
};
