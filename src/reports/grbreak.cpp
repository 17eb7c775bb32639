/*
 * Groups the records of a source data set into a chain of in-memory tables, one per level. Reset
 * rebuilds every level's table from its data columns. Run then walks the source once, appending a
 * row for each new key at a grouping level and one per record at the deepest, each row tagged with
 * the row counter of the level above. Reset must come before Run, since Prepare creates the fields
 * that AddRow writes. Once a level is activated, scrolling it refilters its child to the current
 * row.
 */
#include "grbreak.h"

#include "kxclientdataset.h"
#include "kxexception.h"

#include <QtMath>

TGRBreak::TGRBreak(TGRObject* boss)
    : TGRObject(boss)
    , m_keyColumns(std::make_unique<TGRMetaColumnInfoList>(this))
    , m_dataColumns(std::make_unique<TGRQueryColumnList>(this))
    , m_rows(std::make_unique<TKxClientDataSet>())
{
}

TGRBreak::~TGRBreak()
{
    // The scroll hook goes first so that freeing the rows fires no refilter into a level being
    // destroyed; the parent is then unlinked so it keeps no pointer here.
    m_rows->AfterScroll = nullptr;
    FreeChild();
    if (m_parent && m_parent->m_child == this)
        m_parent->m_child = nullptr;
    m_dataColumns->RemoveAll();
    m_keyColumns->RemoveAll();
}

void TGRBreak::SetChild(TGRBreak* level)
{
    // SetChild and SetParent call each other; this equality test ends the round after one pass.
    if (m_child == level)
        return;
    m_child = level;
    if (level)
        level->SetParent(this);
}

void TGRBreak::SetParent(TGRBreak* level)
{
    if (m_parent == level)
        return;
    m_parent = level;
    if (level)
        level->SetChild(this);
}

TGRBreak* TGRBreak::NewChildLevel()
{
    auto* level = new TGRBreak(this);
    SetChild(level);
    level->Source = Source;
    level->OnProgress = OnProgress;
    return level;
}

void TGRBreak::FreeChild()
{
    // The links are cut before the delete so the child's destructor does not reach back into this
    // level.
    TGRBreak* child = m_child;
    m_child = nullptr;
    if (child) {
        child->m_parent = nullptr;
        delete child;
    }
}

bool TGRBreak::Eof() const
{
    return !m_rows->Active() || m_rows->Eof();
}

void TGRBreak::Next()
{
    m_rows->Next();
}

int TGRBreak::RecNo() const
{
    return m_rows->Active() ? m_rows->RecNo() : 0;
}

QVariant TGRBreak::GetValue(const QString& dataColumnID) const
{
    const auto it = m_fieldMap.constFind(dataColumnID);
    if (it == m_fieldMap.cend())
        throw EKxError(QStringLiteral("Campo nao encontrado - %1. (TGRBreak)").arg(dataColumnID));
    return m_rows->CurrentValue(it.value());
}

int TGRBreak::Depth() const
{
    return m_parent ? m_parent->Depth() + 1 : 1;
}

TGRBreak* TGRBreak::Deepest()
{
    TGRBreak* level = this;
    while (level->m_child)
        level = level->m_child;
    return level;
}

void TGRBreak::Activate(bool on)
{
    if (on) {
        m_rows->AfterScroll = [this](TKxClientDataSet*) { ParentScrolled(); };
        if (m_rows->Active())
            m_rows->First();
        return;
    }
    m_rows->AfterScroll = nullptr;
    if (m_rows->Active())
        m_rows->SetFiltered(false);
    m_filter.clear();
}

void TGRBreak::ActivateAll()
{
    Activate(true);
    if (m_child)
        m_child->ActivateAll();
}

void TGRBreak::ParentScrolled()
{
    if (m_child)
        m_child->FilterByParent();
}

void TGRBreak::FilterByParent()
{
    if (!m_rows->Active())
        return;
    if (!m_parent) {
        if (m_rows->Filtered())
            m_rows->SetFiltered(false);
        return;
    }
    // Example: the parent's current row has DUVO_ID 3, so the filter is "DUVO_PARENTID = 3"; an
    // empty or closed parent gives null, hence 0, which no row holds.
    const QVariant parentId = m_parent->m_rows->Active() && !m_parent->m_rows->IsEmpty()
                                  ? m_parent->m_rows->CurrentValue(m_parent->m_idField->Index())
                                  : QVariant();
    const QString filter = QStringLiteral("DUVO_PARENTID = ") + QString::number(parentId.toLongLong());
    if (filter == m_filter && m_rows->Filtered())
        return;
    m_rows->SetFiltered(false);
    m_rows->SetFilter(filter);
    m_filter = filter;
    m_rows->SetFiltered(true);
    m_rows->First();
}

void TGRBreak::Reset()
{
    Prepare();
    m_rowCounter = 0;
    m_lastPercent = 0;
    if (m_child)
        m_child->Reset();
}

