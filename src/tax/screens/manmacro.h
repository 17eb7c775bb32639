#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDescricoesGrade;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// The fiscal formulas ("Manutenção de Fórmulas Fiscais"): the tax recipe an
// order or note item carries. The code is typed in the mask 99.99.99.9999
// and kept as its ten digits; it never changes once saved. A totalising
// formula ("PRODUTO E NOTA") only adds up and skips the CFOP, direction and
// appropriation checks. The product-group cost centres are saved with the
// formula. Formula changes make no data-log entry.
class TManMacro : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManMacro(QWidget* parent = nullptr);
    ~TManMacro() override;

    // Where a CFOP is used: inside the state, out of it, abroad.
    enum TLugarCfop { CfopNoEstado, CfopForaDoEstado, CfopExterior };
    // Whether a CFOP's first digit fits the direction and the place: incoming
    // 1/2/3, outgoing 5/6/7; empty codes and those starting with 4 or 8 pass.
    static bool CfopValido(const QString& codigo, bool entrada, TLugarCfop lugar);

    // The formula the search page has chosen, "1" when none.
    QString ChaveEscolhida() const;

    TKxDataSet* qMacro;
    TKxDataSet* qSelFatMacro;
    TKxDataSet* qSelFatMacroDev;
    TKxDataSet* qClassifGrupoProd;

    TLookUpForm* lkfMacro;
    QGroupBox* PanelMacro;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    QTabWidget* PageDados;
    QWidget* tsGerais;
    QWidget* tsCst;
    QWidget* tsContraPartidas;
    QWidget* tsNaturezas;
    QWidget* tsClassificacao;
    TLabelDbCheckBox* ckbEntrada;
    TLabelDbCheckBox* ckbSaida;
    TLabelDBComboBox* cmbTotalizador;
    TLabelDbCheckBox* ckbGeraFinanceiro;
    QPushButton* btnOperFisica;
    // Inside the state, out of it, abroad; then the ICMS-ST pair.
    QList<TKxLocateCode*> edtCfops;
    QList<TLabelDBLookupCmb*> cmbContraPartidas;  // service, remittance, return, transfer
    QList<QToolButton*> btnLimpaContraPartidas;
    TLabelDbCheckBox* ckbFixaCentroCusto;
    TKxLocateCode* lcApropriacao;
    TKxLocateCode* lcCentroCusto;
    TToolNavigator* tnClasGrupoProd;
    TKxDbGrid* grdClasGrupoProd;
    QGroupBox* grpClasGrupoProd;
    TKxLocateCode* lcGrupoProd;
    TKxLocateCode* lcCentroCustoGrupo;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnClasGrupoProdBeforeManagerRec(int operation, bool& trap);
    void tnClasGrupoProdAfterManagerRec(int operation, bool erroTrans);
    // Leaving CFOP field `indice` of edtCfops.
    void CfopExit(int indice);
    // The checks of a save, in screen order; false after the first failure.
    bool ValidaDados();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaGerais();
    void CriaCst();
    void CriaContraPartidas();
    void CriaNaturezas();
    void CriaClassificacao();
    void AbreMacro();
    void FechaMacro();
    void AbreGruposProd(const QString& chave);
    void AbreContraPartidas();
    void AplicaFiltros();
    QString FiltroRestritoApropriacao() const;
    bool SentidoDefinido();
    void HabilitaPaineis(bool habilita);
    void SentidoClick(TLabelDbCheckBox* clicado, TLabelDbCheckBox* outro);

    TDescricoesGrade* m_descricoesGrupos;
    bool m_pesquisaFeita = false;
};
