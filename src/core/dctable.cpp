/*
 * Holds one table's dictionary description and converts it to and from an XML document.
 * LoadFromXML parses the text and hands the first element to LoadFromProp. LoadFromProp empties
 * and refills the columns, relations, indices, triggers and dependent names, and SaveToXML writes
 * the same layout back. Relations of other tables that reference this table are not in the
 * document: GetDependentRelations reads them once from Firebird's system tables through the meta
 * manager, and GetIndexFields turns each constraint's index into its column list.
 */
#include "dctable.h"

#include "dcmetamanager.h"
#include "dcxmlvalue.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxexception.h"

#include <QStringList>

namespace {

// The children of the named element, an empty loop when it is missing.
template <class F>
void DcTableForEachChild(TGRXMLProp* parent, const QString& name, F&& work)
{
    TGRXMLProp* list = parent->FindProp(name);
    if (!list)
        return;
    // Null children are skipped, so the callback always receives an element.
    for (int i = 0; i < list->Children()->Count(); ++i) {
        if (TGRXMLProp* item = list->Children()->GetItem(i))
            work(item);
    }
}

} // namespace

// Every list is created once and owned here. Loading only empties and refills the lists, so the
// pointers returned by Columns() and the other getters stay the same across loads.
TDCTable::TDCTable(TGRObject* boss)
    : TDCObjectChild(boss),
      m_columns(std::make_unique<TDCColumnList>(this)),
      m_relations(std::make_unique<TDCRelationList>(this)),
      m_indices(std::make_unique<TDCIndexList>(this)),
      m_triggers(std::make_unique<TDCSourceCodeList>(QStringLiteral("Triggers"), this)),
      m_dependents(std::make_unique<TGRValues>(this)),
      m_dependentRelations(std::make_unique<TDCRelationList>(this)),
      m_fixedData(std::make_unique<TKxClientDataSet>())
{
}

TDCTable::~TDCTable() = default;

void TDCTable::LoadFromXML(const QString& text)
{
    TGRXMLReader reader;
    // With create-on-seek set, the reader makes any element it is asked for that is missing. An
    // empty text leaves ROOT without children, and the object is then left as it was.
    reader.SetCreateOnSeek(true);
    reader.SetXMLText(text);
    reader.SetActive(true);
    TGRXMLProp* table = reader.GetRoot()->Children()->GetItem(0);
    if (table)
        LoadFromProp(table);
}

void TDCTable::LoadFromProp(TGRXMLProp* prop)
{
    // Example: an element named CLIENTES whose TableName child is blank keeps the name CLIENTES; a
    // non-blank stored name wins.
    TableName = prop->Name();
    const QString storedName = DcXmlText(prop, QStringLiteral("TableName"));
    if (!storedName.trimmed().isEmpty())
        TableName = storedName;
    Description = DcXmlText(prop, QStringLiteral("Description"));
    Alias = DcXmlText(prop, QStringLiteral("Alias"));
    VirtualTable = DcXmlBoolean(prop, QStringLiteral("VirtualTable"));
    SysModule = static_cast<int>(DcXmlInteger(prop, QStringLiteral("SysModule")));
    Version = static_cast<int>(DcXmlInteger(prop, QStringLiteral("Version")));
    ObjectStatus = static_cast<int>(DcXmlInteger(prop, QStringLiteral("ObjectStatus")));
    UpdateUser = DcXmlText(prop, QStringLiteral("UpdateUser"));
    UpdateDate = DcXmlDateTime(prop, QStringLiteral("UpdateDate"));
    FixedDataLoadInCreate = DcXmlBoolean(prop, QStringLiteral("FixedDataLoadInCreate"));

    // The key-column reference is dropped before the columns are cleared, so it cannot point into
    // the old list.
    m_columns->SetPKColumn(nullptr);
    m_columns->Clear();
    DcTableForEachChild(prop, QStringLiteral("Columns"), [this](TGRXMLProp* item) {
        m_columns->AddItem()->LoadFromProp(item);
    });
    m_relations->Clear();
    DcTableForEachChild(prop, QStringLiteral("Relations"), [this](TGRXMLProp* item) {
        m_relations->AddItem()->LoadFromProp(item);
    });
    m_indices->Clear();
    DcTableForEachChild(prop, QStringLiteral("Indices"), [this](TGRXMLProp* item) {
        m_indices->AddItem()->LoadFromProp(item);
    });
    m_triggers->Clear();
    DcTableForEachChild(prop, QStringLiteral("Triggers"), [this](TGRXMLProp* item) {
        m_triggers->AddItem()->LoadFromProp(item);
    });
    m_dependents->Clear();
    // Each child of Dependents contributes its String value as one name, and the element names
    // themselves are ignored. The dependent relations read from the server are not touched by a
    // load.
    DcTableForEachChild(prop, QStringLiteral("Dependents"), [this](TGRXMLProp* item) {
        m_dependents->Add(item->GetTypedValue(QStringLiteral("String")).toString());
    });
}

