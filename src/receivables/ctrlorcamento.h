#pragma once

#include "business.h"

class TEmpCtrlOrcamento;
class TItemCtrlOrcamento;
class TPeriodoItemCtrlOrcamento;

// A budget: for a year and a set of companies (child "EmpCtrlOrcamento"),
// the planned amount of each appropriation and cost centre (child
// "ItemCtrlOrcamento"), spread over the months. No other part reads it.
class TCtrlOrcamento : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_CtrlOrcamento = 1, Descricao, Ano, Tipo };
    // The only kind of budget.
    static constexpr int TipoApropriacao = 1;

    Q_INVOKABLE explicit TCtrlOrcamento(QObject* owner = nullptr);
    ~TCtrlOrcamento() override;

    TEmpCtrlOrcamento* GetEmpresas() const;
    TItemCtrlOrcamento* GetItens() const;

    static const QString MsgSemEmpresa;
    static const QString MsgSemApropriacao;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool Validate() override;
};

// A company of a budget.
class TEmpCtrlOrcamento : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_EmpCtrlOrcamento = 1, Fk_CtrlOrcamento, Fk_Empresa };

    Q_INVOKABLE explicit TEmpCtrlOrcamento(QObject* owner = nullptr);
    ~TEmpCtrlOrcamento() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// An appropriation and cost centre of a budget with the year's amount,
// split over the months (child "PeriodoItemOrc"): it is posted only when its
// months add up to it exactly.
class TItemCtrlOrcamento : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_ItemCtrlOrcamento = 1, Fk_CtrlOrcamento, Fk_ApropFinan, Fk_CentroCusto, Valor };

    Q_INVOKABLE explicit TItemCtrlOrcamento(QObject* owner = nullptr);
    ~TItemCtrlOrcamento() override;

    TPeriodoItemCtrlOrcamento* GetPeriodos() const;
    // The twelve months of the current item, when it has a value above 0 and
    // no months yet: its value / 12 each and December the difference. False
    // when nothing was split (a new month is then an ordinary row).
    bool DivideMeses();

    static const QString MsgDiferencaRateio;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

// One month of a budget item.
class TPeriodoItemCtrlOrcamento : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_PeriodoItemOrc = 1, Fk_ItemCtrlOrcamento, Mes, Valor };

    Q_INVOKABLE explicit TPeriodoItemCtrlOrcamento(QObject* owner = nullptr);
    ~TPeriodoItemCtrlOrcamento() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
