#include "business.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"
#include "kxrowkeyscope.h"
#include "nomemaiusculo.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <optional>

bool TBusiness::s_directMode = false;

namespace BusinessImpl {

// The server refuses more than 1,500 items in one IN list, and its time for
// one list grows faster than the list: a hundred keys a statement is quickest.
constexpr int kDeleteChunk = 100;

// A key as text, for comparing keys of any type: 5, 5LL and "5" are one key.
QString KeyText(const QVariant& value)
{
    if (KxIsNull(value))
        return QString();
    if (value.metaType() == QMetaType::fromType<TKxDecimal>())
        return value.value<TKxDecimal>().ToString();
    return value.toString().trimmed();
}

// Names equal without regard to case, letters of ASCII compared on the spot;
// anything else goes to Qt's comparison.
bool MesmoNomeAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 128 || y >= 128)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t ux = (x >= 'a' && x <= 'z') ? char16_t(x - 32) : x;
        const char16_t uy = (y >= 'a' && y <= 'z') ? char16_t(y - 32) : y;
        if (ux != uy)
            return false;
    }
    return true;
}

QString KeyTextUpper(const QVariant& value)
{
    return KxNomeMaiusculo(KeyText(value));
}

QString CheckedName(const QString& name, const QString& className)
{
    const QString trimmed = name.trimmed();
    if (!FbIsIdentifier(trimmed))
        throw EKxError(QStringLiteral("-Nome \"%1\" inválido na declaração da classe %2.").arg(trimmed, className));
    return trimmed;
}

// The same check for the generated queries, built at every opening: the
// class name (a demangling) is made only for the message.
QString CheckedName(const QString& name, const TGeneric* object)
{
    const QString trimmed = name.trimmed();
    if (!FbIsIdentifier(trimmed))
        throw EKxError(QStringLiteral("-Nome \"%1\" inválido na declaração da classe %2.").arg(trimmed, object->ClassName()));
    return trimmed;
}

// While the object works on all its rows: no range, no filter; restored after.
class TAllRows {
public:
    explicit TAllRows(TKxClientDataSet* dataSet) : m_dataSet(dataSet), m_filtered(dataSet->Filtered())
    {
        m_dataSet->CancelRange();
        if (m_filtered)
            m_dataSet->SetFiltered(false);
    }
    ~TAllRows()
    {
        if (m_filtered) {
            try {
                m_dataSet->SetFiltered(true);
            } catch (...) {
            }
        }
    }

private:
    TKxClientDataSet* m_dataSet;
    bool m_filtered;
};

// The columns of a business object's tables merged into its own data set:
// each name once, in table order, and where each table column goes.
struct TMergedDefs {
    QVector<QVector<TKxFieldDef>> Sources;  // held: while here, their storage cannot be reused
    QVector<TKxFieldDef> Defs;
    QHash<QString, int> Index;              // upper-cased name -> position
    QVector<QVector<int>> Targets;          // per table, per column: position, or -1
};

std::shared_ptr<const TMergedDefs> MergeDefs(const QVector<const QVector<TKxFieldDef>*>& sources)
{
    auto merged = std::make_shared<TMergedDefs>();
    for (const QVector<TKxFieldDef>* source : sources) {
        merged->Sources.append(*source);
        QVector<int> target;
        target.reserve(source->size());
        for (const TKxFieldDef& column : *source) {
            const QString upper = KxNomeMaiusculo(column.Name);
            const auto found = merged->Index.constFind(upper);
            if (found != merged->Index.constEnd()) {
                target.append(found.value());
                continue;
            }
            TKxFieldDef def;
            def.Name = column.Name;
            def.DataType = column.DataType;
            def.Size = column.Size;
            def.Precision = column.Precision;
            merged->Index.insert(upper, int(merged->Defs.size()));
            target.append(int(merged->Defs.size()));
            merged->Defs.append(def);
        }
        merged->Targets.append(target);
    }
    return merged;
}

// Every load of an object merges the same statements' columns: the lists
// come shared from the statement cache, so their storage names them, and the
// merge is made once for each such set of lists. Lists of a caller's own are
// merged anew each time.
std::shared_ptr<const TMergedDefs> MergedDefsOf(const QVector<const QVector<TKxFieldDef>*>& sources)
{
    QByteArray chave;
    for (const QVector<TKxFieldDef>* source : sources) {
        if (source->isEmpty() || source->isDetached())
            return MergeDefs(sources);
        const void* storage = source->constData();
        chave.append(reinterpret_cast<const char*>(&storage), sizeof storage);
    }
    thread_local QHash<QByteArray, std::shared_ptr<const TMergedDefs>> known;
    const auto found = known.constFind(chave);
    if (found != known.constEnd()) {
        const TMergedDefs& candidate = *found.value();
        bool same = candidate.Sources.size() == sources.size();
        for (int i = 0; same && i < sources.size(); ++i)
            same = candidate.Sources[i].constData() == sources[i]->constData() &&
                   candidate.Sources[i].size() == sources[i]->size();
        if (same)
            return found.value();
    }
    if (known.size() >= 256)
        known.clear();
    std::shared_ptr<const TMergedDefs> merged = MergeDefs(sources);
    known.insert(chave, merged);
    return merged;
}

// One load of an object that is not a child, with the children its opening
// opens: which of their generated queries find rows, asked of the server in
// one statement when the first child opens. Most children of a document
// have no rows, and each would cost a query; those open with their columns
// only. An answer serves only the same statement text with the same key, and
// only while that load lasts.
struct TLoadProbe {
    const TBusiness* Root = nullptr;
    bool Asked = false;
    QVariant Key;
    QHash<QString, bool> HasRows;  // by statement text
};

thread_local QVector<TLoadProbe*> g_loadProbes;

class TLoadProbeScope {
public:
    explicit TLoadProbeScope(const TBusiness* root) { m_probe.Root = root; g_loadProbes.append(&m_probe); }
    ~TLoadProbeScope() { g_loadProbes.removeOne(&m_probe); }
    TLoadProbeScope(const TLoadProbeScope&) = delete;
    TLoadProbeScope& operator=(const TLoadProbeScope&) = delete;

private:
    TLoadProbe m_probe;
};

TLoadProbe* LoadProbeOf(const TBusiness* root)
{
    for (int i = int(g_loadProbes.size()) - 1; i >= 0; --i) {
        if (g_loadProbes[i]->Root == root)
            return g_loadProbes[i];
    }
    return nullptr;
}

// A write inside a load (a handler saving something) may give rows to a
// child asked about before: no answer is trusted after it.
void ForgetLoadProbes()
{
    for (TLoadProbe* probe : std::as_const(g_loadProbes)) {
        probe->Asked = true;
        probe->HasRows.clear();
    }
}

