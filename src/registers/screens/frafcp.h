#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;
class TKxLocateCode;

// The poverty-fund (FCP) rates of a fiscal classification per state, with the
// reduction of the interstate sharing base.
class TFraFcp : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraFcp(QWidget* owner = nullptr);
    ~TFraFcp() override;

    TKxLocateCode* FK_UF;
    TKxDBEdit* Aliq;
    TKxDBEdit* PercRedPartilha;

protected:
    void AfterSetBusiness() override;

private:
    void AtualizaPainel();
};
