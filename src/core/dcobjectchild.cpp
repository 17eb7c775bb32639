#include "dcobjectchild.h"

#include "dcmetamanager.h"

TDCObjectChild::TDCObjectChild(TGRObject* boss) : TGRObjectChild(boss) {}

TDCMetaManager* TDCObjectChild::GetManager() const
{
    // Not cached: a child may be moved under another list, and the Boss chain
    // is only a few steps long.
    return FindBoss<TDCMetaManager>();
}
