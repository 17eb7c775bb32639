/*
 * Moves an index's four fields to and from XML elements. SaveToProp takes a zero-based position,
 * which only feeds the fallback element name.
 */
#include "dcindex.h"

#include "dcxmlvalue.h"

TDCIndex::TDCIndex(TGRObject* boss) : TDCObjectChild(boss) {}

void TDCIndex::LoadFromProp(TGRXMLProp* prop)
{
    IndexName = DcXmlText(prop, QStringLiteral("IndexName"));
    Fields = DcXmlText(prop, QStringLiteral("Fields"));
    Unique = DcXmlBoolean(prop, QStringLiteral("Unique"));
    Descending = DcXmlBoolean(prop, QStringLiteral("Descending"));
}

void TDCIndex::SaveToProp(TGRXMLProp* parent, int position) const
{
    // Position 0 yields the fallback name Index1.
    TGRXMLProp* prop = DcXmlNode(parent, DcXmlElementName(IndexName, QStringLiteral("Index%1").arg(position + 1)));
    DcXmlSet(prop, QStringLiteral("IndexName"), QStringLiteral("String"), IndexName);
    DcXmlSet(prop, QStringLiteral("Fields"), QStringLiteral("String"), Fields);
    DcXmlSet(prop, QStringLiteral("Unique"), QStringLiteral("Boolean"), Unique);
    DcXmlSet(prop, QStringLiteral("Descending"), QStringLiteral("Boolean"), Descending);
}
