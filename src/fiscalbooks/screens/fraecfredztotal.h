#pragma once

#include "frapadraobusiness.h"

class TKxDBEdit;

// The partial totalizers of a Z reduction: code and accumulated value.
class TfraEcfRedZTotal final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraEcfRedZTotal(QWidget* owner = nullptr);
    ~TfraEcfRedZTotal() override;

    TKxDBEdit* Descricao;
    TKxDBEdit* Valor;

private:
    void dsStateChange();
};
