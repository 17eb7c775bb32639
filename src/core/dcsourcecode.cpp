/*
 * Reads and writes one source object, such as a trigger. Its scalar fields are stored as typed
 * elements. Its texts, one per server kind, are the children of a Sources element, and
 * TDCSourceCodeText loads and saves each one.
 */
#include "dcsourcecode.h"

#include "dcxmlvalue.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"

TDCSourceCode::TDCSourceCode(TGRObject* boss)
    : TDCObjectChild(boss), m_sources(std::make_unique<TDCSourceCodeTextList>(this))
{
}

TDCSourceCode::~TDCSourceCode() = default;

void TDCSourceCode::LoadFromProp(TGRXMLProp* prop)
{
    SourceName = DcXmlText(prop, QStringLiteral("SourceName"));
    // Integers are read as 64-bit values and narrowed to int.
    Type = static_cast<int>(DcXmlInteger(prop, QStringLiteral("Type")));
    SourceOrder = static_cast<int>(DcXmlInteger(prop, QStringLiteral("SourceOrder")));
    SysModule = static_cast<int>(DcXmlInteger(prop, QStringLiteral("SysModule")));
    Version = static_cast<int>(DcXmlInteger(prop, QStringLiteral("Version")));
    ObjectStatus = static_cast<int>(DcXmlInteger(prop, QStringLiteral("ObjectStatus")));
    UpdateUser = DcXmlText(prop, QStringLiteral("UpdateUser"));
    UpdateDate = DcXmlDateTime(prop, QStringLiteral("UpdateDate"));
    // The texts are cleared before reading, so loading twice does not duplicate them; a missing
    // Sources element leaves the list empty, and null children are skipped.
    m_sources->Clear();
    if (TGRXMLProp* sources = prop->FindProp(QStringLiteral("Sources"))) {
        for (int i = 0; i < sources->Children()->Count(); ++i) {
            if (TGRXMLProp* item = sources->Children()->GetItem(i))
                m_sources->AddItem()->LoadFromProp(item);
        }
    }
}

void TDCSourceCode::SaveToProp(TGRXMLProp* parent, int position) const
{
    const QString sInteger = QStringLiteral("Integer");
    // The element is named after SourceName, or SourceCodeN when the name is blank. The Sources
    // element is written even when there are no texts. Each text gets its index as its position,
    // giving Source1, Source2 and so on.
    TGRXMLProp* prop = DcXmlNode(parent, DcXmlElementName(SourceName, QStringLiteral("SourceCode%1").arg(position + 1)));
    DcXmlSet(prop, QStringLiteral("SourceName"), QStringLiteral("String"), SourceName);
    DcXmlSet(prop, QStringLiteral("Type"), sInteger, Type);
    DcXmlSet(prop, QStringLiteral("SourceOrder"), sInteger, SourceOrder);
    DcXmlSet(prop, QStringLiteral("SysModule"), sInteger, SysModule);
    DcXmlSet(prop, QStringLiteral("Version"), sInteger, Version);
    DcXmlSet(prop, QStringLiteral("ObjectStatus"), sInteger, ObjectStatus);
    DcXmlSet(prop, QStringLiteral("UpdateUser"), QStringLiteral("String"), UpdateUser);
    DcXmlSetDateTime(prop, QStringLiteral("UpdateDate"), UpdateDate);
    TGRXMLProp* sources = DcXmlNode(prop, QStringLiteral("Sources"));
    for (int i = 0; i < m_sources->Count(); ++i) {
        if (const TDCSourceCodeText* text = m_sources->Item(i))
            text->SaveToProp(sources, i);
    }
}
