/*
 * Finds a list's manager by walking its Boss chain on every call.
 */
#include "dcobjectchildlist.h"

#include "dcmetamanager.h"

TDCObjectChildList::TDCObjectChildList(TGRObject* boss) : TGRObjectChildList(boss) {}

TDCMetaManager* TDCObjectChildList::GetManager() const
{
    return FindBoss<TDCMetaManager>();
}
