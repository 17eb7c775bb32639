#pragma once

#include "grobjectchild.h"

#include <QList>
#include <QString>
#include <functional>

// Creates a child of a class chosen at run time, with the given Boss.
using TGRObjectChildFactory = std::function<TGRObjectChild*(TGRObject* boss)>;

// An ordered list of children that may share them with other lists. Clearing
// or destroying the list frees a child only when no other list still holds it;
// Remove never frees (the caller owns a removed child that no list holds).
// A list is itself a child, so lists can hold lists. Destroying a list
// notifies no one: its handlers may belong to an owner that is going away.
class TGRObjectChildList : public TGRObjectChild {
public:
    using TIndexEvent = std::function<void(int index)>;

    explicit TGRObjectChildList(TGRObject* boss = nullptr);
    ~TGRObjectChildList() override;

    // Appends and returns the new index; nil is ignored (-1).
    int Add(TGRObjectChild* child);
    int AddUnique(TGRObjectChild* child);
    void Merge(const TGRObjectChildList* other);
    TGRObjectChild* AddNew(const TGRObjectChildFactory& factory);
    template <class T>
    T* AddNew()
    {
        T* child = new T(this);
        Add(child);
        return child;
    }

    void Remove(TGRObjectChild* child);
    void RemoveAll();
    void ReleaseAll();
    void Clear() { ReleaseAll(); }

    // Asked in every walk over a business object's tables and rules: the
    // check's call is spent only on an index outside the list.
    TGRObjectChild* GetItem(int index) const
    {
        if (index < 0 || index >= m_items.size())
            CheckIndex(index);
        return m_items.at(index);
    }
    int Count() const { return m_items.size(); }
    const QList<TGRObjectChild*>& Items() const { return m_items; }
    int IndexOf(const TGRObjectChild* child) const;
    // Last child whose ID equals the trimmed text, whatever the case; -1 when none.
    int IndexOfID(const QString& id) const;
    TGRObjectChild* FindByID(const QString& id) const;

    void Exchange(int i, int j);
    // Puts `child` at the index without notifying and returns the child it
    // replaced, which is no longer held by this list (not freed).
    TGRObjectChild* Replace(int index, TGRObjectChild* child);

    void SetOnAdd(TIndexEvent handler) { m_onAdd = std::move(handler); }
    void SetOnDelete(TIndexEvent handler) { m_onDelete = std::move(handler); }
    void SetOnChange(TIndexEvent handler) { m_onChange = std::move(handler); }

protected:
    virtual void DoAdd(int index);
    virtual void DoDelete(int index);
    virtual void DoChange(int index);

private:
    void CheckIndex(int index) const;

    QList<TGRObjectChild*> m_items;
    TIndexEvent m_onAdd;
    TIndexEvent m_onDelete;
    TIndexEvent m_onChange;
};

// A child list that belongs to one owner object, which deletes it; see
// TGRObjectChild::KeptByOwner.
class TGROwnedChildList final : public TGRObjectChildList {
public:
    explicit TGROwnedChildList(TGRObject* owner)
        : TGRObjectChildList(owner)
    {
        SetKeptByOwner(true);
    }
};
