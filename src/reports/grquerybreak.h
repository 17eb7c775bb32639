#pragma once

#include "grmetacolumninfo.h"
#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>
#include <memory>

class TGRQuery;
class TGRQueryBreak;
class TGRXMLProp;

// A column a query prints: a column of the category, or a calculated one whose
// expression names category columns by "@:" + column-info ID + ":" + text.
class TGRQueryColumn final : public TGRObjectChild {
public:
    explicit TGRQueryColumn(TGRObject* boss = nullptr);
    ~TGRQueryColumn() override;

    TGRMetaColumnInfo* Column() const { return m_column; }
    void SetColumn(TGRMetaColumnInfo* column) { m_column = column; }
    TGRQueryBreak* Break = nullptr;
    QString Equation;
    bool IsCalculated() const { return !Equation.isEmpty(); }
    // Makes the column calculated, with a column info of its own.
    void MakeCalculated(const QString& equation, const QString& description);

private:
    TGRMetaColumnInfo* m_column = nullptr;
    std::unique_ptr<TGRMetaColumnInfo> m_ownColumn;
};

// The data columns of a break (its additions and removals keep the query's
// union of columns), or that union itself (no break).
class TGRQueryColumnList final : public TGRObjectChildList {
public:
    explicit TGRQueryColumnList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRQueryBreak* Break() const { return m_break; }
    void SetBreak(TGRQueryBreak* value);
    TGRQueryColumn* AddColumn();
    TGRQueryColumn* Item(int index) const { return dynamic_cast<TGRQueryColumn*>(GetItem(index)); }
    // From the last column backwards; -1 when none shows the column info.
    int IndexOfColumn(const TGRMetaColumnInfo* column) const;
    TGRQueryColumn* FindByColumn(const TGRMetaColumnInfo* column) const;
    void SaveToXML(TGRXMLProp* element) const;
    // One data column per child; a plain one whose column the category does
    // not hold is dropped.
    void LoadFromXML(TGRXMLProp* element, TGRObjectChildList* columns);
    // Frees every column (each leaves the query's union too).
    void FreeAll();

protected:
    void DoAdd(int index) override;
    void DoDelete(int index) override;

private:
    TGRQuery* MasterQuery() const;
    TGRQueryBreak* m_break = nullptr;
};

// A group level of a query: the order columns it groups by and the columns it prints.
class TGRQueryBreak final : public TGRObjectChild {
public:
    explicit TGRQueryBreak(TGRObject* boss = nullptr);
    ~TGRQueryBreak() override;

    TGRMetaColumnInfoList* BreakColumns() const { return m_breakColumns.get(); }
    TGRQueryColumnList* DataColumns() const { return m_dataColumns.get(); }
    bool Checked = false;

private:
    std::unique_ptr<TGRMetaColumnInfoList> m_breakColumns;
    std::unique_ptr<TGRQueryColumnList> m_dataColumns;
};

class TGRQueryBreakList final : public TGRObjectChildList {
public:
    explicit TGRQueryBreakList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRQueryBreak* AddBreak() { return AddNew<TGRQueryBreak>(); }
    TGRQueryBreak* Item(int index) const { return dynamic_cast<TGRQueryBreak*>(GetItem(index)); }
    int CheckedCount() const;
    // The n-th checked break from 0; nil when there are fewer.
    TGRQueryBreak* CheckedBreak(int n) const;
    TGRQueryBreak* LastChecked() const;
    void SaveToXML(TGRXMLProp* element) const;
    void LoadFromXML(TGRXMLProp* element, TGRObjectChildList* columns);
    void FreeAll();
};

class TGRQueryOrderColumn final : public TGRObjectChild {
public:
    explicit TGRQueryOrderColumn(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    TGRMetaColumnInfo* Column = nullptr;
    // 0 ascending, 1 descending.
    quint8 Order = 0;
};

class TGRQueryOrderColumnList final : public TGRObjectChildList {
public:
    explicit TGRQueryOrderColumnList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRQueryOrderColumn* AddOrderColumn() { return AddNew<TGRQueryOrderColumn>(); }
    TGRQueryOrderColumn* Item(int index) const { return dynamic_cast<TGRQueryOrderColumn*>(GetItem(index)); }
    void SaveToXML(TGRXMLProp* element) const;
    void LoadFromXML(TGRXMLProp* element, TGRObjectChildList* columns);
};
