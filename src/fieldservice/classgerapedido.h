#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDateTime>
#include <QString>

// What a process gives for the header of an order it generates, in the order
// of GeraPedido's arguments. A key of 0 is stored as null.
struct TDadosPedido {
    QString TipoPedido;        // "S" delivery or billing, "E" return
    int StatusPedido = 0;
    QString PedidoNota;
    QString Hora;
    QString TipoFrete;
    QString ViaTransporte;
    QString Indice;
    QString ObsNota1;
    QString ObsNota2;
    QString ObsNota3;
    qint64 Empresa = 0;
    qint64 ContaCorrente = 0;
    qint64 OperNota = 0;
    qint64 CliFor = 0;
    qint64 CondPagto = 0;
    qint64 TabPreco = 0;
    qint64 EndCobranca = 0;
    qint64 EndEntrega = 0;
    qint64 ContratoServico = 0;
    qint64 ContatoCliFor = 0;
    QDateTime Emissao;
    QDateTime DataReserva;
    TKxDecimal VlrFixoMoeda;
    TKxDecimal ValorFrete;
    QString SeuPedido;
    QString DesdobrIpi;
    qint64 Comprador = 0;
};

// Writes the header of a sales order made from equipment movements (exchange
// deliveries, returns, the pre-invoicing) and applies the whole order. Every
// value comes from the caller; this class knows only the order's layout, its
// number ("PED" + kind + the generator PEDIDO in ten digits) and the client's
// default billing address. It writes inside the caller's transaction: the
// caller commits, or rolls the whole order back.
class TClassGeraPedido : public TEntidadeCustom {
public:
    TClassGeraPedido() = default;

    // The company's receivables bank account; 0 when the company has no
    // finance preference.
    qint64 ContaCorrenteReceber(qint64 empresa);
    // Creates the header row and applies it; the new order's key.
    qint64 GeraPedido(const TDadosPedido& dados);
    // Applies the header, its items and its salesmen, header first.
    void GravaPedido();

    // The order number for a kind and a generator value.
    static QString NumeroPedido(const QString& tipoPedido, qint64 valor);

protected:
    void DefineEntity() override;
};