void TGRBreak::Prepare()
{
    m_fieldMap.clear();
    m_dataColumnCount = 0;
    m_rows->AfterScroll = nullptr;
    m_rows->Close();
    m_rows->FieldDefs().clear();
    m_filter.clear();
    for (int n = 0; n < m_dataColumns->Count(); ++n) {
        TGRQueryColumn* column = m_dataColumns->Item(n);
        TGRMetaColumnInfo* info = column->Column();
        TKxFieldDef def;
        // Example: two data columns give A0 and A1, then DUVO_ID and DUVO_PARENTID; m_fieldMap
        // maps the columns' IDs to 0 and 1 for GetValue. A column without meta info becomes
        // currency.
        def.Name = QStringLiteral("A") + QString::number(n);
        def.DataType = info ? info->FieldType() : ftCurrency;
        def.Size = def.DataType == ftString ? (info ? info->DisplayWidth() : 14) : 0;
        m_rows->FieldDefs().append(def);
        m_fieldMap.insert(column->GetID(), n);
        ++m_dataColumnCount;
    }
    TKxFieldDef id;
    id.Name = QStringLiteral("DUVO_ID");
    id.DataType = ftInteger;
    m_rows->FieldDefs().append(id);
    id.Name = QStringLiteral("DUVO_PARENTID");
    m_rows->FieldDefs().append(id);
    m_rows->CreateDataSet();
    m_idField = m_rows->FieldByName(QStringLiteral("DUVO_ID"));
    m_parentIdField = m_rows->FieldByName(QStringLiteral("DUVO_PARENTID"));
}

void TGRBreak::Bind()
{
    m_keyFields.clear();
    m_valueFields.clear();
    // Field indexes are resolved by alias once; a calculated column or one without meta info gets
    // -1, and AddRow leaves its field empty.
    for (int i = 0; i < m_keyColumns->Count(); ++i)
        m_keyFields << Source->FieldByName(ColumnInfoAt(m_keyColumns.get(), i)->FieldAlias)->Index();
    for (int n = 0; n < m_dataColumns->Count(); ++n) {
        TGRQueryColumn* column = m_dataColumns->Item(n);
        m_valueFields << (column->IsCalculated() || !column->Column()
                              ? -1
                              : Source->FieldByName(column->Column()->FieldAlias)->Index());
    }
    if (m_child)
        m_child->Bind();
}

QString TGRBreak::CurrentKey() const
{
    QString key;
    // The key is the field texts run together without a separator; a level without key columns has
    // the empty key.
    for (int index : m_keyFields)
        key += Source->Fields(index)->AsString();
    return key;
}

void TGRBreak::Run()
{
    if (OnProgress)
        OnProgress(this, -1, 0);
    Bind();
    Source->First();
    if (m_child) {
        // The first record always starts a group, whatever its key.
        bool first = true;
        m_lastKey.clear();
        // The child consumes the records of each group and returns when this level's key changes,
        // so the next pass meets a new key.
        while (!Source->Eof()) {
            const QString key = CurrentKey();
            if (first || key != m_lastKey) {
                first = false;
                AddRow();
                m_lastKey = key;
                m_child->RunGroup(m_lastKey);
            } else {
                Source->Next();
            }
        }
    } else {
        RunGroup(QString());
    }
}

void TGRBreak::RunGroup(const QString& parentKey)
{
    while (!Source->Eof()) {
        if (m_parent && m_parent->CurrentKey() != parentKey)
            return;
        if (m_child) {
            m_lastKey = CurrentKey();
            // A grouping level adds one row per run of equal keys, and the child consumes that
            // run's records.
            while (!Source->Eof() && CurrentKey() == m_lastKey) {
                AddRow();
                m_child->RunGroup(m_lastKey);
                ReportProgress();
            }
        } else {
            AddRow();
            Source->Next();
            ReportProgress();
        }
    }
}

void TGRBreak::AddRow()
{
    m_rows->Append();
    for (int n = 0; n < m_valueFields.size(); ++n) {
        const int source = m_valueFields.at(n);
        if (source >= 0) {
            const QVariant value = Source->CurrentValue(source);
            if (!value.isNull())
                m_rows->Fields(n)->SetValue(value);
        }
    }
    // The counter is pre-incremented, so ids start at 1; the parent's counter is the id of its
    // newest row. Example: after the parent's second row, the child's rows get DUVO_PARENTID 2.
    m_idField->SetAsInteger(++m_rowCounter);
    if (m_parent)
        m_parentIdField->SetAsInteger(m_parent->m_rowCounter);
    m_rows->Post();
}

void TGRBreak::ReportProgress()
{
    if (!OnProgress)
        return;
    const int count = Source->RecordCount();
    // Example: record 50 of 200 gives 25; an empty source gives 0. The event fires only when the
    // whole percent changes, with this level's row number.
    const int percent = count > 0 ? qRound(double(Source->RecNo()) / count * 100.0) : 0;
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        OnProgress(this, RecNo(), percent);
    }
}
