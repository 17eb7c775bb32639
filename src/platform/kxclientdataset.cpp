#include "kxclientdataset.h"

#include "kxlegendacoluna.h"

#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxfilterexpr.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace {

// The key of the field-name index: ASCII letters upper-cased, the rest as it
// is (names out of that index are still found by the full comparison).
QString MaiusculasAscii(const QString& nome)
{
    // Names come upper-case from the database nearly always: those are
    // shared as they are, not copied.
    const auto minuscula = std::find_if(nome.cbegin(), nome.cend(), [](QChar c) {
        return c.unicode() >= u'a' && c.unicode() <= u'z';
    });
    if (minuscula == nome.cend())
        return nome;
    QString chave = nome;
    for (QChar& c : chave) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
    }
    return chave;
}

} // namespace

// One row of the table. Originals exist only once a loaded row changed, so an
// unchanged table costs its values and a few words per row.
struct TKxClientDataSet::Row {
    QVector<QVariant> values;
    std::unique_ptr<QVector<QVariant>> original;
    TKxBookmark id = 0;       // bookmark; rows are stored in increasing id order
    quint32 seq = 0;          // order of the change, for ApplyUpdates
    quint8 status = usUnmodified;
    bool dead = false;        // gone for good (an inserted row deleted, or a merged delete)
    // What ApplyUpdates wrote of this row in the transaction still open (with
    // RemembersWrites): the values as written (none after a delete) and how.
    std::unique_ptr<QVector<QVariant>> written;
    quint8 writtenKind = 0;
    bool insertedHere = false;  // the open transaction inserted it, then it was deleted
};

// The rows as a save point found them. Copying a row shares its values until
// either copy changes, so a save point costs a few words per row.
struct TKxClientDataSet::SavedRows {
    int marker = 0;
    std::vector<Row> rows;
    QVector<int> order;
    quint32 nextSeq = 1;
    TKxBookmark current = 0;  // the current row's bookmark
    int cur = -1;             // its place, for when that row is gone

    static Row Copy(const Row& row)
    {
        Row copy;
        copy.values = row.values;
        if (row.original)
            copy.original = std::make_unique<QVector<QVariant>>(*row.original);
        copy.id = row.id;
        copy.seq = row.seq;
        copy.status = row.status;
        copy.dead = row.dead;
        return copy;
    }
};

namespace kxcdsfields {

// What the field definitions of an opening make: the same for every data set
// of the same definitions, so made once per definition list and shared (a
// business object opens a data set per table and a merged one per load).
struct TLayout {
    QVector<TKxFieldDef> Defs;       // a copy: while held, their storage cannot be freed and reused
    QHash<QString, int> ByName;      // upper-cased name -> first field of that name
    QVector<QMetaType> StorageTypes; // per field; invalid for ftUnknown
    QVector<int> Scales;             // per field; decimal places of a decimal field, -1 otherwise
};

constexpr int kLayoutLimit = 256;

std::shared_ptr<const TLayout> MakeLayout(const QVector<TKxFieldDef>& defs)
{
    auto layout = std::make_shared<TLayout>();
    layout->Defs = defs;
    layout->ByName.reserve(defs.size());
    layout->StorageTypes.reserve(defs.size());
    layout->Scales.reserve(defs.size());
    for (int i = 0; i < defs.size(); ++i) {
        const TKxFieldDef& def = defs[i];
        const QString chave = MaiusculasAscii(def.Name);
        if (!layout->ByName.contains(chave))
            layout->ByName.insert(chave, i);
        layout->StorageTypes.push_back(KxStorageType(def.DataType));
        const bool decimal = def.DataType == ftBCD || def.DataType == ftFMTBcd || def.DataType == ftCurrency;
        layout->Scales.push_back(!decimal ? -1 : def.DataType == ftCurrency ? 4 : qMax(0, def.Size));
    }
    return layout;
}

// The layout of a definition list, found by its storage: the data set's own
// when its definitions are still the ones it made it from, else one shared
// by every data set of a statement's definitions (lists the statement cache
// shares). A list changed in place after it was seen has been copied first
// (the layout holds it too), so a storage address always stands for the same
// definitions. A list of the caller's own is not remembered beyond its data set.
std::shared_ptr<const TLayout> LayoutOf(const QVector<TKxFieldDef>& defs, const std::shared_ptr<const TLayout>& own)
{
    const void* chave = defs.constData();
    if (own && own->Defs.constData() == chave && own->Defs.size() == defs.size())
        return own;
    if (defs.isEmpty() || defs.isDetached())
        return MakeLayout(defs);
    thread_local QHash<const void*, std::shared_ptr<const TLayout>> known;
    const auto achado = known.constFind(chave);
    if (achado != known.constEnd() && achado.value()->Defs.constData() == chave)
        return achado.value();
    if (known.size() >= kLayoutLimit)
        known.clear();
    std::shared_ptr<const TLayout> layout = MakeLayout(defs);
    known.insert(static_cast<const void*>(layout->Defs.constData()), layout);
    return layout;
}

} // namespace kxcdsfields

struct TKxClientDataSet::Impl {
    // Fields are made when first asked for: most opens read a handful of
    // columns of tables of a hundred. A null slot is a field not made yet.
    std::vector<std::unique_ptr<TKxField>> fields;
    std::shared_ptr<const kxcdsfields::TLayout> layout;
    bool fieldsReady = false;

    TKxField* FieldAt(TKxClientDataSet* owner, int index)
    {
        std::unique_ptr<TKxField>& slot = fields[size_t(index)];
        if (!slot)
            slot = std::make_unique<TKxField>(owner, layout->Defs[index], index);
        return slot.get();
    }

    std::vector<Row> rows;
    QVector<int> order;               // every live row (deleted ones too) in its natural order
    QVector<int> view;                // visible rows, in index order
    int cur = -1;                     // position in view
    bool bof = true;
    bool eof = true;
    TKxBookmark nextId = 1;           // never reused, so a stale bookmark never finds another row
    quint32 nextSeq = 1;

    int editRow = -1;                 // row being edited or inserted
    QVector<QVariant> backup;         // values before Edit
    int preInsertRow = -1;            // where Cancel of an insert returns
    bool modified = false;
    bool creating = false;

    std::unique_ptr<TKxFilterExpr> filterExpr;
    int filterRow = -1;               // the row OnFilterRecord sees as current
    QVector<int> indexFields;
    bool rangeActive = false;
    bool rangeOneKey = false;         // rangeEnd is rangeStart (a master-detail range)
    QVariantList rangeStart, rangeEnd;

    std::vector<SavedRows> savePoints;  // in increasing marker order
    int nextSavePoint = 1;

    QVector<TKxDataSetObserver*> observers;
    // Observers that hear a new row's defaults, as they answered when the
    // list last changed (every new row asks for each of a hundred columns).
    int hearingDefaults = 0;
    bool destroying = false;

