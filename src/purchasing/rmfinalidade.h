#pragma once

#include "business.h"

#include <QString>

// A purpose of material requisitions; AtendRMnaDataRM "1" dates the stock
// movement of the service with the requisition's date.
class TRmFinalidade : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_RmFinalidade = 1,
        descricao,
        AtendRMnaDataRM,
    };

    Q_INVOKABLE explicit TRmFinalidade(QObject* owner = nullptr);
    ~TRmFinalidade() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// What the screens read of the purposes.
class TRmFinalidadeFacade final {
public:
    TRmFinalidadeFacade() = delete;

    // The look-up of all purposes: "Código", "Descrição".
    static QString SQLFinalidades();
};
