#pragma once

#include <QString>

#include <functional>

class TDMImpressaoFiscalPrint;
class TKxClientDataSet;
class TKxDataSet;
class TNota;

// Prints a note through a stored layout, with the note's key as the group's
// only parameter. Before the merge each data set of the group is reshaped by
// name (PrepareNoteDataSet): items consolidated by their print group,
// classification letters, additional operation codes, and instalments
// computed when the note has none stored. It computes instalments, so it
// lives with the invoicing processes.
class TImpressaoNotaFiscalHandle final {
public:
    TImpressaoNotaFiscalHandle() = delete;

    // `printerKind` is "Padrão Epson" or "Padrão HP Laser/DeskJet". With
    // `feedFiscalPrint` every data set is also handed to the RPS print.
    static void Imprime(TNota* nota, const QString& layout, const QString& printerName, const QString& printerKind,
                        int printerIndex, bool toFile, bool feedFiscalPrint = false,
                        TDMImpressaoFiscalPrint* fiscalPrintModule = nullptr);

    // The data-set hook; the electronic invoice's printout calls it with
    // "ITENS" (after SetFeedFiscalPrint(false)) to consolidate its items the
    // same way.
    static void PrepareNoteDataSet(const QString& name, TKxDataSet* dataSet);
    static void SetFeedFiscalPrint(bool value);

    // Rows whose key fields (separated by ",") are equal become one: the
    // numeric fields not in `notSummed` are summed, the merged row keeps the
    // smallest "PKItem", and the rows come out in item order.
    static void ConsolidateRows(TKxClientDataSet* dataSet, const QString& keyFields, const QString& notSummed);

    // The key of the last note whose "DADOS DA NOTA" was read.
    static int NoteKey();
};

// A print run after a note's issue was committed: its failure is told, naming
// the note ("A nota N foi emitida, mas " + `falta` + ":" and the cause), and
// the note stays issued; a cancelled print says nothing.
void ImprimeAposEmissao(const QString& numero, const QString& falta, const std::function<void()>& imprime);