    // The last names FindField was asked for, with the field each gave: a
    // business object asks for the same few names (keys, master columns) at
    // every new row. Each name is held, so its storage stands for its text,
    // and so is the layout the answers belong to; another layout empties them.
    struct TNameHit {
        QString Name;
        int Index = -1;
    };
    std::array<TNameHit, 8> nameHits;
    int nextNameHit = 0;
    std::shared_ptr<const kxcdsfields::TLayout> nameHitsLayout;
    TDataSetState stateAtDisable = dsInactive;
    bool layoutPending = false;
};

// What a resolver sees of one changed row.
class TKxClientDataSet::ChangedRow final : public TKxChangedRow {
public:
    ChangedRow(const TKxClientDataSet* dataSet, const Row& row, TUpdateKind kind,
               const QVector<QVariant>* original = nullptr)
        : m_dataSet(dataSet), m_row(row), m_kind(kind), m_original(original)
    {
    }
    TUpdateKind Kind() const override { return m_kind; }
    int FieldCount() const override { return m_dataSet->FieldCount(); }
    const TKxField* Field(int index) const override { return m_dataSet->Fields(index); }
    QVariant OldValue(int index) const override
    {
        if (m_kind == ukInsert)
            return QVariant();
        const QVector<QVariant>& source =
            m_original ? *m_original : (m_row.original ? *m_row.original : m_row.values);
        return index >= 0 && index < source.size() ? source[index] : QVariant();
    }
    QVariant NewValue(int index) const override
    {
        if (m_kind == ukDelete)
            return OldValue(index);
        return index >= 0 && index < m_row.values.size() ? m_row.values[index] : QVariant();
    }
    bool Changed(int index) const override
    {
        switch (m_kind) {
        case ukInsert:
            return !KxIsNull(NewValue(index));
        case ukModify:
            return !KxSameValue(OldValue(index), NewValue(index));
        case ukDelete:
            break;
        }
        return false;
    }

private:
    const TKxClientDataSet* m_dataSet;
    const Row& m_row;
    TUpdateKind m_kind;
    const QVector<QVariant>* m_original;
};

namespace {

TUpdateKind CdsKindOf(quint8 status)
{
    return status == usInserted ? ukInsert : status == usDeleted ? ukDelete : ukModify;
}

bool CdsIsTextType(TFieldType type)
{
    return type == ftString || type == ftMemo;
}

}  // namespace

TKxDataSetObserver::~TKxDataSetObserver()
{
    while (!m_observed.isEmpty())
        m_observed.takeLast()->RemoveObserver(this);
}

TKxClientDataSet::TKxClientDataSet() : d(std::make_unique<Impl>()) {}

TKxClientDataSet::~TKxClientDataSet()
{
    // Controls and sources bound to a data set may outlive it (a screen that
    // creates its data sets before its controls): each is told and forgets it.
    d->destroying = true;
    while (!d->observers.isEmpty()) {
        TKxDataSetObserver* observer = d->observers.takeFirst();
        observer->m_observed.removeAll(this);
        observer->DataSetDestroyed(this);
    }
}

// --- fields

int TKxClientDataSet::FieldCount() const
{
    return int(d->fields.size());
}

TKxField* TKxClientDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return d->FieldAt(const_cast<TKxClientDataSet*>(this), index);
}

TKxField* TKxClientDataSet::FindField(const QString& name) const
{
    if (!d->layout)
        return nullptr;
    if (d->nameHitsLayout != d->layout) {
        d->nameHits = {};
        d->nameHitsLayout = d->layout;
    }
    for (const Impl::TNameHit& hit : d->nameHits) {
        if (!hit.Name.isNull() && hit.Name.constData() == name.constData() && hit.Name.size() == name.size())
            return hit.Index < 0 ? nullptr : Fields(hit.Index);
    }
    // Business objects reach every column by name: look it up, not walk the list.
    const bool aparado = name.isEmpty() || (!name.front().isSpace() && !name.back().isSpace());
    const QString wanted = aparado ? name : name.trimmed();
    int index = -1;
    const auto achado = d->layout->ByName.constFind(MaiusculasAscii(wanted));
    if (achado != d->layout->ByName.constEnd()) {
        index = achado.value();
    } else {
        const QVector<TKxFieldDef>& defs = d->layout->Defs;
        for (int i = 0; i < defs.size() && index < 0; ++i) {
            if (defs[i].Name.compare(wanted, Qt::CaseInsensitive) == 0)
                index = i;
        }
    }
    if (!name.isNull()) {
        d->nameHits[size_t(d->nextNameHit)] = {name, index};
        d->nextNameHit = (d->nextNameHit + 1) % int(d->nameHits.size());
    }
    return index < 0 ? nullptr : Fields(index);
}

TKxField* TKxClientDataSet::FieldByName(const QString& name) const
{
    TKxField* f = FindField(name);
    if (!f)
        throw EKxError(QStringLiteral("Campo '%1' não encontrado.").arg(name.trimmed()));
    return f;
}

QStringList TKxClientDataSet::FieldNames() const
{
    QStringList names;
    if (!d->layout)
        return names;
    names.reserve(d->layout->Defs.size());
    for (const TKxFieldDef& def : d->layout->Defs)
        names << def.Name;
    return names;
}

// Fields follow FieldDefs; a field of the same name and type survives a reopen
// with the settings its owner gave it (labels, masks, events).
void TKxClientDataSet::EnsureFields()
{
    std::shared_ptr<const kxcdsfields::TLayout> layout = kxcdsfields::LayoutOf(std::as_const(m_fieldDefs), d->layout);
    d->fieldsReady = true;
    if (layout == d->layout && d->fields.size() == size_t(layout->Defs.size()))
        return;  // the same definitions: every field made so far stays as it is
    std::vector<std::unique_ptr<TKxField>> old = std::move(d->fields);
    d->fields.clear();
    d->layout = layout;
    const QVector<TKxFieldDef>& defs = layout->Defs;
    d->fields.resize(size_t(defs.size()));
    // Each definition takes the first field left of its name and type.
    QHash<QString, QVector<int>> made;
    for (int i = 0; i < int(old.size()); ++i) {
        if (old[size_t(i)])
            made[MaiusculasAscii(old[size_t(i)]->FieldName())].append(i);
    }
    if (made.isEmpty())
        return;
    for (int i = 0; i < defs.size(); ++i) {
        const TKxFieldDef& def = defs[i];
        auto it = made.find(MaiusculasAscii(def.Name));
        if (it == made.end()) {
            // Names differing only outside ASCII letters: the full comparison.
            for (it = made.begin(); it != made.end(); ++it) {
                if (!it->isEmpty() && old[size_t(it->first())]->FieldName().compare(def.Name, Qt::CaseInsensitive) == 0)
                    break;
            }
            if (it == made.end())
                continue;
        }
        for (int k = 0; k < it->size(); ++k) {
            std::unique_ptr<TKxField>& candidate = old[size_t(it->at(k))];
            if (candidate->m_def.DataType != def.DataType)
                continue;
            candidate->m_def = def;
            candidate->m_index = i;
            d->fields[size_t(i)] = std::move(candidate);
            it->remove(k);
            break;
        }
    }
}

// --- open and close

