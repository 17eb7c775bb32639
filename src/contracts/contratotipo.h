#pragma once

#include "business.h"

// A kind of service contract, with the bank-collection layout of its invoices.
class TContratoTipo : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoTipo = 1, descricao, modeloboletofatura };

    Q_INVOKABLE explicit TContratoTipo(QObject* owner = nullptr);
    ~TContratoTipo() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
