#pragma once

#include "grxmlprop.h"
#include "grxmlproplist.h"

#include <QString>

// Small readers and writers of the report definitions' property trees.
namespace grxml {

// The child at the dotted path, created when missing.
inline TGRXMLProp* Force(TGRXMLProp* parent, const QString& path)
{
    return parent->SeekPath(path, true);
}

inline void Write(TGRXMLProp* parent, const QString& path, const QString& value,
                  const QString& valueType = QStringLiteral("String"))
{
    Force(parent, path)->SetTypedValue(valueType, value);
}

// The value text at the path; empty when absent.
inline QString Text(TGRXMLProp* parent, const QString& path)
{
    TGRXMLProp* prop = parent ? parent->FindProp(path) : nullptr;
    return prop ? prop->Value() : QString();
}

inline bool Flag(TGRXMLProp* parent, const QString& path)
{
    bool value = false;
    return TGRXMLProp::TextToBool(Text(parent, path).trimmed(), &value) && value;
}

// 0 when absent or not a number.
inline int Integer(TGRXMLProp* parent, const QString& path)
{
    return Text(parent, path).trimmed().toInt();
}

inline QString BoolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

inline int ChildCount(TGRXMLProp* prop)
{
    return prop ? prop->Children()->Count() : 0;
}

inline TGRXMLProp* Child(TGRXMLProp* prop, int index)
{
    return prop->Children()->GetItem(index);
}

} // namespace grxml
