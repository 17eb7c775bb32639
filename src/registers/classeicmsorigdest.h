#pragma once

#include "business.h"

// An exception of an ICMS class for one route and goods origin: the child
// "Excessoes" of TClasseIcms, holding every exception of the loaded class.
class TClasseIcmsOrigDest : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ClasseIcmsOrigDest = 1,
        fk_uforigem,
        fk_ufdestino,
        aliqorigem,
        aliqdestino,
        cst_segdig,
        cst_primdig,
        aliqreducao,
        AliqDif,
    };

    Q_INVOKABLE explicit TClasseIcmsOrigDest(QObject* owner = nullptr);
    ~TClasseIcmsOrigDest() override;

    // Makes the exception of (origin state, destination state, goods-origin
    // digit) current, states without regard to case; false when there is none.
    bool LocateOrigDest(const QString& ufOrigem, const QString& ufDestino, const QString& origemMercadoria);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
