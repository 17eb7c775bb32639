/*
 * Holds a layout merged with its data. The merged layout owns its pages, each page owns a list of
 * print items, and each item owns its own font. An item is written as its base coordinate plus
 * four font attributes and is read back the same way. Sort and MaxRow put a page's items into
 * line-then-column order.
 */
#include "mergedlayout.h"

#include "printxmlnode.h"

#include <algorithm>

TLayoutPrintCoord::TLayoutPrintCoord(TGRObject* boss)
    : TLayoutCoord(boss)
    , m_font(new TLayoutFont(this))
{
    SetTagName(QStringLiteral("Print"));
}

TLayoutPrintCoord::~TLayoutPrintCoord()
{
    // The font was created by the constructor and belongs to the item alone.
    delete m_font;
}

void TLayoutPrintCoord::Place(int left, int top, const QString& text)
{
    m_left = left;
    m_top = top;
    m_text = text;
}

TPrintXmlNode* TLayoutPrintCoord::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = TLayoutCoord::WriteXML(parent);
    node->SetAttribute(QStringLiteral("FontName"), m_font->Name());
    node->SetAttribute(QStringLiteral("FontSize"), QString::number(m_font->Size()));
    node->SetAttribute(QStringLiteral("FontColor"), LayoutColorToString(m_font->Color()));
    node->SetAttribute(QStringLiteral("FontStyle"), LayoutFontStyleToString(m_font->Style()));
    return node;
}

void TLayoutPrintCoord::ReadXML(const TPrintXmlNode& node)
{
    TLayoutCoord::ReadXML(node);
    m_font->SetName(node.Attribute(QStringLiteral("FontName")));
    m_font->SetSize(ReadInt(node, QStringLiteral("FontSize")));
    m_font->SetColor(LayoutColorFromString(node.Attribute(QStringLiteral("FontColor"))));
    m_font->SetStyle(LayoutFontStyleFromString(node.Attribute(QStringLiteral("FontStyle"))));
}

TLayoutPrintCoord* TLayoutPrintCoordList::AddItem()
{
    auto* item = new TLayoutPrintCoord(Boss());
    Add(item);
    return item;
}

TLayoutPrintCoord* TLayoutPrintCoordList::GetItem(int index) const
{
    return static_cast<TLayoutPrintCoord*>(TGRObjectChildList::GetItem(index));
}

TLayoutPrintCoord* TLayoutPrintCoordList::FindAt(int left, int top) const
{
    for (TGRObjectChild* child : Items()) {
        auto* item = static_cast<TLayoutPrintCoord*>(child);
        // Only an exact match of the item's own line counts. A later line of a multi-line text, at
        // Top() plus k, is never found here.
        if (item->Left() == left && item->Top() == top)
            return item;
    }
    return nullptr;
}

void TLayoutPrintCoordList::Sort()
{
    auto byKey = [](const TGRObjectChild* a, const TGRObjectChild* b) {
        return static_cast<const TLayoutPrintCoord*>(a)->SortKey()
               < static_cast<const TLayoutPrintCoord*>(b)->SortKey();
    };
    QList<TGRObjectChild*> items = Items();
    // A list already in order is left alone, saving the remove and re-add of every item.
    if (std::is_sorted(items.begin(), items.end(), byKey))
        return;
    std::stable_sort(items.begin(), items.end(), byKey);
    // Taken out without freeing and put back in order.
    RemoveAll();
    // std::as_const keeps the range loop from detaching the copied list.
    for (TGRObjectChild* item : std::as_const(items))
        Add(item);
}

TLayoutPrintPage::TLayoutPrintPage(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_items(new TLayoutPrintCoordList(this))
{
}

TLayoutPrintPage::~TLayoutPrintPage()
{
    delete m_items;
}

TMergedLayout::TMergedLayout()
    : TGRObject(nullptr)
    , m_pages(new TGROwnedChildList(this))
{
}

TMergedLayout::~TMergedLayout()
{
    delete m_pages;
}

TLayoutPrintPage* TMergedLayout::AddPage()
{
    auto* page = new TLayoutPrintPage(this);
    m_pages->Add(page);
    return page;
}

TLayoutPrintPage* TMergedLayout::GetPage(int index) const
{
    return static_cast<TLayoutPrintPage*>(m_pages->GetItem(index));
}

int TMergedLayout::PageCount() const
{
    return m_pages->Count();
}

int TMergedLayout::MaxRow()
{
    int maxRow = 0;
    for (int i = 0; i < PageCount(); ++i) {
        TLayoutPrintCoordList* items = GetPage(i)->Items();
        items->Sort();
        if (items->Count() > 0)
            maxRow = std::max(maxRow, items->GetItem(items->Count() - 1)->Top());
    }
    return maxRow;
}
