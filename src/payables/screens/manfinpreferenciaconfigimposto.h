#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLookUpForm;

// "Cadastro de Configuração de Vencimento de Impostos": for one tax, the
// payment date of each interval of days of each month. Two rows of one table
// may not share a day of the same month paid in the same month, so that the
// due date never depends on which row is read first.
class TManFinPreferenciaConfigImposto : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManFinPreferenciaConfigImposto(QWidget* parent = nullptr);
    ~TManFinPreferenciaConfigImposto() override;

    TKxDataSet* qImpostoConfig;
    TKxDataSet* qImpostoConfigItem;
    TLookUpForm* LookUpForm1;
    QWidget* pnlEdicao;
    TKxDBEdit* edtDescricao;
    TKxLocateCode* lcImposto;
    QGroupBox* grpAgendamento;
    TKxToolNavigator* ToolNavigator2;
    TKxDBEdit* edtDiaInicial;
    TKxDBEdit* edtDiaFinal;
    TKxDBComboBox* cbMes;
    TKxDBEdit* edtDataPagamento;
    TKxDbGrid* grdAgendamento;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    bool ValidaConfiguracao();
    bool ValidaAgendamento();
    void HabilitaEdicao(bool ligado);
    // Leaving the month: a row without a payment date takes the month's first day of this year.
    void cbMesExit();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The key of the last table saved, opened again when it is edited right
    // after its insertion.
    int m_chaveGravada = 0;
    bool Recusa(const QString& campo, const QString& mensagem);
};
