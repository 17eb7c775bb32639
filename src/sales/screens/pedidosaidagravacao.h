#pragma once

class TPedidoSaida;

// What the sales-order screen writes around an order's save.

// The follow-up task of an order whose operation asks for one: the order's
// previous task goes, a new one addressed to the logged user is stored (in a
// transaction of its own, before the order's).
void GeraTarefaWorkflowPedido(TPedidoSaida& pedido);

// The salesmen proposed for an order of a sale or service when the company
// generates commissions automatically and the current item names none yet;
// per note or per item. Runs inside the order's save transaction.
void GeraComissaoAutomaticaPedido(TPedidoSaida& pedido, bool comissaoPorNota);
