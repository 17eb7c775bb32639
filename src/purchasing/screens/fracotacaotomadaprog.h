#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;

// What a supplier can deliver by which date for its offer (childn// "EntregaReal" of the offer).
// Rows are kept through the offer's or item's screen; the navigator shows
// no record buttons.
class TFraCotacaoTomadaProg final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraCotacaoTomadaProg(QWidget* owner = nullptr);
    ~TFraCotacaoTomadaProg() override;

    TKxDBEdit* Quantidade = nullptr;
    TKxDBEdit* DATAPREVENTREGA = nullptr;

private:
    void dsStateChange();
};
