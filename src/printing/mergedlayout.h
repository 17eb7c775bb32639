#pragma once

#include "xmllayout.h"

#include <QString>

class TLayoutLabel;

// One printed item: a text at a line and column of a page, with the font of
// the label or field that produced it. Its text may hold CR LF: each line
// goes one line lower.
class TLayoutPrintCoord : public TLayoutCoord {
public:
    explicit TLayoutPrintCoord(TGRObject* boss = nullptr);
    ~TLayoutPrintCoord() override;

    TLayoutFont* Font() const { return m_font; }
    // The label or field that produced the item (not owned); nil for an item
    // put at a place by the merge itself. Valid while the layout lives.
    TLayoutLabel* Source = nullptr;

    // Line first, then column.
    qint64 SortKey() const { return static_cast<qint64>(m_top) * 10000 + m_left; }
    // Place and text without change notice: the merge makes thousands of items.
    void Place(int left, int top, const QString& text);

    TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const override;
    void ReadXML(const TPrintXmlNode& node) override;

private:
    TLayoutFont* m_font;
};

class TLayoutPrintCoordList : public TGRObjectChildList {
public:
    explicit TLayoutPrintCoordList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TLayoutPrintCoord* AddItem();
    TLayoutPrintCoord* GetItem(int index) const;
    // The first item at exactly that column and line, nil when none.
    TLayoutPrintCoord* FindAt(int left, int top) const;
    // By SortKey, ascending; items at the same place keep their order.
    void Sort();
};

class TLayoutPrintPage : public TGRObjectChild {
public:
    explicit TLayoutPrintPage(TGRObject* boss = nullptr);
    ~TLayoutPrintPage() override;
    TLayoutPrintCoordList* Items() const { return m_items; }

private:
    TLayoutPrintCoordList* m_items;
};

// A layout merged with its data: the pages to print, in order, and the print
// settings the caller fills in before handing it to a printer.
class TMergedLayout : public TGRObject {
public:
    TMergedLayout();
    ~TMergedLayout() override;

    TGRObjectChildList* Pages() const { return m_pages; }
    QString Version = QStringLiteral("1.0");
    // The root layout's line spacing, "1/6" when it has none.
    QString LineForInch = QStringLiteral("1/6");
    QString PrinterName;
    // "Padrão Epson" or "Padrão HP Laser/DeskJet".
    QString PrinterKind;
    int PrinterIndex = -1;
    bool ToFile = false;

    TLayoutPrintPage* AddPage();
    TLayoutPrintPage* GetPage(int index) const;
    int PageCount() const;
    // Sorts every page's items (line, then column: the print order) and gives
    // the largest line of any page's last item, 0 when no page has items.
    int MaxRow();

private:
    TGRObjectChildList* m_pages;
};
