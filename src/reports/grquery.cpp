/*
 * Holds a report query's definition: its columns, category, parameters, sort orders, breaks, SQL
 * builder and layout buffers, all read from and written to one XML document. SetActive(true) runs
 * Load, which parses the stored XML text, or loads only the category by CatID when there is no
 * text. SetActive(false) releases the lists again. SetXMLText switches the query off and back on
 * around a change, so new text is parsed at once. SyncBreaks keeps one break more than there are
 * orders, and PurgeUnusedColumns deletes columns that no layout shows.
 */
#include "grquery.h"

#include "grmetadata.h"
#include "grquerysql.h"
#include "grxmllayout.h"
#include "grxmlreader.h"

#include <QSet>
#include "grxmlutil.h"
#include "kxexception.h"

// When left empty, PurgeUnusedColumns works out shown columns itself by reading each layout.
TGRQuery::TLayoutShowsColumn TGRQuery::LayoutShowsColumn;

TGRQuery::TGRQuery(TGRObject* boss)
    : TGRObject(nullptr)
{
    // A query is always a top-level object: passing any owner throws instead of attaching it.
    if (boss)
        throw EKxError(QStringLiteral("Este objeto não pode ter um objeto BOSS"));
    m_columns = std::make_unique<TGRQueryColumnList>(this);
    m_categorie = std::make_unique<TGRCategorie>(this);
    m_params = std::make_unique<TGRQueryParamList>(this);
    m_orders = std::make_unique<TGRQueryOrderColumnList>(this);
    m_breaks = std::make_unique<TGRQueryBreakList>(this);
    m_sql = std::make_unique<TGRQuerySQL>(this);
    m_layouts = std::make_unique<TGRQueryXMLLayoutBufList>(this);
    m_layouts->SetQuery(this);
    m_reader = std::make_unique<TGRXMLReader>();
    m_reader->SetCreateOnSeek(true);
    GetID();
    Name = QStringLiteral("new");
}

TGRQuery::~TGRQuery()
{
    // Teardown follows the deactivation order, with the breaks freed and the other lists released,
    // and the category destroyed last.
    m_layouts->ReleaseAll();
    m_breaks->FreeAll();
    m_params->ReleaseAll();
    m_orders->ReleaseAll();
    m_columns->ReleaseAll();
    m_categorie.reset();
}

void TGRQuery::SetMetaData(TGRMetaData* value)
{
    m_metaData = value;
    m_categorie->MetaData = value;
}

void TGRQuery::SetActive(bool value)
{
    // Load runs before the flag is set, so if it throws, the query stays inactive and a later
    // SetActive(true) tries again.
    if (value == m_active)
        return;
    if (value) {
        Load();
        m_active = true;
        return;
    }
    m_active = false;
    m_params->ReleaseAll();
    m_breaks->FreeAll();
    m_orders->ReleaseAll();
    m_columns->ReleaseAll();
    m_categorie->SetActive(false);
    m_reader->SetActive(false);
}

void TGRQuery::SetXMLText(const QString& text)
{
    if (text == m_xmlText)
        return;
    // The old state is restored after the swap, so an inactive query takes the new text without
    // parsing it.
    const bool active = m_active;
    SetActive(false);
    m_xmlText = text;
    m_reader->SetXMLText(text);
    SetActive(active);
}

void TGRQuery::LoadFromDatabase()
{
    // With no metadata the text becomes empty, and Load then takes the category-only path.
    SetXMLText(m_metaData ? m_metaData->GetQueryField(GetID(), QStringLiteral("DATA")) : QString());
}

