#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// The rows of product reservations (PRODUTORESERVAITEM): one per reserving
// item (a sales-order item for "PV", a requisition item for "RM"), product,
// place and origin. The database keeps the per-product-and-place total
// (PRODUTORESERVA) from them. Every call runs in the default connection's
// open transaction; values are bound, never pasted into the text.
class TReservaProdutoDAO final {
public:
    TReservaProdutoDAO() = delete;

    // The row of the item, place, product and origin (all columns).
    static QString SQLReservaItem(qint64 item, int local, const QString& produto, const QString& origem,
                                  QVariantMap& params);
    static bool ExisteReservaItem(qint64 item, int local, const QString& produto, const QString& origem);
    // Writes the row when it does not exist; nothing when it does.
    static void InsereReservaItem(qint64 item, int local, const QString& produto, const TKxDecimal& quantidade,
                                  const QString& origem);
    // QtdReserva := quantity on the existing row; false when there is none.
    static bool AtualizaReservaItem(qint64 item, int local, const QString& produto, const TKxDecimal& quantidade,
                                    const QString& origem);
    // QtdBaixado + quantity on the existing row.
    static void BaixaReservaItem(qint64 item, int local, const TKxDecimal& quantidade, const QString& produto,
                                 const QString& origem);
    // QtdBaixado - quantity on the existing row, never below 0.
    static void EstornaBaixaReservaItem(qint64 item, int local, const TKxDecimal& quantidade, const QString& produto,
                                        const QString& origem);
    static void ExcluiReservaItem(qint64 item, int local, const QString& produto, const QString& origem);
    // QtdReserva - QtdBaixado of the item's first row at the place and origin; 0 when none.
    static TKxDecimal SaldoReservaItem(qint64 item, int local, const QString& origem);
    // QtdReserva - QtdBaixado of the item's row of the product at the place; 0 when none.
    static TKxDecimal SaldoReservaItemProduto(qint64 item, int local, const QString& produto, const QString& origem);
    // QtdReserva := QtdBaixado on the item's first row: what was not consumed is freed.
    static void FinalizaReservaItem(qint64 item);

    // Updates, or creates, the reserved total of the product at the place, so
    // that another workstation reserving it waits for this transaction and
    // then meets an update conflict instead of reading a free balance that is
    // about to be taken.
    static void TravaReservaProduto(const QString& produto, int local);

    // Reserved totals of the products (both bounds given) at the place (0: any).
    static QString SQLReservas(const QString& produtoDe, const QString& produtoAte, int local, QVariantMap& params);
    // Sales orders holding open reservations of the product at the place (0: any).
    static QString SQLReservasPedidos(const QString& produto, int local, QVariantMap& params);
    // Requisitions holding open reservations of the product at the place (0: any).
    static QString SQLReservasRM(const QString& produto, int local, QVariantMap& params);
};
