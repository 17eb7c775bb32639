#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxLocateCode;

// The notes a freight bill carried (child "ConhecimentoTransp"), shown by
// their number; any incoming or outgoing note may be chosen.
class TFraConhecimentoTransporte : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraConhecimentoTransporte(QWidget* owner = nullptr);
    ~TFraConhecimentoTransporte() override;

    TKxLocateCode* FK_PEDIDONOTAORIGEM = nullptr;

private:
    void dsStateChange();
};
