#pragma once

#include "grobject.h"
#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class TDataSetGroup;
class TFbDatabase;
class TFbTransaction;
class TDataSetSpecification;
class TKxDataSet;

// What the data merge reads of an open group: the data sets by name, and the
// current one's rows and fields. Every method but SelectDataSet acts on the
// data set selected last; with none selected (an unknown name) they refuse
// naming the data set asked for.
class IDataSetGroupLoader {
public:
    virtual ~IDataSetGroupLoader() = default;
    virtual void SelectDataSet(const QString& name) = 0;
    virtual QStringList GetDataSetNames() const = 0;
    virtual int RecordCount() const = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0;
    virtual void SetRecNo(int recNo) = 0;
    virtual QStringList GetFieldNames() const = 0;
    virtual void GetFieldValue(const QString& fieldName, QVariant& value) const = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual int Next() = 0;
    virtual TKxDataSet* GetDataSet() const = 0;
};

// A parameter shared by the group's queries; the name lives in the ID.
class TDataLoaderParam : public TGRObjectChild {
public:
    explicit TDataLoaderParam(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    QString Name() const { return GetID(); }
    QVariant Value;
};

class TDataLoaderParamList : public TGRObjectChildList {
public:
    explicit TDataLoaderParamList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TDataLoaderParam* GetParam(int index) const;
    // Without regard to case; nil when absent.
    TDataLoaderParam* FindParam(const QString& name) const;
};

// One query of the group, opened on the default connection in a read-only
// transaction of its own. The text must be one SELECT: anything else is
// refused naming the data set before it reaches the server.
class TDataLoader : public TGRObjectChild {
public:
    explicit TDataLoader(TDataSetSpecification* spec);
    ~TDataLoader() override;

    QString GetName() const { return GetID(); }
    TDataSetSpecification* Spec() const { return m_spec; }
    TKxDataSet* DataSet() const { return m_dataSet.get(); }
    TDataLoaderParamList* Params() const { return m_params; }

    // Closes, takes every parameter's value from the loader parameter of the same name, opens.
    void Reopen();
    QVariant FieldValue(const QString& name) const;

private:
    TDataSetSpecification* m_spec;
    std::unique_ptr<TKxDataSet> m_dataSet;
    TDataLoaderParamList* m_params;
};

class TDataLoaderList : public TGRObjectChildList {
public:
    explicit TDataLoaderList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TDataLoader* GetLoader(int index) const;
    TDataLoader* AddLoader(TDataSetSpecification* spec);
};

// Opens every query of a group with one shared set of parameter values (for a
// note: its key) and serves the open data sets to the merge. The group must
// outlive it. Callers keep it through a shared pointer (the merge holds one).
class TDataSetGroupLoader : public TGRObject, public IDataSetGroupLoader {
public:
    explicit TDataSetGroupLoader(TDataSetGroup* group);
    ~TDataSetGroupLoader() override;
    static std::shared_ptr<TDataSetGroupLoader> Create(TDataSetGroup* group);

    TDataLoaderList* Loaders() const { return m_loaders; }
    // Each name once, in order of first appearance across the group's queries.
    TDataLoaderParamList* Params() const { return m_params; }
    int CurrentIndex() const { return m_currentIndex; }

    // Values by position of Params; more values than parameters is refused.
    void SetParamValues(const QVariantList& values);
    void Open();

    void SelectDataSet(const QString& name) override;
    QStringList GetDataSetNames() const override;
    int RecordCount() const override;
    bool Eof() const override;
    int RecNo() const override;
    void SetRecNo(int recNo) override;
    QStringList GetFieldNames() const override;
    void GetFieldValue(const QString& fieldName, QVariant& value) const override;
    void First() override;
    void Last() override;
    int Next() override;
    TKxDataSet* GetDataSet() const override;

private:
    void MergeParams();
    // Opens every query with `transaction` shared by them (none: each its own).
    void OpenIn(TFbDatabase* database, TFbTransaction* transaction);
    TKxDataSet* Current() const;

    TDataLoaderList* m_loaders;
    TDataLoaderParamList* m_params;
    int m_currentIndex = -1;
    QString m_selectedName;
    int m_selectedAmong = -1;  // loaders there were at the last selection
};
