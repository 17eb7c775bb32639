#pragma once

#include "business.h"

class TDespesaApropRateio;
class TDespesaLinkCPag;

// An expense (DESPESA) of a company: a date, an expense classification, a
// value split over appropriations and cost centres ("DespesaApropRateio"),
// and the links to the title it was turned into ("DespesaLinkCPag"). The
// company is set once, when the expense is inserted; an expense whose title
// was made (status 3) is not changed any more.
class TDespesa : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_Despesa = 1,
        fk_CliFor,
        DespesaTipo,
        Valor,
        Obs,
        fk_DespesaStatus,
        Data,
        fk_empresa,
    };
    static constexpr int StatusAberta = 1;
    static constexpr int StatusTituloGerado = 3;

    Q_INVOKABLE explicit TDespesa(QObject* owner = nullptr);
    ~TDespesa() override;

    TDespesaApropRateio* GetApropRateio() const;
    TDespesaLinkCPag* GetLinkCPag() const;
    // The split adds up to the value, to the ten-thousandth; raises otherwise.
    void ValidaRateio();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
