#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QButtonGroup;
class QRadioButton;
class QTabWidget;
class QWidget;
class TFraRegraBonusItem;
class TFraRegraItemHist;
class TKxDBEdit;
class TRegrabonus;

// "Regras de Bonificação": a rule's kind and dates, its sellers' lines and the
// periods already generated for each line.
class TFrmRegraBonus final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRegraBonus(QWidget* parent = nullptr);
    ~TFrmRegraBonus() override;

    TRegrabonus* Regra() const { return m_regra; }

    QWidget* pnlDados;
    TKxDBEdit* edCodigo;
    TKxDBEdit* edDescricao;
    TKxDBEdit* edDataGeracao;
    TKxDBEdit* edDataValidade;
    QRadioButton* rbGeral;
    QRadioButton* rbGrupo;
    QRadioButton* rbProduto;
    QTabWidget* pgDetalhes;
    TFraRegraBonusItem* fraItens;
    TFraRegraItemHist* fraHistorico;

protected:
    void FormCreate() override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

private:
    void DSStateChange();
    void MostraTipo();
    void TipoClick(int tipo);

    TRegrabonus* m_regra;
    QButtonGroup* m_tipo;
};
