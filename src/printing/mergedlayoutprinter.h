#pragma once

#include <QString>

#include <functional>
#include <memory>

class TLayoutFont;
class TLayoutPrintPage;
class TMergedLayout;

// Prints a merged layout page by page through five hooks. Printer classes
// are registered by name; callers create the one they need by that name.
class TMergedLayoutPrinter {
public:
    explicit TMergedLayoutPrinter(TMergedLayout* merged) : m_merged(merged) {}
    virtual ~TMergedLayoutPrinter() = default;
    TMergedLayoutPrinter(const TMergedLayoutPrinter&) = delete;
    TMergedLayoutPrinter& operator=(const TMergedLayoutPrinter&) = delete;

    TMergedLayout* Merged() const { return m_merged; }

    virtual void BeginPrint() = 0;
    virtual void BeginPage() = 0;
    virtual void EndPage() = 0;
    virtual void EndPrint() = 0;
    // One line of an item's text at column `x` and line `y`.
    virtual void PrintText(int x, int y, const TLayoutFont& font, const QString& text) = 0;

    void Print();
    // Each item's text is split at CR LF, every piece one line lower; an
    // empty text still makes one call.
    void PrintPage(TLayoutPrintPage* page);

    using TFactory = std::function<std::unique_ptr<TMergedLayoutPrinter>(TMergedLayout* merged)>;
    // The name is kept in upper case; a name already registered keeps its class.
    static void RegisterPrinterClass(const QString& name, const TFactory& factory);
    // Null when the name (in any case) is not registered. "MATRICIAL" always is.
    static std::unique_ptr<TMergedLayoutPrinter> CreatePrinter(const QString& name, TMergedLayout* merged);

private:
    TMergedLayout* m_merged;
};