QString TDCTable::SaveToXML() const
{
    const QString sString = QStringLiteral("String");
    const QString sInteger = QStringLiteral("Integer");
    const QString sBoolean = QStringLiteral("Boolean");

    TGRXMLReader reader;
    reader.SetActive(true);
    // The table element is named after TableName, or "Table" when the name is blank. Each list is
    // written as one element with a child per item, passing the item's index as its position.
    TGRXMLProp* table = DcXmlNode(reader.GetRoot(), DcXmlElementName(TableName, QStringLiteral("Table")));
    DcXmlSet(table, QStringLiteral("TableName"), sString, TableName);
    DcXmlSet(table, QStringLiteral("Description"), sString, Description);
    DcXmlSet(table, QStringLiteral("Alias"), sString, Alias);
    DcXmlSet(table, QStringLiteral("VirtualTable"), sBoolean, VirtualTable);
    DcXmlSet(table, QStringLiteral("SysModule"), sInteger, SysModule);
    DcXmlSet(table, QStringLiteral("Version"), sInteger, Version);
    DcXmlSet(table, QStringLiteral("ObjectStatus"), sInteger, ObjectStatus);
    DcXmlSet(table, QStringLiteral("UpdateUser"), sString, UpdateUser);
    DcXmlSetDateTime(table, QStringLiteral("UpdateDate"), UpdateDate);
    DcXmlSet(table, QStringLiteral("FixedDataLoadInCreate"), sBoolean, FixedDataLoadInCreate);

    TGRXMLProp* columns = DcXmlNode(table, QStringLiteral("Columns"));
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->Item(i)->SaveToProp(columns, i);
    TGRXMLProp* relations = DcXmlNode(table, QStringLiteral("Relations"));
    for (int i = 0; i < m_relations->Count(); ++i)
        m_relations->Item(i)->SaveToProp(relations, i);
    TGRXMLProp* indices = DcXmlNode(table, QStringLiteral("Indices"));
    for (int i = 0; i < m_indices->Count(); ++i)
        m_indices->Item(i)->SaveToProp(indices, i);
    TGRXMLProp* triggers = DcXmlNode(table, QStringLiteral("Triggers"));
    for (int i = 0; i < m_triggers->Count(); ++i)
        m_triggers->Item(i)->SaveToProp(triggers, i);
    TGRXMLProp* dependents = DcXmlNode(table, QStringLiteral("Dependents"));
    for (int i = 0; i < m_dependents->Count(); ++i) {
        const QString name = m_dependents->GetValue(i).toString();
        // Each dependent becomes an element named by its own value, or DependentN (1-based) when
        // the value is blank.
        DcXmlSet(dependents, DcXmlElementName(name, QStringLiteral("Dependent%1").arg(i + 1)), sString, name);
    }
    return reader.GetXMLText();
}

TDCRelationList* TDCTable::GetDependentRelations()
{
    // The flag is set only at the end of a complete read, so a throw leaves it unset and the next
    // call reads again.
    if (!m_dependentsLoaded)
        LoadRelationDependents();
    return m_dependentRelations.get();
}

