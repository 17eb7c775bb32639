/*
 * Wraps one database table as an editable entity. A subclass supplies the table, key and rules in
 * DefineEntity, which runs once, on the first call that needs the entity. BuildSelect rebuilds the
 * main data set's select from the table, key, key value and optional where text. Load, SetActive,
 * Insert and Edit open the data set; Save validates and then posts, and Commit applies the changes
 * to the server. Validation runs through ValidField and, when enabled, the dictionary list,
 * collecting messages in m_errors.
 */
#include "entidadecustom.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QRegularExpression>
#include <optional>

namespace entidadecustom {

// An empty name passes, so an entity with no key field yet can still build its select. Any other
// name must satisfy FbIsIdentifier, or an EKxError is thrown.
void CheckIdentifier(const QString& name)
{
    if (!name.isEmpty() && !FbIsIdentifier(name))
        throw EKxError(QStringLiteral("-TEntidadeCustom: nome de tabela ou coluna inválido: \"%1\".").arg(name));
}

} // namespace entidadecustom

// Reports the field changes of the main data set to the entity.
class TEntidadeCustom::TDataSource final : public TKxDataSetObserver {
public:
    // Registers itself at once as an observer of the main data set; its destructor unregisters, so
    // that data set must still exist when the observer is destroyed.
    TDataSource(TEntidadeCustom* entity, TKxDataSet* dataSet) : m_entity(entity), m_dataSet(dataSet)
    {
        m_dataSet->AddObserver(this);
    }
    ~TDataSource() override { m_dataSet->RemoveObserver(this); }

    void DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field) override
    {
        // Only field changes of the watched data set that carry a field reach FieldChanged; every
        // other event is dropped.
        if (event == deFieldChange && field && dataSet == m_dataSet)
            m_entity->FieldChanged(field);
    }

private:
    TEntidadeCustom* m_entity;
    TKxDataSet* m_dataSet;
};

// The main data set refreshes its cache from the start, while the look-up data set keeps its
// default. Both data sets and the dictionary list share the default connection.
TEntidadeCustom::TEntidadeCustom()
    : m_connection(TKxConnection::GetDefault())
{
    m_dataSet = std::make_unique<TKxDataSet>();
    m_dataSet->Name = QStringLiteral("DataSet");
    m_dataSet->SetConnection(m_connection);
    m_dataSet->SetRefreshCache(true);
    m_locateDataSet = std::make_unique<TKxDataSet>();
    m_locateDataSet->Name = QStringLiteral("LocateDataSet");
    m_locateDataSet->SetConnection(m_connection);
    m_dataSource = std::make_unique<TDataSource>(this, m_dataSet.get());
    m_dicList = std::make_unique<TKxDicList>(m_connection);
}

TEntidadeCustom::~TEntidadeCustom()
{
    // Release also runs here, so an entity deleted directly still frees its data sets. The guard
    // in ReleaseObjects stops Free, followed by this destructor, from releasing twice.
    ReleaseObjects();
}

// Releases the objects, runs Cleanup and then deletes the entity, so the entity must have been
// created with new and must not be used afterwards.
void TEntidadeCustom::Free()
{
    ReleaseObjects();
    Cleanup();
    delete this;
}

void TEntidadeCustom::ReleaseObjects()
{
    if (m_released)
        return;
    m_released = true;
    // Data sets from NewDataSet are held by QPointer. One the caller has already deleted reads as
    // null here, and deleting null does nothing.
    for (const QPointer<TKxDataSet>& dataSet : m_ownedDataSets)
        delete dataSet.data();
    m_ownedDataSets.clear();
    // The observer is destroyed before the main data set, because its destructor removes itself
    // from that data set.
    m_dataSource.reset();
    m_dicList.reset();
    m_locateDataSet.reset();
    m_dataSet.reset();
}

