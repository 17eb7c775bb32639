#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;

// The delivery schedule a quotation item asks for (child "Entrega"): whatn// is wanted by which date, what is in process and what was delivered.
// Rows are kept through the offer's or item's screen; the navigator shows
// no record buttons.
class TFraCotacaoItemProgEntrega final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraCotacaoItemProgEntrega(QWidget* owner = nullptr);
    ~TFraCotacaoItemProgEntrega() override;

    TKxDBEdit* Quantidade = nullptr;
    TKxDBEdit* DATAPREVENTREGA = nullptr;

private:
    void dsStateChange();
};
