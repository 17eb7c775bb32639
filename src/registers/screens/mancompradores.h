#pragma once

#include "formpadraosql.h"

class QCloseEvent;
class TDmFat;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// "Compradores": the purchasing agents named on purchase orders, rows of
// FATCOMPRADOR edited through the billing data module's qFatComprador. At most
// one buyer is the default, and only an active one can be. A new buyer
// belongs to the session company, whose buyers the purchase screens offer.
class TManCompradores final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManCompradores(QWidget* parent = nullptr);
    ~TManCompradores() override;

    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtNome;
    TLabelDbCheckBox* chkAtivo;
    TLabelDbCheckBox* chkPadrao;
    TDmFat* Dm() const { return m_dm; }

    // The save checks (nullptr) or the check of the field left: a refusal is
    // told, focuses the field and raises a silent abort.
    void ValidaDados(QWidget* campo);
    // Leaving the code while inserting: a code already used is refused.
    void CodigoSai();
    // Comprador Padrão can be ticked only while Ativo is.
    void AtualizaPadrao();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The search list, run or refreshed while the search page is shown.
    void ExecutaPesquisa();

    TDmFat* m_dm;
};
