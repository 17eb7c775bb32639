#pragma once

#include "entidadecustom.h"
#include "formpadraosql.h"

#include <functional>

class QGroupBox;
class QToolButton;
class QWidget;
class TFinInstrucaoCobranca;
class TKxDataSet;
class TKxDbGrid;
class TKxDataSource;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLookUpForm;

// The collection instructions ("Instrução de Cobrança"): charges and collection
// settings the receivable titles take, with the postal-code ranges each one
// covers. A range is written as soon as it is saved or deleted on its own
// navigator, which works only while the instruction itself is being edited.
class TmanInstrucaoCobranca : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanInstrucaoCobranca(QWidget* parent = nullptr);
    ~TmanInstrucaoCobranca() override;

    TKxDataSet* qFinInstrucaoCobranca;
    TKxDataSet* qInstrucaoCobertura;
    TLookUpForm* LookUpForm;
    QWidget* PanelEdit;
    TLabelDBEdit* PK_InstrucaoCobranca;
    TLabelDBEdit* Descricao;
    TLabelDBEdit* DescontoPercDiario;
    TLabelDBEdit* DescontoDiasLimite;
    TLabelDBComboBox* JurosTipoCob;
    TLabelDBEdit* JurosDiasCob;
    TLabelDBEdit* JurosPercCob;
    TLabelDBEdit* MoraDiariaPercCob;
    TLabelDBEdit* MoraDiariaDiasCob;
    TLabelDBEdit* MultaPercCob;
    TLabelDBEdit* MultaDiasCob;
    TLabelDBEdit* DiasEnvioProtesto;
    TLabelDBLookupCmb* FK_TipoCobranca;
    TKxLocateCode* FK_ContaCorrenteCredito;
    TLabelDBEdit* DiasCredito;
    TLabelDBEdit* ModeloBoletoFatura;
    QToolButton* EdtModelo;
    QToolButton* SpeedButton1;
    TKxLocateCode* FK_TipoDoc;
    TKxLocateCode* Fk_InstrucaoCorresp;
    QGroupBox* GrpCobertura;
    TKxToolNavigator* ToolNavigator2;
    TKxDbGrid* DbgCobertura;
    QWidget* PanelCobertura;
    TLabelDBEdit* edtCep;
    TLabelDBEdit* CepFinal;

    // The slip model's file; "" when the dialog was cancelled.
    std::function<QString()> EscolheModelo;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void ToolNavigator2AfterManagerRec(int operation, bool erroTrans);
    bool ValidaDados();
    void FK_ContaCorrenteCreditoBeforeSearch();
    void dsCoberturaStateChange();
    void EdtModeloButtonClick();
    void FormActivate() override;

    // The key the search returned, "-1" when none.
    QString ChaveEscolhida() const;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetModoEdicao(bool ativo);
    void AtivaTiposCobranca(bool ativa);
    void ReabreCobertura();

    TEntidadeCustom::Ptr<TFinInstrucaoCobranca> m_entidade;
    TKxDataSource* m_dsCobertura = nullptr;
    bool m_pesquisaCriada = false;
};
