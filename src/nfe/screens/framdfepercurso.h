#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxLocateCode;

// "UF's de Percurso (Caso Exista)": the states a manifest's vehicle crosses.
class TFraMDFePercurso final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraMDFePercurso(QWidget* owner = nullptr);
    ~TFraMDFePercurso() override;

    TKxLocateCode* FK_UF = nullptr;

private:
    void dsStateChange();
};
