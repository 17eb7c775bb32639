#pragma once

#include "business.h"

class TRomaneioPedidoNota;

// A shipping manifest: the outgoing notes one carrier takes away in one
// vehicle on one departure (child "Itens"). With "Coleta" "1" the same row is
// a collection order, with origin and destination regions, volumes and unit.
class TRomaneio : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_romaneio = 1,
        placa,
        motorista,
        fk_ufveiculo,
        data_saida,
        hora_saida,
        Fk_TipoVeiculo,
        Coleta,
        fk_transp,
    };

    Q_INVOKABLE explicit TRomaneio(QObject* owner = nullptr);
    ~TRomaneio() override;

    TRomaneioPedidoNota* GetItens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
