/*
 * Models a column of a dictionary table and moves it to and from a property tree. The key flag
 * lives in m_isPK and is mirrored on the owning TDCColumnList through RecordAsPK. SetIsPK refuses
 * a change once the column is in production, while LoadFromProp sets the flag without that check.
 * DomainInfo, Table and FKInfo reach the domain list, the owning table and its relations through
 * the boss chain and the manager.
 */
#include "dccolumn.h"

#include "dccolumnlist.h"
#include "dcdomainlist.h"
#include "dcmetamanager.h"
#include "dcrelation.h"
#include "dctable.h"
#include "dcxmlvalue.h"
#include "kxexception.h"

TDCColumn::TDCColumn(TGRObject* boss) : TDCObjectChild(boss) {}

void TDCColumn::SetIsPK(bool value)
{
    // The same value returns first, so setting a production column's key flag to what it already
    // is raises nothing.
    if (value == m_isPK)
        return;
    if (InProduction) {
        throw EKxError(QStringLiteral("Coluna %1 já está em produção! Não é permitido alterar a Coluna PK.")
                           .arg(ColumnName));
    }
    RecordAsPK(value);
}

void TDCColumn::RecordAsPK(bool value)
{
    m_isPK = value;
    // True makes this column the list's key column. False clears the list's key only when it was
    // this column. Example: with A as key, B->RecordAsPK(false) leaves A as key, while
    // B->RecordAsPK(true) makes B the list's key. Outside a list, only the flag changes.
    if (auto* list = FindBoss<TDCColumnList>())
        list->SetPKColumn(value ? this : (list->PKColumn() == this ? nullptr : list->PKColumn()));
}

TDCDomain* TDCColumn::DomainInfo() const
{
    TDCMetaManager* manager = GetManager();
    // No manager means no domain list, so the answer is nullptr.
    return manager ? manager->Domains()->FindByName(Domain) : nullptr;
}

TDCTable* TDCColumn::Table() const
{
    return FindBoss<TDCTable>();
}

TDCRelation* TDCColumn::FKInfo() const
{
    TDCTable* table = Table();
    if (!table)
        return nullptr;
    // Both sides are trimmed and upper-cased, so " cliente " matches "CLIENTE"; the first matching
    // relation wins.
    const QString tableName = table->TableName.trimmed().toUpper();
    const QString columnName = ColumnName.trimmed().toUpper();
    TDCRelationList* relations = table->Relations();
    for (int i = 0; i < relations->Count(); ++i) {
        TDCRelation* relation = relations->Item(i);
        if (relation && relation->Master_Table.trimmed().toUpper() == tableName
            && relation->Master_Column.trimmed().toUpper() == columnName)
            return relation;
    }
    return nullptr;
}

void TDCColumn::LoadFromProp(TGRXMLProp* prop)
{
    Order = static_cast<int>(DcXmlInteger(prop, QStringLiteral("Order")));
    ColumnName = DcXmlText(prop, QStringLiteral("ColumnName"));
    Domain = DcXmlText(prop, QStringLiteral("Domain"));
    Description = DcXmlText(prop, QStringLiteral("Description"));
    Length = static_cast<int>(DcXmlInteger(prop, QStringLiteral("Length")));
    Decimals = static_cast<int>(DcXmlInteger(prop, QStringLiteral("Decimals")));
    Default = DcXmlText(prop, QStringLiteral("Default"));
    IsNull = DcXmlBoolean(prop, QStringLiteral("IsNull"));
    // Loading is no change of key: the production rule does not apply.
    RecordAsPK(DcXmlBoolean(prop, QStringLiteral("IsPK")));
    IsFK = DcXmlBoolean(prop, QStringLiteral("IsFK"));
    ValidEmpty = DcXmlBoolean(prop, QStringLiteral("ValidEmpty"));
    ColumnHint = DcXmlText(prop, QStringLiteral("ColumnHint"));
    InProduction = DcXmlBoolean(prop, QStringLiteral("InProduction"));
}

void TDCColumn::SaveToProp(TGRXMLProp* parent, int position) const
{
    const QString sString = QStringLiteral("String");
    const QString sInteger = QStringLiteral("Integer");
    const QString sBoolean = QStringLiteral("Boolean");
    // The second argument is numbered from 1: position 0 gives "Column1".
    TGRXMLProp* prop = DcXmlNode(parent, DcXmlElementName(ColumnName, QStringLiteral("Column%1").arg(position + 1)));
    DcXmlSet(prop, QStringLiteral("Order"), sInteger, Order);
    DcXmlSet(prop, QStringLiteral("ColumnName"), sString, ColumnName);
    DcXmlSet(prop, QStringLiteral("Domain"), sString, Domain);
    DcXmlSet(prop, QStringLiteral("Description"), sString, Description);
    DcXmlSet(prop, QStringLiteral("Length"), sInteger, Length);
    DcXmlSet(prop, QStringLiteral("Decimals"), sInteger, Decimals);
    DcXmlSet(prop, QStringLiteral("Default"), sString, Default);
    DcXmlSet(prop, QStringLiteral("IsNull"), sBoolean, IsNull);
    // Writes the stored flag, the same one RecordAsPK sets on load.
    DcXmlSet(prop, QStringLiteral("IsPK"), sBoolean, m_isPK);
    DcXmlSet(prop, QStringLiteral("IsFK"), sBoolean, IsFK);
    DcXmlSet(prop, QStringLiteral("ValidEmpty"), sBoolean, ValidEmpty);
    DcXmlSet(prop, QStringLiteral("ColumnHint"), sString, ColumnHint);
    DcXmlSet(prop, QStringLiteral("InProduction"), sBoolean, InProduction);
}
