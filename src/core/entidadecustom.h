#pragma once

#include "kxdataset.h"
#include "kxdiclist.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TKxConnection;
class TKxField;

// Base of the table-bound entities of the finance and service areas: one main
// data set on one table, selected by key or by a condition of the subclass, a
// look-up query, a per-field check that collects error lines (message + " ["
// + field + "," + display name + ",Error]"), and save and commit.
//
// Subclasses fill eight virtual steps. DefineEntity runs once before the first
// use (C++ cannot call it from the base constructor); Create<T>() runs it at
// once. Cleanup runs when the entity is released through Free() or the pointer
// Create<T>() gives, after the base has freed its objects.
class TEntidadeCustom {
public:
    TEntidadeCustom();
    virtual ~TEntidadeCustom();
    TEntidadeCustom(const TEntidadeCustom&) = delete;
    TEntidadeCustom& operator=(const TEntidadeCustom&) = delete;

    struct TFree {
        void operator()(TEntidadeCustom* entity) const { entity->Free(); }
    };
    template <class T>
    using Ptr = std::unique_ptr<T, TFree>;

    // A new entity with its DefineEntity already run.
    template <class T, class... Args>
    static Ptr<T> Create(Args&&... args)
    {
        Ptr<T> entity(new T(std::forward<Args>(args)...));
        entity->EnsureDefined();
        return entity;
    }
    // Frees the base's objects, runs Cleanup, then deletes the entity.
    void Free();

    TKxConnection* Connection() const { return m_connection; }
    TKxDataSet* DataSet();
    TKxDataSet* LocateDataSet();
    TKxDicList* DicList() { return m_dicList.get(); }

    QString TableName();
    QString KeyField();
    QVariant KeyValue() const { return m_keyValue; }
    QString Where() const { return m_where; }
    bool Active() const { return m_active; }
    bool RefreshCache() const { return m_refreshCache; }
    bool UseDictionary() const { return m_useDictionary; }
    void SetUseDictionary(bool value) { m_useDictionary = value; }

    void SetTableName(const QString& name);
    void SetKeyField(const QString& name);
    // A condition used instead of the key condition.
    void SetWhere(const QString& text);
    void SetRefreshCache(bool value);
    // Reopens the main data set on that key; True when a row came back.
    bool Load(const QVariant& keyValue);
    void SetActive(bool value);
    void SetMasterTable(TKxDataSet* master);

    // Step 7: opens the main data set and inserts a row; subclasses fill defaults after it.
    virtual void Insert();
    void Edit();
    // Validates; when valid posts and calls AfterSave. Validation failures stay in Errors.
    bool Save();
    // Writes the main data set's changes, calls AfterCommit and closes the data set.
    // Without a transaction of the caller it runs in one of its own that rolls back
    // whole on failure; the edits then stay in memory. Failures come out as a plain
    // EKxError with the same message.
    void Commit();

    // True when the row is valid (no error line added).
    bool ValidateRecord();
    // True when the field failed (the opposite sense of ValidateRecord).
    bool CheckField(const QString& fieldName);

    const QStringList& Errors() const { return m_errors; }
    bool HasErrors() const { return m_hasErrors; }
    QString ErrorText() const { return m_errors.join(QLatin1String("\r\n")); }
    void AddError(const QString& message, const QString& fieldName);
    // Every non-empty line of the text becomes an error line.
    void AddErrors(const QString& text);
    void ClearErrors();

    // The data set the checks read: DataSet unless another was set; nullptr resets it.
    TKxDataSet* GetValidQry();
    void SetValidQry(TKxDataSet* dataSet);
    TKxField* ValidQryField(const QString& fieldName);
    bool ValidQryIsEmpty();
    QVariant ValidQryParam(const QString& name);
    void SetValidQryParam(const QString& name, const QVariant& value);

    QString LocateSQL() const { return m_locateSQL; }
    void SetLocateSQL(const QString& sql);
    QStringList LocateParams();
    void SetLocateParam(const QString& name, const QVariant& value);
    bool Locate();
    TKxField* LocateField(const QString& fieldName);

    // A query on the entity's connection with the SQL and RefreshCache on; the
    // entity frees it (deleting it earlier is fine).
    TKxDataSet* NewDataSet(const QString& sql);

    // Runs DefineEntity when it has not run yet.
    void EnsureDefined();

protected:
    // 1: the subclass sets its table and key here.
    virtual void DefineEntity() {}
    // 2: after the base freed its objects (through Free).
    virtual void Cleanup() {}
    // 3: checks the named field, or every field with allFields; failures through AddError.
    virtual void ValidField(const QString& fieldName, bool allFields);
    // 4: the kxDic rules of the entity's table.
    virtual void LoadDictionary();
    // 5: after a successful Save.
    virtual void AfterSave() {}
    // 6: a field of the main data set changed.
    virtual void FieldChanged(TKxField* field) { Q_UNUSED(field); }
    // 8: after Commit applied the changes.
    virtual void AfterCommit() {}

private:
    class TDataSource;

    void BuildSelect();
    void ReleaseObjects();
    void SetupDicList();

    TKxConnection* m_connection;
    std::unique_ptr<TKxDataSet> m_dataSet;
    std::unique_ptr<TKxDataSet> m_locateDataSet;
    std::unique_ptr<TDataSource> m_dataSource;
    std::unique_ptr<TKxDicList> m_dicList;
    std::vector<QPointer<TKxDataSet>> m_ownedDataSets;
    QPointer<TKxDataSet> m_validQry;
    bool m_validQrySet = false;

    QStringList m_errors;
    bool m_hasErrors = false;
    QString m_tableName;
    QString m_keyField;
    QVariant m_keyValue;
    QString m_where;
    QString m_selectText;
    QString m_locateSQL;
    bool m_active = false;
    bool m_refreshCache = true;
    bool m_useDictionary = false;
    bool m_defined = false;
    bool m_defining = false;
    bool m_released = false;
};
