#pragma once

#include "frapadraobusiness.h"

class TKxDBEdit;
class TKxLocateCode;

// The occurrences of a correction letter: the occurrence, its description
// and the error found.
class TFraCartaCorrecaoItem final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraCartaCorrecaoItem(QWidget* owner = nullptr);
    ~TFraCartaCorrecaoItem() override;

    TKxLocateCode* FK_OCORRENCIACARTACORRECAO;
    TKxDBEdit* DescricaoOcorrencia;
    TKxDBEdit* DESCRICAOERRO;

private:
    void dsStateChange();
};
