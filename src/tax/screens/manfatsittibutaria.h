#pragma once

#include "formpadraosql.h"

class QAction;
class QGroupBox;
class TKxDataSet;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The tax situations ("Código de Situação Tributária"): the CST codes with
// the flags that tell the tax engine how ICMS and IPI behave under each. The
// code is typed once and never changed. The list-file buttons hand the whole
// table from one installation to another; they are offered only where the
// program was started to import (or in development), and loading needs the
// right to insert.
class TManFatSitTibutaria : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManFatSitTibutaria(QWidget* parent = nullptr);
    ~TManFatSitTibutaria() override;

    // The code the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    TKxDataSet* qFatSitTributaria;

    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    QGroupBox* grpImpostos;
    TLabelDbCheckBox* ckbCalcIcms;
    TLabelDbCheckBox* ckbCalcIpi;
    TLabelDbCheckBox* ckbOutrosIcms;
    TLabelDbCheckBox* ckbOutrosIpi;
    TLabelDbCheckBox* ckbIcmsStRet;
    TLabelDbCheckBox* ckbIcmsDiferido;
    TLabelDBComboBox* cmbMotivoDesIcms;
    QAction* btnSalvar;
    QAction* btnCarregar;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void btnSalvarClick();
    void btnCarregarClick();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ValidaSitTributaria();
    void AtualizaBotoesLista();

    bool m_pesquisaFeita = false;
};
