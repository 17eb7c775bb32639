#pragma once

#include "business.h"

// A raw-material type that classifies the rows of a product tree.
class TTipoMateriaPrima : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_TipoMateriaPrima = 1,
        Descricao,
        Altura,
        Largura,
        Comprimento,
    };

    Q_INVOKABLE explicit TTipoMateriaPrima(QObject* owner = nullptr);
    ~TTipoMateriaPrima() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
