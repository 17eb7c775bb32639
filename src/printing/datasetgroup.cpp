/*
 * Models a data-set group: a named list of data sets, each with its SQL and a list of fields that
 * pair a field name with a description. WriteXML builds DataSetGroup, DataSet, Fields and Field
 * elements, and ReadXML rebuilds the objects in the same nesting. FromXML parses a whole text and
 * replaces the group only after a trial read succeeds. TDataSetGroupManager lists the stored group
 * names from DATALOADERS and loads one group through FromXML.
 */
#include "datasetgroup.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "printxmlnode.h"

// ---------------------------------------------------------------- fields

TPrintXmlNode* TFieldSpecification::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = parent->AddChild(QStringLiteral("Field"));
    node->SetAttribute(QStringLiteral("FieldName"), GetFieldName());
    node->SetAttribute(QStringLiteral("Description"), Description);
    return node;
}

void TFieldSpecification::ReadXML(const TPrintXmlNode& node)
{
    SetFieldName(node.Attribute(QStringLiteral("FieldName")));
    Description = node.Attribute(QStringLiteral("Description"));
}

TFieldSpecification* TFieldSpecificationList::GetField(int index) const
{
    return static_cast<TFieldSpecification*>(GetItem(index));
}

int TFieldSpecificationList::IndexOfName(const QString& name) const
{
    // The search runs from the end, so among duplicate names the last one wins. Case is ignored,
    // and only the argument is trimmed, not the stored names.
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetField(i)->GetFieldName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TFieldSpecification* TFieldSpecificationList::AddNew()
{
    // The field is created with the list's owner as its boss and then added to the list.
    auto* field = new TFieldSpecification(Boss());
    TGRObjectChildList::Add(field);
    return field;
}

TFieldSpecification* TFieldSpecificationList::Add(const QString& fieldName, const QString& description)
{
    TFieldSpecification* field = AddNew();
    field->SetFieldName(fieldName);
    field->Description = description;
    return field;
}

TFieldSpecification* TFieldSpecificationList::FindByName(const QString& name) const
{
    const int index = IndexOfName(name);
    return index >= 0 ? GetField(index) : nullptr;
}

TFieldSpecification* TFieldSpecificationList::FindByDescription(const QString& description) const
{
    // The descriptions are compared untrimmed and ignoring case, and the last match wins.
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetField(i)->Description.compare(description, Qt::CaseInsensitive) == 0)
            return GetField(i);
    }
    return nullptr;
}

TPrintXmlNode* TFieldSpecificationList::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = parent->AddChild(QStringLiteral("Fields"));
    for (int i = 0; i < Count(); ++i)
        GetField(i)->WriteXML(node);
    return node;
}

void TFieldSpecificationList::ReadXML(const TPrintXmlNode& node)
{
    // Every child element is read as a field, whatever its name, and appended after any fields
    // already in the list.
    for (int i = 0; i < node.ChildCount(); ++i)
        AddNew()->ReadXML(*node.Child(i));
}

// ---------------------------------------------------------------- data sets

TDataSetSpecification::TDataSetSpecification(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_fields(new TFieldSpecificationList(this))
{
}

TDataSetSpecification::~TDataSetSpecification()
{
    // This frees the field list that the constructor created.
    delete m_fields;
}

TPrintXmlNode* TDataSetSpecification::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = parent->AddChild(QStringLiteral("DataSet"));
    node->SetAttribute(QStringLiteral("DataSetName"), GetName());
    node->SetAttribute(QStringLiteral("SQL"), SQL);
    m_fields->WriteXML(node);
    return node;
}

void TDataSetSpecification::ReadXML(const TPrintXmlNode& node)
{
    SetName(node.Attribute(QStringLiteral("DataSetName")));
    SQL = node.Attribute(QStringLiteral("SQL"));
    const TPrintXmlNode* fields = node.FindChild(QStringLiteral("Fields"));
    // A data set without a Fields child raises, naming the data set, after its name and SQL are
    // already set.
    if (!fields)
        throw EKxError(QStringLiteral("-O conjunto de dados \"%1\" não tem o elemento \"Fields\".").arg(GetName()));
    m_fields->ReadXML(*fields);
}

// ---------------------------------------------------------------- groups

