/*
 * Keeps a registry of printer factories by name and drives a print. Print calls BeginPrint, then
 * handles each page in list order, then calls EndPrint. For each page it calls BeginPage, makes
 * one PrintText call per line of each item in the order the page holds them, and then calls
 * EndPage. Subclasses supply only the five hooks.
 */
#include "mergedlayoutprinter.h"

#include <QList>
#include <QPair>

#include "mergedlayout.h"
#include "mergedlayoutmatricprinter.h"

namespace MergedLayoutPrinterImpl {

using TRegistry = QList<QPair<QString, TMergedLayoutPrinter::TFactory>>;

// Created on first use with the program's own dot-matrix printer in it, so
// that it is there whoever asks first.
TRegistry& Registry()
{
    // Built once, on the first call. A registration made before any printer is created therefore
    // still meets the built-in entry and cannot take its name.
    static TRegistry registry = [] {
        TRegistry r;
        r.append({QStringLiteral("MATRICIAL"), [](TMergedLayout* merged) -> std::unique_ptr<TMergedLayoutPrinter> {
                      return std::make_unique<TMergedLayoutMatricPrinter>(merged);
                  }});
        return r;
    }();
    return registry;
}

} // namespace MergedLayoutPrinterImpl

void TMergedLayoutPrinter::RegisterPrinterClass(const QString& name, const TFactory& factory)
{
    // Upper case makes "matricial" and "MATRICIAL" the same key. A second registration of a key is
    // dropped without notice.
    const QString key = name.toUpper();
    auto& registry = MergedLayoutPrinterImpl::Registry();
    for (const auto& entry : registry) {
        if (entry.first == key)
            return;
    }
    registry.append({key, factory});
}

std::unique_ptr<TMergedLayoutPrinter> TMergedLayoutPrinter::CreatePrinter(const QString& name, TMergedLayout* merged)
{
    const QString key = name.toUpper();
    for (const auto& entry : MergedLayoutPrinterImpl::Registry()) {
        if (entry.first == key)
            return entry.second(merged);
    }
    return nullptr;
}

void TMergedLayoutPrinter::Print()
{
    BeginPrint();
    for (int i = 0; i < m_merged->PageCount(); ++i)
        PrintPage(m_merged->GetPage(i));
    EndPrint();
}

void TMergedLayoutPrinter::PrintPage(TLayoutPrintPage* page)
{
    BeginPage();
    TLayoutPrintCoordList* items = page->Items();
    // Items are printed in the page's current order; this method does not sort them.
    for (int i = 0; i < items->Count(); ++i) {
        const TLayoutPrintCoord* item = items->GetItem(i);
        const QString& text = item->Text();
        // Nearly every item is one line: no list for it.
        if (!text.contains(QLatin1String("\r\n"))) {
            PrintText(item->Left(), item->Top(), *item->Font(), text);
            continue;
        }
        const QStringList pieces = text.split(QStringLiteral("\r\n"));
        for (int k = 0; k < pieces.size(); ++k)
            PrintText(item->Left(), item->Top() + k, *item->Font(), pieces.at(k));
    }
    EndPage();
}
