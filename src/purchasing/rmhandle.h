#pragma once

#include "kxvalues.h"

#include <QString>

class TKxDataSource;
class TRm;
class TRmItem;
class TScItem;

// The processes of a material requisition: release (at once or by priority),
// the wait for approval, reversal, cancel and close; the served and
// in-process quantities of the delivery lines with the statuses and flags
// that follow; the priority table, the automatic reservations and the
// workflow notices. They change the requisition in memory with validation
// off; saving is the caller's (TRmFacade), unless an operation says so.
class TRMHandle final {
public:
    TRMHandle() = delete;

    // Document type of a requisition in workflow tasks and approvals.
    static constexpr int TipoDocRm = 44;

    // Statuses 1, 6 and 7 are released; with priorities on, only the first
    // of the priority list (the user is told when it is not).
    static void LiberaRM(TRm& rm);
    // Status 6 while an approval is asked; refused past status 1.
    static void AguardaLiberacao(TRm& rm);
    // Back to status 1 from 2; the reservations go only when they are made
    // at release ("ReservaAoLiberarRM" "1").
    static void EstornaLiberacao(TRm& rm);
    // Status 7 from 1; refused when the sales order is already in production.
    static void CancelaRM(TRm& rm);
    // Status 5 and the items' unconsumed reservations freed, saved in a
    // transaction of its own.
    static void FinalizaRM(TRm& rm);

    // Applies a quantity to one delivery line of the item: served from stock
    // (atendimento) or asked of purchasing; estorno takes a quantity back from
    // purchasing. scItem, when given, is the purchase-request item involved:
    // a new one gets a delivery line linked to the requisition line, and a
    // reversal removes its links. The item's status follows all its lines.
    // The item is saved, in the caller's transaction when there is one.
    static void AtualizaEntrega(TRmItem& item, TScItem* scItem, const TKxDecimal& quantidade, bool atendimento,
                                bool estorno, qint64 progEntrega);
    // The requisition's status after a service, from its items' statuses;
    // the motive is written in every case.
    static void AtualizaStatus(qint64 rm, const QString& motivo);
    // emProcessoCompra and emProcessoProducao of the item's requisition.
    static void AtualizaEmProcesso(TRmItem& item);
    static void AtualizaEmProducao(qint64 item);
    // What open production orders make for the item.
    static TKxDecimal QtdeEmProducao(qint64 item);

    // Sign 1 reserves each item's quantity at its place (origin "RM"); any
    // other sign removes the reservations. Nothing with "ReservaAoLiberarRM" "0".
    static void ReservaItens(TRm& rm, int sinal);
    static void EstornaReservas(TRm& rm);
    // Only on SQL Server: the items short of free stock, raised together.
    static void VerificaSaldo(TRm& rm);

    // Numbers the priority list 1, 2, ... without the requisition released
    // (without the first, when none is given), keeping its order.
    static void RenumeraPrioridades(qint64 liberada = 0);
    // Swaps two priorities, both or neither: in the caller's transaction, or
    // in one of its own.
    static void TrocaPrioridade(int prioridadeA, qint64 rmA, int prioridadeB, qint64 rmB);
    // The status keys joined with ",", then ";", then their descriptions.
    static QString TextoStatus();
    // Notice 95 of a new requisition, unless a task already refers to it.
    static void AvisaNovaRM(qint64 rm);
    // After a purchase order was received: the requisition items its items
    // served (through their requests, directly or through a quotation) take
    // what was ordered off their quantity in process, and notice 40 names
    // the requisitions to serve again.
    static void AvisaRecebimento(qint64 pedido);

    // The requisition's items with their open reserved quantity ("qtdreserva":
    // reserved less consumed, of the item's own reservations), in a new query
    // handed to the data source; the data source's owner frees it.
    static void AbreReservas(qint64 rm, TKxDataSource* dataSource);
    // "qtdreserva" of every row: what is still to serve of the item (todos)
    // or 0.
    static void PreencheQtdReserva(bool todos, TKxDataSource* dataSource);
};