void TEntidadeCustom::EnsureDefined()
{
    // Runs DefineEntity only once. m_defining makes any call made during DefineEntity return at
    // once instead of recursing, since the setters all come here.
    if (m_defined || m_defining)
        return;
    m_defining = true;
    try {
        DefineEntity();
    } catch (...) {
        // On failure the entity stays undefined, so the next call runs DefineEntity again.
        m_defining = false;
        throw;
    }
    m_defining = false;
    m_defined = true;
}

TKxDataSet* TEntidadeCustom::DataSet()
{
    EnsureDefined();
    return m_dataSet.get();
}

TKxDataSet* TEntidadeCustom::LocateDataSet()
{
    EnsureDefined();
    return m_locateDataSet.get();
}

QString TEntidadeCustom::TableName()
{
    EnsureDefined();
    return m_tableName;
}

QString TEntidadeCustom::KeyField()
{
    EnsureDefined();
    return m_keyField;
}

// --- the select

void TEntidadeCustom::BuildSelect()
{
    // Example: table CLIENTES, key PK_CLIENTES and no where text give "Select * from CLIENTES
    // Where PK_CLIENTES=:PK_CLIENTES". A where text of ATIVO=1 gives "Select * from CLIENTES Where
    // ATIVO=1" with no key parameter. The data set is left closed; only the callers that want it
    // open reopen it.
    m_dataSet->Close();
    // Table and key come from the subclass, yet they are pasted: only identifiers pass.
    entidadecustom::CheckIdentifier(m_tableName);
    entidadecustom::CheckIdentifier(m_keyField);
    QString text = QLatin1String("Select * from ") + m_tableName;
    if (!m_where.isEmpty())
        text += QLatin1String(" Where ") + m_where;
    else if (!m_keyField.isEmpty())
        text += QLatin1String(" Where ") + m_keyField + QLatin1String("=:") + m_keyField;
    // The command text is set only when it differs from the last text set here.
    if (text != m_selectText) {
        m_dataSet->SetCommandText(text);
        m_selectText = text;
    }
    if (m_where.isEmpty() && !m_keyField.isEmpty()) {
        // Without a key the entity opens empty, ready to insert.
        const QString key =
            m_keyValue.isNull() ? QStringLiteral("-1") : QString::number(m_keyValue.toLongLong());
        m_dataSet->SetParamByName(m_keyField, key);
    }
}

void TEntidadeCustom::SetTableName(const QString& name)
{
    EnsureDefined();
    // Only stores the name; it reaches the select at the next BuildSelect, for example through
    // SetKeyField, SetWhere, Load or SetActive.
    m_tableName = name.trimmed();
}

void TEntidadeCustom::SetKeyField(const QString& name)
{
    EnsureDefined();
    m_keyField = name.trimmed();
    BuildSelect();
}

void TEntidadeCustom::SetWhere(const QString& text)
{
    EnsureDefined();
    m_where = text.trimmed();
    BuildSelect();
}

void TEntidadeCustom::SetRefreshCache(bool value)
{
    EnsureDefined();
    m_refreshCache = value;
    m_dataSet->SetRefreshCache(value);
}

bool TEntidadeCustom::Load(const QVariant& keyValue)
{
    EnsureDefined();
    m_dataSet->Close();
    m_keyValue = keyValue;
    BuildSelect();
    m_dataSet->Open();
    // True when the key found a row; a null key opens the empty result used for inserting.
    return !m_dataSet->IsEmpty();
}

void TEntidadeCustom::SetActive(bool value)
{
    EnsureDefined();
    // m_active only records the value; the data set itself is opened or closed here, after the
    // select is rebuilt.
    m_active = value;
    BuildSelect();
    if (value)
        m_dataSet->Open();
    else
        m_dataSet->Close();
}

void TEntidadeCustom::SetMasterTable(TKxDataSet* master)
{
    EnsureDefined();
    m_dataSet->SetMasterTable(master);
}

// --- editing and saving

