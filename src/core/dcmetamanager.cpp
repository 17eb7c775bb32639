/*
 * Holds the data dictionary, where every object is one XML text in a row of DicMetaData.
 * LoadObject reads these rows, and SaveObject writes them with a version that grows only when the
 * text changes. Queries run on the manager's own connection or, when UseAppConnection is set, on
 * the application's one. Open loads the domains and GetTable loads table objects on demand,
 * caching them in the table list. One program-wide instance from GetMetaManager feeds display
 * masks and rounding to every TKxDataSet through static hooks, and FreeMetaManager removes those
 * hooks.
 */
#include "dcmetamanager.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"

#include <QDateTime>
#include <optional>

namespace {

// Owner of the program-wide manager; RefreshMasks compares against it so that only this instance
// sets the rounding masks.
std::unique_ptr<TDCMetaManager> g_dcMetaManager;

// XML is a text blob: Firebird has no type "text".
const char* const kDcCreateMetaTable =
    "CREATE TABLE DicMetaData (Name      varchar(50),TypeObj   integer,XML       BLOB SUB_TYPE TEXT,"
    "Status    integer,SysModule integer,Version   integer )";

// Key for m_tablesNotStored: " clientes " and "Clientes" both become "CLIENTES".
QString DcObjectKey(const QString& name)
{
    return name.trimmed().toUpper();
}

} // namespace

// Each list gets this manager as Boss, so its children can find it through GetManager.
TDCMetaManager::TDCMetaManager()
    : m_tables(std::make_unique<TDCTableList>(this)),
      m_views(std::make_unique<TDCSourceCodeList>(QStringLiteral("Views"), this)),
      m_storeds(std::make_unique<TDCSourceCodeList>(QStringLiteral("Storeds"), this)),
      m_exceptions(std::make_unique<TDCSourceCodeList>(QStringLiteral("Exceptions"), this)),
      m_scriptStart(std::make_unique<TDCSourceCodeList>(QStringLiteral("SCRIPTSTART"), this)),
      m_domains(std::make_unique<TDCDomainList>(this)),
      m_modules(std::make_unique<TDCModuleList>(this)),
      m_users(std::make_unique<TDCUserList>(this))
{
    const struct {
        int Number;
        const char* Name;
        const char* ActionName;
    } modules[] = {
        {0, "Geral", "actTabGer"},   {1, "Configurações", "actCon"}, {2, "Compras", "actCompras"},
        {3, "Vendas", "actVendas"},  {4, "Financeiro", "actFin"},    {5, "Estoque", "actEstoque"},
    };
    // These six modules exist from construction on; nothing in this file reloads them.
    for (const auto& m : modules) {
        TDCModule* module = m_modules->AddItem();
        module->Number = m.Number;
        module->Name = QString::fromUtf8(m.Name);
        module->ActionName = QString::fromLatin1(m.ActionName);
    }
}

TDCMetaManager::~TDCMetaManager() = default;

// Switching off only clears the flag and closes nothing. Switching on with UseAppConnection set
// only sets the flag and opens nothing.
void TDCMetaManager::SetActive(bool value)
{
    if (!value) {
        m_active = false;
        return;
    }
    if (m_active)
        return;
    m_active = true;
    if (!m_useAppConnection)
        Open();
}

// Always works on the own connection and closes it first, so calling it on an open manager
// reconnects.
void TDCMetaManager::Open()
{
    TKxConnection* connection = Connection();
    try {
        connection->Close();
        connection->Open();
        m_active = true;
        EnsureMetaTable();
        LoadDomains();
    } catch (...) {
        m_active = false;
        throw;
    }
}

void TDCMetaManager::EnsureMetaTable()
{
    TKxConnection* connection = QueryConnection();
    QStringList names;
    connection->GetTableNames(names, false);
    for (const QString& name : std::as_const(names)) {
        // Names are compared trimmed and without regard to case, so "DICMETADATA " also counts as
        // present.
        if (name.trimmed().compare(QLatin1String("DicMetaData"), Qt::CaseInsensitive) == 0)
            return;
    }
    connection->Database().ExecuteImmediate(QString::fromLatin1(kDcCreateMetaTable));
}

TKxConnection* TDCMetaManager::Connection()
{
    // Created on first use and owned by the manager for its whole lifetime.
    if (!m_connection)
        m_connection = std::make_unique<TKxConnection>();
    return m_connection.get();
}

TKxConnection* TDCMetaManager::DataConnection()
{
    if (!m_dataConnection)
        m_dataConnection = std::make_unique<TKxConnection>();
    return m_dataConnection.get();
}

void TDCMetaManager::SetConnection(TKxConnection* connection)
{
    // Not owned. It is held in a QPointer, so once that connection is destroyed GetConnection
    // falls back to DataConnection.
    m_appConnection = connection;
}

TKxConnection* TDCMetaManager::GetConnection()
{
    return m_appConnection ? m_appConnection.data() : DataConnection();
}

