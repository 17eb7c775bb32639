#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TKxDataSet;

// Called once per data set of the layout's group, after the group is open and
// before the merge, with the data set's name as the group stores it: the
// caller may edit, delete, add or reorder rows (the note print reshapes its
// items this way).
using TLayoutDataSetHook = std::function<void(const QString& name, TKxDataSet* dataSet)>;

// Print settings chosen in the note print dialog: printer name, printer kind
// ("Padrão Epson" or "Padrão HP Laser/DeskJet") and the printer's index.
struct TLayoutPrinterSettings {
    QString PrinterName;
    QString PrinterKind;
    int PrinterIndex = -1;
};

// The one way a stored layout is printed: it loads the layout and its
// data-set group by key, opens the group with the given parameter values,
// merges and prints on the dot-matrix printer ("MATRICIAL"), or into
// "Nota.txt" of the temporary folder when `toFile` is set. Everything the
// print made is freed also when an error stops it; the error goes on to the
// caller.
class TXMLLayoutPrinterHandle {
public:
    TXMLLayoutPrinterHandle() = delete;

    // `layout` is the key (PK_LAYOUTSXML) of a stored layout; `params` the
    // values of the group's shared parameters by position; `onDataSet` may be
    // empty.
    static void Imprime(const QString& layout, const QVariantList& params, const TLayoutDataSetHook& onDataSet,
                        const TLayoutPrinterSettings& printerSettings, bool toFile);

    // Drops the layout and group kept parsed from the last print (they are
    // kept only while their stored texts stay the same).
    static void ForgetParsedLayouts();
};
