#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDataSet;
class TKxDBEdit;
class TKxLocateCode;
class TUnitarioEstado;

// The unit price of an order item per state, for orders bought centrally and
// delivered to branches of several states.
class TfraUnitarioEstado : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraUnitarioEstado(QWidget* owner = nullptr);
    ~TfraUnitarioEstado() override;

    void SetUnitarioEstado(TUnitarioEstado* unitarios);
    void SetDataSetMestre(TKxDataSet* dataSet);

    TKxLocateCode* FK_UF = nullptr;
    TKxDBEdit* VLRUNITARIO = nullptr;

private:
    void dsStateChange();
};
