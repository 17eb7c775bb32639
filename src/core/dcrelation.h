#pragma once

#include "dcobjectchild.h"
#include "dcobjectchildlist.h"

#include <QString>

class TGRXMLProp;

// A foreign key: Master_Table.Master_Column (the referencing side) points at
// Referenced_Table.Referenced_Column. Multi-column keys list their columns
// joined by ", ".
class TDCRelation : public TDCObjectChild {
public:
    explicit TDCRelation(TGRObject* boss = nullptr);

    QString Relation_Name;
    QString Master_Table;
    QString Master_Column;
    QString Referenced_Table;
    QString Referenced_Column;
    bool IsVirtual = false;
    bool DeleteCascade = false;

    void LoadFromProp(TGRXMLProp* prop);
    // Adds the relation's element under `parent`.
    void SaveToProp(TGRXMLProp* parent, int position) const;
};

using TDCRelationList = TDCObjectList<TDCRelation>;