TDataSetGroup::TDataSetGroup()
    : TGRObject(nullptr)
    , m_dataSets(new TGROwnedChildList(this))
{
}

TDataSetGroup::~TDataSetGroup()
{
    delete m_dataSets;
}

TDataSetSpecification* TDataSetGroup::GetDataSet(int index) const
{
    return static_cast<TDataSetSpecification*>(m_dataSets->GetItem(index));
}

TDataSetSpecification* TDataSetGroup::FindDataSet(const QString& name) const
{
    const int index = m_dataSets->IndexOfID(name);
    return index >= 0 ? GetDataSet(index) : nullptr;
}

TDataSetSpecification* TDataSetGroup::AddDataSet(const QString& name)
{
    auto* spec = new TDataSetSpecification(this);
    spec->SetName(name);
    m_dataSets->Add(spec);
    return spec;
}

void TDataSetGroup::ToXML(QString& text) const
{
    TPrintXmlNode document;
    WriteXML(&document);
    text = document.ToText();
}

QString TDataSetGroup::ToXML() const
{
    QString text;
    ToXML(text);
    return text;
}

void TDataSetGroup::FromXML(const QString& text)
{
    const std::unique_ptr<TPrintXmlNode> document = TPrintXmlNode::Parse(text);
    // Only a DataSetGroup element directly under the parsed document is accepted as the root.
    const TPrintXmlNode* root = document->FindChild(QStringLiteral("DataSetGroup"));
    if (!root)
        throw EKxError(QStringLiteral("-O texto não contém um grupo de dados (elemento \"DataSetGroup\")."));
    // Read apart first: a text that fails must not leave a half group behind.
    TDataSetGroup check;
    // The throwaway group raises on any bad data set before this group's own ReadXML clears its
    // data sets.
    check.ReadXML(*root);
    ReadXML(*root);
}

TPrintXmlNode* TDataSetGroup::WriteXML(TPrintXmlNode* parent) const
{
    TPrintXmlNode* node = parent->AddChild(QStringLiteral("DataSetGroup"));
    node->SetAttribute(QStringLiteral("Name"), GetName());
    for (int i = 0; i < DataSetCount(); ++i)
        GetDataSet(i)->WriteXML(node);
    return node;
}

void TDataSetGroup::ReadXML(const TPrintXmlNode& node)
{
    // Existing data sets are released first, so reading replaces the group's contents rather than
    // adding to them.
    m_dataSets->ReleaseAll();
    SetName(node.Attribute(QStringLiteral("Name")));
    for (int i = 0; i < node.ChildCount(); ++i)
        AddDataSet(QString())->ReadXML(*node.Child(i));
}

// ---------------------------------------------------------------- stored groups

std::unique_ptr<TKxDataSet> TDataSetGroupManager::OpenGroups(const QString& name)
{
    std::unique_ptr<TKxDataSet> dataSet;
    if (name.isEmpty()) {
        // An empty name lists every stored group's name.
        dataSet.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT NOME FROM DATALOADERS")));
    } else {
        // The name is compared upper-cased on both sides, so "vendas" finds the row named
        // "VENDAS".
        dataSet.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM DATALOADERS WHERE UPPER(NOME) = :NOME")));
        dataSet->SetParamByName(QStringLiteral("NOME"), name.toUpper());
    }
    dataSet->Open();
    return dataSet;
}

void TDataSetGroupManager::ListGroupNames(QStringList& strings)
{
    const std::unique_ptr<TKxDataSet> dataSet = OpenGroups(QString());
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        strings << dataSet->FieldByName(QStringLiteral("NOME"))->AsString();
}

void TDataSetGroupManager::LoadGroup(const QString& name, TDataSetGroup* group)
{
    const std::unique_ptr<TKxDataSet> dataSet = OpenGroups(name);
    // An empty name is refused, even though OpenGroups would list every row for it. When several
    // rows match apart from case, the XML comes from the row the data set stands on after Open.
    if (name.isEmpty() || dataSet->RecordCount() == 0)
        throw EKxError(QStringLiteral("-Grupo de dados \"%1\" não encontrado.").arg(name));
    // FromXML raises when the stored XML has no group root or a data set lacks its Fields element,
    // and in that case the group is left as it was.
    group->FromXML(dataSet->FieldByName(QStringLiteral("XML"))->AsString());
}