void TDCTable::LoadRelationDependents()
{
    TDCMetaManager* manager = GetManager();
    if (!manager) {
        throw EKxError(QStringLiteral("Meta Manager não definido! (%1,%2)")
                           .arg(QStringLiteral("TDCTable"), QStringLiteral("LoadRelationDepndents")));
    }
    // Firebird's system tables; the other servers are not reached on this platform.
    std::unique_ptr<TKxDataSet> query = manager->NewQuery(QStringLiteral(
        "SELECT REFC.RDB$UPDATE_RULE REFC_UPDATE_RULE, REFC.RDB$DELETE_RULE REFC_DELETE_RULE,"
        "   RELC1.RDB$RELATION_NAME RELC1_RELATION_NAME, RELC2.RDB$RELATION_NAME RELC2_RELATION_NAME,"
        "   RELC1.RDB$INDEX_NAME RELC1_INDEX_NAME, RELC1.RDB$CONSTRAINT_NAME RELC1_CONSTRAINT_NAME,"
        "   RELC2.RDB$INDEX_NAME RELC2_INDEX_NAME"
        " FROM RDB$REF_CONSTRAINTS REFC, RDB$RELATION_CONSTRAINTS RELC1, RDB$RELATION_CONSTRAINTS RELC2"
        " WHERE RELC2.RDB$RELATION_NAME = :TableName"
        "   AND RELC1.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"
        "   AND REFC.RDB$CONST_NAME_UQ = RELC2.RDB$CONSTRAINT_NAME"
        "   AND REFC.RDB$CONSTRAINT_NAME = RELC1.RDB$CONSTRAINT_NAME"
        "   AND (RELC2.RDB$CONSTRAINT_TYPE = 'UNIQUE' OR RELC2.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY')"
        " ORDER BY RELC1.RDB$RELATION_NAME, RELC1.RDB$CONSTRAINT_NAME"));
    // RELC2 is this table's primary-key or unique constraint, and REFC links it to each foreign
    // key RELC1 that references it, giving one row per foreign key. Firebird stores unquoted names
    // in upper case, so the name is trimmed and upper-cased before it is matched.
    query->SetParamByName(QStringLiteral("TableName"), TableName.trimmed().toUpper());
    query->Open();

    // The list is emptied only after the query has opened, so a failing open leaves the previous
    // relations in place.
    m_dependentRelations->Clear();
    for (query->First(); !query->Eof(); query->Next()) {
        // Text columns of the system tables come back padded with spaces, so every value is
        // trimmed.
        const auto text = [&query](const char* field) {
            return query->FieldByName(QLatin1String(field))->AsString().trimmed();
        };
        // Each row becomes a relation whose master is the referencing table and whose referenced
        // side is this table; each side's columns take one extra query per row.
        TDCRelation* relation = m_dependentRelations->AddItem();
        relation->Relation_Name = text("RELC1_CONSTRAINT_NAME");
        relation->Master_Table = text("RELC1_RELATION_NAME");
        relation->Referenced_Table = text("RELC2_RELATION_NAME");
        relation->Master_Column = GetIndexFields(text("RELC1_INDEX_NAME"));
        relation->Referenced_Column = GetIndexFields(text("RELC2_INDEX_NAME"));
        relation->IsVirtual = false;
        // DeleteCascade is true only for the rule CASCADE, whatever the letter case.
        relation->DeleteCascade = text("REFC_DELETE_RULE").toUpper() == QLatin1String("CASCADE");
    }
    m_dependentsLoaded = true;
}

QString TDCTable::GetIndexFields(const QString& indexName) const
{
    TDCMetaManager* manager = GetManager();
    if (!manager) {
        throw EKxError(QStringLiteral("Meta Manager não definido! (%1,%2)")
                           .arg(QStringLiteral("TDCTable"), QStringLiteral("GetIndexFields")));
    }
    std::unique_ptr<TKxDataSet> query = manager->NewQuery(QStringLiteral(
        "SELECT * FROM RDB$INDEX_SEGMENTS SEG WHERE SEG.RDB$INDEX_NAME = :INDEXNAME"
        " ORDER BY SEG.RDB$FIELD_POSITION"));
    // The index name is trimmed but not upper-cased; it is used as it came from the system tables.
    query->SetParamByName(QStringLiteral("INDEXNAME"), indexName.trimmed());
    query->Open();
    QStringList fields;
    // Segments come back in key order: segments A and B give "A, B", and an unknown index gives an
    // empty text.
    for (query->First(); !query->Eof(); query->Next())
        fields << query->FieldByName(QStringLiteral("RDB$FIELD_NAME"))->AsString().trimmed();
    return fields.join(QStringLiteral(", "));
}
