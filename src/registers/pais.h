#pragma once

#include "business.h"

// A country (ALLPAIS). The countries screen keeps the typed codes; this object
// serves the imports that add a country they cannot find by name: the new row
// takes its key from the table's generator, read back after the save.
class TPais : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_Pais = 1,
        NomePais,
    };

    Q_INVOKABLE explicit TPais(QObject* owner = nullptr);
    ~TPais() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
