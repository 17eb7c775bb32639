#pragma once

#include <QString>

// The SQL of material requisitions.
class TRMDAO final {
public:
    TRMDAO() = delete;

    // Requisitions in status 1 that came from a sales order and have a
    // priority row, in release order: "Prioridade", "Data RM", "Solicitante",
    // "Num. Pedido", "Cod. Cliente", "Cliente", PK_PEDIDONOTA, FK_RM.
    static QString SQLPrioridades();
    // "SELECT PK_RMSTATUS, DESCRICAO FROM rmstatus".
    static QString SQLStatus();
    // Deletes the requisition's priority rows, inside the open transaction.
    static void ExcluiPrioridade(qint64 rm);
    // The priority after the last pending one (1 when none).
    static int ProximaPrioridade();
    // Gives the requisition the next priority.
    static void InserePrioridade(qint64 rm);
};
