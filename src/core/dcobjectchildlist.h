#pragma once

#include "grobjectchildlist.h"

class TDCMetaManager;

// Base of the dictionary's lists; like its children, it reaches its manager
// through its chain of Bosses.
class TDCObjectChildList : public TGRObjectChildList {
public:
    explicit TDCObjectChildList(TGRObject* boss = nullptr);

    TDCMetaManager* GetManager() const;
};

// A dictionary list of one kind of child, created with the list as Boss.
template <class T>
class TDCObjectList : public TDCObjectChildList {
public:
    explicit TDCObjectList(TGRObject* boss = nullptr) : TDCObjectChildList(boss) {}

    // The child at the index; nil outside the list or for a child of another class.
    T* Item(int index) const
    {
        return index >= 0 && index < Count() ? dynamic_cast<T*>(GetItem(index)) : nullptr;
    }
    T* AddItem() { return AddNew<T>(); }
};
