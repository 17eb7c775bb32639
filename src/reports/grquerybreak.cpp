/*
 * Keeps a query's data columns, group levels and order columns, and moves them to and from XML
 * property trees. A column list bound to a break copies its adds and deletes into the column list
 * of the query at the top of the break's boss chain, so that list stays the union of all breaks'
 * data columns. Loading resolves saved column IDs against the category columns passed in and skips
 * entries that do not resolve. Calculated columns carry a column info of their own instead.
 */
#include "grquerybreak.h"

#include "grquery.h"
#include "grxmlutil.h"
#include "kxexception.h"

#include <typeinfo>

TGRQueryColumn::TGRQueryColumn(TGRObject* boss)
    : TGRObjectChild(boss)
{
}

TGRQueryColumn::~TGRQueryColumn()
{
    // Leave the lists first: they look at the column while it goes.
    ReleaseFromHolders();
}

// The new column info is owned through m_ownColumn and has this column as its boss; a second call
// replaces and frees the previous one.
void TGRQueryColumn::MakeCalculated(const QString& equation, const QString& description)
{
    m_ownColumn = std::make_unique<TGRMetaColumnInfo>(this);
    m_ownColumn->Calculated = true;
    m_ownColumn->SetDescription(description);
    m_column = m_ownColumn.get();
    Equation = equation;
}

// Also stamps the break on columns already in the list; AddColumn stamps the ones added later.
void TGRQueryColumnList::SetBreak(TGRQueryBreak* value)
{
    m_break = value;
    for (int i = 0; i < Count(); ++i)
        Item(i)->Break = value;
}

TGRQueryColumn* TGRQueryColumnList::AddColumn()
{
    auto* column = new TGRQueryColumn(this);
    column->Break = m_break;
    Add(column);
    return column;
}

int TGRQueryColumnList::IndexOfColumn(const TGRMetaColumnInfo* column) const
{
    // Compares column-info pointers, not IDs, and walks backwards so that with duplicates the last
    // match wins; items that are not TGRQueryColumn are skipped.
    for (int i = Count() - 1; i >= 0; --i) {
        if (TGRQueryColumn* item = Item(i); item && item->Column() == column)
            return i;
    }
    return -1;
}

TGRQueryColumn* TGRQueryColumnList::FindByColumn(const TGRMetaColumnInfo* column) const
{
    const int index = IndexOfColumn(column);
    return index < 0 ? nullptr : Item(index);
}

TGRQuery* TGRQueryColumnList::MasterQuery() const
{
    // Climbs from the break's boss until a boss has no boss; the result is null when the list has
    // no break or that topmost object is not a TGRQuery.
    TGRObject* top = m_break ? m_break->Boss() : nullptr;
    while (top && top->Boss())
        top = top->Boss();
    return dynamic_cast<TGRQuery*>(top);
}

void TGRQueryColumnList::DoAdd(int index)
{
    // A list without a break is the union itself and is not copied again; a break whose chain does
    // not reach a query raises before the base add runs.
    if (m_break) {
        TGRQuery* query = MasterQuery();
        if (!query)
            throw EKxError(QStringLiteral("O objeto TGRQuery não foi encontrado como MasterBoss. TGRQueryBreak"));
        query->Columns()->AddUnique(GetItem(index));
    }
    TGRObjectChildList::DoAdd(index);
}

void TGRQueryColumnList::DoDelete(int index)
{
    // Also while the break goes away with its query: no raise here.
    if (m_break) {
        if (TGRQuery* query = MasterQuery())
            query->Columns()->Remove(GetItem(index));
    }
    TGRObjectChildList::DoDelete(index);
}

void TGRQueryColumnList::FreeAll()
{
    // Ends only because each deleted column leaves this list as it is destroyed; taking the last
    // one each time leaves the other indexes unchanged.
    while (Count() > 0)
        delete GetItem(Count() - 1);
}

void TGRQueryColumnList::SaveToXML(TGRXMLProp* element) const
{
    for (int i = 0; i < Count(); ++i) {
        TGRQueryColumn* column = Item(i);
        // One child per column, named by its ID; a column without column info writes an empty
        // ColID, and a calculated one writes its own info's ID and description.
        TGRXMLProp* item = grxml::Force(element, column->GetID());
        grxml::Write(item, QStringLiteral("QueryColID"), column->GetID());
        grxml::Write(item, QStringLiteral("ColID"), column->Column() ? column->Column()->GetID() : QString());
        grxml::Write(item, QStringLiteral("Equation.Calc"), column->Equation);
        grxml::Write(item, QStringLiteral("Equation.Description"),
                     column->Column() ? column->Column()->Description() : QString());
    }
}

void TGRQueryColumnList::LoadFromXML(TGRXMLProp* element, TGRObjectChildList* columns)
{
    for (int i = 0; i < grxml::ChildCount(element); ++i) {
        TGRXMLProp* item = grxml::Child(element, i);
        const QString equation = grxml::Text(item, QStringLiteral("Equation.Calc"));
        TGRMetaColumnInfo* info = nullptr;
        // A plain column is looked up before any column is created, so an entry whose ColID is
        // unknown, or any plain entry when columns is null, adds nothing.
        if (equation.isEmpty()) {
            const int index = columns ? columns->IndexOfID(grxml::Text(item, QStringLiteral("ColID"))) : -1;
            if (index < 0)
                continue;
            info = ColumnInfoAt(columns, index);
        }
        TGRQueryColumn* column = AddColumn();
        column->SetID(grxml::Text(item, QStringLiteral("QueryColID")));
        if (equation.isEmpty())
            column->SetColumn(info);
        else {
            // A calculated column needs no category column; its own info gets back the ColID it
            // was saved with.
            column->MakeCalculated(equation, grxml::Text(item, QStringLiteral("Equation.Description")));
            column->Column()->SetID(grxml::Text(item, QStringLiteral("ColID")));
        }
    }
}

