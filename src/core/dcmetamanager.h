#pragma once

#include "dcdomainlist.h"
#include "dcmodule.h"
#include "dcsourcecodelist.h"
#include "dctablelist.h"
#include "dcuserlist.h"
#include "grobject.h"
#include "kxconnection.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class TKxDataSet;

// Kinds of object stored in DicMetaData (column TypeObj).
enum TDCObjectType {
    otTable = 0,
    otDomains = 5,
};

// The data dictionary: domains, table objects, modules and users. Every object is
// one XML document in a row of DicMetaData. The program-wide manager (GetMetaManager)
// works on the application's connection, loads the domains at start-up and the
// table objects on demand, keeping them for the run; it also gives the data sets
// the display masks of their columns.
class TDCMetaManager : public TGRObject {
public:
    TDCMetaManager();
    ~TDCMetaManager() override;

    bool Active() const { return m_active; }
    // Switching on without the application connection opens the own connection
    // (see Open). The program never switches the manager off.
    void SetActive(bool value);
    // Reopens the own connection, creates DicMetaData when missing and loads the
    // domains; a failure leaves the manager inactive and is raised again.
    void Open();
    // Creates the table DicMetaData on the query connection when it is missing.
    void EnsureMetaTable();

    // The manager's own connections, made on first use.
    TKxConnection* Connection();
    TKxConnection* DataConnection();
    TKxConnection* AppConnection() const { return m_appConnection; }
    // The application's connection; the manager works on it once UseAppConnection is set.
    void SetConnection(TKxConnection* connection);
    bool UseAppConnection() const { return m_useAppConnection; }
    void SetUseAppConnection(bool value) { m_useAppConnection = value; }
    // AppConnection when set, else DataConnection.
    TKxConnection* GetConnection();
    // An unopened data set on the connection the manager works on.
    std::unique_ptr<TKxDataSet> NewQuery(const QString& sql);

    // False (and `xml` empty) when the object is not stored.
    bool LoadObject(int type, const QString& name, int& version, QString& xml);
    // Stores the object and returns its version: 1 for a new row, one more on
    // every change, unchanged when the stored XML is the same. Runs inside the
    // connection's transaction when there is one (never committing it), else in
    // a transaction of its own.
    int SaveObject(int type, const QString& name, const QString& xml, int status, int module);
    // The table object, loaded on first use (again when `reload` is set); nil
    // when it is neither loaded nor stored.
    TDCTable* GetTable(const QString& name, bool reload = false);
    // Replaces the domains by the stored DOMAINS object; without one the built-ins stay.
    void LoadDomains();
    // Stores the domains. Writes nothing when only the update stamp would change.
    void SaveDomains();
    // Caches the standard masks again; the program-wide manager also hands the
    // masks of VALOR_PADRAO and QTD_PADRAO to the rounding routines.
    void RefreshMasks();
    // Names of the stored objects of a type, one a line.
    QString ListObjectNames(int type);
    void GetTableNames(QStringList& list);

    QString GetDomainMask(const QString& domainName) { return m_domains->GetDomainMask(domainName); }
    int GetDomainDecimals(const QString& domainName) const { return m_domains->GetDomainDecimals(domainName); }
    // The display mask of a numeric column's domain; empty when the table or the
    // column is not in the dictionary, or before the manager has a connection.
    QString ColumnDisplayMask(const QString& tableName, const QString& columnName);

    TDCTableList* Tables() const { return m_tables.get(); }
    TDCDomainList* Domains() const { return m_domains.get(); }
    TDCModuleList* Modules() const { return m_modules.get(); }
    TDCUserList* Users() const { return m_users.get(); }
    TDCSourceCodeList* Views() const { return m_views.get(); }
    TDCSourceCodeList* Storeds() const { return m_storeds.get(); }
    TDCSourceCodeList* Exceptions() const { return m_exceptions.get(); }
    TDCSourceCodeList* ScriptStart() const { return m_scriptStart.get(); }

private:
    TKxConnection* QueryConnection();

    bool m_active = false;
    bool m_useAppConnection = false;
    std::unique_ptr<TKxConnection> m_connection;
    std::unique_ptr<TKxConnection> m_dataConnection;
    QPointer<TKxConnection> m_appConnection;
    std::unique_ptr<TDCTableList> m_tables;
    std::unique_ptr<TDCSourceCodeList> m_views;
    std::unique_ptr<TDCSourceCodeList> m_storeds;
    std::unique_ptr<TDCSourceCodeList> m_exceptions;
    std::unique_ptr<TDCSourceCodeList> m_scriptStart;
    std::unique_ptr<TDCDomainList> m_domains;
    std::unique_ptr<TDCModuleList> m_modules;
    std::unique_ptr<TDCUserList> m_users;
    // Tables asked for masks and found not stored, so that data sets do not
    // query for them again; a save or a reload forgets them.
    QSet<QString> m_tablesNotStored;
};

// The program-wide manager, made on first use with the built-in content; it
// installs the data sets' mask hooks.
TDCMetaManager* GetMetaManager();
// Frees the program-wide manager and removes the hooks (the main window's end).
void FreeMetaManager();
