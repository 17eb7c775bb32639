#pragma once

#include "sqlcomando.h"

#include <QString>

// The SQL of the trade-bill printing: the receivable instalments of outgoing
// notes to print, the notes that have them, and the print layout to use.
class TDuplicatasDAO final {
public:
    TDuplicatasDAO() = delete;

    // The instalments of the company's outgoing notes in status 2 or 5, by
    // issue date then due date. Each bound applies only when given: note
    // numbers compare as text; dates are typed "dd/mm/yyyy" and a bound that
    // is not a date is refused.
    static TSqlComando SqlDuplicatas(int empresa, const QString& notaIni, const QString& notaFim,
                                     const QString& dataIni, const QString& dataFim);
    // The trade-bill layout key of a finance preferences row.
    static TSqlComando SqlLayoutDuplicata(int pkPreferencia);
    static TSqlComando SqlNomeLayout(const QString& pkLayout);
    // The note look-up of the printing screen.
    static TSqlComando SqlNotasComDuplicata();
};
