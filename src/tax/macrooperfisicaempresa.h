#pragma once

#include "business.h"

// The physical (stock) operation a company uses for a fiscal formula instead
// of the formula's own. A new row belongs to the session's company.
class TMacroOperFisicaEmpresa : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_macroOperFisicaEmpresa = 1,
        fk_empresa,
        fk_macro,
        fk_operFisica,
    };

    Q_INVOKABLE explicit TMacroOperFisicaEmpresa(QObject* owner = nullptr);
    ~TMacroOperFisicaEmpresa() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
