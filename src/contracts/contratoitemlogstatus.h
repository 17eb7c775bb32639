#pragma once

#include "business.h"

// One change of a contract item's situation, with its reason.
class TContratoItemLogStatus : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { pk_contratoItemLogStatus = 1, fk_contratoItem, fk_cooperador, situacao_Antiga, situacao_Nova, data, hora, fk_motivocontratoservico };

    Q_INVOKABLE explicit TContratoItemLogStatus(QObject* owner = nullptr);
    ~TContratoItemLogStatus() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
