#pragma once

#include "business.h"

// The billing and adjustment periods of contract items: reference rows whose
// key says whether `incremento` counts days or months (see
// TContratoManutencaoHandle).
class TContratoPeriodoCobranca : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoPeriodoCobranca = 1, descricao, incremento, tipo };

    // Billing periods below this key count days; the others count months.
    static constexpr int PrimeiroMensal = 5;

    Q_INVOKABLE explicit TContratoPeriodoCobranca(QObject* owner = nullptr);
    ~TContratoPeriodoCobranca() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

class TContratoPeriodoReajuste : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoPeriodoReajuste = 1, descricao, incremento, tipo };

    // Adjustment periods below this key count days; the others count months.
    static constexpr int PrimeiroMensal = 6;
    // The period that never adjusts.
    static constexpr int SemReajuste = 1;

    Q_INVOKABLE explicit TContratoPeriodoReajuste(QObject* owner = nullptr);
    ~TContratoPeriodoReajuste() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
