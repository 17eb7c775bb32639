#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The economic indices ("Índices"): currencies and inflation rates by which
// prices and titles are expressed or corrected. The code is typed once and
// never changed, since orders and titles carry it.
class TManIndice : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManIndice(QWidget* parent = nullptr);
    ~TManIndice() override;

    QString ChaveEscolhida() const;

    TKxDataSet* qAllIndice;
    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* ldbIndice;
    TLabelDBEdit* ldbDescricao;
    TLabelDbCheckBox* ldbcbValorMes;
    TLabelDbCheckBox* chkMultiplicavel;
    TLabelDBEdit* LabelDBEdit1;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // The checks of a save: the first failure is shown and its edit focused.
    bool ValidaDados();

    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaCriada = false;
};
