/*
 * Serves TConfig: the general configuration is read from the columns of CONFIGGERAL, and a named
 * one from an XML tree stored in the RIRERERERO row keyed by its name. Reads of the general
 * configuration go through ConfigGeneralRow and ConfigOpenGeneral. Outside any TConfigGeralEscopo
 * these query afresh; inside one they share a per-thread row, opened at the first question and
 * dropped when the outermost scope ends. A named configuration is loaded into its reader by Load,
 * changed in memory by SetValue, and reaches the database only through Save and SaveSettings.
 */
#include "config.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxvalues.h"

namespace {

// The general configuration's one row, queried anew.
std::unique_ptr<TKxDataSet> ConfigQueryGeneral()
{
    // Each call opens a new query, so outside a scope a change saved elsewhere shows on the next
    // read.
    std::unique_ptr<TKxDataSet> row(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM CONFIGGERAL ")));
    row->Open();
    return row;
}

// The row a TConfigGeralEscopo keeps, read at the first question.
struct TConfigScope {
    // Depth counts the live scopes on this thread; Row stays null until a read inside a scope asks
    // for it.
    int Depth = 0;
    std::unique_ptr<TKxDataSet> Row;
};

TConfigScope& ConfigScope()
{
    // Being thread_local, a scope on one thread never serves or frees another thread's row.
    thread_local TConfigScope scope;
    return scope;
}

// A row of its own, opened from the kept row's columns and values as a fetch
// would have loaded them.
class TConfigRowCopy final : public TKxDataSet {
public:
    // Only the first row's values are copied, one per field; an empty source leaves m_values
    // empty, so the copy opens with the columns but no row.
    explicit TConfigRowCopy(TKxDataSet& source)
        : m_defs(source.FieldDefs())
    {
        if (!source.IsEmpty())
            for (int i = 0; i < source.FieldCount(); ++i)
                m_values << source.ValueAt(0, i);
    }

protected:
    void InternalOpen() override
    {
        // The columns are restored on each open, then the single row when the source had one.
        FieldDefs() = m_defs;
        if (!m_values.isEmpty())
            LoadRow(QVector<QVariant>(m_values));
    }

private:
    QVector<TKxFieldDef> m_defs;
    QVector<QVariant> m_values;
};

// The kept row inside a scope, a fresh one outside.
const TKxDataSet& ConfigGeneralRow(std::unique_ptr<TKxDataSet>& fresh)
{
    // The reference points either into the scope's row or into `fresh`, so the caller must keep
    // `fresh` alive while it reads the result.
    TConfigScope& scope = ConfigScope();
    if (scope.Depth > 0) {
        if (!scope.Row)
            scope.Row = ConfigQueryGeneral();
        return *scope.Row;
    }
    fresh = ConfigQueryGeneral();
    return *fresh;
}

// Callers own what this returns, so inside a scope they get a TConfigRowCopy of the kept row,
// never the kept row itself, which only the outermost scope frees.
std::unique_ptr<TKxDataSet> ConfigOpenGeneral()
{
    TConfigScope& scope = ConfigScope();
    if (scope.Depth == 0)
        return ConfigQueryGeneral();
    if (!scope.Row)
        scope.Row = ConfigQueryGeneral();
    std::unique_ptr<TKxDataSet> row = std::make_unique<TConfigRowCopy>(*scope.Row);
    row->Open();
    return row;
}

// A parameter column read as a Boolean: numbers are true unless 0, texts are
// the words True or False or a number.
bool ConfigToBoolean(const QString& name, const QVariant& value)
{
    // A null or invalid value reads as false, the same as an unset parameter.
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // A decimal is true when its Units differ from 0.
    if (value.userType() == qMetaTypeId<TKxDecimal>())
        return value.value<TKxDecimal>().Units() != 0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        // A blank text column holds no setting, as a null one.
        if (text.isEmpty())
            return false;
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        // Text that is neither word and not a number TextToFloat accepts raises EKxError naming
        // the parameter and the text.
        double number = 0;
        if (TGRXMLProp::TextToFloat(text, &number))
            return number != 0;
        throw EKxError(QStringLiteral("Não foi possível converter \"%1\" do parâmetro %2 em valor lógico.")
                           .arg(text, name));
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("Não foi possível converter o parâmetro %1 em valor lógico.").arg(name));
    return number != 0;
}

} // namespace

const QString TConfig::GeneralName = QStringLiteral("CONFIGGER");

// The name is upper-cased, so "configger" also selects the general configuration.
TConfig::TConfig(const QString& name)
    : m_name(name.toUpper()), m_reader(std::make_unique<TGRXMLReader>())
{
    m_reader->SetCreateOnSeek(true);
}

