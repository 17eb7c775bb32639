#pragma once

#include "kxvalues.h"

#include <QString>

#include <memory>

class TPedidoSaida;
class TItemPedidoSaida;

// What the sales order needs from the sales area (automatic messages, the
// number check, the first delivery-schedule row). Sales sits above the
// documents, so it installs its implementation at start (InstalaVendas);
// every call works inside the caller's transaction.
//
// Without an installation (only the lower areas' own tests run so) the order
// gets no automatic messages, its items no first schedule row, and a generated
// number is kept without the duplicate check: the generators never repeat a
// number, so only a number typed by hand could collide.
class TPedidoSaidaServicos {
public:
    virtual ~TPedidoSaidaServicos();

    // Rebuilds the order's automatic messages; with remover the messages the
    // user did not type are dropped first.
    virtual void GeraMensagensAutomaticas(TPedidoSaida& pedido, bool remover) = 0;
    // False when one or more sales orders of the company already hold the number.
    virtual bool NumeroPedidoDisponivel(const QString& numero, int empresa) = 0;
    // Gives an item without delivery schedule its first row.
    virtual void AjustaProgramacaoEntrega(TItemPedidoSaida& item) = 0;
};

// The credit check a sale passes before it is released (receivables).
// Without an installation the release of an order whose company checks the
// credit is refused: releasing it unchecked would hide an exceeded limit.
class TLimiteCreditoServico {
public:
    virtual ~TLimiteCreditoServico();

    // Returns when the client's available credit covers the sale; otherwise
    // raises a refusal.
    virtual void VerificaLimiteCredito(int empresa, qint64 cliente, const TKxDecimal& totalVenda) = 0;
};

// Install the implementations (nil removes one).
void InstalaPedidoSaidaServicos(std::unique_ptr<TPedidoSaidaServicos> servicos);
void InstalaLimiteCreditoServico(std::unique_ptr<TLimiteCreditoServico> servico);

// The installed implementations, nil when none is.
TPedidoSaidaServicos* PedidoSaidaServicos();
TLimiteCreditoServico* LimiteCreditoServico();
