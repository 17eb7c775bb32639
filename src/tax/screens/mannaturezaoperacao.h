#pragma once

#include "formpadraosql.h"

class QAction;
class QGroupBox;
class TKxDataSet;
class TLabelDBEdit;
class TLabelDBMemo;
class TLabelDbCheckBox;
class TLookUpForm;

// The CFOPs ("Naturezas de Operação"): the fiscal code of an operation that
// every note item prints. The code is typed once and never changed; a new
// CFOP enters billing and the debit/credit use from the start. The list-file
// buttons work as on the tax-situation screen.
class TManNaturezaOperacao : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManNaturezaOperacao(QWidget* parent = nullptr);
    ~TManNaturezaOperacao() override;

    // The CFOP the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    TKxDataSet* qFatCFOP;

    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDBMemo* mmoDescricaoDetalhada;
    TLabelDbCheckBox* ckbCalcComissao;
    TLabelDbCheckBox* ckbServico;
    TLabelDbCheckBox* ckbAtualizaPrecoMedio;
    TLabelDbCheckBox* ckbOperCompraVenda;
    TLabelDbCheckBox* ckbAtualizaPrecoVendaSped;
    QAction* btnSalvar;
    QAction* btnCarregar;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // Leaving the code of a new CFOP: one already registered is told at once.
    void edtCodigoExit();
    void btnSalvarClick();
    void btnCarregarClick();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ValidaCfop();
    void AtualizaBotoesLista();

    bool m_pesquisaFeita = false;
};
