#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>
#include <QVariant>

// A variable of a report function (or a public one of the program): the ID
// is its trimmed name, matched without regard to case.
class TGRFunctionVar final : public TGRObjectChild {
public:
    explicit TGRFunctionVar(TGRObject* boss = nullptr) : TGRObjectChild(boss) {}
    QVariant Value;
};

class TGRFunctionVarList final : public TGRObjectChildList {
public:
    explicit TGRFunctionVarList(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRFunctionVar* Item(int index) const { return static_cast<TGRFunctionVar*>(GetItem(index)); }
    // Nil when there is no variable of the name.
    TGRFunctionVar* Find(const QString& name) const
    {
        const int index = IndexOfID(name);
        return index < 0 ? nullptr : Item(index);
    }
    // The variable of the name, made with a Null value when missing.
    TGRFunctionVar* Get(const QString& name);
    void SetValue(const QString& name, const QVariant& value) { Get(name)->Value = value; }
};
