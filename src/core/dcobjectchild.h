#pragma once

#include "grobjectchild.h"

class TDCMetaManager;

// Base of the dictionary's objects: each one reaches the manager that holds it
// through its chain of Bosses.
class TDCObjectChild : public TGRObjectChild {
public:
    explicit TDCObjectChild(TGRObject* boss = nullptr);

    // The nearest Boss of class TDCMetaManager; nil for an object outside a manager.
    TDCMetaManager* GetManager() const;
};