TKxConnection* TDCMetaManager::QueryConnection()
{
    // Connection serves the dictionary when the manager runs alone. When UseAppConnection is set,
    // the application's connection serves it, or DataConnection if that is gone.
    return m_useAppConnection ? GetConnection() : Connection();
}

std::unique_ptr<TKxDataSet> TDCMetaManager::NewQuery(const QString& sql)
{
    auto query = std::make_unique<TKxDataSet>();
    query->SetConnection(QueryConnection());
    query->SetCommandText(sql);
    query->SetRefreshCache(true);
    return query;
}

// On a hit the version is overwritten too; on a miss it keeps the caller's value. The name is
// trimmed but keeps its case.
bool TDCMetaManager::LoadObject(int type, const QString& name, int& version, QString& xml)
{
    std::unique_ptr<TKxDataSet> query =
        NewQuery(QStringLiteral("Select * From DicMetaData Where TypeObj = :TypeObj and Name = :Name"));
    query->SetParamByName(QStringLiteral("TypeObj"), type);
    query->SetParamByName(QStringLiteral("Name"), name.trimmed());
    query->Open();
    if (query->IsEmpty()) {
        xml.clear();
        return false;
    }
    xml = query->FieldByName(QStringLiteral("XML"))->AsString();
    version = query->FieldByName(QStringLiteral("Version"))->AsInteger();
    return true;
}

int TDCMetaManager::SaveObject(int type, const QString& name, const QString& xml, int status, int module)
{
    TKxConnection* connection = QueryConnection();
    // The caller's transaction is joined and left to the caller; without one the
    // save has its own, rolled back by the guard when anything fails.
    std::optional<TKxTransacao> ownTransaction;
    if (!connection->InTransaction())
        ownTransaction.emplace(connection);

    std::unique_ptr<TKxDataSet> query =
        NewQuery(QStringLiteral("Select * From DicMetaData where Name = :Name and TypeObj = :TypeObj"));
    query->SetParamByName(QStringLiteral("Name"), name.trimmed());
    query->SetParamByName(QStringLiteral("TypeObj"), type);
    query->Open();

    // Example: a stored row with version 3 and different XML is edited and gets 4. Identical XML
    // writes nothing and returns 3. No row means a new row with version 1.
    int version = 1;
    if (query->IsEmpty()) {
        query->Append();
    } else {
        const int stored = query->FieldByName(QStringLiteral("Version"))->AsInteger();
        // Only the XML is compared, so a call that changes just the status or module writes
        // nothing.
        if (query->FieldByName(QStringLiteral("XML"))->AsString() == xml) {
            if (ownTransaction)
                ownTransaction->Commit();
            return stored;
        }
        query->Edit();
        version = stored + 1;
    }
    query->FieldByName(QStringLiteral("Name"))->SetAsString(name.trimmed());
    query->FieldByName(QStringLiteral("TypeObj"))->SetAsInteger(type);
    query->FieldByName(QStringLiteral("XML"))->SetAsString(xml);
    query->FieldByName(QStringLiteral("Status"))->SetAsInteger(status);
    query->FieldByName(QStringLiteral("SysModule"))->SetAsInteger(module);
    query->FieldByName(QStringLiteral("Version"))->SetAsInteger(version);
    query->Post();
    query->ApplyChanges();
    if (ownTransaction)
        ownTransaction->Commit();

    // Forgetting the name lets the next mask request look the table up again; this happens only
    // after a real write.
    if (type == otTable)
        m_tablesNotStored.remove(DcObjectKey(name));
    return version;
}

TDCTable* TDCMetaManager::GetTable(const QString& name, bool reload)
{
    TDCTable* table = m_tables->FindByName(name);
    if (table && !reload)
        return table;
    int version = 0;
    QString xml;
    // With reload set and no stored row, the already loaded table is kept and returned unchanged.
    // A table found only in DicMetaData is created with the list as Boss.
    if (LoadObject(otTable, name, version, xml)) {
        if (!table) {
            table = new TDCTable(m_tables.get());
            m_tables->Add(table);
        }
        table->LoadFromXML(xml);
        table->Version = version;
        m_tablesNotStored.remove(DcObjectKey(name));
    }
    return table;
}

void TDCMetaManager::LoadDomains()
{
    int version = 0;
    QString xml;
    if (LoadObject(otDomains, QStringLiteral("DOMAINS"), version, xml)) {
        m_domains->LoadFromXML(xml);
        m_domains->Version = version;
    }
    // Runs even when nothing is stored, so the caches and rounding masks follow the built-ins.
    RefreshMasks();
}