void TEntidadeCustom::Insert()
{
    EnsureDefined();
    // A closed data set is first opened with the current select; with no key value that is the
    // "-1" key, so the insert starts in an empty result.
    if (!m_dataSet->Active()) {
        BuildSelect();
        m_dataSet->Open();
    }
    m_dataSet->Insert();
}

void TEntidadeCustom::Edit()
{
    EnsureDefined();
    // When the data set was closed, it is reopened with the stored key value before the current
    // row is edited.
    if (!m_dataSet->Active()) {
        BuildSelect();
        m_dataSet->Open();
    }
    m_dataSet->Edit();
}

bool TEntidadeCustom::Save()
{
    EnsureDefined();
    // A failed validation returns false before anything is posted. AfterSave runs even when the
    // data set was in neither edit nor insert.
    const bool valid = ValidateRecord();
    if (!valid)
        return false;
    if (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert)
        m_dataSet->Post();
    AfterSave();
    return true;
}

void TEntidadeCustom::Commit()
{
    EnsureDefined();
    try {
        // Inside the caller's transaction the caller commits; otherwise one of our own.
        std::optional<TKxTransacao> transaction;
        if (!m_connection->InTransaction())
            transaction.emplace(m_connection);
        m_dataSet->ApplyChanges(false);
        AfterCommit();
        if (transaction)
            transaction->Commit();
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(error.Message());
    } catch (const std::exception& error) {
        throw EKxError(QString::fromUtf8(error.what()));
    }
    m_dataSet->Close();
}

// --- validation

void TEntidadeCustom::ValidField(const QString& fieldName, bool allFields)
{
    Q_UNUSED(fieldName);
    Q_UNUSED(allFields);
    // Throws only when a separate validation data set was given and has since been destroyed.
    const bool assigned = m_validQrySet ? !m_validQry.isNull() : true;
    if (!assigned)
        throw EKxError(QStringLiteral("-TEntidadeCustom: ValidQry não foi associada"));
}

void TEntidadeCustom::LoadDictionary()
{
    EnsureDefined();
    // Uses the table name as set so far, which DefineEntity may have filled through EnsureDefined.
    m_dicList->SetTableName(m_tableName);
    m_dicList->LoadDictionary();
}

void TEntidadeCustom::SetupDicList()
{
    // Refreshed before each validation, so the dictionary sees the current validation data set,
    // look-up data set, table and key.
    m_dicList->SetValidQuery(GetValidQry());
    m_dicList->SetUniqueQuery(m_locateDataSet.get());
    m_dicList->SetTableName(m_tableName);
    m_dicList->SetKeyFieldName(m_keyField);
}

bool TEntidadeCustom::ValidateRecord()
{
    EnsureDefined();
    ClearErrors();
    TKxDataSet* validQry = GetValidQry();
    // ValidField runs only while the validation data set is inserting or holds a row. Dictionary
    // messages are added when m_useDictionary is set, and true means no message was collected.
    if (validQry->State() == dsInsert || (validQry->Active() && !validQry->IsEmpty()))
        ValidField(QString(), true);
    if (m_useDictionary) {
        SetupDicList();
        AddErrors(m_dicList->ValidRecord());
    }
    return m_errors.isEmpty();
}

bool TEntidadeCustom::CheckField(const QString& fieldName)
{
    EnsureDefined();
    ClearErrors();
    ValidField(fieldName.toUpper(), false);
    if (m_useDictionary) {
        SetupDicList();
        AddErrors(m_dicList->ValidField(fieldName));
    }
    return !m_errors.isEmpty();
}

void TEntidadeCustom::AddError(const QString& message, const QString& fieldName)
{
    // Example: the message "Obrigatório" for field NOME becomes "Obrigatório [NOME,NOME,Error]".
    m_errors << message + QLatin1String(" [") + fieldName + QLatin1Char(',') + fieldName + QLatin1String(",Error]");
    m_hasErrors = true;
}

