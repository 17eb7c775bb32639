#pragma once

#include "business.h"

// The contract items a product-lot registration is tied to (child
// "ContratoItemProdLoteRegistro" of the registration).
class TContratoItemProdLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ContratoItemProdLtRegistro = 1,
        fk_ContratoItem,
        fk_produtoLoteRegistro,
    };

    Q_INVOKABLE explicit TContratoItemProdLoteRegistro(QObject* owner = nullptr);
    ~TContratoItemProdLoteRegistro() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