void TKxClientDataSet::CheckActive() const
{
    if (!Active()) {
        throw EKxError(QStringLiteral("%1: operação não permitida com o conjunto de dados fechado.")
                           .arg(Name.isEmpty() ? ClassName() : Name));
    }
}

void TKxClientDataSet::ClearRows()
{
    d->savePoints.clear();
    d->rows.clear();
    d->rows.shrink_to_fit();
    d->order = QVector<int>();
    d->view = QVector<int>();
    d->cur = -1;
    d->bof = d->eof = true;
    d->editRow = -1;
    d->preInsertRow = -1;
    d->backup.clear();
    d->modified = false;
    d->filterRow = -1;
}

void TKxClientDataSet::Open()
{
    if (Active())
        return;
    DoBeforeOpen();
    ClearRows();
    d->fieldsReady = false;
    d->filterExpr.reset();
    try {
        if (!d->creating)
            InternalOpen();
        if (!d->fieldsReady)
            EnsureFields();
        d->indexFields = ResolveFields(m_indexFieldNames);
        RebuildView(false);
    } catch (...) {
        ClearRows();
        throw;
    }
    d->cur = d->view.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.isEmpty();
    SetState(dsBrowse);
    Notify(deLayoutChange);
    DoAfterOpen();
    if (!IsEmpty())
        DoAfterScroll();
}

void TKxClientDataSet::Close()
{
    if (!Active())
        return;
    DoBeforeClose();
    SetState(dsInactive);
    InternalClose();
    ClearRows();
    d->rangeActive = false;
    Notify(deLayoutChange);
    DoAfterClose();
}

void TKxClientDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TKxClientDataSet::CreateDataSet()
{
    if (m_fieldDefs.isEmpty())
        throw EKxError(QStringLiteral("Não há campos definidos para criar o conjunto de dados."));
    Close();
    d->creating = true;
    try {
        Open();
    } catch (...) {
        d->creating = false;
        throw;
    }
    d->creating = false;
}

void TKxClientDataSet::InternalOpen() {}

void TKxClientDataSet::LoadRow(QVector<QVariant>&& values)
{
    if (!d->fieldsReady)
        EnsureFields();
    const kxcdsfields::TLayout& layout = *d->layout;
    const int n = int(d->fields.size());
    if (values.size() != n)
        values.resize(n);
    static const QMetaType decimalType = QMetaType::fromType<TKxDecimal>();
    for (int i = 0; i < n; ++i) {
        QVariant& v = values[i];
        if (!v.isValid())
            continue;
        const QMetaType& want = layout.StorageTypes[i];
        if (!want.isValid())
            continue;
        if (v.metaType() == want) {
            if (want != decimalType || v.value<TKxDecimal>().Scale() == layout.Scales[i])
                continue;
        }
        v = Fields(i)->Convert(v, false);
    }
    Row row;
    row.values = std::move(values);
    row.id = d->nextId++;
    d->rows.push_back(std::move(row));
    d->order.push_back(int(d->rows.size()) - 1);
}

void TKxClientDataSet::ReserveRows(int count)
{
    if (count <= 0)
        return;
    d->rows.reserve(d->rows.size() + size_t(count));
    d->order.reserve(d->order.size() + count);
}

void TKxClientDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Notify(deUpdateState);
}

bool TKxClientDataSet::Modified() const
{
    return d->modified;
}

// --- the view

int TKxClientDataSet::CurrentRow() const
{
    if ((m_state == dsEdit || m_state == dsInsert) && d->editRow >= 0)
        return d->editRow;
    return d->cur >= 0 && d->cur < d->view.size() ? d->view[d->cur] : -1;
}

int TKxClientDataSet::FindInView(int row) const
{
    if (row < 0)
        return -1;
    if (d->cur >= 0 && d->cur < d->view.size() && d->view[d->cur] == row)
        return d->cur;
    return int(d->view.indexOf(row));
}

int TKxClientDataSet::FindRowById(TKxBookmark id) const
{
    const auto it = std::lower_bound(d->rows.begin(), d->rows.end(), id,
                                     [](const Row& r, TKxBookmark value) { return r.id < value; });
    if (it == d->rows.end() || it->id != id || it->dead)
        return -1;
    return int(it - d->rows.begin());
}

QVector<int> TKxClientDataSet::ResolveFields(const QString& names) const
{
    if (names.isEmpty())
        return {};
    // The same few index lists over the same layouts at every opening: the
    // positions a list gives under a layout, remembered while the layout is
    // held here (so its address is no other layout's). Names not found are
    // never remembered: they throw each time.
    struct TResolved {
        std::shared_ptr<const kxcdsfields::TLayout> Layout;
        QVector<int> Fields;
    };
    thread_local QHash<QPair<const void*, QString>, TResolved> known;
    const QPair<const void*, QString> key(d->layout.get(), names);
    if (d->layout) {
        const auto found = known.constFind(key);
        if (found != known.constEnd() && found->Layout == d->layout)
            return found->Fields;
    }
    QVector<int> result;
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        result.push_back(FieldByName(part)->Index());
    }
    if (d->layout) {
        if (known.size() >= 256)
            known.clear();
        known.insert(key, TResolved{d->layout, result});
    }
    return result;
}

void TKxClientDataSet::PrepareFilter()
{
    if (!m_filtered || Filter.trimmed().isEmpty()) {
        d->filterExpr.reset();
        return;
    }
    if (!d->filterExpr || d->filterExpr->Text() != Filter)
        d->filterExpr = std::make_unique<TKxFilterExpr>(Filter, m_fieldDefs);
}

