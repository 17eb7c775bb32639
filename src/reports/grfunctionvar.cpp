/*
 * Looks a variable up by name and, when absent, adds one under the trimmed name holding Null.
 */
#include "grfunctionvar.h"

#include "grfunctionvalue.h"

TGRFunctionVar* TGRFunctionVarList::Get(const QString& name)
{
    if (TGRFunctionVar* found = Find(name))
        return found;
    auto* created = AddNew<TGRFunctionVar>();
    created->SetID(name.trimmed());
    created->Value = GRNull();
    return created;
}
