#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;

// The delivery schedule of a purchase-request item (child "Entrega"): how
// much is wanted by which date, what is in process and what was delivered.
class TFraSCItemProgEntrega : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraSCItemProgEntrega(QWidget* owner = nullptr);
    ~TFraSCItemProgEntrega() override;

    // A forecast before today's date is refused on saving.
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

    TKxDBEdit* quantidade = nullptr;
    TKxDBEdit* DATAPREVENTREGA = nullptr;

private:
    void dsStateChange();
};
