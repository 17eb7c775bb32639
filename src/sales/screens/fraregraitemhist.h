#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;

// The periods a rule item's bonus was generated for; written only by the
// generation, so shown and never edited here.
class TFraRegraItemHist final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraRegraItemHist(QWidget* owner = nullptr);
    ~TFraRegraItemHist() override;

    TKxDBEdit* edDataInicio;
    TKxDBEdit* edDataFim;
};
