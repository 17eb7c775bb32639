#pragma once

#include <QDate>
#include <QList>

// Payables paid by passing received cheques on to the supplier.
class TChequeTerceiroCPagHandle final {
public:
    TChequeTerceiroCPagHandle() = delete;

    // Spreads the cheques (in the order given, all still in the company's
    // hands) over the supplier's payables (in the order given) as the receipt
    // with cheques does, settles each title, and passes each cheque used on
    // (state 3, the pass-on date) with a link to every settlement it paid.
    // One transaction.
    static void PagaTitulos(qint64 fornecedor, const QList<qint64>& titulos, const QList<qint64>& cheques,
                            const QDate& dataRepasse, bool liquidar);
};