bool TKxClientDataSet::InRange(int row) const
{
    const QVector<QVariant>& values = d->rows[row].values;
    auto compareTo = [&](const QVariantList& bound) {
        const int n = qMin(int(bound.size()), int(d->indexFields.size()));
        for (int i = 0; i < n; ++i) {
            const int c = KxCompareValues(values[d->indexFields[i]], bound[i]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    if (d->rangeOneKey)
        return compareTo(d->rangeStart) == 0;
    return compareTo(d->rangeStart) >= 0 && compareTo(d->rangeEnd) <= 0;
}

bool TKxClientDataSet::RowPasses(int row)
{
    if (d->rangeActive && !d->indexFields.isEmpty() && !InRange(row))
        return false;
    if (!m_filtered)
        return true;
    if (d->filterExpr && !d->filterExpr->Matches(d->rows[row].values, FilterOptions))
        return false;
    if (OnFilterRecord) {
        d->filterRow = row;
        bool accepted = false;
        try {
            accepted = OnFilterRecord(this);
        } catch (...) {
            d->filterRow = -1;
            throw;
        }
        d->filterRow = -1;
        return accepted;
    }
    return true;
}

bool TKxClientDataSet::RowLess(int a, int b) const
{
    const QVector<QVariant>& va = d->rows[a].values;
    const QVector<QVariant>& vb = d->rows[b].values;
    for (int f : d->indexFields) {
        const int c = KxCompareValues(va[f], vb[f]);
        if (c != 0)
            return c < 0;
    }
    return false;
}

void TKxClientDataSet::SetFlagsAfterMove()
{
    d->bof = d->eof = d->view.isEmpty();
}

void TKxClientDataSet::RebuildView(bool keepCurrent)
{
    const int keep = keepCurrent ? CurrentRow() : -1;
    const int oldPos = d->cur;
    PrepareFilter();
    if (d->order.isEmpty()) {
        // No row at all (a new document's children): the view is empty whatever the range.
        d->view.clear();
        d->cur = -1;
        SetFlagsAfterMove();
        return;
    }
    QVector<int> view;
    view.reserve(d->order.size());
    for (int row : std::as_const(d->order)) {
        const Row& r = d->rows[row];
        if (r.dead || r.status == usDeleted)
            continue;
        if (row != d->editRow && !RowPasses(row))
            continue;
        view.push_back(row);
    }
    if (!d->indexFields.isEmpty()) {
        // Rows mostly come in index order already (a detail's rows as read or
        // appended): a sorted view is left as the stable sort would leave it.
        const auto less = [this](int a, int b) { return RowLess(a, b); };
        if (!std::is_sorted(view.begin(), view.end(), less))
            std::stable_sort(view.begin(), view.end(), less);
    }
    d->view = std::move(view);
    int pos = keep >= 0 ? int(d->view.indexOf(keep)) : -1;
    if (pos < 0)
        pos = d->view.isEmpty() ? -1 : qBound(0, oldPos, int(d->view.size()) - 1);
    d->cur = pos;
    SetFlagsAfterMove();
}

void TKxClientDataSet::PlaceRow(int row)
{
    int pos = FindInView(row);
    if (pos >= 0)
        d->view.remove(pos);
    if (RowPasses(row)) {
        int at = pos >= 0 ? pos : int(d->view.size());
        if (!d->indexFields.isEmpty()) {
            // Stay put when the old place is still in order; otherwise after the equal keys.
            const bool fits = pos >= 0 && (pos == 0 || !RowLess(row, d->view[pos - 1]))
                && (pos >= d->view.size() || !RowLess(d->view[pos], row));
            if (!fits) {
                at = int(std::upper_bound(d->view.begin(), d->view.end(), row,
                                          [this](int a, int b) { return RowLess(a, b); })
                         - d->view.begin());
            }
        }
        d->view.insert(at, row);
        d->cur = at;
    } else {
        d->cur = d->view.isEmpty() ? -1 : qBound(0, pos, int(d->view.size()) - 1);
    }
    SetFlagsAfterMove();
}

void TKxClientDataSet::DiscardRow(int row)
{
    const int pos = FindInView(row);
    if (pos >= 0)
        d->view.remove(pos);
    const qsizetype at = d->order.lastIndexOf(row);
    if (at >= 0)
        d->order.remove(at);
    if (row == int(d->rows.size()) - 1) {
        d->rows.pop_back();
    } else {
        Row& r = d->rows[row];
        r.dead = true;
        r.values = QVector<QVariant>();
        r.original.reset();
    }
}

// --- navigation

void TKxClientDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    d->cur = d->view.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.isEmpty();
    Notify(deDataSetScroll);
    DoAfterScroll();
}

void TKxClientDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    d->cur = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.isEmpty();
    Notify(deDataSetScroll);
    DoAfterScroll();
}

void TKxClientDataSet::Next()
{
    MoveBy(1);
}

void TKxClientDataSet::Prior()
{
    MoveBy(-1);
}

int TKxClientDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    int moved = 0;
    if ((distance > 0 && !d->eof) || (distance < 0 && !d->bof)) {
        d->bof = d->eof = false;
        if (d->view.isEmpty()) {
            d->bof = d->eof = true;
        } else {
            qint64 target = qint64(d->cur) + distance;
            if (target >= d->view.size()) {
                target = d->view.size() - 1;
                d->eof = true;
            } else if (target < 0) {
                target = 0;
                d->bof = true;
            }
            moved = int(target) - d->cur;
            d->cur = int(target);
        }
    }
    if (moved != 0)
        Notify(deDataSetScroll);
    DoAfterScroll();
    return moved;
}

bool TKxClientDataSet::Bof() const
{
    return !Active() || d->bof;
}

bool TKxClientDataSet::Eof() const
{
    return !Active() || d->eof;
}

bool TKxClientDataSet::IsEmpty() const
{
    return !Active() || d->view.isEmpty();
}

int TKxClientDataSet::RecordCount() const
{
    return Active() ? int(d->view.size()) : 0;
}

int TKxClientDataSet::RecNo() const
{
    if (!Active() || d->view.isEmpty())
        return 0;
    const int pos = FindInView(CurrentRow());
    return pos < 0 ? 0 : pos + 1;
}

void TKxClientDataSet::SetRecNo(int value)
{
    CheckActive();
    CheckBrowseMode();
    if (d->view.isEmpty())
        return;
    const int target = qBound(0, value - 1, int(d->view.size()) - 1);
    if (target == d->cur)
        return;
    DoBeforeScroll();
    d->cur = target;
    SetFlagsAfterMove();
    Notify(deDataSetScroll);
    DoAfterScroll();
}

// --- editing

void TKxClientDataSet::BeginInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeInsert();
    DoBeforeScroll();
    const int previous = CurrentRow();
    Row row;
    row.values = QVector<QVariant>(FieldCount());
    row.id = d->nextId++;
    row.status = usInserted;
    d->rows.push_back(std::move(row));
    const int index = int(d->rows.size()) - 1;
    if (append || d->cur < 0 || d->cur >= d->view.size()) {
        d->order.push_back(index);
        d->view.push_back(index);
        d->cur = int(d->view.size()) - 1;
    } else {
        const qsizetype at = d->order.indexOf(d->view[d->cur]);
        d->order.insert(at < 0 ? d->order.size() : at, index);
        d->view.insert(d->cur, index);
    }
    d->editRow = index;
    d->preInsertRow = previous;
    d->backup.clear();
    d->bof = d->eof = false;
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        DiscardRow(index);
        d->editRow = -1;
        const int back = FindInView(previous);
        d->cur = back >= 0 ? back : (d->view.isEmpty() ? -1 : 0);
        SetFlagsAfterMove();
        SetState(dsBrowse);
        Notify(deDataSetChange);
        throw;
    }
    d->modified = false;
    Notify(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TKxClientDataSet::Append()
{
    BeginInsert(true);
}

void TKxClientDataSet::Insert()
{
    BeginInsert(false);
}

void TKxClientDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (d->view.isEmpty()) {
        Insert();
        return;
    }
    DoBeforeEdit();
    d->editRow = d->view[d->cur];
    d->backup = d->rows[d->editRow].values;
    d->modified = false;
    SetState(dsEdit);
    DoAfterEdit();
}

