#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"
#include "kxfieldtype.h"

#include <QString>

class TDCColumn;
class TDCRelation;
class TGRNodeInfo;

template <class T>
class TDCObjectList;
using TDCRelationList = TDCObjectList<TDCRelation>;

// Kind of a report column, by its dictionary domain.
enum TGRColumnKind : quint8 {
    ckOther = 0,
    ckText = 1,
    ckInteger = 2,
    ckDecimal = 3,
    ckDate = 4,
    ckImage = 5,
    ckMemo = 6,
};

// A column a report refers to: a dictionary column, or the calculated column
// of a query, with its place in a category tree and its field name in the
// query's result ("C" and its position, given when the SELECT is built).
class TGRMetaColumnInfo : public TGRObjectChild {
public:
    explicit TGRMetaColumnInfo(TGRObject* boss = nullptr);
    ~TGRMetaColumnInfo() override;

    TDCColumn* DictionaryColumn = nullptr;
    QString FieldAlias;
    bool Calculated = false;
    QString OwnText;

    // Owned: freeing the column info frees its node info.
    TGRNodeInfo* NodeInfo() const { return m_nodeInfo; }
    void SetNodeInfo(TGRNodeInfo* info);

    QString ColumnName() const;
    // "_CALCULATED" for a calculated column.
    QString TableName() const;
    QString Description() const;
    void SetDescription(const QString& text);
    int DisplayWidth() const;
    TGRColumnKind ColumnKind() const;
    TFieldType FieldType() const;
    TDCRelation* ForeignKey() const;
    bool IsFK() const;
    bool IsPK() const;
    TDCRelationList* TableRelations() const;

    // The kind of a dictionary domain type (0 CHAR ... 7 IMAGE).
    static TGRColumnKind KindOfDomainType(int domainType);

private:
    friend class TGRNodeInfo;
    TGRNodeInfo* m_nodeInfo = nullptr;
};

using TGRMetaColumnInfoList = TGRObjectChildList;

// The column info at an index of a list of them; nil for another object.
inline TGRMetaColumnInfo* ColumnInfoAt(const TGRObjectChildList* list, int index)
{
    return dynamic_cast<TGRMetaColumnInfo*>(list->GetItem(index));
}
