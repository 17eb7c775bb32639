#pragma once

#include "dccolumnlist.h"
#include "dcindex.h"
#include "dcobjectchild.h"
#include "dcrelation.h"
#include "dcsourcecodelist.h"
#include "grvalues.h"

#include <QDateTime>
#include <QString>
#include <memory>

class TGRXMLProp;
class TKxClientDataSet;

// The dictionary's description of one database table: its columns and their
// domains, its relations, indices and triggers. Kept as one XML document in
// DicMetaData (type 0); the program only reads it. The relations of other
// tables that point at this one are read from the server on first use.
class TDCTable : public TDCObjectChild {
public:
    explicit TDCTable(TGRObject* boss = nullptr);
    ~TDCTable() override;

    QString TableName;
    QString Description;
    QString Alias;
    bool VirtualTable = false;
    int SysModule = 0;
    int Version = 0;
    int ObjectStatus = 0;
    QString UpdateUser;
    QDateTime UpdateDate;
    bool FixedDataLoadInCreate = false;

    TDCColumnList* Columns() const { return m_columns.get(); }
    TDCRelationList* Relations() const { return m_relations.get(); }
    TDCIndexList* Indices() const { return m_indices.get(); }
    TDCSourceCodeList* Triggers() const { return m_triggers.get(); }
    TGRValues* Dependents() const { return m_dependents.get(); }
    TKxClientDataSet* FixedData() const { return m_fixedData.get(); }

    // Fills the object from the first element under ROOT; every list is rebuilt.
    void LoadFromXML(const QString& text);
    void LoadFromProp(TGRXMLProp* prop);
    // The document LoadFromXML reads.
    QString SaveToXML() const;

    // Foreign keys of the database that point at this table, read from the
    // server once per object (throws EKxError without a manager).
    TDCRelationList* GetDependentRelations();
    void LoadRelationDependents();
    // The columns of an index of the database, joined by ", ".
    QString GetIndexFields(const QString& indexName) const;

private:
    std::unique_ptr<TDCColumnList> m_columns;
    std::unique_ptr<TDCRelationList> m_relations;
    std::unique_ptr<TDCIndexList> m_indices;
    std::unique_ptr<TDCSourceCodeList> m_triggers;
    std::unique_ptr<TGRValues> m_dependents;
    std::unique_ptr<TDCRelationList> m_dependentRelations;
    std::unique_ptr<TKxClientDataSet> m_fixedData;
    bool m_dependentsLoaded = false;
};
