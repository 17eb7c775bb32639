#pragma once

#include "formpadraosql.h"

class QCloseEvent;
class TDmFatFis;
class TLabelDBEdit;
class TLabelDBMemo;
class TLookUpForm;

// "Código de Serviços": the municipal service codes (LFCODIGOSERVICO) that
// service products and service notes refer to, edited through the fiscal
// data module's qCodigoServico. The long description is kept in upper case.
class TManCodigoServico final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManCodigoServico(QWidget* parent = nullptr);
    ~TManCodigoServico() override;

    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBMemo* mmDescricaoLonga;
    TLabelDBEdit* edtDescricao;
    TLabelDBEdit* edtCodTribMunicipio;
    TLabelDBEdit* edtNbs;
    TDmFatFis* Dm() const { return m_dm; }

    // Entering the long description: a blank one takes the short one; both
    // ways the text turns upper case.
    void DescricaoLongaEntra();
    void DescricaoLongaSai();
    // Leaving the code: a code that exists already is told (the save itself
    // is left to the table's key).
    void CodigoSai();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PoeMaiusculas();

    TDmFatFis* m_dm;
    bool m_convertendo = false;
    bool m_pesquisaFeita = false;
};
