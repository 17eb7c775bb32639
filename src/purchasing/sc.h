#pragma once

#include "business.h"

class TScItem;

// A purchase request: a user's request, in one company, to buy products,
// with its items (child "Itens"). Edited by hand only while open; the
// processes change it with validation off.
class TSC : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_sc = 1,
        fk_empresa,
        fk_cooperador,
        data,
        fk_scstatus,
        fk_op,
        observacao,
    };

    enum TStatus : int {
        StatusAberta = 1,
        StatusLiberada = 2,
        StatusAtendidaParcial = 3,
        StatusAtendidaTotal = 4,
        StatusLiquidada = 5,
        StatusAguardandoLiberacao = 6,
        StatusCancelada = 8,
    };

    Q_INVOKABLE explicit TSC(QObject* owner = nullptr);
    ~TSC() override;

    TScItem* Itens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool Validate() override;
    virtual bool ValidaCooperador();
};
