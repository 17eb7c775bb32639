#pragma once

#include "business.h"

// The unit price of an order or note item per destination state (child
// "UnitarioEstado" of the item); stored with the item for the processes that
// price an item by state.
class TUnitarioEstado : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_unitarioestado = 1,
        fk_itemPedidoNota,
        fk_uf,
        vlrunitario,
    };

    Q_INVOKABLE explicit TUnitarioEstado(QObject* owner = nullptr);
    ~TUnitarioEstado() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
