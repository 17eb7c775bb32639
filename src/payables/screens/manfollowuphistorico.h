#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// "Histórico de Follow-Up": the standard texts a follow-up record is
// classified with, each with its three flags. The key comes from the
// generator; "Código" only shows it.
class TmanFollowUpHistorico : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanFollowUpHistorico(QWidget* parent = nullptr);
    ~TmanFollowUpHistorico() override;

    TKxDataSet* qFollowUpHist;
    TLookUpForm* LookUpForm1;
    QGroupBox* pnlEdicao;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDbCheckBox* chkFinaliza;
    TLabelDbCheckBox* chkFollowUp;
    TLabelDbCheckBox* chkEnviarWorkflow;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // False (after showing why) when the description is empty.
    bool ValidaDados();
    void HabilitaEdicao(bool ligado);

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The key of the last history saved, opened again when it is edited
    // right after its insertion.
    qint64 m_chaveGravada = 0;
};
