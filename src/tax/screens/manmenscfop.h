#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxLocateCode;
class TLookUpForm;

// The CFOP messages ("Mensagem - Operação Fiscal"): the standard message a
// note prints for a CFOP under a tax situation, from one state to another.
// Every one of the five references is required.
class TManMensCFOP : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManMensCFOP(QWidget* parent = nullptr);
    ~TManMensCFOP() override;

    // The row the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    TKxDataSet* qFatMensCFOP;

    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TKxLocateCode* lcFK_CFOP;
    TKxLocateCode* lcFK_UFORIGEM;
    TKxLocateCode* lcFK_UFDESTINO;
    TKxLocateCode* lcFK_SITTRIBUTARIA;
    TKxLocateCode* lcFK_MENSPADRAO;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaFeita = false;
};
