#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class TBusiness;

// What the note print dialog ("Impressão de Nota") is asked and answers. The
// dialog lives in the printing screens, which install it at start; headless
// callers (order printing, note billing, dispatch notes) reach it here.
struct TSelecaoImpressaoNota {
    // in
    QString NextNumber;         // shown in "Próxima Seqüencia", for display only
    QString LayoutName;         // the layout to preselect
    QDate IssueDate;            // the date shown
    QDate LastIssueDate;        // with CheckDate: an earlier date is refused
    bool HideDate = false;      // hides both date controls
    bool CheckDate = false;
    TBusiness* Nota = nullptr;  // the order or note, may be null
    bool EnablePrinter = true;  // off: printer and printer kind cannot be changed
    QString GroupName;          // "NF SAIDA (COMPLETO)", "PEDIDO_VENDA", "MINUTA DESPACHO", ...
    // out (set only when the user confirmed)
    QString LayoutKey;          // PK_LAYOUTSXML of the chosen layout; unchanged when none
    QString PrinterName;
    QString PrinterKind;        // "Padrão Epson" or "Padrão HP Laser/DeskJet"
    int PrinterIndex = -1;      // after the printer became the program's default; -1 when not found
};

using TSelecionaImpressaoNotaHook = std::function<bool(TSelecaoImpressaoNota& selecao)>;

// Installed by RegisterPrintingScreens(); tests install their own answer.
void SetSelecionaImpressaoNotaHook(const TSelecionaImpressaoNotaHook& hook);

// True when the user confirmed with "&Ok"; the out fields then hold the
// choice. Without the dialog installed it refuses with a business message.
bool SelecionaImpressaoNota(TSelecaoImpressaoNota& selecao);

// The positional form the callers of the original dialog use. `layout` comes
// in as the name to preselect and goes out as the key of the chosen layout.
bool SelecionaImpressaoNota(const QString& nextNumber, QVariant& layout, QString& printerName,
                            QString& printerKind, int& printerIndex, QDate& issueDate,
                            const QDate& lastIssueDate, bool hideDate, bool checkDate, TBusiness* nota,
                            bool enablePrinter, const QString& groupName);

// The printer kinds the dialog offers, Epson first.
const QStringList& TiposImpressoraNota();

struct TLayoutDoGrupo {
    QString Key;
    QString Name;
};
// The stored layouts whose data-set group begins with the same six
// characters as `groupName` (letter case counts), sorted by name.
QList<TLayoutDoGrupo> LayoutsDoGrupo(const QString& groupName);

// The refusal of an issue date before the last one printed in the series
// (when the dialog checks dates and the document is not an incoming note);
// empty when the date may be used.
QString RecusaDataEmissao(const TSelecaoImpressaoNota& selecao, const QDate& data);
