#pragma once

#include "pedidonota.h"

// An order (sales or purchase): the order/note header with the order table
// (client's order number, index and remarks). The sales and purchase order
// classes extend it with their own tables on the same key.
class TPedido : public TPedidoNota {
    Q_OBJECT
public:
    enum TColumnPedido : int {
        pk_pedidoNotaPedido = pedidoNotaUltimaColuna + 1,
        seuPedido,
        fk_indice,
        vlrFixoIndice,
        caracVolumesPedido,
        obsPedido,
        pedidoUltimaColuna = obsPedido
    };

    TPedido(QObject* owner, const TClasseItem& classeItem);
    ~TPedido() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
