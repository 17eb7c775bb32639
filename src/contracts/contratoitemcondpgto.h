#pragma once

#include "business.h"
#include "kxvalues.h"

// The payment split of a contract item billed by its own payment term.
class TContratoItemCondPgto : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_ContratoItemCondPgto = 1,
        fk_pedidonota,
        percentual,
        datapagto,
        valor,
        fk_ContratoItem,
    };

    Q_INVOKABLE explicit TContratoItemCondPgto(QObject* owner = nullptr);
    ~TContratoItemCondPgto() override;

    TKxDecimal Valor();       // the row's value, 0 when null
    TKxDecimal TotalValor();  // over every row; the current row is kept
    // The total of the other rows while one is edited; of all before an insert.
    TKxDecimal TotalOutros;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