TGRQueryBreak::TGRQueryBreak(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_breakColumns(std::make_unique<TGRMetaColumnInfoList>(this))
    , m_dataColumns(std::make_unique<TGRQueryColumnList>(this))
{
    // Binding the data list to this break is what lets its adds and deletes reach the query's
    // union.
    m_dataColumns->SetBreak(this);
}

TGRQueryBreak::~TGRQueryBreak()
{
    // Data columns are deleted; break columns are only released through ReleaseAll.
    m_dataColumns->FreeAll();
    m_breakColumns->ReleaseAll();
}

int TGRQueryBreakList::CheckedCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += Item(i)->Checked ? 1 : 0;
    return count;
}

TGRQueryBreak* TGRQueryBreakList::CheckedBreak(int n) const
{
    for (int i = 0; i < Count(); ++i) {
        // n counts down on each checked break, and the match is the one met at 0. Example: Checked
        // flags false, true, true and n = 1: index 1 leaves n at 0, and index 2 matches. A
        // negative n never matches.
        if (Item(i)->Checked && n-- == 0)
            return Item(i);
    }
    return nullptr;
}

TGRQueryBreak* TGRQueryBreakList::LastChecked() const
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (Item(i)->Checked)
            return Item(i);
    }
    return nullptr;
}

void TGRQueryBreakList::FreeAll()
{
    while (Count() > 0)
        delete GetItem(Count() - 1);
}

void TGRQueryBreakList::SaveToXML(TGRXMLProp* element) const
{
    for (int i = 0; i < Count(); ++i) {
        TGRQueryBreak* item = Item(i);
        TGRXMLProp* node = grxml::Force(element, item->GetID());
        grxml::Write(node, QStringLiteral("BreakID"), item->GetID());
        grxml::Write(node, QStringLiteral("Checked"), grxml::BoolText(item->Checked));
        // Break columns are written one child each, named Break_Column_ plus their position.
        TGRXMLProp* breakColumns = grxml::Force(node, QStringLiteral("Break_Columns"));
        for (int c = 0; c < item->BreakColumns()->Count(); ++c) {
            TGRMetaColumnInfo* column = ColumnInfoAt(item->BreakColumns(), c);
            TGRXMLProp* col = grxml::Force(breakColumns, QStringLiteral("Break_Column_") + QString::number(c));
            grxml::Write(col, QStringLiteral("ColID"), column->GetID());
            grxml::Write(col, QStringLiteral("ColName"), column->ColumnName());
            grxml::Write(col, QStringLiteral("TableName"), column->TableName());
        }
        item->DataColumns()->SaveToXML(grxml::Force(node, QStringLiteral("Data_Columns")));
    }
}

void TGRQueryBreakList::LoadFromXML(TGRXMLProp* element, TGRObjectChildList* columns)
{
    for (int i = 0; i < grxml::ChildCount(element); ++i) {
        TGRXMLProp* node = grxml::Child(element, i);
        TGRQueryBreak* item = AddBreak();
        item->SetID(grxml::Text(node, QStringLiteral("BreakID")));
        // Only ID, Checked and the data columns are read back; Break_Columns is not read, so the
        // new break's break columns stay empty here.
        item->Checked = grxml::Flag(node, QStringLiteral("Checked"));
        item->DataColumns()->FreeAll();
        item->DataColumns()->LoadFromXML(node->FindProp(QStringLiteral("Data_Columns")), columns);
    }
}

void TGRQueryOrderColumnList::SaveToXML(TGRXMLProp* element) const
{
    for (int i = 0; i < Count(); ++i) {
        TGRQueryOrderColumn* item = Item(i);
        TGRXMLProp* node = grxml::Force(element, item->GetID());
        grxml::Write(node, QStringLiteral("ColID"), item->Column ? item->Column->GetID() : QString());
        grxml::Write(node, QStringLiteral("TableName"), item->Column ? item->Column->TableName() : QString());
        grxml::Write(node, QStringLiteral("ColumnName"), item->Column ? item->Column->ColumnName() : QString());
        grxml::Write(node, QStringLiteral("Order"), QString::number(item->Order));
    }
}

void TGRQueryOrderColumnList::LoadFromXML(TGRXMLProp* element, TGRObjectChildList* columns)
{
    for (int i = 0; i < grxml::ChildCount(element); ++i) {
        TGRXMLProp* node = grxml::Child(element, i);
        // Entries whose ColID is not a category column are skipped, and so is every entry when
        // columns is null. The ID is the element's own name, which SaveToXML set to the order
        // column's ID, and Order is cut to 8 bits.
        const int index = columns ? columns->IndexOfID(grxml::Text(node, QStringLiteral("ColID"))) : -1;
        if (index < 0)
            continue;
        TGRQueryOrderColumn* item = AddOrderColumn();
        item->SetID(node->Name());
        item->Order = quint8(grxml::Integer(node, QStringLiteral("Order")));
        item->Column = ColumnInfoAt(columns, index);
    }
}
