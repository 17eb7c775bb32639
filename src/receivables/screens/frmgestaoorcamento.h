#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"
#include "frmpadraobusiness.h"

class QComboBox;
class QGroupBox;
class QTabWidget;
class TCtrlOrcamento;
class TKxDBComboBox;
class TKxDBEdit;
class TKxLocateCode;

// The companies of a budget.
class TFraEmpCtrlOrcamento : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraEmpCtrlOrcamento(QWidget* owner = nullptr);
    ~TFraEmpCtrlOrcamento() override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
    TKxLocateCode* Fk_Empresa = nullptr;

private:
    void dsStateChange();
};

// The appropriations and cost centres of a budget with the year's amounts.
class TFraItemCtrlOrcamento : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraItemCtrlOrcamento(QWidget* owner = nullptr);
    ~TFraItemCtrlOrcamento() override;
    // The cost centres of the session company and its head office linked to
    // the item's appropriation.
    QString CondicaoCentroCusto() const;
    TKxLocateCode* Fk_ApropFinan = nullptr;
    TKxDBEdit* Valor = nullptr;
    TKxLocateCode* Fk_CentroCusto = nullptr;

private:
    void dsStateChange();
};

// The months of a budget item. "Novo" on an item with a value and no months
// yet creates all twelve.
class TFraPeriodoItemCtrlOrc : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraPeriodoItemCtrlOrc(QWidget* owner = nullptr);
    ~TFraPeriodoItemCtrlOrc() override;
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    TKxDBEdit* Valor = nullptr;

private:
    void dsStateChange();
};

// "Gestão Orçamentaria": budgets per year with their companies,
// appropriations and monthly split.
class TFrmGestaoOrcamento final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmGestaoOrcamento(QWidget* parent = nullptr);
    ~TFrmGestaoOrcamento() override;

    TCtrlOrcamento* Orcamento() const { return m_orcamento; }
    void DSStateChange();

    QGroupBox* gbOrcamento = nullptr;
    TKxDBEdit* Pk_CtrlOrcamento = nullptr;
    TKxDBEdit* Descricao = nullptr;
    TKxDBComboBox* Tipo = nullptr;
    TKxDBEdit* Ano = nullptr;
    QTabWidget* pcDetalhes = nullptr;
    QWidget* tsEmpresas = nullptr;
    QWidget* tsApropriacoes = nullptr;
    TFraEmpCtrlOrcamento* fraEmpresas = nullptr;
    TFraItemCtrlOrcamento* fraItens = nullptr;
    TFraPeriodoItemCtrlOrc* fraPeriodos = nullptr;

protected:
    void FormCreate() override;
    void KxPagDadosShow() override;

private:
    TCtrlOrcamento* m_orcamento;
};