TConfig::~TConfig() = default;

void TConfig::Load()
{
    // The general configuration has no tree to load, yet it is still marked loaded.
    if (!IsGeneral())
        LoadSettings(m_name, m_reader.get());
    m_loaded = true;
}

void TConfig::Save()
{
    if (!IsGeneral())
        SaveSettings(m_name, m_reader.get());
}

QVariant TConfig::GetValue(const QString& name)
{
    if (IsGeneral()) {
        // `fresh` holds the query when no scope is open and must outlive the field pointer.
        std::unique_ptr<TKxDataSet> fresh;
        const TKxField* field = ConfigGeneralRow(fresh).FieldByName(name);
        return field->IsNull() ? QString() : field->AsString();
    }
    const TGRXMLProp* prop = m_reader->FindProp(name);
    if (!prop)
        throw EKxError(MissingParameterMessage(name));
    return prop->GetValue();
}

bool TConfig::IsSet(const QString& name)
{
    if (IsGeneral()) {
        std::unique_ptr<TKxDataSet> fresh;
        const TKxField* field = ConfigGeneralRow(fresh).FieldByName(name);
        // A null column gives false before the conversion runs, so it can never throw for it.
        return !field->IsNull() && ConfigToBoolean(name, field->Value());
    }
    return m_reader->FindProp(name) != nullptr;
}

void TConfig::SetValue(const QString& name, const QString& typeName, const QVariant& value)
{
    // Only the in-memory tree changes, even for the general configuration, whose Save writes
    // nothing.
    m_reader->ForceProp(name)->SetTypedValue(typeName, value);
}

std::unique_ptr<TKxDataSet> TConfig::OpenRow() const
{
    return IsGeneral() ? ConfigOpenGeneral() : OpenSettingsRow(m_name);
}

std::unique_ptr<TKxDataSet> TConfig::OpenSettingsRow(const QString& key)
{
    std::unique_ptr<TKxDataSet> row(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM RIRERERERO WHERE PK_CONFIG = :PK_CONFIG")));
    // The key is the name itself, never a generated number.
    row->SetRefreshCache(false);
    row->SetParamByName(QStringLiteral("PK_CONFIG"), key);
    row->Open();
    return row;
}

void TConfig::LoadSettings(const QString& key, TGRXMLReader* reader)
{
    const auto row = OpenSettingsRow(key);
    // Text is loaded only when the row exists; with no row, no text is set.
    reader->SetActive(false);
    if (!row->IsEmpty())
        reader->SetXMLText(row->FieldByName(QStringLiteral("CONFIG"))->AsString());
    reader->SetActive(true);
}

void TConfig::SaveSettings(const QString& key, TGRXMLReader* reader)
{
    // The stored text always names its own row.
    reader->ForceProp(QStringLiteral("CONFIG_NAME"))->SetTypedValue(QStringLiteral("String"), key);
    // The text is taken after CONFIG_NAME is forced, so the comparison below includes the name.
    const QString text = reader->GetXMLText();

    const auto row = OpenSettingsRow(key);
    // The field is looked up once and then used to write the text in both the insert and the
    // update branch.
    TKxField* config = row->FieldByName(QStringLiteral("CONFIG"));
    if (row->IsEmpty()) {
        row->Append();
        row->FieldByName(QStringLiteral("PK_CONFIG"))->SetAsString(key);
    } else {
        // Equal text returns before Edit, so an unchanged tree writes nothing.
        if (!config->IsNull() && config->AsString() == text)
            return;
        row->Edit();
    }
    config->SetAsString(text);
    row->Post();
    row->ApplyChanges(false);
}

QString TConfig::MissingParameterMessage(const QString& name)
{
    return QStringLiteral("-O parâmetro ") + name + QStringLiteral(" não existe \r\nna configuração do sistema.");
}

TConfigGeralEscopo::TConfigGeralEscopo()
{
    // This only counts the scope; the row itself is read by the first general read inside it.
    ++ConfigScope().Depth;
}

TConfigGeralEscopo::~TConfigGeralEscopo()
{
    TConfigScope& scope = ConfigScope();
    // Only the outermost scope frees the row; inner scopes leave it to the enclosing one.
    if (--scope.Depth == 0)
        scope.Row.reset();
}

TConfig* GetConfigGeral()
{
    // Built on the first call; C++ makes this initialisation happen once, even when several
    // threads call at the same time.
    static TConfig general(TConfig::GeneralName);
    return &general;
}
