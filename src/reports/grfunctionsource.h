/*
 * Holds the stored sources of report functions, each a name and its code, in a child list.
 * AddSource makes each item with the list's AddNew and fills it in. FindByName walks the list in
 * order and returns the first match, so when two sources share a name the earlier one wins.
 */
#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>

// The source of one stored function of the report language (GRFUNCTIONS).
class TGRFunctionSource final : public TGRObjectChild {
public:
    explicit TGRFunctionSource(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    QString Name;
    QString Code;
};

class TGRFunctionSourceList final : public TGRObjectChildList {
public:
    explicit TGRFunctionSourceList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRFunctionSource* Item(int index) const { return dynamic_cast<TGRFunctionSource*>(GetItem(index)); }
    // Without regard to case; nil when none.
    TGRFunctionSource* FindByName(const QString& name) const
    {
        for (int i = 0; i < Count(); ++i) {
            TGRFunctionSource* source = Item(i);
            // Only the wanted name is trimmed, so a stored name with blanks around it never
            // matches.
            if (source && source->Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return source;
        }
        return nullptr;
    }
    TGRFunctionSource* AddSource(const QString& name, const QString& code)
    {
        auto* source = AddNew<TGRFunctionSource>();
        source->Name = name;
        source->Code = code;
        return source;
    }
};
