#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QPushButton;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBLookupComboBox;
class TKxDBMemo;
class TKxDbGrid;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The company's financial investments: kind, bank account, amount, correction,
// redemption terms and tax rates, with the redemptions made listed.
class TmanAplic final : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanAplic(QWidget* parent = nullptr);
    ~TmanAplic() override;

    TKxDataSet* qAplic;
    TKxDataSet* qResgates;
    TLookUpForm* lkfAplic;
    QGroupBox* PanelPrincipal;
    TLabelDBEdit* Codigo;
    TLabelDBEdit* Descricao;
    TKxDBLookupComboBox* TipoAplicacao;
    TKxDBLookupComboBox* ContaCorrente;
    TLabelDBEdit* ValorAplicado;
    TLabelDBEdit* ValorResgatado;
    TKxDBComboBox* Situacao;
    QTabWidget* Abas;
    QWidget* TabGeral;
    QWidget* TabResgates;
    TKxDBLookupComboBox* Indice;
    TLabelDBEdit* TaxaPreFixada;
    TLabelDBEdit* Periodicidade;
    TLabelDBEdit* PrazoMin;
    TLabelDBEdit* PrazoMax;
    TLabelDbCheckBox* ResgateAntecipado;
    TLabelDBEdit* ValorMaxResgate;
    TLabelDBEdit* Cpmf;
    TLabelDBEdit* Irrf;
    TLabelDBEdit* Iof;
    TLabelDBEdit* PrazoSemIof;
    TKxDBMemo* Observacao;
    TKxDbGrid* GridResgates;
    QPushButton* btnResgatar;
    QPushButton* btnCancelarResgate;

    void HabilitaEdicao(bool sim);
    // The save checks in their order, for the navigator (sender null); the
    // first refusal is shown, its field focused, and false stops the save.
    bool ValidaDados(QObject* sender = nullptr);
    void AtualizaResgateAntecipado();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbreResgates();
    QVariant ChaveEscolhida() const;

    TKxDataSet* qTipos;
    TKxDataSet* qContas;
    TKxDataSet* qIndices;
    bool m_pesquisaCriada = false;
};
