/*
 * Holds a query condition's column, options and values, writes it to an XML property tree and
 * rebuilds parameter lists from one. Loading finds the condition column by ID among the category
 * columns. It finds description columns by table and column name through the metadata. A parameter
 * left without a condition column is dropped, and a Type that is not an integer raises.
 */
#include "grqueryparam.h"

#include "grmetadata.h"
#include "grvalues.h"
#include "grxmlutil.h"
#include "kxexception.h"

TGRQueryParam::TGRQueryParam(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_values(std::make_unique<TGRValues>(this))
    , m_descCols(std::make_unique<TGRMetaColumnInfoList>(this))
{
}

TGRQueryParam::~TGRQueryParam()
{
    // Description columns are released from their list rather than deleted.
    m_descCols->ReleaseAll();
}

QString TGRQueryParam::ValueText(int index) const
{
    // Negative or past-the-end indexes give an empty text.
    if (index < 0 || index >= m_values->Count())
        return QString();
    return m_values->GetValue(index).toString();
}

QString TGRQueryParam::GetDisplayText(const QString& indexText) const
{
    if (indexText.isEmpty())
        return QString();
    // The whole text is converted, so "1" gives the second value; a text such as "1x" fails to
    // convert, becomes 0 and gives the first.
    if (indexText.at(0).isDigit())
        return ValueText(indexText.toInt());
    switch (ParamType) {
    case 0:
        return ValueText(0);
    case 1:
        // With a single value held, the second end shows empty.
        return ValueText(0) + QStringLiteral(" a ") + ValueText(1);
    case 2: {
        QStringList textos;
        for (int i = 0; i < m_values->Count(); ++i)
            textos << ValueText(i);
        return textos.join(QStringLiteral(", "));
    }
    default:
        return QString();
    }
}

void TGRQueryParam::SaveToXML(TGRXMLProp* parent) const
{
    TGRXMLProp* element = grxml::Force(parent, GetID());
    grxml::Write(element, QStringLiteral("ID"), GetID());
    grxml::Write(element, QStringLiteral("Caption"), Caption);
    grxml::Write(element, QStringLiteral("Type"), QString::number(ParamType));
    grxml::Write(element, QStringLiteral("Fixed"), Fixed ? QStringLiteral("1") : QStringLiteral("0"));
    grxml::Write(element, QStringLiteral("Null"), Null ? QStringLiteral("1") : QStringLiteral("0"));
    grxml::Write(element, QStringLiteral("DateOption"), QString::number(DateOption));
    grxml::Write(element, QStringLiteral("CondictionType"), QString::number(CondictionType));
    grxml::Write(element, QStringLiteral("CheckNullValues"), grxml::BoolText(CheckNullValues), QStringLiteral("Boolean"));
    // Without a condition column no Column values are written, and LoadFromXML then drops the
    // parameter.
    if (Column) {
        grxml::Write(element, QStringLiteral("Column.ID"), Column->GetID());
        grxml::Write(element, QStringLiteral("Column.TableName"), Column->TableName());
        grxml::Write(element, QStringLiteral("Column.ColumnName"), Column->ColumnName());
    }
    TGRXMLProp* desc = grxml::Force(element, QStringLiteral("DescCols"));
    for (int i = 0; i < m_descCols->Count(); ++i) {
        TGRMetaColumnInfo* column = ColumnInfoAt(m_descCols.get(), i);
        TGRXMLProp* item = grxml::Force(desc, column->GetID());
        grxml::Write(item, QStringLiteral("TableName"), column->TableName());
        grxml::Write(item, QStringLiteral("ColumnName"), column->ColumnName());
    }
    TGRXMLProp* values = grxml::Force(element, QStringLiteral("Values"));
    // Values go out as Value0, Value1 and so on, each with its text in StringValue; loading reads
    // them back in child order.
    for (int i = 0; i < m_values->Count(); ++i)
        grxml::Write(grxml::Force(values, QStringLiteral("Value") + QString::number(i)), QStringLiteral("StringValue"),
                     ValueText(i));
}

void TGRQueryParamList::SaveToXML(TGRXMLProp* element) const
{
    for (int i = 0; i < Count(); ++i)
        Item(i)->SaveToXML(element);
}

void TGRQueryParamList::LoadFromXML(TGRXMLProp* element, TGRMetaData* metaData, TGRObjectChildList* columns)
{
    for (int i = 0; i < grxml::ChildCount(element); ++i) {
        TGRXMLProp* item = grxml::Child(element, i);
        if (!item)
            continue;
        TGRQueryParam* param = AddParam();
        param->SetID(grxml::Text(item, QStringLiteral("ID")));
        param->Caption = grxml::Text(item, QStringLiteral("Caption"));
        bool ok = false;
        const QString tipo = grxml::Text(item, QStringLiteral("Type"));
        // Surrounding spaces are allowed. An empty or non-numeric Type such as "x" deletes the
        // half-read parameter and raises, which ends the whole load.
        param->ParamType = quint8(tipo.trimmed().toInt(&ok));
        if (!ok) {
            delete param;
            throw EKxError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(tipo));
        }
        param->Fixed = grxml::Flag(item, QStringLiteral("Fixed"));
        param->DateOption = quint8(grxml::Integer(item, QStringLiteral("DateOption")));
        param->Null = grxml::Flag(item, QStringLiteral("Null"));
        param->CheckNullValues = grxml::Flag(item, QStringLiteral("CheckNullValues"));
        param->CondictionType = quint8(grxml::Integer(item, QStringLiteral("CondictionType")));
        // A missing Column element, a null columns list or an unknown ID leave Column null; the
        // parameter is then deleted and skipped without an error.
        if (item->FindProp(QStringLiteral("Column")) && columns) {
            const int index = columns->IndexOfID(grxml::Text(item, QStringLiteral("Column.ID")));
            if (index >= 0)
                param->Column = ColumnInfoAt(columns, index);
        }
        if (!param->Column) {
            delete param;
            continue;
        }
        TGRXMLProp* desc = item->FindProp(QStringLiteral("DescCols"));
        // With no metaData, no description columns are read, and a name pair the metadata does not
        // know is skipped. Each found info takes the element's name, the ID it was saved under, as
        // its ID.
        for (int d = 0; d < grxml::ChildCount(desc) && metaData; ++d) {
            TGRXMLProp* col = grxml::Child(desc, d);
            if (TGRMetaColumnInfo* info = metaData->FindColumn(grxml::Text(col, QStringLiteral("TableName")),
                                                               grxml::Text(col, QStringLiteral("ColumnName")))) {
                info->SetID(col->Name());
                param->DescCols()->Add(info);
            }
        }
        TGRXMLProp* values = item->FindProp(QStringLiteral("Values"));
        for (int v = 0; v < grxml::ChildCount(values); ++v)
            param->Values()->Add(grxml::Text(grxml::Child(values, v), QStringLiteral("StringValue")));
    }
}
