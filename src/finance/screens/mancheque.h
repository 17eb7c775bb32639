#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxDbCheckBox;
class TLabelDBEdit;
class TLookUpForm;

// "Manutenção de Modelos de Cheques": the cheque form models, kept for the
// users' reference; a new model takes its code from the table's generator.
class TManCheque : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManCheque(QWidget* parent = nullptr);
    ~TManCheque() override;

    // The code chosen on the search page, -1 when none.
    int ChaveEscolhida() const;

    TKxDataSet* qModCheque;
    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* Pk_ModeloCheques;
    TLabelDBEdit* Descricao;
    TKxDbCheckBox* ChequeAvulso;
    TKxDbCheckBox* Usar8linhasPolegada;
    TKxDbCheckBox* ChequeParalelo;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaCriada = false;
};