void TDCMetaManager::SaveDomains()
{
    // The stamp changes on every save: the list is compared with the stored one
    // under the stored stamp, so that an unchanged list is not written again.
    int version = 0;
    QString stored;
    if (LoadObject(otDomains, QStringLiteral("DOMAINS"), version, stored)) {
        // A separate list parsed from the stored row and used only for the comparison.
        TDCDomainList storedList;
        try {
            storedList.LoadFromXML(stored);
        } catch (const EKxError&) {
            // An unreadable row compares as an empty list, so it differs from any non-empty list
            // and gets written over.
            storedList.Clear(); // a broken row is simply overwritten
        }
        const QString ownUser = m_domains->UpdateUser;
        const QDateTime ownDate = m_domains->UpdateDate;
        m_domains->UpdateUser = storedList.UpdateUser;
        m_domains->UpdateDate = storedList.UpdateDate;
        // When equal, the manager keeps the stored stamp and version instead of its own.
        if (m_domains->SaveToXML() == storedList.SaveToXML()) {
            m_domains->Version = version;
            return;
        }
        m_domains->UpdateUser = ownUser;
        m_domains->UpdateDate = ownDate;
    }
    TDCUser* user = m_users->CurrentUser();
    // Without a current user the stamp reads "nodef".
    m_domains->UpdateUser = user ? user->UserName : QStringLiteral("nodef");
    m_domains->UpdateDate = QDateTime::currentDateTime();
    m_domains->Version = SaveObject(otDomains, QStringLiteral("DOMAINS"), m_domains->SaveToXML(), 0, 0);
}

void TDCMetaManager::RefreshMasks()
{
    m_domains->RefreshMasks();
    // Other instances only refresh their own caches, so the program-wide masks come from one
    // manager.
    if (g_dcMetaManager.get() != this)
        return;
    // GetDomainMask may store a generated mask into the domain when it has none.
    if (m_domains->FindByName(QStringLiteral("VALOR_PADRAO")))
        SetValueMask(m_domains->GetDomainMask(QStringLiteral("VALOR_PADRAO")));
    if (m_domains->FindByName(QStringLiteral("QTD_PADRAO")))
        SetQuantityMask(m_domains->GetDomainMask(QStringLiteral("QTD_PADRAO")));
}

QString TDCMetaManager::ListObjectNames(int type)
{
    QStringList names;
    {
        // The inner block destroys the data set before the connection below is closed.
        std::unique_ptr<TKxDataSet> query = NewQuery(QStringLiteral(
            "SELECT NAME, TYPEOBJ, STATUS, SYSMODULE, VERSION FROM DICMETADATA WHERE TYPEOBJ = :TYPEOBJ ORDER BY NAME"));
        query->SetParamByName(QStringLiteral("TYPEOBJ"), type);
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            names << query->FieldByName(QStringLiteral("NAME"))->AsString();
    }
    // Only a connection of the manager's own is let go; the application's stays
    // open, whatever transaction it carries.
    TKxConnection* connection = GetConnection();
    if (connection != m_appConnection.data())
        connection->Close();
    // No rows give an empty string.
    return names.join(QLatin1Char('\n'));
}

void TDCMetaManager::GetTableNames(QStringList& list)
{
    const QString names = ListObjectNames(otTable);
    // Checked because splitting an empty string yields one empty name.
    list = names.isEmpty() ? QStringList() : names.split(QLatin1Char('\n'));
}

QString TDCMetaManager::ColumnDisplayMask(const QString& tableName, const QString& columnName)
{
    // Data sets call this through the hook at any time, so no query is made before the manager is
    // active or set to the application's connection.
    if (!m_active && !m_useAppConnection)
        return QString();
    const QString key = DcObjectKey(tableName);
    // A name known not to be stored costs no query; it stays remembered until that table is saved
    // or reloaded.
    if (key.isEmpty() || m_tablesNotStored.contains(key))
        return QString();
    TDCTable* table = GetTable(key);
    if (!table) {
        m_tablesNotStored.insert(key);
        return QString();
    }
    const TDCColumn* column = table->Columns()->FindByName(columnName);
    const TDCDomain* domain = column ? column->DomainInfo() : nullptr;
    // Only numbers are rounded: the mask of a text domain is an edit mask.
    if (!domain || (domain->DataType != TDCDomain::dtInteger && domain->DataType != TDCDomain::dtFloat))
        return QString();
    return m_domains->GetDomainMask(domain->Name);
}

TDCMetaManager* GetMetaManager()
{
    if (!g_dcMetaManager) {
        g_dcMetaManager = std::make_unique<TDCMetaManager>();
        // The hooks are installed once, when the manager is made. The display hook still checks
        // the pointer, because the manager can be freed.
        TKxDataSet::DisplayMaskOf = [](const QString& table, const QString& column) {
            return g_dcMetaManager ? g_dcMetaManager->ColumnDisplayMask(table, column) : QString();
        };
        // The hook receives the value then the mask; RoundByMask takes them the other way round.
        TKxDataSet::RoundByMaskHook = [](double value, const QString& mask) { return RoundByMask(mask, value); };
    }
    return g_dcMetaManager.get();
}

void FreeMetaManager()
{
    // Hooks go first, so no data set reaches the manager while it is being destroyed.
    TKxDataSet::DisplayMaskOf = nullptr;
    TKxDataSet::RoundByMaskHook = nullptr;
    g_dcMetaManager.reset();
}
