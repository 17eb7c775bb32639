#include "datasetgrouploader.h"

#include "datasetgroup.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <optional>

namespace datasetgrouploader {

QString NotASelect(const QString& dataSetName)
{
    return QStringLiteral("-A consulta do conjunto de dados \"%1\" deve ser um único comando SELECT.").arg(dataSetName);
}

// The text with its comments, string literals and quoted names blanked out,
// so that what is left can be read for keywords and separators.
QString CodeOnly(const QString& sql)
{
    QString code = sql;
    int i = 0;
    const int n = code.size();
    auto blank = [&](int from, int to) {
        for (int k = from; k < to && k < n; ++k)
            code[k] = QLatin1Char(' ');
    };
    while (i < n) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && code.at(i + 1) == QLatin1Char('-')) {
            int end = code.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && code.at(i + 1) == QLatin1Char('*')) {
            int end = code.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int end = i + 1;
            while (end < n) {
                if (sql.at(end) == c) {
                    if (end + 1 < n && sql.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return code;
}

// A stored query must read and nothing else: one statement, beginning with
// SELECT (or WITH, whose body is a SELECT). The server's statement type is
// checked again when it is prepared, and it runs read-only.
void CheckSingleSelect(const QString& sql, const QString& dataSetName)
{
    const QString code = CodeOnly(sql).trimmed();
    int end = 0;
    while (end < code.size() && code.at(end).isLetter())
        ++end;
    const QString first = code.left(end).toUpper();
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH"))
        throw EKxError(NotASelect(dataSetName));
    if (code.contains(QLatin1Char(';')))
        throw EKxError(NotASelect(dataSetName));
}

// While a group opens all its queries, they share one read-only transaction
// (one start and one commit per group instead of per query).
struct TSharedReadOnly {
    TFbDatabase* database = nullptr;
    TFbTransaction* transaction = nullptr;
};

TSharedReadOnly& Shared()
{
    static thread_local TSharedReadOnly shared;
    return shared;
}

// Whether the transaction cannot write, as the server has it.
bool IsReadOnly(TFbTransaction& transaction)
{
    ISC_STATUS_ARRAY status;
    const char items[] = {isc_info_tra_access, isc_info_end};
    char answer[16] = {};
    if (isc_transaction_info(status, transaction.Handle(), short(sizeof items), items, short(sizeof answer), answer))
        return false;
    // The item, its length in two bytes, its value.
    return answer[0] == isc_info_tra_access && isc_vax_integer(answer + 1, 2) == 1
           && answer[3] == isc_info_tra_readonly;
}

// The query of a stored group, opened in a read-only transaction of its own
// even when the caller has one open: nothing a stored text says can write.
class TReadOnlyQuery final : public TKxDataSet {
public:
    TReadOnlyQuery(const QString& sql, const QString& dataSetName)
        : m_dataSetName(dataSetName)
    {
        SetConnection(GetDefaultConnection());
        SetCommandText(sql);
        SetRefreshCache(true);
    }

protected:
    void InternalOpen() override
    {
        TKxConnection* connection = Connection() ? Connection() : GetDefaultConnection();
        QStringList names;
        const QString sql = FbReplaceNamedParams(CommandText(), &names);
        TFbDatabase& database = connection->Database();
        std::optional<TFbTransaction> own;
        TFbTransaction* transaction = Shared().database == &database ? Shared().transaction : nullptr;
        if (!transaction) {
            own.emplace(database);
            own->Start(true);
            transaction = &*own;
        }
        std::unique_ptr<TFbStatement> statement = database.TakeStatement(sql, *transaction);
        if (!statement->IsSelect())
            throw EKxError(NotASelect(m_dataSetName));
        for (int i = 0; i < names.size(); ++i)
            statement->SetParam(i, ParamByName(names.at(i)));
        statement->Execute();
        LoadResult(*statement);
        database.KeepStatement(std::move(statement));
        if (own)
            own->Commit();
    }

private:
    QString m_dataSetName;
};

}  // namespace datasetgrouploader

// ---------------------------------------------------------------- parameters

TDataLoaderParam* TDataLoaderParamList::GetParam(int index) const
{
    return static_cast<TDataLoaderParam*>(GetItem(index));
}

TDataLoaderParam* TDataLoaderParamList::FindParam(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (GetParam(i)->Name().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return GetParam(i);
    }
    return nullptr;
}

// ---------------------------------------------------------------- TDataLoader

TDataLoader::TDataLoader(TDataSetSpecification* spec)
    : TGRObjectChild(spec)
    , m_spec(spec)
    , m_params(new TDataLoaderParamList(this))
{
    SetID(spec->GetName());
    datasetgrouploader::CheckSingleSelect(spec->SQL, spec->GetName());
    m_dataSet = std::make_unique<datasetgrouploader::TReadOnlyQuery>(spec->SQL, spec->GetName());
    m_dataSet->Name = spec->GetName();
    for (const QString& name : m_dataSet->ParamNames()) {
        auto* param = new TDataLoaderParam(this);
        param->SetID(name);
        param->Value = m_dataSet->ParamByName(name);
        m_params->Add(param);
    }
}

TDataLoader::~TDataLoader()
{
    delete m_params;
}

void TDataLoader::Reopen()
{
    m_dataSet->Close();
    for (const QString& name : m_dataSet->ParamNames()) {
        if (TDataLoaderParam* param = m_params->FindParam(name))
            m_dataSet->SetParamByName(name, param->Value);
    }
    m_dataSet->Open();
}

QVariant TDataLoader::FieldValue(const QString& name) const
{
    return m_dataSet->FieldByName(name)->Value();
}

TDataLoader* TDataLoaderList::GetLoader(int index) const
{
    return static_cast<TDataLoader*>(GetItem(index));
}

TDataLoader* TDataLoaderList::AddLoader(TDataSetSpecification* spec)
{
    auto* loader = new TDataLoader(spec);
    Add(loader);
    return loader;
}

// ---------------------------------------------------------------- TDataSetGroupLoader

TDataSetGroupLoader::TDataSetGroupLoader(TDataSetGroup* group)
    : TGRObject(group)
    , m_loaders(new TDataLoaderList(this))
    , m_params(new TDataLoaderParamList(this))
{
    try {
        for (int i = 0; i < group->DataSetCount(); ++i)
            m_loaders->AddLoader(group->GetDataSet(i));
    } catch (...) {
        delete m_loaders;
        delete m_params;
        throw;
    }
    MergeParams();
}

TDataSetGroupLoader::~TDataSetGroupLoader()
{
    delete m_loaders;
    delete m_params;
}

std::shared_ptr<TDataSetGroupLoader> TDataSetGroupLoader::Create(TDataSetGroup* group)
{
    return std::make_shared<TDataSetGroupLoader>(group);
}

void TDataSetGroupLoader::MergeParams()
{
    for (int i = 0; i < m_loaders->Count(); ++i) {
        TDataLoaderParamList* params = m_loaders->GetLoader(i)->Params();
        for (int j = 0; j < params->Count(); ++j) {
            if (!m_params->FindParam(params->GetParam(j)->Name()))
                m_params->Add(params->GetParam(j));
        }
    }
}

void TDataSetGroupLoader::SetParamValues(const QVariantList& values)
{
    if (values.size() > m_params->Count()) {
        QStringList names;
        for (int i = 0; i < m_params->Count(); ++i)
            names << m_params->GetParam(i)->Name();
        const QString group = Boss() ? static_cast<TDataSetGroup*>(Boss())->GetName() : QString();
        throw EKxError(QStringLiteral("-Foram informados %1 valores de parâmetro para o grupo de dados \"%2\", "
                                      "que tem %3 parâmetro(s)%4.")
                           .arg(values.size())
                           .arg(group)
                           .arg(m_params->Count())
                           .arg(names.isEmpty() ? QString() : QStringLiteral(": ") + names.join(QStringLiteral(", "))));
    }
    for (int i = 0; i < values.size(); ++i)
        m_params->GetParam(i)->Value = values.at(i);
}

void TDataSetGroupLoader::Open()
{
    TKxConnection* connection = GetDefaultConnection();
    if (connection && !connection->InTransaction()) {
        // Outside the caller's transactions, the queries share the
        // connection's long-lived read-only one, which the plain reads use:
        // no start and commit per print. Only a transaction that cannot write
        // will do; any other and they go in one of their own below.
        bool opened = false;
        connection->RunInTransaction(
            [&](TFbTransaction& transaction) {
                if (datasetgrouploader::IsReadOnly(transaction)) {
                    OpenIn(&connection->Database(), &transaction);
                    opened = true;
                }
            },
            true);
        if (opened)
            return;
    }
    std::optional<TFbTransaction> transaction;
    if (connection) {
        transaction.emplace(connection->Database());
        transaction->Start(true);
    }
    OpenIn(connection ? &connection->Database() : nullptr, transaction ? &*transaction : nullptr);
    if (transaction)
        transaction->Commit();
}

void TDataSetGroupLoader::OpenIn(TFbDatabase* database, TFbTransaction* transaction)
{
    datasetgrouploader::TSharedReadOnly& shared = datasetgrouploader::Shared();
    const datasetgrouploader::TSharedReadOnly previous = shared;
    if (transaction)
        shared = {database, transaction};
    struct TRestore {
        datasetgrouploader::TSharedReadOnly& shared;
        datasetgrouploader::TSharedReadOnly previous;
        ~TRestore() { shared = previous; }
    } restore{shared, previous};
    for (int i = 0; i < m_loaders->Count(); ++i) {
        TDataLoader* loader = m_loaders->GetLoader(i);
        loader->Params()->ReleaseAll();
        for (int j = 0; j < m_params->Count(); ++j)
            loader->Params()->Add(m_params->GetParam(j));
        loader->Reopen();
    }
}

void TDataSetGroupLoader::SelectDataSet(const QString& name)
{
    // The merge selects before every field it reads: the same name among the
    // same loaders finds the same one.
    if (m_selectedAmong == m_loaders->Count() && name == m_selectedName)
        return;
    m_selectedAmong = m_loaders->Count();
    m_selectedName = name;
    m_currentIndex = m_loaders->IndexOfID(name);
    if (name.trimmed().isEmpty())
        m_currentIndex = -1;
}

TKxDataSet* TDataSetGroupLoader::Current() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_loaders->Count()) {
        const QString group = Boss() ? static_cast<TDataSetGroup*>(Boss())->GetName() : QString();
        throw EKxError(QStringLiteral("-O conjunto de dados \"%1\" não existe no grupo de dados \"%2\".")
                           .arg(m_selectedName, group));
    }
    return m_loaders->GetLoader(m_currentIndex)->DataSet();
}

QStringList TDataSetGroupLoader::GetDataSetNames() const
{
    QStringList names;
    for (int i = 0; i < m_loaders->Count(); ++i)
        names << m_loaders->GetLoader(i)->GetName();
    return names;
}

int TDataSetGroupLoader::RecordCount() const
{
    return Current()->RecordCount();
}

bool TDataSetGroupLoader::Eof() const
{
    return Current()->Eof();
}

int TDataSetGroupLoader::RecNo() const
{
    return Current()->RecNo();
}

void TDataSetGroupLoader::SetRecNo(int recNo)
{
    Current()->SetRecNo(recNo);
}

QStringList TDataSetGroupLoader::GetFieldNames() const
{
    TKxDataSet* dataSet = Current();
    QStringList names;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        names << dataSet->Fields(i)->FieldName();
    return names;
}

void TDataSetGroupLoader::GetFieldValue(const QString& fieldName, QVariant& value) const
{
    value = Current()->FieldByName(fieldName)->Value();
}

void TDataSetGroupLoader::First()
{
    Current()->First();
}

void TDataSetGroupLoader::Last()
{
    Current()->Last();
}

int TDataSetGroupLoader::Next()
{
    TKxDataSet* dataSet = Current();
    dataSet->Next();
    return dataSet->RecNo();
}

TKxDataSet* TDataSetGroupLoader::GetDataSet() const
{
    return Current();
}
