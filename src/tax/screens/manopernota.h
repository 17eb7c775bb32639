#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QTabWidget;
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

// The note operations ("Operações de Nota Fiscal"): the nature of an order or
// note, whose flags drive the fiscal automation, stock and finance. An
// operation has at most one kind (return, consignment, processing, ...); its
// conjugated operations, of the same direction, are offered to its items too;
// with "Automação Padrão" its own default formulas replace the product's.
class TManOperNota : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManOperNota(QWidget* parent = nullptr);
    ~TManOperNota() override;

    // The operation the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    TKxDataSet* qFatOperNota;
    TKxDataSet* qFatOperNotaAdj;
    TKxDataSet* qSelFatOperNota;
    TKxDataSet* qAutoFiscalPadrao;

    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDBComboBox* cmbSentido;
    // Devolução, Consignação, Beneficiamento, Entrega Futura, Complemento ICMS,
    // Complemento IPI, Complemento Frete, Complemento Despesa.
    QList<TLabelDbCheckBox*> ckbTipos;
    TLabelDbCheckBox* ckbBeneficiamento;
    TLabelDBComboBox* cmbOperacaoBenef;
    TLabelDbCheckBox* ckbDemonstracao;
    TLabelDbCheckBox* ckbConhecimento;
    TLabelDbCheckBox* ckbGeraWorkFlow;
    TLabelDbCheckBox* ckbAutoFiscalPadrao;
    QTabWidget* pgcDetalhes;
    QWidget* tsConjugadas;
    QWidget* tsAutomacaoPadrao;
    TToolNavigator* tnContraPartida;
    TKxDbGrid* grdConjugadas;
    QGroupBox* grpConjugada;
    TLabelDBLookupCmb* cmbConjugada;
    TToolNavigator* tnAutoFiscal;
    TKxDbGrid* grdAutoFiscal;
    QGroupBox* grpAutoFiscal;
    TKxLocateCode* lcMacroPJ;
    TKxLocateCode* lcMacroPF;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnContraPartidaBeforeManagerRec(int operation, bool& trap);
    void tnContraPartidaAfterManagerRec(int operation, bool erroTrans);
    void tnAutoFiscalAfterManagerRec(int operation, bool erroTrans);
    // A click on one of the kind boxes (or on those that act on them).
    void TipoClick(TLabelDbCheckBox* clicado);
    // The operation list narrowed to the current operation's direction.
    void AbreListaOperacoes();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaDados();
    void CriaDetalhes();
    void AbreOperacao();
    void AbreConjugadas();
    void Fecha();
    void MostraAutomacaoPadrao();
    bool ValidaOperacao();

    TDescricoesGrade* m_descricoesConjugadas;
    TDescricoesGrade* m_descricoesFormulas;
    QString m_sqlListaOperacoes;
    bool m_pesquisaFeita = false;
};
