#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

class TDCColumn;
class TDCMetaManager;
class TDCTable;
class TDCTableList;
class TGRCategorie;
class TGRFunctionSourceList;
class TGRMetaColumnInfo;
class TGRObjectChildList;
class TKxConnection;
class TKxDataSet;

// The report generator's gateway to the database: the report tables
// (categories, queries, layouts, variables, stored functions) and the column
// references categories, queries and layouts use. Database errors are raised;
// only a missing row reads as an empty text or 0.
//
// A table the dictionary does not store is described from the database
// catalogue (columns, domain by field type, keys), kept for this object's
// life and never stored; a stored dictionary table wins.
class TGRMetaData final : public QObject {
    Q_OBJECT
public:
    explicit TGRMetaData(QObject* owner = nullptr, TKxConnection* conexao = nullptr);
    ~TGRMetaData() override;

    bool Active() const { return m_active; }
    // On: activates the dictionary when it is not yet and loads the stored
    // functions; off: forgets them.
    void SetActive(bool value);
    // The connection given, else the program's default one.
    TKxConnection* Connection() const;
    void SetConnection(TKxConnection* conexao) { m_conexao = conexao; }
    // The manager given, else the program-wide one.
    TDCMetaManager* MetaManager() const;
    void SetMetaManager(TDCMetaManager* manager) { m_manager = manager; }
    TGRFunctionSourceList* FunctionSources() const { return m_functions.get(); }

    // A data set on the connection, opened when the text is not empty; errors
    // are raised.
    std::unique_ptr<TKxDataSet> OpenSQL(const QString& sql, const QVariantMap& params = {});

    // The dictionary table of the name, or one read from the catalogue; nil
    // when the database has no such table.
    TDCTable* GetTable(const QString& name);
    TGRMetaColumnInfo* FindColumn(const QString& tableName, const QString& columnName);
    TGRMetaColumnInfo* NewColumnInfo(TDCColumn* column);
    bool LoadTableColumns(TGRObjectChildList* list, const QString& tableName);

    void LoadCategory(TGRCategorie* category, const QString& id);
    // The named column of the stored query; empty when there is no row.
    QString GetQueryField(const QString& id, const QString& columnName);
    std::unique_ptr<TKxDataSet> OpenLayout(const QString& id);
    QString GetLayoutXML(const QString& id);
    void SaveLayout(const QString& id, const QString& description, const QString& data);
    void DeleteLayout(const QString& id);

    // Every variable by name, open; owned by this object and reopened on each call.
    TKxDataSet* OpenVariables();
    // All variables for an empty name, else the one of the name in any case.
    std::unique_ptr<TKxDataSet> OpenVariable(const QString& name);
    // 0 when there is no such variable.
    double GetVariable(const QString& name);
    // One row per name whatever its case: updates it or makes it.
    void SetVariable(const QString& name, double value);
    void DeleteVariable(const QString& name);

    void LoadFunctions();
    void SaveFunction(const QString& name, const QString& code);
    void DeleteFunction(const QString& name);

    // The reports of every group whose description holds the text (upper case).
    void OpenGroupQueries(TKxDataSet* dataSet, const QString& text);
    // The reports of one group, through their category or attached directly.
    void OpenGroupQueriesByKey(TKxDataSet* dataSet, const QString& groupKey);

private:
    TDCTable* CatalogueTable(const QString& name);
    void OpenOn(TKxDataSet* dataSet, const QString& sql, const QVariantMap& params);

    bool m_active = false;
    TKxConnection* m_conexao;
    TDCMetaManager* m_manager = nullptr;
    std::unique_ptr<TGRFunctionSourceList> m_functions;
    std::unique_ptr<TDCTableList> m_catalogue;
    QHash<QString, TDCTable*> m_catalogueByName;
    TKxDataSet* m_lista = nullptr;
};

// The program-wide instance: the first one created, or a new one without owner.
TGRMetaData* GetReportMetaData();

// Refuses a name that cannot be pasted into a statement as an identifier.
bool GRIsIdentifier(const QString& name);
