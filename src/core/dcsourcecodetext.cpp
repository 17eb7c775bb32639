/*
 * Loads and saves one text of a source object, and converts its trigger kinds to and from the set
 * text kept in SourceDefs.
 */
#include "dcsourcecodetext.h"

#include "dcxmlvalue.h"

#include <QRegularExpression>

TDCSourceCodeText::TDCSourceCodeText(TGRObject* boss) : TDCObjectChild(boss) {}

void TDCSourceCodeText::LoadFromProp(TGRXMLProp* prop)
{
    const QString data = DcXmlText(prop, QStringLiteral("Data"));
    // An empty Data gives no lines rather than one empty line. CRLF, LF and CR all split lines,
    // and saving joins with LF, so "a\r\nb" is saved back as "a\nb".
    Lines = data.isEmpty() ? QStringList() : data.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    ServerType = static_cast<quint8>(DcXmlInteger(prop, QStringLiteral("ServerType")));
    TriggerKinds = DcTriggerKindsOf(DcXmlText(prop, QStringLiteral("SourceDefs")));
}

void TDCSourceCodeText::SaveToProp(TGRXMLProp* parent, int position) const
{
    TGRXMLProp* prop = DcXmlNode(parent, QStringLiteral("Source%1").arg(position + 1));
    DcXmlSet(prop, QStringLiteral("Data"), QStringLiteral("String"), Lines.join(QLatin1Char('\n')));
    DcXmlSet(prop, QStringLiteral("ServerType"), QStringLiteral("Integer"), ServerType);
    DcXmlSet(prop, QStringLiteral("SourceDefs"), QStringLiteral("String"), DcTriggerKindsText(TriggerKinds));
}

TDCTriggerKinds DcTriggerKindsOf(const QString& sourceDefs)
{
    TDCTriggerKinds kinds;
    // These are plain substring tests: "[csInsertTrigger,csDeleteTrigger]" gives tkInsert |
    // tkDelete, value 5; a text holding none of the names gives no kinds.
    if (sourceDefs.contains(QLatin1String("csInsertTrigger")))
        kinds |= tkInsert;
    if (sourceDefs.contains(QLatin1String("csUpdateTrigger")))
        kinds |= tkUpdate;
    if (sourceDefs.contains(QLatin1String("csDeleteTrigger")))
        kinds |= tkDelete;
    return kinds;
}

QString DcTriggerKindsText(TDCTriggerKinds kinds)
{
    QStringList names;
    if (kinds.testFlag(tkInsert))
        names << QStringLiteral("csInsertTrigger");
    if (kinds.testFlag(tkUpdate))
        names << QStringLiteral("csUpdateTrigger");
    if (kinds.testFlag(tkDelete))
        names << QStringLiteral("csDeleteTrigger");
    // No kinds gives "[]"; names always come in insert, update, delete order.
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}
