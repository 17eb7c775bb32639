#pragma once

#include "business.h"
#include "classeicmsinfo.h"

class TClasseIcmsAliq;
class TClasseIcmsOrigDest;

// An ICMS class: the ICMS rules of a family of goods, one rate row per
// destination state (child "Aliquotas") and exceptions per route and goods
// origin (child "Excessoes"). Formulas and products point to one.
class TClasseIcms : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ClasseIcms = 1,
        reducaoentrada,
        reducaosaida,
    };

    Q_INVOKABLE explicit TClasseIcms(QObject* owner = nullptr);
    ~TClasseIcms() override;

    TClasseIcmsAliq* GetAliquotas() const;
    TClasseIcmsOrigDest* GetExcessoes() const;

    // The rate, reduction, CST digits and deferral of a route: the exception of
    // (origin, destination, goods origin) first, else the destination's rate
    // row, which then stays current on "Aliquotas" for the interstate sharing.
    // Without either, info keeps the caller's values and the answer is false.
    bool GetClasseICMSInfo(const QString& ufOrigem, const QString& ufDestino, TClasseICMSInfo& info,
                           const QString& origemMercadoria);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
