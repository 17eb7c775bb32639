#pragma once

#include "business.h"

// A machine of the equipment register held under a contract.
class TContratoEquipamento : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_ContratoEquipamento = 1, fk_Contrato, fk_Equipamento, Ativo };

    Q_INVOKABLE explicit TContratoEquipamento(QObject* owner = nullptr);
    ~TContratoEquipamento() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
