#pragma once

#include "grobjectchild.h"

#include <QString>
#include <memory>

class TBusiness;
class TBusinessDSInfoList;
class TKxDataSet;

// One table a business object lives in: its key, its link to the parent
// object's key, the table it extends, and its own data set (the rows read
// from the database, the base the saves compare against). ID: the table name.
class TBusinessDSInfo : public TGRObjectChild {
public:
    explicit TBusinessDSInfo(TBusinessDSInfoList* list);
    ~TBusinessDSInfo() override;

    // Stores the name in upper case; refuses a name the object already declares.
    void SetTableName(const QString& name);
    QString TableName() const { return m_tableName; }

    QString KeyField;           // key column of the table
    QString MasterField;        // column holding the parent object's key; FK used by joins
    QString AggregateTable;     // another declared table this one extends; blank for none
    QString AggregateKeyField;  // column carrying the main table's key
    bool GenerateKey = true;    // new rows take their key from the table's generator

    // Made on first use: a declaration made inside a base class's constructor
    // is replaced before any opening.
    TKxDataSet* DataSet() const;
    TBusiness* Business() const;

private:
    TBusinessDSInfoList* m_list;
    QString m_tableName;
    mutable std::unique_ptr<TKxDataSet> m_dataSet;
};
