#pragma once

#include "itempedidonota.h"

class TItemProgramacaoEntrega;

// The items of a sales order: the order/note item with its delivery
// schedule (child "ProgramacaoEntrega"), which stock reads when a short item
// becomes a material requisition.
class TItemPedidoSaida : public TItemPedidoNota {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TItemPedidoSaida(QObject* owner = nullptr);
    ~TItemPedidoSaida() override;

    TItemProgramacaoEntrega* GetProgramacaoEntrega() const;
};
