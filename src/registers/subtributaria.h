#pragma once

#include "business.h"

// The ICMS substitution rule of a fiscal classification for one destination
// state and use (resale, or the rate differential of use-and-consumption
// goods). A rule carries either a fixed base per unit or a margin. The marks
// hold "1" or "0".
class TSubTributaria : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_subtribut = 1,
        valorsubstituicao,
        fk_uf,
        fk_clasfiscal,
        aliqsubstituicao,
        subtributaria,
        margemlucro,
        reducao,
        DifAliquota,
        DifAliqComIpi,
        DifContribuinte,
        DifContribComIcms,
        CargaLiq,
        Icms5291,
    };

    Q_INVOKABLE explicit TSubTributaria(QObject* owner = nullptr);
    ~TSubTributaria() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
