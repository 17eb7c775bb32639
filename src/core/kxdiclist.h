#pragma once

#include "kxdataset.h"
#include "kxdicitem.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

// The table-driven rules of one table (rows of kxDic), checked against the
// current row of a validation data set. An entity switches them on with
// UseDictionary; the checks answer error text, they never raise for a failed rule.
class TKxDicList {
public:
    explicit TKxDicList(TKxConnection* connection = nullptr);
    ~TKxDicList();
    TKxDicList(const TKxDicList&) = delete;
    TKxDicList& operator=(const TKxDicList&) = delete;

    TKxConnection* Connection() const { return m_connection; }

    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& value) { m_tableName = value; }
    QString KeyFieldName() const { return m_keyFieldName; }
    void SetKeyFieldName(const QString& value) { m_keyFieldName = value; }
    // The data set whose current row is checked.
    TKxDataSet* ValidQuery() const { return m_validQuery; }
    void SetValidQuery(TKxDataSet* value) { m_validQuery = value; }
    // Given, the uniqueness rules run (on its connection).
    TKxDataSet* UniqueQuery() const { return m_uniqueQuery; }
    void SetUniqueQuery(TKxDataSet* value) { m_uniqueQuery = value; }

    // Reads the rules of TableName from kxDic, replacing those held.
    void LoadDictionary();
    // Error text of the rules of one field (empty when they pass or the field has none).
    QString ValidField(const QString& fieldName);
    // Error text of every field of ValidQuery, in field order.
    QString ValidRecord();

    // The item of that field, created when missing.
    TKxDicItem* Add(const QString& fieldName);
    // Without regard to case; nullptr when absent.
    TKxDicItem* Find(const QString& fieldName) const;
    // nullptr outside the list.
    TKxDicItem* Item(int index) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear();

private:
    TKxConnection* m_connection;
    QString m_tableName;
    QString m_keyFieldName;
    QPointer<TKxDataSet> m_validQuery;
    QPointer<TKxDataSet> m_uniqueQuery;
    std::vector<std::unique_ptr<TKxDicItem>> m_items;
};
