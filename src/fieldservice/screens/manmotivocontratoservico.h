#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;

// "Motivo cancelamento contrato serviço": the reasons chosen when equipment
// service contracts or their items are cancelled.
class TManMotivoContratoServico final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManMotivoContratoServico(QWidget* parent = nullptr);
    ~TManMotivoContratoServico() override;

    TKxDataSet* qFatMotivoContratoServico;
    TKxDataSource* DsFatMotivoContratoServico;
    TLookUpForm* lkfMotivoContratoServico;
    QGroupBox* PanelEdit;
    TLabelDBEdit* PK_MOTIVOCONTRATOSERVICO;
    TLabelDBEdit* DESCRICAO;

    void HabilitaEdicao(bool sim);

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_ativado = false;
    // The key of the reason last saved: the data page reopens it (the base
    // screen re-fires the page change for an Edit right after an insert).
    qint64 m_chaveGravada = 0;
};
