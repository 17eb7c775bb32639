#pragma once

#include "grmetacolumninfo.h"
#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>
#include <memory>

class TGRMetaData;
class TGRValues;
class TGRXMLProp;

// A condition of a query (or a fixed one of its category) on one column:
// a single value (0), a range (1) or a list of values (2).
class TGRQueryParam final : public TGRObjectChild {
public:
    explicit TGRQueryParam(TGRObject* boss = nullptr);
    ~TGRQueryParam() override;

    // Not owned: a column of the category.
    TGRMetaColumnInfo* Column = nullptr;
    QString Caption;
    quint8 ParamType = 0;
    bool Fixed = false;
    TGRValues* Values() const { return m_values.get(); }
    // Only informative: asked and printed, never a condition.
    bool Null = false;
    // Date columns: 0 a full date, 1 a month (mm/yyyy), 2 a year.
    quint8 DateOption = 0;
    TGRMetaColumnInfoList* DescCols() const { return m_descCols.get(); }
    bool CheckNullValues = false;
    // 0 " = ", 1 " < ", 2 " <= ", 3 " > ", 4 " >= ".
    quint8 CondictionType = 0;

    // The value text at a position (an index text starting with a digit), or
    // the values as the parameter's type shows them; "" for an empty index.
    QString GetDisplayText(const QString& indexText) const;
    // The value at the position as text; "" past the last one.
    QString ValueText(int index) const;

    void SaveToXML(TGRXMLProp* parent) const;

private:
    std::unique_ptr<TGRValues> m_values;
    std::unique_ptr<TGRMetaColumnInfoList> m_descCols;
};

class TGRQueryParamList final : public TGRObjectChildList {
public:
    explicit TGRQueryParamList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRQueryParam* AddParam() { return AddNew<TGRQueryParam>(); }
    TGRQueryParam* Item(int index) const { return dynamic_cast<TGRQueryParam*>(GetItem(index)); }
    void SaveToXML(TGRXMLProp* element) const;
    // One parameter per child element, resolved against the category's columns;
    // one left without a column is dropped.
    void LoadFromXML(TGRXMLProp* element, TGRMetaData* metaData, TGRObjectChildList* columns);
};
