#pragma once

#include "business.h"

// The ICMS rate of a class for one destination state: the child "Aliquotas"
// of TClasseIcms, holding every rate row of the loaded class.
class TClasseIcmsAliq : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ClasseIcmsAliq = 1,
        fk_uf,
        aliqicms,
        cst2digito,
        aliqreducao,
        AliqDif,
        AliqInternaIcms,
    };

    Q_INVOKABLE explicit TClasseIcmsAliq(QObject* owner = nullptr);
    ~TClasseIcmsAliq() override;

    // Makes the row of the state current, without regard to case; false (and
    // the current row unchanged) when the class has no row for it.
    bool LocateUF(const QString& uf);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
