#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TLabelDBEdit;
class TLookUpForm;

// The banks ("Bancos"): the bank's number is its key, typed once and never
// changed, since slips and bank files print it. A new bank takes its short
// name from the start of its full name.
class TManBanco : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManBanco(QWidget* parent = nullptr);
    ~TManBanco() override;

    QString ChaveEscolhida() const;

    TKxDataSet* qBanco;
    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* lDbPkBanco;
    TLabelDBEdit* lDbNomeCompleto;
    TLabelDBEdit* lDbNomeReduzido;
    TLabelDBEdit* localdepagamento;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // The checks of the bank; `campo` names the one edit left, all of them when null.
    bool ValidaDados(QWidget* campo = nullptr);

    // Activation readies the search once; the user runs it.
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaCriada = false;
};
