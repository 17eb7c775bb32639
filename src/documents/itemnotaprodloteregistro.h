#pragma once

#include "business.h"

// The lot registrations of a note item (child "ItemNotaProdLoteRegistro" of the
// note item, and of the registration, whose key ties it then).
class TItemNotaProdLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_itemNotaProdLoteRegistro = 1,
        fk_ItemNota,
        fk_produtoLoteRegistro,
    };

    Q_INVOKABLE explicit TItemNotaProdLoteRegistro(QObject* owner = nullptr);
    ~TItemNotaProdLoteRegistro() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
