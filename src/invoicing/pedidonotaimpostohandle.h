#pragma once

#include "kxvalues.h"

#include <QString>
#include <QStringList>

class TKxDataSet;
class TNota;

// The tax totals of a note typed by hand: the wanted totals (one row of a
// memory data set, one field per tax column) are spread over the items' tax
// rows in proportion to what each item had, the items are marked as adjusted
// by hand ("R"), the note total follows the new IPI and substitution, the
// last item takes every rounding difference, and all of it is saved in one
// transaction. Class methods only.
class TPedidoNotaImpostoHandle final {
public:
    TPedidoNotaImpostoHandle() = delete;

    // The tax columns the user may adjust, in the dialog's order; each is
    // also the name of the memory field and of the tax row's column.
    static const QStringList& Campos();

    // An empty memory data set with one decimal field per column (not opened).
    static void DefineCampos(TKxDataSet* memoria);
    // One row holding the note's current totals, left in edit state.
    static void CarregaImpostos(TKxDataSet* memoria, TNota* nota);
    // Spreads the typed totals and corrects the rounding, then saves the
    // note, its items and their tax rows in one transaction. Refuses before
    // any change when every total is 0, or when a changed column's old note
    // total is 0 while items hold values in it (no proportion exists).
    static void Ajusta(TKxDataSet* memoria, TNota* nota);

    // The steps of Ajusta, none of which saves.
    static void AjustaImpostos(TKxDataSet* memoria, TNota* nota);
    static bool AcertaDiferencas(TNota* nota);
    // Note, items, item tax rows and tax totals in one transaction.
    static void GravaNota(TNota* nota);

    static bool ImpostosZerados(TKxDataSet* memoria);
    // The item's share of the new total, at two decimals.
    static TKxDecimal Proporcao(const TKxDecimal& valorItem, const TKxDecimal& novoTotal,
                                const TKxDecimal& antigoTotal);

    static const QString MsgImpostosZerados;
};