void TKxClientDataSet::Post()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    Notify(deUpdateRecord);
    DoBeforePost();
    if (m_state != dsEdit && m_state != dsInsert)
        return;  // BeforePost cancelled the edit
    const int index = d->editRow;
    Row& row = d->rows[index];
    for (int i = 0; i < int(d->fields.size()); ++i) {
        // A field not made yet keeps the definition's Required.
        const TKxField* made = d->fields[size_t(i)].get();
        const bool required = made ? made->Required : d->layout->Defs[i].Required;
        if (required && KxIsNull(row.values[i])) {
            const TKxField* f = Fields(i);
            throw EKxError(QStringLiteral("-Campo '%1' precisa ser preenchido.").arg(KxLegendaDoCampo(f)));
        }
    }
    if (m_state == dsInsert) {
        row.seq = d->nextSeq++;
    } else if (row.status == usUnmodified) {
        bool changed = false;
        for (int i = 0; i < row.values.size() && !changed; ++i)
            changed = !KxSameValue(row.values[i], d->backup[i]);
        if (changed) {
            row.original = std::make_unique<QVector<QVariant>>(d->backup);
            row.status = usModified;
            row.seq = d->nextSeq++;
        }
    }
    DropEdit();
    SetState(dsBrowse);
    PlaceRow(index);
    Notify(deDataSetChange);
    DoAfterPost();
}

void TKxClientDataSet::DropEdit()
{
    d->editRow = -1;
    d->preInsertRow = -1;
    d->backup.clear();
    d->modified = false;
}

void TKxClientDataSet::Cancel()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DoBeforeCancel();
    const int index = d->editRow;
    if (m_state == dsInsert) {
        const int previous = d->preInsertRow;
        const int pos = FindInView(index);
        DiscardRow(index);
        int back = FindInView(previous);
        if (back < 0)
            back = d->view.isEmpty() ? -1 : qBound(0, pos, int(d->view.size()) - 1);
        d->cur = back;
    } else {
        d->rows[index].values = d->backup;
    }
    DropEdit();
    SetFlagsAfterMove();
    SetState(dsBrowse);
    Notify(deDataSetChange);
    DoAfterCancel();
}

void TKxClientDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (d->view.isEmpty())
        throw EKxError(QStringLiteral("-Não há registro para excluir."));
    DoBeforeDelete();
    DoBeforeScroll();
    if (m_state == dsEdit) {
        d->rows[d->editRow].values = d->backup;
        DropEdit();
    }
    if (d->cur < 0 || d->cur >= d->view.size()) {
        SetState(dsBrowse);
        return;
    }
    const int pos = d->cur;
    const int index = d->view[pos];
    Row& row = d->rows[index];
    if (row.status == usInserted && !row.written) {
        DiscardRow(index);
    } else {
        // An inserted row the open transaction already wrote is in the table
        // now: it goes as a delete.
        row.insertedHere = row.status == usInserted;
        row.status = usDeleted;
        row.seq = d->nextSeq++;
        d->view.remove(pos);
    }
    d->cur = d->view.isEmpty() ? -1 : qMin(pos, int(d->view.size()) - 1);
    SetFlagsAfterMove();
    SetState(dsBrowse);
    Notify(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

void TKxClientDataSet::CheckBrowseMode()
{
    CheckActive();
    Notify(deCheckBrowseMode);
    if (m_state == dsEdit || m_state == dsInsert) {
        Notify(deUpdateRecord);
        if (d->modified)
            Post();
        else
            Cancel();
    }
}

void TKxClientDataSet::DeleteAll()
{
    CheckActive();
    CheckBrowseMode();
    DisableControls();
    try {
        // From the end, so that each removal from the view is cheap.
        Last();
        while (!IsEmpty())
            Delete();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TKxClientDataSet::EmptyDataSet()
{
    CheckActive();
    Cancel();
    ClearRows();
    Notify(deDataSetChange);
}

// --- change log

int TKxClientDataSet::ChangeCount() const
{
    int count = 0;
    for (size_t i = 0; i < d->rows.size(); ++i) {
        const Row& r = d->rows[i];
        if (!r.dead && r.status != usUnmodified && !(m_state == dsInsert && int(i) == d->editRow))
            ++count;
    }
    return count;
}

TUpdateStatus TKxClientDataSet::UpdateStatus() const
{
    const int row = Active() ? CurrentRow() : -1;
    return row < 0 ? usUnmodified : TUpdateStatus(d->rows[row].status);
}

void TKxClientDataSet::MergeChangeLog()
{
    // What was merged is written: no save point may bring it back as a change.
    d->savePoints.clear();
    bool anyGone = false;
    for (size_t i = 0; i < d->rows.size(); ++i) {
        Row& r = d->rows[i];
        if (r.dead || (m_state == dsInsert && int(i) == d->editRow))
            continue;
        if (r.status == usDeleted) {
            r.dead = true;
            r.values = QVector<QVariant>();
            anyGone = true;
        }
        r.status = usUnmodified;
        r.original.reset();
        r.seq = 0;
        r.written.reset();
        r.insertedHere = false;
    }
    if (anyGone)
        d->order.removeIf([this](int row) { return d->rows[row].dead; });
}

void TKxClientDataSet::ForgetApplied()
{
    // The transaction that wrote them rolled back: every change is pending
    // again, and a row it inserted and then saw deleted never existed.
    bool anyGone = false;
    for (Row& r : d->rows) {
        if (!r.written && !r.insertedHere)
            continue;
        if (r.insertedHere && !r.dead) {
            r.dead = true;
            r.values = QVector<QVariant>();
            r.original.reset();
            anyGone = true;
        }
        r.written.reset();
        r.insertedHere = false;
    }
    if (anyGone)
        d->order.removeIf([this](int row) { return d->rows[row].dead; });
}

void TKxClientDataSet::CancelUpdates()
{
    CheckActive();
    Cancel();
    d->savePoints.clear();
    bool anyGone = false;
    for (Row& r : d->rows) {
        r.written.reset();
        r.insertedHere = false;
        if (r.dead)
            continue;
        if (r.status == usInserted) {
            r.dead = true;
            r.values = QVector<QVariant>();
            anyGone = true;
        } else if (r.original) {
            r.values = std::move(*r.original);
        }
        r.status = usUnmodified;
        r.original.reset();
        r.seq = 0;
    }
    if (anyGone)
        d->order.removeIf([this](int row) { return d->rows[row].dead; });
    RebuildView(true);
    Notify(deDataSetChange);
}

void TKxClientDataSet::RevertRecord()
{
    CheckActive();
    Cancel();
    const int index = CurrentRow();
    if (index < 0)
        return;
    Row& row = d->rows[index];
    if (row.status == usInserted) {
        const int pos = d->cur;
        DiscardRow(index);
        d->cur = d->view.isEmpty() ? -1 : qMin(pos, int(d->view.size()) - 1);
        SetFlagsAfterMove();
    } else if (row.status == usModified) {
        row.values = std::move(*row.original);
        row.original.reset();
        row.status = usUnmodified;
        row.seq = 0;
        PlaceRow(index);
    } else {
        return;
    }
    Notify(deDataSetChange);
}

int TKxClientDataSet::ApplyUpdates(TKxUpdateResolver& resolver, int maxErrors, const QVector<TUpdateKind>& kinds)
{
    CheckActive();
    CheckBrowseMode();
    if (BeforeApplyUpdates)
        BeforeApplyUpdates(this);
    std::vector<int> changed;
    for (size_t i = 0; i < d->rows.size(); ++i) {
        const Row& r = d->rows[i];
        if (!r.dead && r.status != usUnmodified && kinds.contains(CdsKindOf(r.status)))
            changed.push_back(int(i));
    }
    std::stable_sort(changed.begin(), changed.end(),
                     [this](int a, int b) { return d->rows[a].seq < d->rows[b].seq; });
    int errors = 0;
    for (int index : changed) {
        Row& r = d->rows[index];
        TUpdateKind kind = CdsKindOf(r.status);
        const QVector<QVariant>* original = nullptr;
        if (r.written) {
            // Written earlier in this transaction: only what changed since goes.
            if (r.writtenKind == ukDelete)
                continue;
            if (kind != ukDelete) {
                bool same = r.written->size() == r.values.size();
                for (int i = 0; same && i < r.values.size(); ++i)
                    same = KxSameValue(r.values[i], r.written->at(i));
                if (same)
                    continue;
                kind = ukModify;
            }
            original = r.written.get();
        }
        const ChangedRow view(this, r, kind, original);
        try {
            resolver.ApplyRow(this, view);
            if (RemembersWrites) {
                r.written = std::make_unique<QVector<QVariant>>(kind == ukDelete ? QVector<QVariant>() : r.values);
                r.writtenKind = kind;
            }
        } catch (const EKxError& e) {
            ++errors;
            if (OnReconcileError)
                OnReconcileError(this, e, view);
            if (maxErrors >= 0 && errors > maxErrors)
                break;
        }
    }
    if (AfterApplyUpdates)
        AfterApplyUpdates(this);
    return errors;
}

// --- save points

int TKxClientDataSet::SavePoint() const
{
    CheckActive();
    SavedRows saved;
    saved.marker = d->nextSavePoint++;
    saved.rows.reserve(d->rows.size());
    for (const Row& row : d->rows)
        saved.rows.push_back(SavedRows::Copy(row));
    saved.order = d->order;
    saved.nextSeq = d->nextSeq;
    saved.cur = d->cur;
    // A record being edited counts as it was before the edit.
    if (m_state == dsEdit && d->editRow >= 0) {
        saved.rows[d->editRow].values = d->backup;
    } else if (m_state == dsInsert && d->editRow >= 0) {
        Row& inserted = saved.rows[d->editRow];
        inserted.dead = true;
        inserted.values = QVector<QVariant>();
        saved.order.removeAll(d->editRow);
        const int back = d->preInsertRow;
        saved.current = back >= 0 ? d->rows[back].id : 0;
    }
    if (m_state != dsInsert) {
        const int row = CurrentRow();
        saved.current = row >= 0 ? d->rows[row].id : 0;
    }
    d->savePoints.push_back(std::move(saved));
    return d->savePoints.back().marker;
}

void TKxClientDataSet::SetSavePoint(int marker)
{
    CheckActive();
    auto it = std::find_if(d->savePoints.begin(), d->savePoints.end(),
                           [marker](const SavedRows& saved) { return saved.marker == marker; });
    if (it == d->savePoints.end())
        throw EKxError(QStringLiteral("%1: ponto de salvamento inválido.").arg(Name.isEmpty() ? ClassName() : Name));
    Cancel();
    const TKxBookmark before = GetBookmark();
    // The marker stays for another return; the later ones describe changes now undone.
    d->savePoints.erase(it + 1, d->savePoints.end());
    const SavedRows& saved = d->savePoints.back();
    std::vector<Row> rows;
    rows.reserve(saved.rows.size());
    for (const Row& row : saved.rows)
        rows.push_back(SavedRows::Copy(row));
    d->rows = std::move(rows);
    d->order = saved.order;
    d->nextSeq = saved.nextSeq;
    d->cur = -1;
    RebuildView(false);
    int pos = saved.current > 0 ? FindInView(FindRowById(saved.current)) : -1;
    if (pos < 0)
        pos = d->view.isEmpty() ? -1 : qBound(0, saved.cur, int(d->view.size()) - 1);
    d->cur = pos;
    SetFlagsAfterMove();
    Notify(deDataSetChange);
    if (GetBookmark() != before)
        DoAfterScroll();
}

void TKxClientDataSet::ReleaseSavePoint(int marker)
{
    auto it = std::find_if(d->savePoints.begin(), d->savePoints.end(),
                           [marker](const SavedRows& saved) { return saved.marker == marker; });
    if (it != d->savePoints.end())
        d->savePoints.erase(it);
}

// --- filters, index, ranges

void TKxClientDataSet::SetFiltered(bool value)
{
    if (value == m_filtered)
        return;
    if (!Active()) {
        m_filtered = value;
        return;
    }
    CheckBrowseMode();
    m_filtered = value;
    try {
        RebuildView(false);
    } catch (...) {
        m_filtered = !value;
        RebuildView(false);
        throw;
    }
    Notify(deDataSetChange);
    First();
}

void TKxClientDataSet::SetFilter(const QString& filter)
{
    if (filter == Filter)
        return;
    if (!Active() || !m_filtered) {
        Filter = filter;
        return;
    }
    CheckBrowseMode();
    const QString previous = Filter;
    Filter = filter;
    try {
        RebuildView(false);
    } catch (...) {
        Filter = previous;
        RebuildView(false);
        throw;
    }
    Notify(deDataSetChange);
    First();
}

void TKxClientDataSet::SetIndexFieldNames(const QString& names)
{
    // Names without blanks or empty parts are already in the form kept.
    bool plain = !names.startsWith(QLatin1Char(';')) && !names.endsWith(QLatin1Char(';'));
    for (qsizetype i = 0; plain && i < names.size(); ++i) {
        const QChar c = names[i];
        plain = !c.isSpace() && (c != QLatin1Char(';') || names[i - 1] != QLatin1Char(';'));
    }
    QString normalized = names;
    if (!plain) {
        QStringList parts;
        for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
        }
        normalized = parts.join(QLatin1Char(';'));
    }
    if (!Active()) {
        m_indexFieldNames = normalized;
        d->rangeActive = false;
        return;
    }
    CheckBrowseMode();
    const QVector<int> fields = ResolveFields(normalized);
    m_indexFieldNames = normalized;
    d->indexFields = fields;
    d->rangeActive = false;
    RebuildView(true);
    Notify(deDataSetChange);
}

void TKxClientDataSet::SetRange(const QVariantList& startValues, const QVariantList& endValues)
{
    CheckActive();
    if (d->indexFields.isEmpty())
        throw EKxError(QStringLiteral("Não há campos de índice para o intervalo."));
    CheckBrowseMode();
    // A whole number of the very type the column keeps is what the
    // conversion would give back.
    auto asKept = [this](const QVariant& value, int field) {
        const int type = KxBuiltinTypeOf(value);
        const TFieldType kind = d->layout && field < d->layout->Defs.size() ? d->layout->Defs[field].DataType : ftUnknown;
        return ((kind == ftLargeint && type == QMetaType::LongLong) || (kind == ftInteger && type == QMetaType::Int)) &&
               !KxIsNull(value);
    };
    auto convert = [this, &asKept](const QVariantList& values) {
        // Keys already as kept (a master's key, nearly always): the caller's
        // list is shared, not copied.
        bool kept = values.size() <= d->indexFields.size();
        for (qsizetype i = 0; kept && i < values.size(); ++i)
            kept = asKept(values.constData()[i], d->indexFields.constData()[i]);
        if (kept)
            return values;
        QVariantList result;
        result.reserve(qMin(values.size(), qsizetype(d->indexFields.size())));
        for (int i = 0; i < values.size() && i < d->indexFields.size(); ++i) {
            const int field = d->indexFields[i];
            if (asKept(values[i], field))
                result << values[i];
            else
                result << Fields(field)->Convert(values[i], false);
        }
        return result;
    };
    QVariantList start = convert(startValues);
    // A master-detail range starts and ends on the same key: converted once.
    const bool oneKey = (endValues.constData() == startValues.constData() && endValues.size() == startValues.size()) ||
                        endValues == startValues;
    QVariantList end = oneKey ? start : convert(endValues);
    const auto same = [](const QVariantList& a, const QVariantList& b) {
        if (a.size() != b.size())
            return false;
        if (a.constData() == b.constData())
            return true;
        for (int i = 0; i < a.size(); ++i) {
            // Keys are whole numbers of one type nearly always: compared on the spot.
            const QVariant& x = a.constData()[i];
            const QVariant& y = b.constData()[i];
            const int type = KxBuiltinTypeOf(x);
            if (type == KxBuiltinTypeOf(y) && type == QMetaType::LongLong) {
                if (*static_cast<const qlonglong*>(x.constData()) != *static_cast<const qlonglong*>(y.constData()))
                    return false;
            } else if (type == KxBuiltinTypeOf(y) && type == QMetaType::Int) {
                if (*static_cast<const int*>(x.constData()) != *static_cast<const int*>(y.constData()))
                    return false;
            } else if (!KxSameValue(x, y)) {
                return false;
            }
        }
        return true;
    };
    // The very range again, over unfiltered rows: the view already is what
    // it gives (posts, deletes and cancels keep it in range and in order),
    // so only the move to the first row and the notices remain.
    const bool unchanged = d->rangeActive && !m_filtered && oneKey == d->rangeOneKey && same(start, d->rangeStart) &&
                           same(end, d->rangeEnd);
    d->rangeStart = std::move(start);
    d->rangeOneKey = oneKey;
    d->rangeEnd = std::move(end);
    d->rangeActive = true;
    if (!unchanged)
        RebuildView(false);
    Notify(deDataSetChange);
    First();
}

bool TKxClientDataSet::RangeIs(const QVariantList& values) const
{
    if (!Active() || !d->rangeActive || values.size() != d->rangeStart.size() ||
        values.size() != d->rangeEnd.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        if (i >= d->indexFields.size())
            return false;
        // A whole number of the very type kept needs no conversion to compare.
        const QVariant& given = values[i];
        const QVariant& start = d->rangeStart.constData()[i];
        const QVariant& end = d->rangeEnd.constData()[i];
        const int type = KxBuiltinTypeOf(given);
        if ((type == QMetaType::LongLong || type == QMetaType::Int) && !KxIsNull(given) &&
            KxBuiltinTypeOf(start) == type && KxBuiltinTypeOf(end) == type) {
            // Read in place: QVariant's own comparison goes through the metatype.
            const auto same = [type](const QVariant& a, const QVariant& b) {
                return type == QMetaType::LongLong
                           ? *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData())
                           : *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
            };
            if (!same(given, start) || !same(given, end))
                return false;
            continue;
        }
        const QVariant value = Fields(d->indexFields[i])->Convert(given, false);
        if (value.isNull() != d->rangeStart[i].isNull() || value != d->rangeStart[i] ||
            value.isNull() != d->rangeEnd[i].isNull() || value != d->rangeEnd[i])
            return false;
    }
    return true;
}

void TKxClientDataSet::CancelRange()
{
    if (!d->rangeActive)
        return;
    if (!Active()) {
        d->rangeActive = false;
        return;
    }
    CheckBrowseMode();
    d->rangeActive = false;
    RebuildView(true);
    Notify(deDataSetChange);
    First();
}

void TKxClientDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    RebuildView(true);
    Notify(deDataSetChange);
}

