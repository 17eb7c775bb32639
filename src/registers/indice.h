#pragma once

#include "business.h"

// An economic index: a price index, or a currency in which prices are
// expressed, with its values by date in ALLVLRINDICE (see TIndiceDAO).
class TIndice : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_indice = 1,  // the index's text code
        descricao,
        vlrmensal,      // "1": the index has monthly values
        Multiplicavel,
    };

    Q_INVOKABLE explicit TIndice(QObject* owner = nullptr);
    ~TIndice() override;

    // A unit price expressed in the index turned into money with a fixed index
    // value: valor × fator to five decimals ("0.00000").
    static TKxDecimal ConverteValor(const TKxDecimal& fator, const TKxDecimal& valor);
    // valor × fator rounded by the money mask.
    static TKxDecimal ConverteValorMoeda(const TKxDecimal& fator, const TKxDecimal& valor);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
