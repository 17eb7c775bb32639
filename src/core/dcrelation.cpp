/*
 * Reads and writes one foreign-key relation as a child element of a table's Relations element,
 * with one typed element for each field.
 */
#include "dcrelation.h"

#include "dcxmlvalue.h"

TDCRelation::TDCRelation(TGRObject* boss) : TDCObjectChild(boss) {}

void TDCRelation::LoadFromProp(TGRXMLProp* prop)
{
    // Missing elements leave the names empty and both flags false.
    Relation_Name = DcXmlText(prop, QStringLiteral("Relation_Name"));
    Master_Table = DcXmlText(prop, QStringLiteral("Master_Table"));
    Master_Column = DcXmlText(prop, QStringLiteral("Master_Column"));
    Referenced_Table = DcXmlText(prop, QStringLiteral("Referenced_Table"));
    Referenced_Column = DcXmlText(prop, QStringLiteral("Referenced_Column"));
    IsVirtual = DcXmlBoolean(prop, QStringLiteral("IsVirtual"));
    DeleteCascade = DcXmlBoolean(prop, QStringLiteral("DeleteCascade"));
}

void TDCRelation::SaveToProp(TGRXMLProp* parent, int position) const
{
    const QString sString = QStringLiteral("String");
    const QString sBoolean = QStringLiteral("Boolean");
    // The element is named after the relation, or RelationN when the name is blank, where N is
    // position + 1; an unnamed relation at position 0 gives Relation1.
    TGRXMLProp* prop = DcXmlNode(parent, DcXmlElementName(Relation_Name, QStringLiteral("Relation%1").arg(position + 1)));
    DcXmlSet(prop, QStringLiteral("Relation_Name"), sString, Relation_Name);
    DcXmlSet(prop, QStringLiteral("Master_Table"), sString, Master_Table);
    DcXmlSet(prop, QStringLiteral("Master_Column"), sString, Master_Column);
    DcXmlSet(prop, QStringLiteral("Referenced_Table"), sString, Referenced_Table);
    DcXmlSet(prop, QStringLiteral("Referenced_Column"), sString, Referenced_Column);
    DcXmlSet(prop, QStringLiteral("IsVirtual"), sBoolean, IsVirtual);
    DcXmlSet(prop, QStringLiteral("DeleteCascade"), sBoolean, DeleteCascade);
}
