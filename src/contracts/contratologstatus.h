#pragma once

#include "business.h"

// One change of a contract's status: who, when, from and to.
class TContratoLogStatus : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoLogStatus = 1, fk_contrato, fk_statusAntigo, fk_statusNovo, fk_cooperador, data, hora };

    Q_INVOKABLE explicit TContratoLogStatus(QObject* owner = nullptr);
    ~TContratoLogStatus() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
