#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class TGRXMLProp;

// Reading and writing the values of the dictionary's XML documents. A missing
// element reads as empty text, 0 or false.
QString DcXmlText(TGRXMLProp* parent, const QString& name);
qint64 DcXmlInteger(TGRXMLProp* parent, const QString& name);
bool DcXmlBoolean(TGRXMLProp* parent, const QString& name);
double DcXmlFloat(TGRXMLProp* parent, const QString& name);
// A date-time kept as a Float of days since 30/12/1899; invalid when 0 or missing.
QDateTime DcXmlDateTime(TGRXMLProp* parent, const QString& name);

// The child of that name, made (as an inner node) when missing.
TGRXMLProp* DcXmlNode(TGRXMLProp* parent, const QString& name);
void DcXmlSet(TGRXMLProp* parent, const QString& name, const QString& valueType, const QVariant& value);
void DcXmlSetDateTime(TGRXMLProp* parent, const QString& name, const QDateTime& value);
// A name that can be an element of its own: the name itself, or `fallback`
// when it is empty.
QString DcXmlElementName(const QString& name, const QString& fallback);
