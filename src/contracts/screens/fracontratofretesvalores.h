#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TCTRFreteItem;
class TKxDataSet;

// The value rows of a freight contract: per vehicle type and route the
// freight, ad-valorem, GRIS and additional rates and the unloading value.
// Saved with the contract by its screen.
class TfraContratoFretesValores : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraContratoFretesValores(QWidget* owner = nullptr);
    ~TfraContratoFretesValores() override;

    void SetItens(TCTRFreteItem* itens, TKxDataSet* mestre);

private:
    void AtualizaPainel();
};
