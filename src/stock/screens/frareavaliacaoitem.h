#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class QGroupBox;
class TLabelDBComboBox;
class TKxDBEdit;
class TKxEdit;
class TKxLocateCode;

// The lines of a stock revaluation: origin product, place and quantity, the
// destination with its factor and the proposed unit cost and total.
class TFraReavaliacaoItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraReavaliacaoItem(QWidget* owner = nullptr);
    ~TFraReavaliacaoItem() override;

    QGroupBox* grpOrigem;
    QGroupBox* grpDestino;
    TKxLocateCode* FK_PRODUTO;
    TKxLocateCode* FK_LocalOrigem;
    TKxDBEdit* lbldbdtOutrosQTDEPROCESSADA;
    TKxEdit* edtCustoMedio;
    TKxDBEdit* UnidOrigem;
    TKxLocateCode* FK_LocalDestino;
    TKxDBEdit* FatorConv;
    TLabelDBComboBox* dbrgrpTipoFator;
    TKxEdit* edtQtdeCalc;
    TKxDBEdit* lblCustoCalc;
    TKxEdit* edtTotalCalc;
    TKxDBEdit* UnidDestino;
    TKxLocateCode* fk_proddestino;

    // Leaving the origin product: its average cost, unit and factor 1.
    void UFFK_PRODUTOChange();
    void fk_proddestinoExit();
    // The proposal of the destination quantity, cost and total.
    void Calcula();

private:
    void dsStateChange();
};
