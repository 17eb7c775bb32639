/*
 * Maps the dictionary's typed XML elements to Qt values and back. Readers look up a child by name
 * and convert its typed value; writers find or create the child and set a typed value on it.
 */
#include "dcxmlvalue.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "kxdateutils.h"

namespace {

QVariant DcXmlValueOf(TGRXMLProp* parent, const QString& name, const QString& valueType)
{
    // A null parent or a missing child gives an invalid QVariant, which converts to empty text, 0,
    // 0.0 or false.
    TGRXMLProp* prop = parent ? parent->FindProp(name) : nullptr;
    return prop ? prop->GetTypedValue(valueType) : QVariant();
}

} // namespace

QString DcXmlText(TGRXMLProp* parent, const QString& name)
{
    return DcXmlValueOf(parent, name, QStringLiteral("String")).toString();
}

qint64 DcXmlInteger(TGRXMLProp* parent, const QString& name)
{
    return DcXmlValueOf(parent, name, QStringLiteral("Integer")).toLongLong();
}

bool DcXmlBoolean(TGRXMLProp* parent, const QString& name)
{
    return DcXmlValueOf(parent, name, QStringLiteral("Boolean")).toBool();
}

double DcXmlFloat(TGRXMLProp* parent, const QString& name)
{
    return DcXmlValueOf(parent, name, QStringLiteral("Float")).toDouble();
}

QDateTime DcXmlDateTime(TGRXMLProp* parent, const QString& name)
{
    const double serial = DcXmlFloat(parent, name);
    // A serial of 0 reads as an invalid date-time. DcXmlSetDateTime writes 0.0 for an invalid
    // value, so an unset date survives a save and a load.
    return serial == 0 ? QDateTime() : KxSerialToDateTime(serial);
}

TGRXMLProp* DcXmlNode(TGRXMLProp* parent, const QString& name)
{
    return parent->Children()->FindOrCreate(name, QStringLiteral("None"), true);
}

void DcXmlSet(TGRXMLProp* parent, const QString& name, const QString& valueType, const QVariant& value)
{
    TGRXMLProp* prop = parent->Children()->FindOrCreate(name, valueType, true);
    prop->SetTypedValue(valueType, value);
}

void DcXmlSetDateTime(TGRXMLProp* parent, const QString& name, const QDateTime& value)
{
    DcXmlSet(parent, name, QStringLiteral("Float"), value.isValid() ? KxDateTimeToSerial(value) : 0.0);
}

QString DcXmlElementName(const QString& name, const QString& fallback)
{
    // Example: "  CLIENTES " gives "CLIENTES", while a name of only spaces gives the fallback.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}
