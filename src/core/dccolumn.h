#pragma once

#include "dcobjectchild.h"

#include <QString>

class TDCDomain;
class TDCRelation;
class TDCTable;
class TGRXMLProp;

// A column of a dictionary table, bound to a domain by name.
class TDCColumn : public TDCObjectChild {
public:
    explicit TDCColumn(TGRObject* boss = nullptr);

    QString ColumnName;
    QString Domain;
    QString Description;
    int Length = 0;
    int Decimals = 0;
    QString Default;
    bool IsNull = false;
    bool IsFK = false;
    QString ColumnHint;
    bool ValidEmpty = false;
    int Order = 0;
    bool InProduction = false;

    bool IsPK() const { return m_isPK; }
    // Records the column as its list's key column. A column already in
    // production keeps its key flag: throws EKxError.
    void SetIsPK(bool value);

    // The domain named by Domain in the manager's list; nil without one.
    TDCDomain* DomainInfo() const;
    // The table that holds the column; nil outside one.
    TDCTable* Table() const;
    // The relation of the table that goes out from this column; nil when none.
    TDCRelation* FKInfo() const;

    void LoadFromProp(TGRXMLProp* prop);
    void SaveToProp(TGRXMLProp* parent, int position) const;

private:
    void RecordAsPK(bool value);

    bool m_isPK = false;
};