// --- Locate and Lookup

int TKxClientDataSet::FindMatch(const QVector<int>& keys, const QVariant& keyValues, int options) const
{
    QVariantList values;
    if (keyValues.metaType() == QMetaType::fromType<QVariantList>())
        values = keyValues.toList();
    else
        values << keyValues;
    if (keys.isEmpty() || values.size() != keys.size())
        throw EKxError(QStringLiteral("A busca tem %1 campo(s) e %2 valor(es).").arg(keys.size()).arg(values.size()));

    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & loPartialKey;
    QVector<bool> text(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        const TKxField* f = Fields(keys[i]);
        text[i] = CdsIsTextType(f->DataType());
        if (KxIsNull(values[i]))
            values[i] = QVariant();
        else if (text[i])
            values[i] = values[i].toString();
        else {
            try {
                values[i] = f->Convert(values[i], false);
            } catch (const EKxError&) {
                return -1;  // a value the field cannot hold matches no row
            }
        }
    }
    for (int pos = 0; pos < d->view.size(); ++pos) {
        const QVector<QVariant>& row = d->rows[d->view[pos]].values;
        bool match = true;
        for (int i = 0; i < keys.size() && match; ++i) {
            const QVariant& v = row[keys[i]];
            const QVariant& k = values[i];
            if (KxIsNull(k) || KxIsNull(v))
                match = KxIsNull(k) && KxIsNull(v);
            else if (text[i])
                match = partial ? v.toString().startsWith(k.toString(), cs)
                                : QString::compare(v.toString(), k.toString(), cs) == 0;
            else
                match = KxCompareValues(v, k) == 0;
        }
        if (match)
            return pos;
    }
    return -1;
}

bool TKxClientDataSet::Locate(const QString& keyFields, const QVariant& keyValues, int options)
{
    CheckActive();
    CheckBrowseMode();
    const QVector<int> keys = ResolveFields(keyFields);
    DoBeforeScroll();
    const int pos = FindMatch(keys, keyValues, options);
    if (pos < 0)
        return false;
    d->cur = pos;
    SetFlagsAfterMove();
    Notify(deDataSetScroll);
    DoAfterScroll();
    return true;
}

QVariant TKxClientDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    const QVector<int> keys = ResolveFields(keyFields);
    const QVector<int> results = ResolveFields(resultFields);
    const int pos = FindMatch(keys, keyValues, 0);
    if (pos < 0)
        return QVariant();
    const QVector<QVariant>& row = d->rows[d->view[pos]].values;
    if (results.size() == 1)
        return row[results.first()];
    QVariantList list;
    for (int f : results)
        list << row[f];
    return list;
}

// --- bookmarks

TKxBookmark TKxClientDataSet::GetBookmark() const
{
    const int row = Active() ? CurrentRow() : -1;
    return row < 0 ? 0 : d->rows[row].id;
}