// "SELECT T1.* FROM ..." as "SELECT FIRST 1 1 FROM ..."; empty for any other form.
QString ProbeOf(const QString& sql)
{
    static const QRegularExpression head(QStringLiteral("^\\s*SELECT\\s+T1\\.\\*\\s+FROM\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(sql);
    if (!match.hasMatch())
        return QString();
    return QStringLiteral("SELECT FIRST 1 1 FROM ") + sql.mid(match.capturedEnd());
}

constexpr int kProbeLeast = 3;  // fewer child queries than this are run as they are

} // namespace BusinessImpl

using namespace BusinessImpl;

// The object's own data set: a query in direct mode, otherwise an in-memory
// table filled with the rows merged from the declared tables.
class TBusiness::TInternalDataSet final : public TKxDataSet {
public:
    TInternalDataSet(QObject* owner, QVector<TKxField*>* fieldCache) : TKxDataSet(owner), m_fieldCache(fieldCache) {}

    void FillOnOpen(QVector<QVector<QVariant>>&& rows)
    {
        m_pending = std::move(rows);
        m_fill = true;
    }
    void QueryOnOpen() { m_fill = false; }

    // The key column as last found by its name, until the fields are made again.
    TKxField* KeyField = nullptr;

protected:
    void DoBeforeOpen() override
    {
        // The fields stay as they were only when the definitions are the very
        // list of the last opening that succeeded (their layout holds it
        // meanwhile, so the same storage is the same list); otherwise none
        // kept from before is valid. A query's columns are known only later.
        const void* defs =
            m_fill && CommandText().isEmpty() ? std::as_const(FieldDefs()).constData() : nullptr;
        if (!defs || defs != m_cachedFor) {
            m_fieldCache->clear();
            KeyField = nullptr;
        }
        m_cachedFor = nullptr;
        m_openingFor = defs;
        TKxDataSet::DoBeforeOpen();
    }

    void DoAfterOpen() override
    {
        m_cachedFor = m_openingFor;
        TKxDataSet::DoAfterOpen();
    }

    void InternalOpen() override
    {
        if (!m_fill) {
            TKxDataSet::InternalOpen();
            return;
        }
        QVector<QVector<QVariant>> rows = std::move(m_pending);
        m_pending.clear();
        ReserveRows(int(rows.size()));
        for (QVector<QVariant>& row : rows)
            LoadRow(std::move(row));
    }

private:
    QVector<TKxField*>* m_fieldCache;
    QVector<QVector<QVariant>> m_pending;
    bool m_fill = true;
    const void* m_cachedFor = nullptr;  // the definitions the field cache was made under
    const void* m_openingFor = nullptr;
};

// Reports every change of a single field of the internal data set.
class TBusiness::TFieldObserver final : public TKxDataSetObserver {
public:
    explicit TFieldObserver(TBusiness* business) : m_business(business) {}
    void DataSetEvent(TKxClientDataSet*, TKxDataEvent event, TKxField* field) override
    {
        if (event == deFieldChange && field)
            m_business->FieldChanged(field);
    }
    // FieldChanged ignores the zeros of a new row (IsFillingDefaults).
    bool HearsNewRowDefaults() const override { return false; }

private:
    TBusiness* m_business;
};

struct TBusiness::TUniqueRow {
    QVariantList Values;
    QVariant Key;
};

// --- construction

TBusiness::TBusiness(QObject* owner)
    : TGeneric(owner),
      // m_dsInfos is made by EnsureDefined, which every use of it goes through first.
      m_fieldInfos(std::make_unique<TBusinessFieldInfoList>(this)),
      m_messages(std::make_unique<TBusinessValidationMessageList>())
{
    auto* internal = new TInternalDataSet(this, &m_fieldCache);
    internal->setObjectName(QStringLiteral("InternalDataSet"));
    internal->Name = QStringLiteral("InternalDataSet");
    internal->SetRefreshCache(false);
    m_internal = internal;
    m_observer = std::make_unique<TFieldObserver>(this);
    m_internal->AddObserver(m_observer.get());
    HookInternalEvents();
}

TBusiness::~TBusiness()
{
    // The children outlive this part of the object while the rest of it goes:
    // from now on they find their parent as it is, not as it was.
    for (QObject* object : children()) {
        if (auto* child = qobject_cast<TBusiness*>(object))
            child->m_parentOf = child;  // never a parent of itself: not remembered any more
    }
    // Its handlers point here: it goes before the rest of the object does.
    m_internal->RemoveObserver(m_observer.get());
    delete m_internal;
    m_internal = nullptr;
}

void TBusiness::HookInternalEvents()
{
    auto fire = [this](quint8 code) { return [this, code](TKxClientDataSet*) { FireEvent(code); }; };
    m_internal->BeforeEdit = fire(beBeforeEdit);
    m_internal->AfterEdit = fire(beAfterEdit);
    m_internal->BeforeInsert = fire(beBeforeInsert);
    m_internal->AfterInsert = fire(beAfterInsert);
    m_internal->BeforeOpen = fire(beBeforeOpen);
    m_internal->AfterOpen = fire(beAfterOpen);
    m_internal->BeforeClose = fire(beBeforeClose);
    m_internal->AfterClose = fire(beAfterClose);
    m_internal->BeforePost = fire(beBeforePost);
    m_internal->AfterPost = fire(beAfterPost);
    m_internal->BeforeScroll = fire(beBeforeScroll);
    m_internal->AfterScroll = fire(beAfterScroll);
    m_internal->BeforeDelete = fire(beBeforeDelete);
    m_internal->AfterDelete = fire(beAfterDelete);
}

void TBusiness::EnsureDefined()
{
    // Declared on first use, by the class the object is now: a use inside a
    // base class's constructor declares again once the object is complete.
    if (m_defining || (m_definedFor && *m_definedFor == typeid(*this)))
        return;
    m_defining = true;
    m_dsInfos = std::make_unique<TBusinessDSInfoList>(this);
    m_columns.clear();
    m_fieldCache.clear();
    try {
        DefineDataSets(m_dsInfos.get());
    } catch (...) {
        m_defining = false;
        m_definedFor = nullptr;
        throw;
    }
    m_defining = false;
    m_definedFor = &typeid(*this);
}

TGeneric* TBusiness::AddChild(const QString& name, const TGenericClass& childClass)
{
    TGeneric* child = TGeneric::AddChild(name, childClass);
    if (auto* business = qobject_cast<TBusiness*>(child))
        business->m_isChild = true;
    // Asked again now that the child is whole (it was a base class while made).
    m_hearersOf.clear();
    return child;
}

// GCC gives the address of the function a virtual call on an object would
// reach: an object hears more than the scroll only when its class has a
// reaction of its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
namespace BusinessImpl {

using TParentEventFn = void (*)(TBusiness*, quint8);
using TReceiveFn = qint64 (*)(TGeneric*, int, qint64, TGeneric*);

bool ReceivesAsGeneric(TGeneric* object)
{
    qint64 (TGeneric::*receive)(int, qint64, TGeneric*) = &TGeneric::ReceiveMessage;
    return reinterpret_cast<TReceiveFn>(object->*receive) == reinterpret_cast<TReceiveFn>(&TGeneric::ReceiveMessage);
}

} // namespace BusinessImpl

bool TBusiness::HearsOnlyParentScroll() const
{
    auto* self = const_cast<TBusiness*>(this);
    void (TBusiness::*parentEvent)(quint8) = &TBusiness::ParentEvent;
    qint64 (TBusiness::*receive)(int, qint64, TGeneric*) = &TBusiness::ReceiveMessage;
    return reinterpret_cast<BusinessImpl::TParentEventFn>(self->*parentEvent) ==
               reinterpret_cast<BusinessImpl::TParentEventFn>(&TBusiness::ParentEvent) &&
           reinterpret_cast<BusinessImpl::TReceiveFn>(self->*receive) ==
               reinterpret_cast<BusinessImpl::TReceiveFn>(&TBusiness::ReceiveMessage);
}
#pragma GCC diagnostic pop

bool TBusiness::ChildrenHearParentEvents() const
{
    const QObjectList& owned = children();
    if (owned.constData() == m_hearersOf.constData() && owned.size() == m_hearersOf.size() && !m_hearersOf.isEmpty())
        return m_childrenHear;
    bool hear = false;
    for (QObject* object : owned) {
        auto* generic = qobject_cast<TGeneric*>(object);
        if (!generic)
            continue;
        auto* business = qobject_cast<TBusiness*>(generic);
        if (business ? !business->HearsOnlyParentScroll() : !BusinessImpl::ReceivesAsGeneric(generic)) {
            hear = true;
            break;
        }
    }
    m_hearersOf = owned;
    m_childrenHear = hear;
    return hear;
}

qint64 TBusiness::ReceiveMessage(int message, qint64 code, TGeneric* sender)
{
    Q_UNUSED(sender);
    if (!m_isChild)
        return 0;
    if (message == KX_CHILDCOMMAND) {
        ChildCommand(code);
        return 1;
    }
    if (message == KX_PARENTEVENT) {
        ParentEvent(quint8(code));
        return 1;
    }
    return 0;
}

void TBusiness::ChildCommand(qint64 command)
{
    switch (command) {
    case KX_CMD_OPEN:
        Open();
        break;
    case KX_CMD_CLOSE:
        Close();
        break;
    case KX_CMD_POST:
        Post();
        break;
    case KX_CMD_APPLYUPDATES:
        ApplyUpdates(0);
        break;
    case KX_CMD_DELETEALL:
        if (!Active())
            break;
        First();
        while (!IsEmpty())
            Delete();
        break;
    default:
        break;
    }
}

// --- declaration

TBusinessDSInfoList* TBusiness::DSInfos()
{
    EnsureDefined();
    return m_dsInfos.get();
}

void TBusiness::AddFields(const QStringList& names)
{
    m_columns << names;
}

QStringList TBusiness::Columns()
{
    EnsureDefined();
    QStringList names;
    for (const QString& name : std::as_const(m_columns))
        names << name.trimmed();
    return names;
}

int TBusiness::ColumnCount()
{
    EnsureDefined();
    return int(m_columns.size());
}

// --- columns

QString TBusiness::getFieldName(int index)
{
    EnsureDefined();
    if (index < 1 || index > m_columns.size()) {
        throw EKxError(QStringLiteral("-Indexador de coluna %1 inválidos para %2->%3!")
                           .arg(index)
                           .arg(ClassName(), QStringLiteral("getFieldName")));
    }
    return m_columns[index - 1].trimmed();
}

int TBusiness::IndexOfColumn(const QString& name)
{
    EnsureDefined();
    const QString wanted = name.trimmed();
    for (int i = int(m_columns.size()) - 1; i >= 0; --i) {
        if (m_columns[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

TKxField* TBusiness::FieldByName(const QString& name)
{
    if (!m_internal->Active())
        throw EKxError(QStringLiteral("-DataSet está fechado! (") + ClassName() + QLatin1Char(')'));
    TKxField* field = m_internal->FindField(name);
    if (!field)
        throw EKxError(QStringLiteral("-Coluna %1 não foi encontrada em %2!").arg(name, GetMainTableName()));
    return field;
}

TKxField* TBusiness::FieldOf(int index)
{
    if (index >= 1 && index <= m_fieldCache.size() && m_internal->Active()) {
        if (TKxField* field = m_fieldCache[index - 1])
            return field;
    }
    TKxField* field = FieldByName(getFieldName(index));
    if (m_fieldCache.size() < m_columns.size())
        m_fieldCache.resize(m_columns.size(), nullptr);
    m_fieldCache[index - 1] = field;
    return field;
}

TBusinessDSInfo* TBusiness::GetMainDSInfo()
{
    EnsureDefined();
    if (m_dsInfos->Count() == 0)
        throw EKxError(QStringLiteral("-Não existe DataSet definidos para a classe."));
    return m_dsInfos->Item(0);
}

QString TBusiness::GetKeyFieldName()
{
    return GetMainDSInfo()->KeyField;
}

QString TBusiness::GetMainTableName()
{
    return GetMainDSInfo()->TableName();
}

QString TBusiness::GetMasterFieldName()
{
    return GetMainDSInfo()->MasterField;
}

void TBusiness::GetTableNames(QStringList& list)
{
    EnsureDefined();
    for (int i = 0; i < m_dsInfos->Count(); ++i)
        list << m_dsInfos->Item(i)->TableName();
}

// --- getters

QString TBusiness::GetFieldAsString(int index)
{
    return FieldOf(index)->AsString();
}

int TBusiness::GetFieldAsInteger(int index)
{
    return FieldOf(index)->AsInteger();
}

qint64 TBusiness::GetFieldAsLargeInt(int index)
{
    return FieldOf(index)->AsLargeInt();
}

double TBusiness::GetFieldAsFloat(int index)
{
    return FieldOf(index)->AsFloat();
}

QDateTime TBusiness::GetFieldAsDateTime(int index)
{
    return FieldOf(index)->AsDateTime();
}

bool TBusiness::GetFieldAsBoolean(int index)
{
    return FieldOf(index)->AsString() == QLatin1String("1");
}

TKxDecimal TBusiness::GetFieldAsCurrency(int index)
{
    TKxField* field = FieldOf(index);
    if (field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD().Rescaled(4);
}

TKxDecimal TBusiness::GetFieldAsDecimal(int index)
{
    TKxField* field = FieldOf(index);
    switch (field->DataType()) {
    case ftBCD:
    case ftFMTBcd:
        return field->AsBCD().Rescaled(qMax(0, field->Size()));
    case ftCurrency:
        return field->AsBCD().Rescaled(4);
    default:
        return field->AsBCD();
    }
}

double TBusiness::GetFieldCurrencyAsFloat(int index)
{
    return GetFieldAsCurrency(index).ToDouble();
}

double TBusiness::GetFieldFloatOrZero(int index)
{
    TKxField* field = FieldOf(index);
    return field->IsNull() ? 0.0 : field->AsFloat();
}

double TBusiness::GetFieldAsDouble(int index)
{
    return GetFieldFloatOrZero(index);
}

bool TBusiness::IsFieldNull(int index)
{
    return FieldOf(index)->IsNull();
}

// --- setters

TKxField* TBusiness::FieldForEdit(int index)
{
    TKxField* field = FieldOf(index);
    Edit();
    return field;
}

void TBusiness::SetFieldAsString(int index, const QString& value)
{
    FieldForEdit(index)->SetAsString(value);
}

void TBusiness::SetFieldAsInteger(int index, qint64 value)
{
    FieldForEdit(index)->SetAsLargeInt(value);
}

void TBusiness::SetFieldAsDateTime(int index, const QDateTime& value)
{
    FieldForEdit(index)->SetAsDateTime(value);
}

void TBusiness::SetFieldAsBoolean(int index, bool value)
{
    FieldForEdit(index)->SetAsString(value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TBusiness::SetFieldAsFloat(int index, double value)
{
    FieldForEdit(index)->SetAsFloat(value);
}

void TBusiness::SetFieldAsCurrency(int index, double value)
{
    FieldForEdit(index)->SetAsBCD(TKxDecimal::FromDouble(value, 4));
}

namespace BusinessImpl {

// "0.############": up to twelve decimals, no trailing zeros.
QString DecimalText(double value)
{
    QString text = KxFixedText(value, 12);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace BusinessImpl

void TBusiness::SetFieldDecimal(int index, double value)
{
    FieldForEdit(index)->SetAsString(DecimalText(value));
}

void TBusiness::SetFieldDecimal(int index, const TKxDecimal& value)
{
    TKxField* field = FieldForEdit(index);
    switch (field->DataType()) {
    case ftBCD:
    case ftFMTBcd:
        field->SetAsBCD(value.Rescaled(qMax(0, field->Size())));
        break;
    case ftCurrency:
        field->SetAsBCD(value.Rescaled(4));
        break;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        field->SetAsLargeInt(value.Rescaled(0).Units());
        break;
    case ftFloat:
        field->SetAsFloat(value.ToDouble());
        break;
    default:
        field->SetAsString(value.ToString());
        break;
    }
}

void TBusiness::SetFieldQuantity(int index, double value)
{
    FieldForEdit(index)->SetAsString(DecimalText(RoundQuantity(value)));
}

void TBusiness::SetFieldMoney(int index, const TKxDecimal& value)
{
    TKxField* field = FieldForEdit(index);
    // Rounded as the exact decimal it is: through a double, 1234567,89499999999
    // would become 1234567,895 and then 1234567,90.
    const TKxDecimal rounded = RoundValue(value);
    switch (field->DataType()) {
    case ftBCD:
    case ftFMTBcd:
        field->SetAsBCD(rounded.Rescaled(qMax(0, field->Size())));
        break;
    case ftCurrency:
        field->SetAsBCD(rounded.Rescaled(4));
        break;
    default:
        field->SetAsFloat(rounded.ToDouble());
        break;
    }
}

void TBusiness::SetFieldMoney(int index, double value)
{
    SetFieldMoney(index, TKxDecimal::FromDouble(value, 4));
}

void TBusiness::SetFieldNull(int index)
{
    FieldForEdit(index)->Clear();
}

// --- rows

bool TBusiness::Active() const
{
    return m_internal->Active();
}

void TBusiness::SetActive(bool value)
{
    if (value == Active())
        return;
    if (!value) {
        m_internal->Close();
        return;
    }
    GetMainDSInfo();  // refuses an object without tables
    std::optional<TLoadProbeScope> probe;
    if (!m_isChild)
        probe.emplace(this);
    FireEvent(beBeforeOpen);
    m_internal->DisableControls();
    const quint8 previous = m_state;
    m_state = bsOpening;
    try {
        InternalOpen();
    } catch (...) {
        m_internal->EnableControls();
        m_state = previous;
        throw;
    }
    m_internal->EnableControls();
    m_state = previous;
    FireEvent(beAfterOpen);
}

void TBusiness::InternalOpen()
{
    auto* internal = static_cast<TInternalDataSet*>(m_internal);
    if (m_dsInfos->Count() > 1 || !s_directMode) {
        const bool withoutRows = QueryCannotReturnRows();
        // The load this child's opening belongs to: asked once, when its first child opens.
        auto childLoadProbe = [this]() -> TLoadProbe* {
            if (!m_isChild || g_loadProbes.isEmpty())
                return nullptr;
            QString custom;
            GetCustomSQL(custom);
            if (!custom.trimmed().isEmpty())
                return nullptr;
            TBusiness* root = this;
            for (int depth = 0; root->IsChild() && root->GetParentBusiness() && depth <= 64; ++depth)
                root = root->GetParentBusiness();
            TLoadProbe* probe = root == this ? nullptr : LoadProbeOf(root);
            if (!probe || probe->Asked)
                return probe;
            probe->Asked = true;
            // Every child below the root, as its own opening would query it.
            QStringList texts, probes;
            QVariant key;
            QVector<TBusiness*> pending{root};
            TKxConnection* connection = GetDefaultConnection();
            while (!pending.isEmpty()) {
                TBusiness* object = pending.takeLast();
                for (QObject* child : object->children()) {
                    auto* business = qobject_cast<TBusiness*>(child);
                    if (!business || !business->IsChild())
                        continue;
                    pending.append(business);
                    QString childCustom;
                    business->GetCustomSQL(childCustom);
                    if (!childCustom.trimmed().isEmpty())
                        continue;
                    TBusinessDSInfoList* infos = business->DSInfos();
                    if (infos->Count() == 1 && s_directMode)
                        continue;  // its own data set runs the query
                    for (int i = 0; i < infos->Count(); ++i) {
                        TKxDataSet* dataSet = infos->Item(i)->DataSet();
                        if (dataSet->Connection() && dataSet->Connection() != connection)
                            continue;
                        try {
                            business->BuildQuery(infos->Item(i));
                        } catch (const EKxError&) {
                            // Not to be known before it opens (an extension table
                            // whose base has never opened): its own query will tell.
                            continue;
                        }
                        const QString text = dataSet->CommandText();
                        const QString asked = ProbeOf(text);
                        if (asked.isEmpty() || texts.contains(text) ||
                            dataSet->ParamNames() != QStringList{QStringLiteral("PKVALUE")})
                            continue;
                        const QVariant value = dataSet->ParamByName(QStringLiteral("PKVALUE"));
                        if (texts.isEmpty())
                            key = value;
                        else if (!(value == key))
                            continue;
                        texts << text;
                        probes << QLatin1Char('(') + asked + QLatin1Char(')');
                    }
                }
            }
            if (texts.size() < kProbeLeast)
                return probe;
            QStringList names;
            const QString sql = FbReplaceNamedParams(
                QStringLiteral("SELECT ") + probes.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE"),
                &names);
            QVector<bool> found(texts.size(), true);
            try {
                connection->RunInTransaction(
                    [&](TFbTransaction& transaction) {
                        TFbDatabase& database = connection->Database();
                        std::unique_ptr<TFbStatement> statement = database.TakeStatement(sql, transaction);
                        for (int i = 0; i < names.size(); ++i)
                            statement->SetParam(i, key);
                        statement->Execute();
                        if (statement->Fetch()) {
                            for (int i = 0; i < texts.size(); ++i)
                                found[i] = !KxIsNull(statement->Value(i));
                        }
                        statement->CloseCursor();
                        database.KeepStatement(std::move(statement));
                    },
                    true);
            } catch (const EKxError&) {
                // Asked in vain: each child queries as it always did.
                return probe;
            }
            probe->Key = key;
            for (int i = 0; i < texts.size(); ++i)
                probe->HasRows.insert(texts[i], found[i]);
            return probe;
        };
        TLoadProbe* probe = withoutRows ? nullptr : childLoadProbe();
        for (int i = 0; i < m_dsInfos->Count(); ++i) {
            TBusinessDSInfo* info = m_dsInfos->Item(i);
            info->DataSet()->Close();
            BuildQuery(info);
            bool empty = withoutRows;
            if (probe) {
                TKxDataSet* dataSet = info->DataSet();
                const auto answer = probe->HasRows.constFind(dataSet->CommandText());
                empty = answer != probe->HasRows.constEnd() && !answer.value() &&
                        dataSet->ParamByName(QStringLiteral("PKVALUE")) == probe->Key;
            }
            if (empty)
                info->DataSet()->OpenWithoutRows();
            else
                info->DataSet()->Open();
        }
        BuildInternalDataSet();
    } else {
        TBusinessDSInfo* info = GetMainDSInfo();
        info->DataSet()->Close();
        BuildQuery(info);
        internal->Close();
        internal->SetCommandText(QString());
        internal->QueryOnOpen();
        internal->SetCommandText(info->DataSet()->CommandText());
        if (internal->ParamNames().contains(QLatin1String("PKVALUE")))
            internal->SetParamByName(QStringLiteral("PKVALUE"), info->DataSet()->ParamByName(QStringLiteral("PKVALUE")));
        internal->Open();
    }
    internal->First();
    RestrictToParent();
}

bool TBusiness::QueryCannotReturnRows()
{
    // The generated query of a child joins every level up to the object that
    // is not a child and asks for that object's key. When that object read its
    // key and found no row (a new document), no row can come: the columns are
    // enough, and a new document with many children opens without a query per
    // child.
    if (m_loadingNew)
        return true;
    if (!m_isChild)
        return false;
    QString custom;
    GetCustomSQL(custom);
    if (!custom.trimmed().isEmpty())
        return false;
    TBusiness* root = this;
    for (int depth = 0; root->IsChild() && root->GetParentBusiness() && depth <= 64; ++depth)
        root = root->GetParentBusiness();
    if (root == this || !root->Active())
        return false;
    TKxDataSet* rows = root->GetInternalDataSet();
    return rows->IsEmpty() && !rows->Filtered() && rows->ChangeCount() == 0;
}

namespace BusinessImpl {

// Markers between the groups of names a generated text is made of, so that
// two different shapes never give one key.
const QString kNomesAgregada = QStringLiteral("\x01A");
const QString kNomesPai = QStringLiteral("\x01P");
const QString kNomesChave = QStringLiteral("\x01W");

// The names of a generated text as the key of its cache. Hashed by their
// sizes and ends only (a score of names hashed whole cost more than the rest
// of the look-up): names that share them are told apart by the comparison.
struct TNomesTexto {
    QStringList Nomes;
    bool operator==(const TNomesTexto& other) const { return Nomes == other.Nomes; }
};

size_t qHash(const TNomesTexto& key, size_t seed = 0)
{
    size_t h = seed ^ size_t(key.Nomes.size());
    for (const QString& nome : key.Nomes) {
        const qsizetype n = nome.size();
        const size_t ends = n == 0 ? 0 : (size_t(nome.front().unicode()) << 16) ^ size_t(nome.back().unicode());
        h = (h ^ (size_t(n) * 0x9E3779B97F4A7C15ull) ^ ends) * 0x100000001B3ull;
    }
    return h;
}

} // namespace BusinessImpl

bool TBusiness::QueryNames(TBusinessDSInfo* info, QStringList& names, QVariant& whereValue)
{
    // The same walk as the text's, without building it; false where the
    // text's own building must tell what is wrong.
    try {
        names.reserve(16);
        names << info->TableName();
        TBusinessDSInfo* from = info;
        bool ended = false;
        for (int depth = 0; depth <= m_dsInfos->Count(); ++depth) {
            if (from->AggregateTable.trimmed().isEmpty()) {
                ended = true;
                break;
            }
            TBusinessDSInfo* aggregate = m_dsInfos->Find(from->AggregateTable);
            // The key column of the extended table is looked for in its data
            // set, as it stands now: asked at every build.
            if (!aggregate || aggregate->KeyField.trimmed().isEmpty() ||
                !aggregate->DataSet()->FindField(aggregate->KeyField))
                return false;
            names << kNomesAgregada << from->MasterField << aggregate->TableName() << aggregate->KeyField;
            from = aggregate;
        }
        if (!ended)
            return false;
        TBusiness* object = this;
        for (int depth = 0;; ++depth) {
            TBusinessDSInfo* main = object->GetMainDSInfo();
            TBusiness* parent = object->GetParentBusiness();
            if (!object->IsChild() || !parent || depth > 64) {
                names << kNomesChave << main->KeyField << info->KeyField;
                whereValue = object->PKValue();
                return true;
            }
            TBusinessDSInfo* parentMain = parent->GetMainDSInfo();
            names << kNomesPai << main->MasterField << parentMain->TableName() << parentMain->KeyField;
            object = parent;
        }
    } catch (const EKxError&) {
        return false;
    }
}

void TBusiness::BuildQuery(TBusinessDSInfo* info)
{
    TKxDataSet* dataSet = info->DataSet();
    // The key is bound; its value is the one the object (or its outermost parent) was asked for.
    QVariant whereValue;
    QString sql;
    GetCustomSQL(sql);
    if (sql.trimmed().isEmpty()) {
        // Generated SELECTs by every name they are made of, in the order the
        // text uses them (tables, keys, the foreign keys of the extension
        // tables and of each level up to the outermost parent): the text is a
        // function of those names alone, so an entry never disagrees with the
        // declarations that ask for it. A new document opens a score of
        // children, each asking for its class's text again. Emptied when full.
        thread_local QHash<TNomesTexto, QString> textos;
        TNomesTexto key;
        QStringList& names = key.Nomes;
        const bool known = QueryNames(info, names, whereValue);
        const auto found = known ? textos.constFind(key) : textos.constEnd();
        if (found != textos.constEnd()) {
            sql = found.value();
        } else {
            const TGeneric* owner = this;  // its class is named only in an error
            int alias = 1;
            sql = QStringLiteral("SELECT T1.*   FROM ") + CheckedName(info->TableName(), owner) + QStringLiteral(" T1 ");
            BuildAggregateJoins(info, sql, alias);
            TBusiness* object = this;
            QString whereColumn;
            for (int depth = 0;; ++depth) {
                whereColumn = object->GetKeyFieldName();
                whereValue = object->PKValue();
                TBusiness* parent = object->GetParentBusiness();
                if (!object->IsChild() || !parent || depth > 64)
                    break;
                BuildForeignKeyJoin(object->GetMainDSInfo(), parent->GetMainDSInfo(), sql, alias);
                object = parent;
            }
            sql += QStringLiteral("WHERE T") + QString::number(alias) + QLatin1Char('.') +
                   CheckedName(whereColumn, owner) + QStringLiteral(" = :PKVALUE");
            // The joins are outer (see BuildForeignKeyJoin): the child's own key,
            // never null in a row, keeps out the parents that have no child.
            if (alias > 1)
                sql += QStringLiteral(" AND T1.") + CheckedName(info->KeyField, owner) + QStringLiteral(" IS NOT NULL");
            if (known) {
                if (textos.size() >= 512)
                    textos.clear();
                textos.insert(key, sql);
            }
        }
    } else {
        whereValue = PKValue();
    }
    dataSet->SetCommandText(sql);
    if (dataSet->ParamNames().contains(QLatin1String("PKVALUE"))) {
        if (KxIsNull(whereValue))
            whereValue = qlonglong(-1);
        dataSet->SetParamByName(QStringLiteral("PKVALUE"), whereValue);
    }
    dataSet->Name = info->TableName();
    dataSet->setObjectName(info->TableName());
}

void TBusiness::BuildAggregateJoins(TBusinessDSInfo* info, QString& sql, int& alias)
{
    for (int depth = 0; depth <= m_dsInfos->Count(); ++depth) {
        if (info->AggregateTable.trimmed().isEmpty())
            return;
        TBusinessDSInfo* aggregate = m_dsInfos->Find(info->AggregateTable);
        if (!aggregate) {
            throw EKxError(QStringLiteral("-Tabela Agregada %1 de %2 não definida na classe %3")
                               .arg(info->AggregateTable, info->TableName(), ClassName()));
        }
        if (!aggregate->DataSet()->FindField(aggregate->KeyField) || aggregate->KeyField.trimmed().isEmpty()) {
            throw EKxError(QStringLiteral("-Coluna %1 de Agregação para tabela %2 não encontrada na classe %3.")
                               .arg(aggregate->KeyField, aggregate->TableName(), ClassName()));
        }
        BuildForeignKeyJoin(info, aggregate, sql, alias);
        info = aggregate;
    }
    throw EKxError(QStringLiteral("-Tabela Agregada %1 de %2 não definida na classe %3")
                       .arg(info->AggregateTable, info->TableName(), ClassName()));
}

void TBusiness::BuildForeignKeyJoin(TBusinessDSInfo* from, TBusinessDSInfo* to, QString& sql, int& alias)
{
    const TGeneric* owner = this;  // its class is named only in an error
    if (from->MasterField.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-FK para tabela %1 não definida na classe %2.").arg(from->TableName(), ClassName()));
    const QString a = QStringLiteral(" T") + QString::number(alias);
    ++alias;
    const QString b = QStringLiteral(" T") + QString::number(alias);
    // A right join, which Firebird runs in the order written from the right:
    // the outermost parent's one row first, then down the foreign-key
    // indexes. With inner joins the order is the optimizer's, and with index
    // statistics never computed (every database whose tables filled after
    // their indexes were made) it scans the whole child table on each load.
    sql += QStringLiteral(" RIGHT JOIN ") + CheckedName(to->TableName(), owner) + b + QStringLiteral(" ON (") + b +
           QLatin1Char('.') + CheckedName(to->KeyField, owner) + QLatin1Char('=') + a + QLatin1Char('.') +
           CheckedName(from->MasterField, owner) + QStringLiteral(") ");
}

void TBusiness::BuildInternalDataSet()
{
    auto* internal = static_cast<TInternalDataSet*>(m_internal);
    internal->Close();
    QVector<const QVector<TKxFieldDef>*> sources;
    sources.reserve(m_dsInfos->Count());
    for (int i = 0; i < m_dsInfos->Count(); ++i)
        sources.append(&std::as_const(m_dsInfos->Item(i)->DataSet()->FieldDefs()));
    const std::shared_ptr<const TMergedDefs> merged = MergedDefsOf(sources);
    const QVector<TKxFieldDef>& defs = merged->Defs;
    const QHash<QString, int>& defIndex = merged->Index;
    QVector<QVector<QVariant>> rows;
    for (int t = 0; t < m_dsInfos->Count(); ++t) {
        TBusinessDSInfo* info = m_dsInfos->Item(t);
        TKxDataSet* table = info->DataSet();
        const int internalKey = defIndex.value(KxNomeMaiusculo(info->KeyField.trimmed()), -1);
        TKxField* tableKey = table->FindField(info->KeyField);
        if (internalKey < 0 || !tableKey)
            throw EKxError(QStringLiteral("Campo '%1' não encontrado.").arg(info->KeyField.trimmed()));
        QVector<int> target;
        if (table->FieldCount() == merged->Targets[t].size()) {
            target = merged->Targets[t];
        } else {
            target.resize(table->FieldCount());
            for (int f = 0; f < table->FieldCount(); ++f)
                target[f] = defIndex.value(KxNomeMaiusculo(table->Fields(f)->FieldName()), -1);
        }
        // Rows merged so far, by their value of this table's key (exact match).
        QHash<QString, int> byKey;
        for (int r = 0; r < rows.size(); ++r) {
            const QVariant& key = rows[r][internalKey];
            if (!KxIsNull(key))
                byKey.insert(KeyText(key), r);
        }
        const int count = table->RecordCount();
        rows.reserve(rows.size() + count);
        for (int r = 0; r < count; ++r) {
            const QVariant key = table->ValueAt(r, tableKey->Index());
            int at = KxIsNull(key) ? -1 : byKey.value(KeyText(key), -1);
            if (at < 0) {
                rows.append(QVector<QVariant>(defs.size()));
                at = int(rows.size()) - 1;
                if (!KxIsNull(key))
                    byKey.insert(KeyText(key), at);
            }
            QVector<QVariant>& row = rows[at];
            for (int f = 0; f < target.size(); ++f) {
                if (target[f] >= 0)
                    row[target[f]] = table->ValueAt(r, f);
            }
        }
    }
    internal->SetCommandText(QString());
    // A child's rows go in its parent's key order (RestrictToParent): named
    // while closed, the opening sorts them once instead of again after it.
    if (m_isChild && internal->IndexFieldNames().isEmpty() && GetParentBusiness()) {
        const QString master = GetMasterFieldName().trimmed();
        const QString order = m_orderField.trimmed();
        if (!master.isEmpty() && defIndex.contains(KxNomeMaiusculo(master)) &&
            (order.isEmpty() || (!order.contains(QLatin1Char(';')) && defIndex.contains(KxNomeMaiusculo(order)))))
            internal->SetIndexFieldNames(order.isEmpty() ? master : master + QLatin1Char(';') + order);
    }
    // Shared with the merge kept for these tables: the data set finds its
    // field layout made as well.
    internal->FieldDefs() = defs;
    internal->FillOnOpen(std::move(rows));
    internal->Open();
}

void TBusiness::First()
{
    m_internal->First();
}

void TBusiness::Last()
{
    m_internal->Last();
}

void TBusiness::Next()
{
    m_internal->Next();
}

void TBusiness::Prior()
{
    m_internal->Prior();
}

bool TBusiness::Eof() const
{
    return m_internal->Eof();
}

bool TBusiness::Bof() const
{
    return m_internal->Bof();
}

bool TBusiness::IsEmpty() const
{
    return m_internal->IsEmpty();
}

int TBusiness::RecordCount() const
{
    return m_internal->RecordCount();
}

void TBusiness::Append()
{
    m_internal->Append();
}

void TBusiness::Delete()
{
    m_internal->Delete();
}

void TBusiness::Cancel()
{
    m_internal->Cancel();
}

bool TBusiness::IsEditing() const
{
    return m_internal->State() == dsEdit || m_internal->State() == dsInsert;
}

void TBusiness::Edit()
{
    if (!IsEditing())
        m_internal->Edit();
}

void TBusiness::Post()
{
    if (IsEditing())
        m_internal->Post();
    Broadcast(KX_CHILDCOMMAND, KX_CMD_POST);
}

// --- key and loading

QVariant TBusiness::PKValue() const
{
    auto* self = const_cast<TBusiness*>(this);
    QVariant value;
    if (!m_internal->Active() || m_internal->IsEmpty()) {
        value = m_pkValue;
    } else {
        // The key is nearly always the data set's first PK_ column, known since
        // it opened; the one found is kept until the fields are made again.
        auto* internal = static_cast<TInternalDataSet*>(m_internal);
        TKxField* key = internal->KeyField;
        if (!key) {
            const QString name = self->GetKeyFieldName();
            key = m_internal->PKField();
            if (!key || !BusinessImpl::MesmoNomeAscii(key->FieldName(), name))
                key = m_internal->FindField(name);
            internal->KeyField = key;
        }
        value = key ? key->Value() : QVariant();
    }
    if (KxIsNull(value))
        return QStringLiteral("-1");
    return value;
}

bool TBusiness::SameKey(const QVariant& a, const QVariant& b)
{
    if (KxIsNull(a) || KxIsNull(b))
        return KxIsNull(a) && KxIsNull(b);
    // Integer keys compare as numbers: the same answer as their text, without building it.
    const int tipoA = a.metaType().id();
    const int tipoB = b.metaType().id();
    const auto inteiro = [](int tipo) {
        return tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::Short;
    };
    if (inteiro(tipoA) && inteiro(tipoB))
        return a.toLongLong() == b.toLongLong();
    return KeyTextUpper(a) == KeyTextUpper(b);
}

bool TBusiness::LoadByPk(const QVariant& value)
{
    if (KxIsNull(value)) {
        throw EKxError(QStringLiteral("-O valor informado como parâmetro não pode ser nulo. %1.")
                           .arg(ClassName() + QStringLiteral(".LoadByPk()")));
    }
    QVariant key = value;
    if (key.metaType() == QMetaType::fromType<QString>() && key.toString().trimmed().isEmpty())
        key = QStringLiteral("0");
    Close();
    m_pkValue = key;
    Open();
    return !m_internal->IsEmpty();
}

bool TBusiness::Locate(const QVector<int>& columns, const QVariantList& values)
{
    QStringList names;
    for (int column : columns)
        names << getFieldName(column);
    const QVariant keys = values.size() == 1 ? values.first() : QVariant(values);
    return m_internal->Locate(names.join(QLatin1Char(';')), keys, loCaseInsensitive);
}

void TBusiness::LoadNew()
{
    Close();
    m_pkValue = -1;
    m_loadingNew = true;
    try {
        Open();
    } catch (...) {
        m_loadingNew = false;
        throw;
    }
    m_loadingNew = false;
}

bool TBusiness::LocatePK(const QVariant& value)
{
    return m_internal->Locate(GetKeyFieldName(), value, loCaseInsensitive);
}

bool TBusiness::AddByPk(const QVariant& value)
{
    if (!Active())
        LoadByPk(value);
    if (LocatePK(value))
        return true;
    m_internal->SetRefreshCache(false);
    std::unique_ptr<TBusiness> twin(CreateSameClass());
    const bool found = twin->LoadByPk(value);
    TKxDataSet* source = twin->GetInternalDataSet();
    if (found && source->FieldCount() > 0) {
        Append();
        const int count = qMin(source->FieldCount(), m_internal->FieldCount());
        for (int i = 0; i < count; ++i)
            m_internal->Fields(i)->SetValue(source->Fields(i)->Value());
        Post();
    }
    return found;
}

TBusiness* TBusiness::CreateSameClass() const
{
    QObject* owner = nullptr;
    QObject* created = metaObject()->newInstance(Q_ARG(QObject*, owner));
    auto* twin = qobject_cast<TBusiness*>(created);
    if (!twin || typeid(*twin) != typeid(*this)) {
        delete created;
        throw EKxError(QStringLiteral("A classe %1 precisa declarar Q_OBJECT e um construtor Q_INVOKABLE (QObject*).")
                           .arg(ClassName()));
    }
    return twin;
}

void TBusiness::GetCustomSQL(QString& sql)
{
    Q_UNUSED(sql);
}

// --- bookmarks

void TBusiness::PushBookmark()
{
    m_bookmarks.push({m_internal->GetBookmark(), m_internal->State()});
    m_internal->DisableControls();
}

void TBusiness::PopBookmark()
{
    if (!m_bookmarks.isEmpty()) {
        const TBusinessBookMark mark = m_bookmarks.top();
        try {
            if (m_internal->Active() && mark.Bookmark != m_internal->GetBookmark() &&
                m_internal->BookmarkValid(mark.Bookmark))
                m_internal->GotoBookmark(mark.Bookmark);
            if (mark.State == dsEdit || mark.State == dsInsert)
                Edit();
        } catch (...) {
            m_bookmarks.pop();
            m_internal->EnableControls();
            throw;
        }
        m_bookmarks.pop();
    }
    m_internal->EnableControls();
}

// --- saving

void TBusiness::ApplyUpdates(int mode)
{
    ForgetLoadProbes();
    TKxConnection* connection = GetDefaultConnection();
    if (!connection->InTransaction()) {
        // Nothing is half-saved: without the caller's transaction, one of its own.
        TKxTransacao transaction(connection);
        ApplyUpdates(mode);
        transaction.Commit();
        return;
    }
    if (IsEditing())
        Post();
    const TKxBookmark current = m_internal->Active() ? m_internal->GetBookmark() : 0;
    auto backToRow = [this, current] {
        if (m_internal->Active() && current != 0 && current != m_internal->GetBookmark() &&
            m_internal->BookmarkValid(current))
            m_internal->GotoBookmark(current);
    };
    auto saving = [this](const std::function<void()>& work) {
        m_internal->DisableControls();
        const quint8 previous = m_state;
        m_state = bsSaving;
        try {
            work();
        } catch (...) {
            m_internal->EnableControls();
            m_state = previous;
            throw;
        }
        m_internal->EnableControls();
        m_state = previous;
    };
    try {
        if (mode != 2) {
            FireEvent(beBeforeApply);
            saving([this] { SaveTables(); });
            RestrictToParent();
            FireEvent(beAfterApply);
        }
        if (mode != 1) {
            saving([this] { DeleteRemoved(); });
            FireEvent(beAfterDeleteRemoved);
            RestrictToParent();
        }
    } catch (...) {
        // The user corrects and saves again: leave the rows as they were shown.
        try {
            RestrictToParent();
            backToRow();
        } catch (...) {
        }
        throw;
    }
    backToRow();
    // The object is clean only once its rows are committed; a rollback leaves its changes.
    QPointer<TKxDataSet> internal = m_internal;
    connection->OnCommit(this, [internal] {
        if (internal && internal->Active())
            internal->MergeChangeLog();
    });
}

void TBusiness::SaveTables()
{
    EnsureDefined();
    if (!m_internal->Active())
        return;
    if (m_dsInfos->Count() == 1 && s_directMode) {
        TAllRows all(m_internal);
        m_internal->ApplyChanges();
        return;
    }
    TAllRows all(m_internal);
    for (int t = 0; t < m_dsInfos->Count(); ++t) {
        TBusinessDSInfo* info = m_dsInfos->Item(t);
        TKxDataSet* table = info->DataSet();
        if (!table->Active())
            continue;
        TKxField* tableKey = table->FieldByName(info->KeyField);
        TKxField* internalKey = m_internal->FieldByName(info->KeyField);
        QHash<QString, TKxBookmark> tableRows;
        table->DisableControls();
        try {
            for (table->First(); !table->Eof(); table->Next())
                tableRows.insert(KeyTextUpper(tableKey->Value()), table->GetBookmark());
            // Table column -> internal column. The merge the object opened
            // with knows it; otherwise by name.
            QVector<QPair<int, int>> copies;
            QVector<const QVector<TKxFieldDef>*> sources;
            for (int i = 0; i < m_dsInfos->Count(); ++i)
                sources.append(&std::as_const(m_dsInfos->Item(i)->DataSet()->FieldDefs()));
            const std::shared_ptr<const TMergedDefs> merged = MergedDefsOf(sources);
            if (std::as_const(m_internal->FieldDefs()).constData() == merged->Defs.constData() &&
                m_internal->FieldCount() == merged->Defs.size() && table->FieldCount() == merged->Targets[t].size()) {
                for (int f = 0; f < table->FieldCount(); ++f) {
                    if (merged->Targets[t][f] >= 0)
                        copies.append(qMakePair(f, merged->Targets[t][f]));
                }
            } else {
                for (int f = 0; f < table->FieldCount(); ++f) {
                    if (TKxField* source = m_internal->FindField(table->Fields(f)->FieldName()))
                        copies.append(qMakePair(f, source->Index()));
                }
            }
            QSet<QString> present;
            for (m_internal->First(); !m_internal->Eof(); m_internal->Next()) {
                const QString key = KeyTextUpper(internalKey->Value());
                present.insert(key);
                const auto found = tableRows.constFind(key);
                // A row untouched since it was read or last committed equals its table row.
                if (found != tableRows.constEnd() && m_internal->UpdateStatus() == usUnmodified)
                    continue;
                if (found != tableRows.constEnd()) {
                    table->GotoBookmark(found.value());
                    table->Edit();
                } else {
                    table->Append();
                }
                // A column that already holds the value is left alone: the
                // same row either way, and its field need not be made.
                for (const auto& copy : std::as_const(copies)) {
                    const QVariant value = m_internal->CurrentValue(copy.second);
                    if (!KxSameValue(table->CurrentValue(copy.first), value))
                        table->Fields(copy.first)->SetValue(value);
                }
                table->Post();
            }
            // Rows the user removed after a save that failed: their pending insert
            // or update must not reach the table (the delete of the rows read is DeleteRemoved's).
            for (auto it = tableRows.constBegin(); it != tableRows.constEnd(); ++it) {
                if (present.contains(it.key()) || !table->BookmarkValid(it.value()))
                    continue;
                table->GotoBookmark(it.value());
                if (table->UpdateStatus() == usInserted)
                    table->Delete();
                else if (table->UpdateStatus() == usModified)
                    table->RevertRecord();
            }
        } catch (...) {
            table->EnableControls();
            throw;
        }
        table->EnableControls();
        table->ApplyChanges();
    }
}

void TBusiness::DeleteRemoved()
{
    EnsureDefined();
    if (!m_internal->Active() || (m_dsInfos->Count() == 1 && s_directMode))
        return;
    TKxConnection* connection = GetDefaultConnection();
    const QString className = ClassName();
    for (int t = m_dsInfos->Count() - 1; t >= 0; --t) {
        TBusinessDSInfo* info = m_dsInfos->Item(t);
        TKxDataSet* table = info->DataSet();
        if (!table->Active())
            continue;
        TAllRows all(m_internal);
        m_internal->DisableControls();
        QVariantList keys;
        QVector<TKxBookmark> gone;
        try {
            const int internalKey = m_internal->FieldByName(info->KeyField)->Index();
            const int tableKey = table->FieldByName(info->KeyField)->Index();
            QSet<QString> held;
            const int internalCount = m_internal->RecordCount();
            for (int r = 0; r < internalCount; ++r)
                held.insert(KeyTextUpper(m_internal->ValueAt(r, internalKey)));
            table->DisableControls();
            for (table->First(); !table->Eof(); table->Next()) {
                const QVariant key = table->Fields(tableKey)->Value();
                if (KxIsNull(key) || held.contains(KeyTextUpper(key)))
                    continue;
                // A row inserted by a failed save and removed since was never in the table.
                if (table->UpdateStatus() == usInserted)
                    continue;
                keys << key;
                gone << table->GetBookmark();
            }
            table->EnableControls();
        } catch (...) {
            table->EnableControls();
            m_internal->EnableControls();
            throw;
        }
        if (!keys.isEmpty()) {
            // The keys travel as parameters, in chunks the server accepts in one IN list.
            const int chunk = kDeleteChunk;
            const QString head = QStringLiteral("DELETE FROM ") + CheckedName(info->TableName(), className) +
                                 QStringLiteral(" WHERE ") + CheckedName(info->KeyField, className) +
                                 QStringLiteral(" IN (");
            try {
                connection->RunInTransaction([&](TFbTransaction& transaction) {
                    std::unique_ptr<TFbStatement> statement;
                    int prepared = -1;
                    for (int start = 0; start < keys.size(); start += chunk) {
                        const int n = qMin(chunk, int(keys.size()) - start);
                        if (n != prepared) {
                            QStringList marks;
                            for (int i = 0; i < n; ++i)
                                marks << QStringLiteral("?");
                            statement = std::make_unique<TFbStatement>(connection->Database(), transaction);
                            statement->Prepare(head + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
                            prepared = n;
                        }
                        for (int i = 0; i < n; ++i)
                            statement->SetParam(i, keys[start + i]);
                        statement->Execute();
                    }
                });
            } catch (const EKxDatabaseError& error) {
                m_internal->EnableControls();
                if (error.IsForeignKeyViolation()) {
                    throw EKxError(QStringLiteral("Registro já está em uso não é possível exclui-lo!\r\n\r\n[Query: ") +
                                   info->TableName() + QStringLiteral(" | Erro: ") + error.ServerMessage() +
                                   QLatin1Char(']'));
                }
                throw;
            } catch (...) {
                m_internal->EnableControls();
                throw;
            }
            // Once committed, the rows leave the table's data set too, so that
            // the next save does not delete them again.
            QPointer<TKxDataSet> tablePointer = table;
            connection->OnCommit(this, [tablePointer, gone] {
                if (!tablePointer || !tablePointer->Active() || tablePointer->ChangeCount() > 0)
                    return;
                tablePointer->DisableControls();
                for (TKxBookmark bookmark : gone) {
                    if (tablePointer->BookmarkValid(bookmark)) {
                        tablePointer->GotoBookmark(bookmark);
                        tablePointer->Delete();
                    }
                }
                tablePointer->MergeChangeLog();
                tablePointer->EnableControls();
            });
        }
        m_internal->EnableControls();
    }
}

// --- events and children

TBusiness* TBusiness::GetParentBusiness() const
{
    // Asked at every event: the answer stands while the parent does (a parent
    // freed takes its children with it; a new parent is another object). A
    // parent being destroyed is asked as it is at each call.
    QObject* owner = parent();
    if (m_parentOf == this)
        return qobject_cast<TBusiness*>(owner);
    if (owner != m_parentOf) {
        m_parentBusiness = qobject_cast<TBusiness*>(owner);
        m_parentOf = owner;
    }
    return m_parentBusiness;
}

TBusiness* TBusiness::OutermostBusiness()
{
    TBusiness* object = this;
    while (TBusiness* parent = object->GetParentBusiness())
        object = parent;
    return object;
}

void TBusiness::FireEvent(quint8 code)
{
    if (m_state != bsIdle)
        return;
    m_state = bsInEvent;
    try {
        DoEvent(code);
    } catch (...) {
        m_state = bsIdle;
        throw;
    }
    m_state = bsIdle;
}

void TBusiness::DoEvent(quint8 code)
{
    switch (code) {
    case beBeforeEdit:
    case beBeforeInsert:
        if (m_isChild && !m_uniqueColumns.isEmpty())
            TakeUniqueSnapshot();
        break;
    case beAfterInsert:
        SetDefaultKeys();
        break;
    case beAfterOpen:
        Broadcast(KX_CHILDCOMMAND, KX_CMD_OPEN);
        break;
    case beBeforeClose:
        Broadcast(KX_CHILDCOMMAND, KX_CMD_CLOSE);
        break;
    case beBeforePost:
        Broadcast(KX_CHILDCOMMAND, KX_CMD_POST);
        if (!Validate()) {
            if (OnValidationError) {
                OnValidationError(this);
                throw EKxAbort();
            }
            throw EKxError(m_messages->GetText());
        }
        if (m_isChild)
            m_uniqueSnapshot.reset();
        break;
    case beAfterApply:
        Broadcast(KX_CHILDCOMMAND, KX_CMD_APPLYUPDATES);
        break;
    case beBeforeDelete:
        Broadcast(KX_CHILDCOMMAND, KX_CMD_DELETEALL);
        break;
    default:
        break;
    }
    if (TBusiness* owner = GetParentBusiness())
        owner->ChildEvent(this, code);
    // Most events reach children that only follow the scroll: none is told.
    if (code == beAfterScroll || ChildrenHearParentEvents())
        Broadcast(KX_PARENTEVENT, code);
}

void TBusiness::ChildEvent(TBusiness* child, quint8 code)
{
    Q_UNUSED(child);
    Q_UNUSED(code);
}

void TBusiness::ParentEvent(quint8 code)
{
    if (code == beAfterScroll)
        RestrictToParent();
}

void TBusiness::RestrictToParent()
{
    TBusiness* parent = GetParentBusiness();
    if (!m_isChild || !parent || !m_internal->Active())
        return;
    const QString& declared = GetMainDSInfo()->MasterField;
    if (declared.constData() != m_masterOf.constData() || declared.size() != m_masterOf.size()) {
        m_masterOf = declared;
        m_masterTrimmed = declared.trimmed();
    }
    const QString& master = m_masterTrimmed;
    if (master.isEmpty())
        return;
    if (m_internal->IndexFieldNames().isEmpty()) {
        QString order = master;
        if (!m_orderField.trimmed().isEmpty())
            order += QLatin1Char(';') + m_orderField.trimmed();
        m_internal->SetIndexFieldNames(order);
    }
    // "-1" when the parent's key is null; one list for both ends of the range.
    const QVariantList key{parent->PKValue()};
    // The same master row, browsing, nothing in range: no row to show or move to,
    // and the rows kept follow the range as they change; the whole cascade is spared.
    if (m_internal->State() == dsBrowse && m_internal->IsEmpty() && !m_internal->Filtered() &&
        m_internal->RangeIs(key))
        return;
    m_internal->SetRange(key, key);
}

void TBusiness::SetDefaultKeys()
{
    EnsureDefined();
    if (TBusiness* parent = GetParentBusiness()) {
        const QVariant parentKey = parent->PKValue();
        for (int i = 0; i < m_dsInfos->Count(); ++i) {
            const QString master = m_dsInfos->Item(i)->MasterField.trimmed();
            if (master.isEmpty())
                continue;
            if (TKxField* field = m_internal->FindField(master))
                field->SetValue(parentKey);
        }
    }
    QString handled;
    for (int i = 0; i < m_dsInfos->Count(); ++i) {
        TBusinessDSInfo* info = m_dsInfos->Item(i);
        if (info->GenerateKey && !info->KeyField.trimmed().isEmpty()) {
            qint64 key = 0;
            {
                TKxRowKeyScope rowKey;
                key = GetDefaultConnection()->NextID(info->TableName(), true);
            }
            m_internal->FieldByName(info->KeyField)->SetValue(key);
        }
        const QString aggregateKey = info->AggregateKeyField.trimmed();
        if (!aggregateKey.isEmpty() && !handled.contains(aggregateKey, Qt::CaseInsensitive)) {
            if (TKxField* field = m_internal->FindField(aggregateKey))
                field->SetValue(m_internal->FieldByName(GetKeyFieldName())->Value());
            handled += QLatin1Char(',') + info->MasterField;
        }
    }
}

void TBusiness::FieldChanged(TKxField* field)
{
    if (m_state != bsIdle || !field || m_internal->IsFillingDefaults())
        return;
    const QList<TGRObjectChild*>& items = m_fieldInfos->Items();
    if (items.isEmpty())
        return;
    if (items.constData() != m_fieldRulesOf.constData() || items.size() != m_fieldRulesOf.size()) {
        m_fieldRules.clear();
        m_fieldRulesOf = items;
    }
    // Asked at every change of every column, most of which have no rule: the
    // answer found for the field before, while it still stands.
    const QString& name = field->FieldName();
    const int at = field->Index();
    TBusinessFieldInfo* info = nullptr;
    const TFieldRuleHit* hit = at >= 0 && at < m_fieldRules.size() ? &m_fieldRules.constData()[at] : nullptr;
    if (hit && !hit->Name.isNull() && hit->Name.constData() == name.constData() && hit->Name.size() == name.size() &&
        (!hit->Info || hit->Info->IDRef().constData() == hit->Id.constData())) {
        info = hit->Info;
    } else {
        // TBusinessFieldInfoList::Find, walked over the list's items in place.
        const QStringView wanted = QStringView(name).trimmed();
        for (TGRObjectChild* item : items) {
            auto* candidate = static_cast<TBusinessFieldInfo*>(item);
            const QString& id = candidate->IDRef();
            if (id.size() == wanted.size() && id.compare(wanted, Qt::CaseInsensitive) == 0) {
                info = candidate;
                break;
            }
        }
        if (at >= 0 && !name.isNull()) {
            if (m_fieldRules.size() <= at)
                m_fieldRules.resize(at + 1);
            m_fieldRules[at] = {name, info, info ? info->IDRef() : QString()};
        }
    }
    if (info && info->OnChange)
        info->OnChange(info);
}

// --- validation

TBusinessFieldInfo* TBusiness::FieldInfoOf(int index)
{
    const QString name = getFieldName(index);
    TBusinessFieldInfo* info = m_fieldInfos->Find(name);
    if (!info) {
        info = new TBusinessFieldInfo(this, index, name);
        m_fieldInfos->Add(info);
    }
    return info;
}

void TBusiness::SetRequired(int index)
{
    FieldInfoOf(index)->AllowBlank = false;
}

void TBusiness::SetFieldChangeEvent(int index, const TBusinessFieldEvent& handler)
{
    FieldInfoOf(index)->OnChange = handler;
}

void TBusiness::SetFieldValidateEvent(int index, const TBusinessFieldValidateEvent& handler)
{
    FieldInfoOf(index)->OnValidate = handler;
}

void TBusiness::AddValidationMessage(int index, const QString& text)
{
    m_messages->AddMessage(getFieldName(index), text);
}

void TBusiness::SetUniqueFields(const QVector<int>& indexes, const QString& message)
{
    m_uniqueColumns = indexes;
    m_uniqueMessage = message;
}

void TBusiness::DisableValidation()
{
    ++OutermostBusiness()->m_validationOffCount;
}

void TBusiness::EnableValidation()
{
    --OutermostBusiness()->m_validationOffCount;
}

bool TBusiness::ValidationDisabled()
{
    return OutermostBusiness()->m_validationOffCount > 0;
}

bool TBusiness::Validate()
{
    m_messages->Clear();
    for (int i = 0; i < m_fieldInfos->Count(); ++i)
        CheckField(m_fieldInfos->Item(i));
    if (!m_uniqueColumns.isEmpty()) {
        if (m_isChild)
            CheckFieldUniqueInParent();
        else
            CheckFieldUnique();
    }
    return m_messages->Count() == 0;
}

void TBusiness::CheckField(TBusinessFieldInfo* info)
{
    if (info->AllowBlank && !info->OnValidate)
        return;  // a change rule only: nothing to check
    TKxField* field = FieldOf(info->ColumnIndex);
    if (!info->AllowBlank && IsBlankOrZero(field)) {
        AddValidationMessage(info->ColumnIndex, QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!"));
        return;
    }
    if (info->OnValidate)
        info->OnValidate(info);
}

bool TBusiness::IsBlankOrZero(const TKxField* field)
{
    if (!field)
        return true;
    // Read once: every required column of every row posted comes here.
    const QVariant value = field->Value();
    if (KxIsNull(value))
        return true;
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
        if (value.metaType().id() == QMetaType::QString)
            return QStringView(*static_cast<const QString*>(value.constData())).trimmed().isEmpty();
        return field->AsString().trimmed().isEmpty();
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return field->AsLargeInt() <= 0;
    case ftFloat:
        return !(field->AsFloat() > 0);
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return field->AsBCD().Units() <= 0;
    case ftTime:
        return field->AsTime().msecsSinceStartOfDay() <= 0;
    case ftDate:
    case ftTimeStamp:
        return field->AsString().trimmed().isEmpty();
    default:
        return false;
    }
}

void TBusiness::CheckFieldUnique()
{
    const QString className = ClassName();
    QStringList conditions;
    QVariantList values;
    for (int index : std::as_const(m_uniqueColumns)) {
        TKxField* field = FieldOf(index);
        QVariant value;
        switch (field->DataType()) {
        case ftString:
            value = field->AsString();
            break;
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
            value = qlonglong(field->AsLargeInt());
            break;
        case ftBCD:
        case ftFMTBcd:
            value = QVariant::fromValue(field->AsBCD());
            break;
        case ftDate:
            value = field->IsNull() ? QVariant() : QVariant(field->AsDate());
            break;
        case ftTimeStamp:
            value = field->IsNull() ? QVariant() : QVariant::fromValue(field->AsTimeStamp());
            break;
        default:
            throw EKxError(QStringLiteral("-Tipo não tratado %1, %2->CheckFieldUnique!").arg(field->FieldName(), className));
        }
        conditions << CheckedName(field->FieldName(), className) + QStringLiteral(" = :U") +
                          QString::number(values.size());
        values << value;
    }
    const QString key = CheckedName(GetKeyFieldName(), className);
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT ") + key + QStringLiteral("  FROM ") + CheckedName(GetMainTableName(), className) +
        QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" and "))));
    for (int i = 0; i < values.size(); ++i)
        query->SetParamByName(QStringLiteral("U") + QString::number(i), values[i]);
    query->Open();
    const QVariant own = PKValue();
    for (query->First(); !query->Eof(); query->Next()) {
        if (!SameKey(query->Fields(0)->Value(), own)) {
            AddValidationMessage(m_uniqueColumns.last(), m_uniqueMessage);
            break;
        }
    }
}

void TBusiness::TakeUniqueSnapshot()
{
    if (!m_internal->Active() || IsEditing())
        return;
    QVector<int> fields;
    for (int index : std::as_const(m_uniqueColumns))
        fields << FieldOf(index)->Index();
    const int keyField = m_internal->FieldByName(GetKeyFieldName())->Index();
    auto snapshot = std::make_unique<QVector<TUniqueRow>>();
    const TKxBookmark current = m_internal->GetBookmark();
    m_internal->DisableControls();
    try {
        {
            TAllRows all(m_internal);
            const int count = m_internal->RecordCount();
            snapshot->reserve(count);
            for (int r = 0; r < count; ++r) {
                TUniqueRow row;
                for (int f : std::as_const(fields))
                    row.Values << m_internal->ValueAt(r, f);
                row.Key = m_internal->ValueAt(r, keyField);
                snapshot->append(row);
            }
        }
        RestrictToParent();
        if (current != 0 && m_internal->BookmarkValid(current))
            m_internal->GotoBookmark(current);
    } catch (...) {
        m_internal->EnableControls();
        throw;
    }
    m_internal->EnableControls();
    m_uniqueSnapshot = std::move(snapshot);
}

void TBusiness::CheckFieldUniqueInParent()
{
    QVariantList current;
    for (int index : std::as_const(m_uniqueColumns))
        current << FieldOf(index)->Value();
    const QVariant own = PKValue();
    auto matches = [&](const QVariantList& values, const QVariant& key) {
        if (SameKey(key, own))
            return false;  // the row itself
        for (int i = 0; i < current.size(); ++i) {
            if (KxCompareValues(values.value(i), current[i], Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    };
    bool duplicate = false;
    if (m_uniqueSnapshot) {
        for (const TUniqueRow& row : std::as_const(*m_uniqueSnapshot)) {
            if ((duplicate = matches(row.Values, row.Key)))
                break;
        }
    } else {
        // Without a snapshot (no edit or insert came first): the rows in view,
        // those of the parent's current row.
        QVector<int> fields;
        for (int index : std::as_const(m_uniqueColumns))
            fields << FieldOf(index)->Index();
        const int keyField = m_internal->FieldByName(GetKeyFieldName())->Index();
        for (int r = 0; r < m_internal->RecordCount() && !duplicate; ++r) {
            QVariantList values;
            for (int f : std::as_const(fields))
                values << m_internal->ValueAt(r, f);
            duplicate = matches(values, m_internal->ValueAt(r, keyField));
        }
    }
    if (duplicate)
        AddValidationMessage(m_uniqueColumns.last(), m_uniqueMessage);
}

void TBusiness::SetRoundingMethod(int method)
{
    ::SetRoundingMethod(method);
}
