#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;

// The instalment thresholds of a document kind: from which value how many
// instalments; saved with the kind.
class TfraFinTipoDocParcelas final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraFinTipoDocParcelas(QWidget* owner = nullptr);
    ~TfraFinTipoDocParcelas() override;

    TKxDBEdit* edtValor;
    TKxDBEdit* edtParcelas;

private:
    void AtualizaEdicao();
};