void TGRQuery::Load()
{
    // With no XML text, only the category is loaded; parameters, breaks and orders stay as they
    // are.
    if (m_xmlText.isEmpty()) {
        if (CatID.trimmed().isEmpty())
            throw EKxError(QStringLiteral("Categoria não definida."));
        if (m_metaData)
            m_metaData->LoadCategory(m_categorie.get(), CatID);
        m_categorie->SetActive(true);
        return;
    }
    // Switching the reader off emptied its document.
    m_reader->SetXMLText(m_xmlText);
    m_reader->SetActive(true);
    TGRXMLProp* root = m_reader->GetRoot();
    // The Properties section is required; any other root content is rejected.
    TGRXMLProp* properties = root->FindProp(QStringLiteral("Properties"));
    if (!properties)
        throw EKxError(QStringLiteral("O texto XML não foi reconhecido!"));
    SetID(grxml::Text(properties, QStringLiteral("QueryID")));
    Name = grxml::Text(properties, QStringLiteral("Name"));
    CatID = grxml::Text(properties, QStringLiteral("CatID"));
    WorkFlowID = grxml::Integer(properties, QStringLiteral("WorkFlowID"));
    if (m_metaData)
        m_metaData->LoadCategory(m_categorie.get(), CatID);
    m_categorie->SetActive(true);
    // The category must be loaded first, because parameters, breaks and orders resolve their
    // columns against its column list.
    TGRMetaColumnInfoList* columns = m_categorie->Columns();
    if (TGRXMLProp* params = root->FindProp(QStringLiteral("Params")))
        m_params->LoadFromXML(params, m_metaData, columns);
    if (TGRXMLProp* breaks = root->FindProp(QStringLiteral("Breaks")))
        m_breaks->LoadFromXML(breaks, columns);
    if (TGRXMLProp* orders = root->FindProp(QStringLiteral("Orders")))
        m_orders->LoadFromXML(orders, columns);
    // The stored layouts replace those in memory; a query without XML keeps its own.
    m_layouts->ReleaseAll();
    if (TGRXMLProp* layouts = root->FindProp(QStringLiteral("Layouts")))
        m_layouts->LoadFromXML(layouts);
    // Orders are now loaded, so the break list is made to match them.
    SyncBreaks();
}

QString TGRQuery::SaveToXML()
{
    // Reset discards the previous document, so sections of lists that are now empty do not
    // survive. Load treats a missing section as empty.
    m_reader->Reset();
    TGRXMLProp* root = m_reader->GetRoot();
    grxml::Write(root, QStringLiteral("Properties.QueryID"), GetID());
    grxml::Write(root, QStringLiteral("Properties.WorkFlowID"), QString::number(WorkFlowID), QStringLiteral("Integer"));
    grxml::Write(root, QStringLiteral("Properties.Name"), Name);
    grxml::Write(root, QStringLiteral("Properties.CatID"), CatID);
    if (m_params->Count())
        m_params->SaveToXML(grxml::Force(root, QStringLiteral("Params")));
    if (m_breaks->Count())
        m_breaks->SaveToXML(grxml::Force(root, QStringLiteral("Breaks")));
    if (m_orders->Count())
        m_orders->SaveToXML(grxml::Force(root, QStringLiteral("Orders")));
    // The layouts write their own Layouts section, and only when there is at least one layout that
    // is not deleted.
    m_layouts->SaveToXML(root);
    return m_reader->GetXMLText();
}

QString TGRQuery::GetSQL()
{
    return m_sql->GetSQL();
}

void TGRQuery::SyncBreaks()
{
    // Example: two orders give three breaks. Break 0 holds order column 0, and break 1 holds order
    // columns 0 and 1. The loop does not set the last break's columns, but that break is always
    // checked.
    while (m_breaks->Count() - 1 < m_orders->Count())
        m_breaks->AddBreak();
    // Each pass deletes the last break and relies on that break leaving the list, so the count
    // drops and the loop ends.
    while (m_orders->Count() < m_breaks->Count() - 1)
        delete m_breaks->Item(m_breaks->Count() - 1);
    for (int i = 0; i < m_orders->Count(); ++i) {
        TGRMetaColumnInfoList* columns = m_breaks->Item(i)->BreakColumns();
        columns->RemoveAll();
        for (int c = 0; c <= i; ++c)
            columns->Add(m_orders->Item(c)->Column);
    }
    m_breaks->Item(m_breaks->Count() - 1)->Checked = true;
}

