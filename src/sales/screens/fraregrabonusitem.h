#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;

// The sellers' lines of a bonus rule: target, rate or fixed amount, and the
// group or product the rule's kind asks for.
class TFraRegraBonusItem final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraRegraBonusItem(QWidget* owner = nullptr);
    ~TFraRegraBonusItem() override;

    // The rule's kind enables the product (2) or the group (1) look-up.
    void SetTipoRegra(int tipo);
    // The rate edit's caption follows the fixed-bonus check.
    void AtualizaRotuloBonus();

    TKxLocateCode* lcVendedor;
    TKxLocateCode* lcProduto;
    TKxLocateCode* lcGrupoProd;
    TKxDBEdit* edMeta;
    TKxDBEdit* edPercBonus;
    TKxDbCheckBox* cbValorFixo;
};