void TEntidadeCustom::AddErrors(const QString& text)
{
    if (text.isEmpty())
        return;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // Splits on CRLF, LF or CR and keeps each non-empty line as a separate message.
    for (const QString& line : text.split(breaks)) {
        if (!line.isEmpty())
            m_errors << line;
    }
    m_hasErrors = true;
}

void TEntidadeCustom::ClearErrors()
{
    m_errors.clear();
    m_hasErrors = false;
}

// --- the validation data set

TKxDataSet* TEntidadeCustom::GetValidQry()
{
    EnsureDefined();
    // Uses the data set given to SetValidQry, or the main one when none was given or the main one
    // itself was given. Throws when the given data set has been destroyed.
    TKxDataSet* validQry = m_validQrySet ? m_validQry.data() : m_dataSet.get();
    if (!validQry)
        throw EKxError(QStringLiteral("-TEntidadeCustom: ValidQry não foi associada :") + m_tableName);
    return validQry;
}

void TEntidadeCustom::SetValidQry(TKxDataSet* dataSet)
{
    EnsureDefined();
    m_validQry = dataSet;
    m_validQrySet = dataSet != nullptr && dataSet != m_dataSet.get();
}

TKxField* TEntidadeCustom::ValidQryField(const QString& fieldName)
{
    EnsureDefined();
    TKxDataSet* validQry = m_validQrySet ? m_validQry.data() : m_dataSet.get();
    if (!validQry)
        throw EKxError(QStringLiteral("-TEntidadeCustom: ValidQry não foi associada :") + m_tableName +
                       QLatin1Char(':') + fieldName);
    // Field reads need the validation data set open; a closed one throws, naming the table and
    // field in the message.
    if (!validQry->Active())
        throw EKxError(QStringLiteral("-TEntidadeCustom: Query de validaçõo está fechada :") + m_tableName +
                       QLatin1Char(':') + fieldName);
    return validQry->FieldByName(fieldName);
}

bool TEntidadeCustom::ValidQryIsEmpty()
{
    return GetValidQry()->IsEmpty();
}

QVariant TEntidadeCustom::ValidQryParam(const QString& name)
{
    return GetValidQry()->ParamByName(name);
}

void TEntidadeCustom::SetValidQryParam(const QString& name, const QVariant& value)
{
    GetValidQry()->SetParamByName(name, value);
}

// --- the look-up query

void TEntidadeCustom::SetLocateSQL(const QString& sql)
{
    EnsureDefined();
    m_locateSQL = sql;
    // The look-up data set is closed before its text changes; Locate opens it again.
    m_locateDataSet->Close();
    m_locateDataSet->SetCommandText(sql);
}

QStringList TEntidadeCustom::LocateParams()
{
    EnsureDefined();
    return m_locateDataSet->ParamNames();
}

void TEntidadeCustom::SetLocateParam(const QString& name, const QVariant& value)
{
    EnsureDefined();
    m_locateDataSet->SetParamByName(name, value);
}

bool TEntidadeCustom::Locate()
{
    EnsureDefined();
    // Reopens the query with the parameters set so far, so each call runs it again; returns true
    // when a row came back.
    m_locateDataSet->Close();
    m_locateDataSet->Open();
    return !m_locateDataSet->IsEmpty();
}

TKxField* TEntidadeCustom::LocateField(const QString& fieldName)
{
    EnsureDefined();
    if (!m_locateDataSet->Active())
        throw EKxError(QStringLiteral("-TEntidadeCustom: Locate foi executado, a query está fechada :") + m_tableName +
                       QLatin1Char(':') + fieldName);
    return m_locateDataSet->FieldByName(fieldName);
}

TKxDataSet* TEntidadeCustom::NewDataSet(const QString& sql)
{
    auto* dataSet = new TKxDataSet(m_connection);
    dataSet->SetConnection(m_connection);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(true);
    // The data set is owned by the entity and deleted in ReleaseObjects, so callers must not use
    // it after the entity is released.
    m_ownedDataSets.emplace_back(dataSet);
    return dataSet;
}