void TGRQuery::PurgeUnusedColumns(const std::function<void()>& progress)
{
    // Without an installed test the layouts are read once, each through the
    // run-time layout reader, and every column an object shows is kept.
    QSet<const TGRQueryColumn*> shownByLayouts;
    if (!LayoutShowsColumn) {
        TGRXMLLayoutReader reader;
        reader.SetQuery(this);
        for (int l = 0; l < m_layouts->Count(); ++l) {
            TGRQueryXMLLayoutBuf* layout = m_layouts->Item(l);
            if (layout->Deleted)
                continue;
            reader.Load(layout->GetXMLText());
            for (int o = 0; o < reader.Objects()->Count(); ++o) {
                if (const TGRQueryColumn* column = reader.Objects()->Item(o)->QueryColumn)
                    shownByLayouts.insert(column);
            }
        }
    }
    for (int i = 0; i < m_columns->Count();) {
        // The progress callback runs once for each column visited, whether that column is kept or
        // deleted.
        if (progress)
            progress();
        TGRQueryColumn* column = m_columns->Item(i);
        // Calculated columns are always kept, whichever test applies.
        bool shown = column->IsCalculated() || (!LayoutShowsColumn && shownByLayouts.contains(column));
        // With an installed test, the search stops at the first layout that is not deleted and
        // shows the column.
        for (int l = 0; !shown && LayoutShowsColumn && l < m_layouts->Count(); ++l) {
            TGRQueryXMLLayoutBuf* layout = m_layouts->Item(l);
            shown = !layout->Deleted && LayoutShowsColumn(*this, *layout, *column);
        }
        if (shown)
            ++i;
        else
            delete column;
    }
    // The last checked break gathers the data columns of every other break.
    if (TGRQueryBreak* last = m_breaks->LastChecked()) {
        for (int b = 0; b < m_breaks->Count(); ++b) {
            TGRQueryBreak* item = m_breaks->Item(b);
            if (item != last)
                last->DataColumns()->Merge(item->DataColumns());
        }
    }
}

QString TGRQueryXMLLayoutBuf::GetXMLText()
{
    // The text is fetched only once. Loaded is set even when no metadata is reachable, so an empty
    // text is cached and never fetched again.
    if (!Loaded) {
        TGRMetaData* meta = Query ? Query->MetaData() : nullptr;
        m_xmlText = meta ? meta->GetLayoutXML(GetID()) : QString();
        Loaded = true;
    }
    return m_xmlText;
}

TGRQueryXMLLayoutBuf* TGRQueryXMLLayoutBufList::AddLayout(const QString& id)
{
    auto* layout = new TGRQueryXMLLayoutBuf(this);
    layout->SetID(id);
    Add(layout);
    return layout;
}

void TGRQueryXMLLayoutBufList::DoAdd(int index)
{
    // Every buffer the list takes in is pointed at the list's query before the base class handles
    // the addition.
    Item(index)->Query = m_query;
    TGRObjectChildList::DoAdd(index);
}

void TGRQueryXMLLayoutBufList::SetQuery(TGRQuery* query)
{
    m_query = query;
    // Buffers already in the list follow the new query as well.
    for (int i = 0; i < Count(); ++i)
        Item(i)->Query = query;
}

void TGRQueryXMLLayoutBufList::SaveToXML(TGRXMLProp* element) const
{
    TGRXMLProp* layouts = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TGRQueryXMLLayoutBuf* layout = Item(i);
        if (layout->Deleted)
            continue;
        if (!layouts)
            layouts = grxml::Force(element, QStringLiteral("Layouts"));
        // Each layout gets a node named by its ID that holds only its description and default
        // flag. The layout's own XML is not written here.
        TGRXMLProp* node = grxml::Force(layouts, layout->GetID());
        grxml::Write(node, QStringLiteral("Description"), layout->Description);
        grxml::Write(node, QStringLiteral("Default"), grxml::BoolText(layout->Default), QStringLiteral("Boolean"));
    }
}

void TGRQueryXMLLayoutBufList::LoadFromXML(TGRXMLProp* element)
{
    for (int i = 0; i < grxml::ChildCount(element); ++i) {
        TGRXMLProp* node = grxml::Child(element, i);
        // The node name becomes the layout ID. The layout's XML text is not read here; GetXMLText
        // fetches it from the metadata when first needed.
        TGRQueryXMLLayoutBuf* layout = AddLayout(node->Name());
        layout->Description = grxml::Text(node, QStringLiteral("Description"));
        layout->Default = grxml::Flag(node, QStringLiteral("Default"));
    }
}
