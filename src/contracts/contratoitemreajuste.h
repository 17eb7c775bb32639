#pragma once

#include "business.h"
#include "kxvalues.h"

#include <QDate>

class TContrato;
class TContratoItem;

// The adjustment rows of a contract item: the price in force is the latest
// active one; an undone adjustment stays as an inactive row.
class TContratoItemReajuste : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_contratoItemReajuste = 1,
        fk_ContratoItem,
        precoUnitario,
        ativo,
        percentualAplicado,
        Observacao,
        dataReajuste,
    };

    Q_INVOKABLE explicit TContratoItemReajuste(QObject* owner = nullptr);
    ~TContratoItemReajuste() override;

    TContratoItem* GetContratoItem() const;
    TContrato* GetContrato() const;
    // The date and key of the latest active adjustment; without one, the
    // contract's start and key 0.
    QDate UltimoReajuste(qint64* chave = nullptr);
    // The price of the latest active row, or the item's own price when that
    // is 0 or there is none.
    TKxDecimal PrecoVigente();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
