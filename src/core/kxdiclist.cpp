/*
 * Loads the kxDic rules of one table into one item per column and checks the current row of the
 * validation data set against them. LoadDictionary clears the items, then creates or reuses an
 * item for each row with a non-blank FIELDNAME and hands that row to it. ValidRecord walks the
 * fields of the validation data set in order and joins the text that ValidField returns for each
 * one. Lookups by field name ignore case and surrounding blanks, so Add never creates two items
 * for the same column.
 */
#include "kxdiclist.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"

TKxDicList::TKxDicList(TKxConnection* connection)
    : m_connection(connection ? connection : TKxConnection::GetDefault())
{
}

TKxDicList::~TKxDicList() = default;

void TKxDicList::LoadDictionary()
{
    if (m_tableName.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-TKxDicList.LoadDictionary: Nome da tabela não informado"));
    Clear();
    TKxDataSet query;
    query.Name = QStringLiteral("kxDic");
    query.SetConnection(m_connection);
    query.SetCommandText(QStringLiteral("Select * from kxDic where Upper(TableName)=:TableName order by pk_kxDic"));
    // The name is trimmed and upper-cased to match the Upper(TableName) of the query. Rules are
    // therefore found whatever case the table name has in kxDic.
    query.SetParamByName(QStringLiteral("TableName"), m_tableName.trimmed().toUpper());
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        const QString fieldName = query.FieldByName(QStringLiteral("FIELDNAME"))->AsString().trimmed();
        if (fieldName.isEmpty())
            continue;
        // A later row of the same column overwrites the earlier rules.
        Add(fieldName)->LoadFromRow(query);
    }
    query.Close();
}

QString TKxDicList::ValidField(const QString& fieldName)
{
    if (!m_validQuery)
        throw EKxError(QStringLiteral("-TKxDicList.ValidField: não foi informada a query de validação"));
    // Rules run only while a row is being inserted or when an open, non-empty data set is on a
    // row. Otherwise no rule is checked and the result is empty.
    const bool onRow = m_validQuery->State() == dsInsert || (m_validQuery->Active() && !m_validQuery->IsEmpty());
    if (!onRow)
        return QString();
    TKxDicItem* item = Find(fieldName);
    if (!item)
        return QString();
    return item->Validate(m_validQuery->FieldByName(fieldName));
}

QString TKxDicList::ValidRecord()
{
    if (!m_validQuery)
        throw EKxError(QStringLiteral("-TKxDicList.ValidField: não foi informada a query de validação"));
    QStringList texts;
    for (int i = 0; i < m_validQuery->FieldCount(); ++i) {
        const QString text = ValidField(m_validQuery->Fields(i)->FieldName());
        if (!text.isEmpty())
            texts << text;
    }
    // A field whose rules all pass adds nothing, so the text has no blank lines. It is empty when
    // every field passes.
    return texts.join(QLatin1String("\r\n"));
}

TKxDicItem* TKxDicList::Add(const QString& fieldName)
{
    if (TKxDicItem* existing = Find(fieldName))
        return existing;
    // The name is stored trimmed, matching the trimming in Find.
    m_items.push_back(std::make_unique<TKxDicItem>(this, fieldName.trimmed()));
    return m_items.back().get();
}

TKxDicItem* TKxDicList::Find(const QString& fieldName) const
{
    const QString name = fieldName.trimmed();
    for (const auto& item : m_items) {
        if (item->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}

TKxDicItem* TKxDicList::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

void TKxDicList::Clear()
{
    m_items.clear();
}