TKxBookmark TKxClientDataSet::BookmarkAt(int row) const
{
    if (!Active() || row < 0 || row >= d->view.size())
        return 0;
    return d->rows[d->view[row]].id;
}

bool TKxClientDataSet::BookmarkValid(TKxBookmark bookmark) const
{
    if (!Active() || bookmark <= 0)
        return false;
    const int row = FindRowById(bookmark);
    return row >= 0 && d->rows[row].status != usDeleted && FindInView(row) >= 0;
}

void TKxClientDataSet::GotoBookmark(TKxBookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    const int row = bookmark > 0 ? FindRowById(bookmark) : -1;
    const int pos = row >= 0 && d->rows[row].status != usDeleted ? FindInView(row) : -1;
    if (pos < 0)
        throw EKxError(QStringLiteral("-Registro não encontrado."));
    DoBeforeScroll();
    d->cur = pos;
    SetFlagsAfterMove();
    Notify(deDataSetScroll);
    DoAfterScroll();
}

// --- controls

void TKxClientDataSet::DisableControls()
{
    if (m_disableCount == 0) {
        d->stateAtDisable = m_state;
        d->layoutPending = false;
    }
    ++m_disableCount;
}

void TKxClientDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_state != d->stateAtDisable)
        Notify(deUpdateState);
    if (d->layoutPending) {
        d->layoutPending = false;
        Notify(deLayoutChange);
    } else {
        Notify(deDataSetChange);
    }
}

void TKxClientDataSet::AddObserver(TKxDataSetObserver* observer)
{
    if (observer && !d->destroying && !d->observers.contains(observer)) {
        d->observers.push_back(observer);
        observer->m_observed.push_back(this);
        if (observer->HearsNewRowDefaults())
            ++d->hearingDefaults;
    }
}

int TKxClientDataSet::ObserverCount() const
{
    return int(d->observers.size());
}

void TKxClientDataSet::RemoveObserver(TKxDataSetObserver* observer)
{
    // Only an observer still on the list is alive to be touched.
    if (d->observers.removeAll(observer) > 0) {
        observer->m_observed.removeAll(this);
        d->hearingDefaults = 0;
        for (const TKxDataSetObserver* o : std::as_const(d->observers))
            d->hearingDefaults += o->HearsNewRowDefaults() ? 1 : 0;
    }
}

void TKxClientDataSet::Notify(TKxDataEvent event, TKxField* field)
{
    if (m_disableCount > 0) {
        if (event == deLayoutChange)
            d->layoutPending = true;
        return;
    }
    // A business object's data set has its one observer: told directly (one
    // observer is the whole round, whoever joins or leaves meanwhile).
    if (d->observers.size() <= 1) {
        if (!d->observers.isEmpty())
            d->observers.first()->DataSetEvent(this, event, field);
        return;
    }
    // An observer may leave (or another join) while the event goes round.
    const QVector<TKxDataSetObserver*> observers = d->observers;
    for (TKxDataSetObserver* o : observers) {
        if (d->observers.contains(o))
            o->DataSetEvent(this, event, field);
    }
}

// --- values

QVariant TKxClientDataSet::ValueAt(int row, int field) const
{
    if (!Active() || row < 0 || row >= d->view.size())
        return QVariant();
    const QVector<QVariant>& values = d->rows[d->view[row]].values;
    return field >= 0 && field < values.size() ? values[field] : QVariant();
}

QVariant TKxClientDataSet::CurrentValue(int field) const
{
    const QVariant* value = CurrentValueIn(field);
    return value ? *value : QVariant();
}

const QVariant* TKxClientDataSet::CurrentValueIn(int field) const
{
    // CurrentRow's rule, read without touching the lists' sharing: every
    // field getter of every business rule comes this way.
    const Impl& i = *d;
    int row = i.filterRow;
    if (row < 0) {
        if (m_state == dsInactive)
            return nullptr;
        if ((m_state == dsEdit || m_state == dsInsert) && i.editRow >= 0)
            row = i.editRow;
        else if (i.cur >= 0 && i.cur < i.view.size())
            row = i.view.constData()[i.cur];
        else
            return nullptr;
    }
    const QVector<QVariant>& values = i.rows[size_t(row)].values;
    return field >= 0 && field < values.size() ? values.constData() + field : nullptr;
}

QVariant TKxClientDataSet::CurrentOldValue(int field) const
{
    const int row = Active() ? CurrentRow() : -1;
    if (row < 0 || field < 0 || field >= FieldCount())
        return QVariant();
    const Row& r = d->rows[row];
    if (r.original)
        return (*r.original)[field];
    if (r.status == usInserted)
        return QVariant();
    if (m_state == dsEdit && row == d->editRow)
        return d->backup[field];
    return r.values[field];
}

void TKxClientDataSet::SetCurrentValue(TKxField* field, const QVariant& value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EKxError(QStringLiteral("-O registro não está em modo de edição."));
    if (!field || field->Index() < 0 || field->Index() >= FieldCount())
        return;
    d->rows[d->editRow].values[field->Index()] = value;
    d->modified = true;
    Notify(deFieldChange, field);
}

TKxField* TKxClientDataSet::MadeField(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return d->fields[size_t(index)].get();
}

void TKxClientDataSet::SetNewRowDefault(int index, const QVariant& value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EKxError(QStringLiteral("-O registro não está em modo de edição."));
    if (index < 0 || index >= FieldCount())
        return;
    // A new row of a business object fills a hundred columns: a field is made
    // only for someone to be told of it.
    const bool heard = m_disableCount == 0 && d->hearingDefaults > 0;
    if (heard || d->fields[size_t(index)]) {
        SetCurrentValue(Fields(index), value);
        return;
    }
    d->rows[d->editRow].values[index] = value;
    d->modified = true;
}

// --- events

void TKxClientDataSet::DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
void TKxClientDataSet::DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
void TKxClientDataSet::DoBeforeClose() { if (BeforeClose) BeforeClose(this); }
void TKxClientDataSet::DoAfterClose() { if (AfterClose) AfterClose(this); }
void TKxClientDataSet::DoBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
void TKxClientDataSet::DoOnNewRecord() { if (OnNewRecord) OnNewRecord(this); }
void TKxClientDataSet::DoAfterInsert() { if (AfterInsert) AfterInsert(this); }
void TKxClientDataSet::DoBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
void TKxClientDataSet::DoAfterEdit() { if (AfterEdit) AfterEdit(this); }
void TKxClientDataSet::DoBeforePost() { if (BeforePost) BeforePost(this); }
void TKxClientDataSet::DoAfterPost() { if (AfterPost) AfterPost(this); }
void TKxClientDataSet::DoBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
void TKxClientDataSet::DoAfterCancel() { if (AfterCancel) AfterCancel(this); }
void TKxClientDataSet::DoBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
void TKxClientDataSet::DoAfterDelete() { if (AfterDelete) AfterDelete(this); }
void TKxClientDataSet::DoBeforeScroll() { if (BeforeScroll) BeforeScroll(this); }
void TKxClientDataSet::DoAfterScroll() { if (AfterScroll) AfterScroll(this); }
