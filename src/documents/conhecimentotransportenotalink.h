#pragma once

#include "business.h"

// The notes a freight bill carried (child "ConhecimentoTransp" of an
// incoming note that is a freight bill).
class TConhecimentoTransporteNotaLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_conhecimentoTransp = 1,
        fk_PedidoNotaconhecimento,
        fk_PedidoNotaOrigem,
    };

    Q_INVOKABLE explicit TConhecimentoTransporteNotaLink(QObject* owner = nullptr);
    ~TConhecimentoTransporteNotaLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
