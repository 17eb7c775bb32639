#pragma once

#include "grobject.h"
#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;
class TPrintXmlNode;

// A field of a group's query with the text the designer shows for it; the name lives in the ID.
class TFieldSpecification : public TGRObjectChild {
public:
    explicit TFieldSpecification(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    QString GetFieldName() const { return GetID(); }
    void SetFieldName(const QString& name) { SetID(name); }
    QString Description;

    virtual TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const;
    virtual void ReadXML(const TPrintXmlNode& node);
};

class TFieldSpecificationList : public TGRObjectChildList {
public:
    explicit TFieldSpecificationList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TFieldSpecification* GetField(int index) const;
    // Without regard to case, the last match; -1 when absent.
    int IndexOfName(const QString& name) const;
    TFieldSpecification* AddNew();
    TFieldSpecification* Add(const QString& fieldName, const QString& description);
    TFieldSpecification* FindByName(const QString& name) const;
    // The last field whose description equals the text without regard to case.
    TFieldSpecification* FindByDescription(const QString& description) const;

    virtual TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const;
    // Appends one field per child element.
    virtual void ReadXML(const TPrintXmlNode& node);
};

// One query of a group: its name (the ID, used by layout bands as their data
// set), the SELECT text with ":name" parameters, and its fields.
class TDataSetSpecification : public TGRObjectChild {
public:
    explicit TDataSetSpecification(TGRObject* boss = nullptr);
    ~TDataSetSpecification() override;

    QString GetName() const { return GetID(); }
    void SetName(const QString& name) { SetID(name); }
    QString SQL;
    TFieldSpecificationList* Fields() const { return m_fields; }
    TFieldSpecification* GetField(int index) const { return m_fields->GetField(index); }

    virtual TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const;
    virtual void ReadXML(const TPrintXmlNode& node);

private:
    TFieldSpecificationList* m_fields;
};

// The data side of a layout: a named, ordered list of queries.
class TDataSetGroup : public TGRObject {
public:
    TDataSetGroup();
    ~TDataSetGroup() override;

    QString GetName() const { return GetID(); }
    void SetName(const QString& name) { SetID(name); }
    TGRObjectChildList* DataSets() const { return m_dataSets; }
    int DataSetCount() const { return m_dataSets->Count(); }
    TDataSetSpecification* GetDataSet(int index) const;
    // Without regard to case, the last match; nil when absent.
    TDataSetSpecification* FindDataSet(const QString& name) const;
    TDataSetSpecification* AddDataSet(const QString& name);

    void ToXML(QString& text) const;
    QString ToXML() const;
    // Reads the text's top-level "DataSetGroup" element. A text that fails
    // leaves the group as it was.
    void FromXML(const QString& text);

    virtual TPrintXmlNode* WriteXML(TPrintXmlNode* parent) const;
    virtual void ReadXML(const TPrintXmlNode& node);

private:
    TGRObjectChildList* m_dataSets;
};

// The stored groups (table DATALOADERS), read only: the group editor writes them.
class TDataSetGroupManager final {
public:
    TDataSetGroupManager() = delete;

    // An open data set on the group of that name (without regard to case;
    // the name is bound, never pasted), or on every group's NOME when the
    // name is empty.
    static std::unique_ptr<TKxDataSet> OpenGroups(const QString& name);
    static void ListGroupNames(QStringList& strings);
    // Loads the stored group into `group`; a name without a row is refused
    // naming it, and the group stays as it was.
    static void LoadGroup(const QString& name, TDataSetGroup* group);
};
