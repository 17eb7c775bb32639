/*
 * Answers small questions to the database and copies record values between data sets. Table and
 * column names are checked with FbIsIdentifier before they are written into SQL text. Values are
 * bound as parameters named Valor0, Valor1 and so on, which UtilsCondition writes and UtilsOpen
 * fills by the same index. Values move between client data sets by field position, field name or
 * key columns, and packets are appended row by row. Column lists with quoted captions are split at
 * commas outside the quotes and reduced to names or captions.
 */
#include "kxdatautils.h"

#include "fbstatement.h"
#include "kxclientdataset.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"

#include <QLocale>

namespace {

// Stops the call with EKxError before a name that FbIsIdentifier refuses reaches the SQL text.
void UtilsCheckTable(const QString& table)
{
    if (!FbIsIdentifier(table))
        throw EKxError(QStringLiteral("Nome de tabela inválido: \"%1\".").arg(table));
}

// Checks each column and throws at the first bad one; an empty list passes.
void UtilsCheckColumns(const QStringList& columns)
{
    for (const QString& column : columns) {
        if (!FbIsIdentifier(column))
            throw EKxError(QStringLiteral("Nome de coluna inválido: \"%1\".").arg(column));
    }
}

// "COL0 = :Valor0 and COL1 = :Valor1 ..."
QString UtilsCondition(const QStringList& columns)
{
    // The parameter number is the column's index, so values must come in column order: {"A", "B"}
    // gives "A = :Valor0 and B = :Valor1". An empty list gives an empty string, so callers must
    // not add " Where " for it.
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i)
        parts << columns[i] + QStringLiteral(" = :Valor") + QString::number(i);
    return parts.join(QStringLiteral(" and "));
}

// A query on the given connection (the default one when nil), parameters set, opened.
std::unique_ptr<TKxDataSet> UtilsOpen(TKxConnection* connection, const QString& sql, const QVariantList& values)
{
    // The caller owns the returned query. It is opened only after every parameter is bound.
    auto query = std::make_unique<TKxDataSet>();
    query->SetConnection(connection ? connection : TKxConnection::GetDefault());
    query->SetCommandText(sql);
    // values[i] goes to Valor<i>, matching the numbering UtilsCondition used for the i-th column.
    for (int i = 0; i < values.size(); ++i)
        query->SetParamByName(QStringLiteral("Valor") + QString::number(i), values[i]);
    query->Open();
    return query;
}

bool UtilsRowExists(TKxConnection* connection, const QString& table, const QStringList& columns,
                    const QVariantList& values)
{
    UtilsCheckTable(table);
    UtilsCheckColumns(columns);
    // An empty column list would leave " Where " with no condition, so it is refused along with a
    // count mismatch.
    if (columns.isEmpty() || columns.size() != values.size())
        throw EKxError(QStringLiteral("Erro:RecordExists: Número dos valores incompatível com os campos!"));
    // For table T and columns A, B: "Select A, B From T Where A = :Valor0 and B = :Valor1".
    const QString sql = QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" From ")
                        + table + QStringLiteral(" Where ") + UtilsCondition(columns);
    // True as soon as one row matches; duplicates make no difference.
    return !UtilsOpen(connection, sql, values)->IsEmpty();
}

// The items of a column list, split at commas outside double quotes.
QStringList UtilsColumnItems(const QString& list)
{
    // Each double quote flips the quoted state and stays in the item. Example: `NOME "Nome,
    // completo", CODIGO` gives `NOME "Nome, completo"` and ` CODIGO`, untrimmed.
    QStringList items;
    QString item;
    bool quoted = false;
    for (const QChar c : list) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // Empty input gives no items. A trailing comma still adds an empty last item: "A," gives "A"
    // and "".
    if (!item.isEmpty() || !items.isEmpty())
        items << item;
    return items;
}

bool UtilsIsZero(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<TKxDecimal>())
        return value.value<TKxDecimal>().Units() == 0;
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().msecsSinceStartOfDay() == 0;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty();
    return value.toDouble() == 0;
}

} // namespace

bool RecordExists(TKxConnection* connection, const QString& table, const QStringList& columns,
                  const QVector<TKxField*>& fields)
{
    // A null field pointer contributes a null value, so the count check in UtilsRowExists still
    // lines columns and values up.
    QVariantList values;
    for (const TKxField* field : fields)
        values << (field ? field->Value() : QVariant());
    return UtilsRowExists(connection, table, columns, values);
}

bool RecordExistsByValues(TKxConnection* connection, const QString& table, const QStringList& columns,
                          const QVariantList& values)
{
    return UtilsRowExists(connection, table, columns, values);
}

QVariant KxLocateInfo(TKxConnection* connection, const QString& table, const QStringList& keyColumns,
                      const QVariantList& keyValues, const QStringList& resultColumns)
{
    // The counts are compared before any name is checked, so a mismatch is reported first.
    if (keyValues.size() != keyColumns.size())
        throw EKxError(QStringLiteral("Erro:KxLocateInfo: Número dos valores das chaves incompatíveis com Campos Chaves!"));
    UtilsCheckTable(table);
    UtilsCheckColumns(keyColumns);
    UtilsCheckColumns(resultColumns);
    // Without result columns the query counts the matching rows instead of reading them.
    const QString select = resultColumns.isEmpty() ? QStringLiteral(" count(*) ") : resultColumns.join(QStringLiteral(", "));
    QString sql = QStringLiteral("Select ") + select + QStringLiteral(" From ") + table;
    // With no key columns there is no condition, so the whole table is counted or its first row
    // read.
    if (!keyColumns.isEmpty())
        sql += QStringLiteral(" Where ") + UtilsCondition(keyColumns);
    const auto query = UtilsOpen(connection, sql, keyValues);
    if (query->IsEmpty())
        return QVariant();
    QVariantList result;
    if (resultColumns.isEmpty()) {
        // The count is the only answer there is: none found reads as no row.
        const qint64 count = query->Fields(0)->AsLargeInt();
        if (count == 0)
            return QVariant();
        result << count;
        return result;
    }
    // Only the first row is read, in result-column order, and the trailing null element gives the
    // list its extra slot.
    for (int i = 0; i < resultColumns.size(); ++i)
        result << query->Fields(i)->Value();
    result << QVariant();
    return result;
}

QVariant GetSQLValue(TKxConnection* connection, const QString& table, const QString& expression,
                     const QString& whereText)
{
    // Only the table name is checked; the expression and the where text go into the statement
    // exactly as given.
    UtilsCheckTable(table);
    const auto query = OpenSQL(QStringLiteral("SELECT ") + expression + QStringLiteral(" as Valor1 FROM ") + table
                               + QLatin1Char(' ') + whereText);
    if (query->IsEmpty())
        return QVariant();
    // The value is read through the alias Valor1 given in the SELECT.
    return query->FieldByName(QStringLiteral("Valor1"))->Value();
}

bool ExecuteSQL(const QString& sql)
{
    // The data set gives the text its program-wide form (dialect, case).
    const std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    // The data set's own connection is used when it has one, otherwise the default connection.
    TKxConnection* connection = query->Connection() ? query->Connection() : TKxConnection::GetDefault();
    QStringList names;
    // Named parameters are rewritten out of the text. Each name's value is then bound at its
    // position in the names list.
    const QString text = FbReplaceNamedParams(query->CommandText(), &names);
    QVariantList values;
    for (const QString& name : std::as_const(names))
        values << query->ParamByName(name);
    query->Trace(QLatin1String("Executando SQL [") + query->CommandText() + QLatin1Char(']'));
    // Preparing, binding and executing all happen inside the transaction callback. Anything thrown
    // there leaves ExecuteSQL, so true only means Execute returned.
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection->Database(), transaction);
        statement.Prepare(text);
        for (int i = 0; i < values.size(); ++i)
            statement.SetParam(i, values[i]);
        statement.Execute();
    });
    return true;
}

std::unique_ptr<TKxDataSet> OpenSQL(const QString& sql)
{
    // The caller owns the opened query.
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query;
}

QString GetMascaraProduto()
{
    const auto query = OpenSQL(QStringLiteral("SELECT MASCARAPRODUTO FROM CONFIGGERAL"));
    // No configuration row gives an empty mask; only the first row is read.
    if (query->IsEmpty())
        return QString();
    return query->FieldByName(QStringLiteral("MascaraProduto"))->AsString();
}

QString CliForFilter(bool onlyActive, int kind)
{
    // Only kind 1 selects clients; every other value falls through to the supplier condition.
    if (kind == 1)
        return onlyActive ? QStringLiteral("cliente = '1' And Situacao = 'A'") : QStringLiteral("cliente = '1' ");
    return onlyActive ? QStringLiteral("fornecedor = '1'  And Situacao = 'A'") : QStringLiteral("fornecedor = '1' ");
}

void SetDataSetsActive(const QVector<TKxClientDataSet*>& dataSets, bool open)
{
    if (open) {
        for (TKxClientDataSet* dataSet : dataSets) {
            if (dataSet && !dataSet->Active())
                dataSet->Open();
        }
        return;
    }
    // Walking the list backwards closes later entries before earlier ones.
    for (auto it = dataSets.crbegin(); it != dataSets.crend(); ++it) {
        if (*it && (*it)->Active())
            (*it)->Close();
    }
}

void ReopenByPK(TKxDataSet* dataSet)
{
    // The primary-key field is required; a data set without one throws with its name.
    const TKxField* pk = dataSet->PKField();
    if (!pk)
        throw EKxError(QStringLiteral("%1: a consulta não tem campo chave para ser reaberta.").arg(dataSet->Name));
    // The key is read before Close, while the current record is still there, and it is taken as a
    // 64-bit integer.
    const qint64 key = pk->AsLargeInt();
    dataSet->Close();
    dataSet->SetParamByIndex(0, key);
    dataSet->Open();
}

QString FieldAsStrOrZero(TKxClientDataSet* dataSet, const QString& fieldName)
{
    // The field must exist, since its pointer is used unchecked. A null field reads as "0" instead
    // of an empty string.
    const TKxField* field = dataSet->FieldByName(fieldName);
    return field->IsNull() ? QStringLiteral("0") : field->AsString();
}

bool IsFieldEmpty(const TKxField* field)
{
    // A missing field and a null value both count as empty. Strings are trimmed, so "   " is
    // empty.
    if (!field || field->IsNull())
        return true;
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
        return field->AsString().trimmed().isEmpty();
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftTime:
        // Numbers and times go through UtilsIsZero, so 0, 0.00 and 00:00 all count as empty.
        return UtilsIsZero(field->Value());
    case ftDate:
    case ftTimeStamp:
        return field->DisplayText().trimmed().isEmpty();
    // Types not listed, such as blobs, always count as empty.
    default:
        return true;
    }
}

QVariantList GetRecordValues(const TKxClientDataSet* dataSet)
{
    const int count = dataSet->FieldCount();
    QVariantList values;
    values.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        const TKxField* field = dataSet->Fields(i);
        // Read-only fields are stored as null. SetRecordValues skips read-only fields, so those
        // nulls are never written back.
        values << (field->ReadOnly ? QVariant() : field->Value());
    }
    // The extra trailing null is the element beyond the last field.
    values << QVariant();
    return values;
}

void SetRecordValues(TKxClientDataSet* dataSet, const QVariantList& values)
{
    // The shorter length wins. Five fields with the six-element list from GetRecordValues set the
    // five fields; a shorter list leaves the remaining fields as they were.
    const int count = qMin(dataSet->FieldCount(), int(values.size()));
    for (int i = 0; i < count; ++i) {
        TKxField* field = dataSet->Fields(i);
        if (!field->ReadOnly)
            field->SetValue(values[i]);
    }
}

void CopyRecordValues(TKxClientDataSet* source, TKxClientDataSet* target, bool copyKeys)
{
    // A target already being edited or inserted receives the values in place; otherwise a new
    // record is appended.
    if (target->State() != dsEdit && target->State() != dsInsert)
        target->Append();
    for (int i = 0; i < source->FieldCount(); ++i) {
        const TKxField* from = source->Fields(i);
        TKxField* to = target->FindField(from->FieldName());
        if (!to)
            continue;
        // Key fields are recognised only by a PK_ prefix in any case; a key named otherwise is
        // copied regardless of copyKeys.
        if (!copyKeys && from->FieldName().startsWith(QLatin1String("PK_"), Qt::CaseInsensitive))
            continue;
        to->SetValue(from->Value());
    }
    // Posting at the end lets any error from the target's post reach the caller after every field
    // has been set.
    target->Post();
}

void LoadClientDataSetFrom(TKxClientDataSet* dataSet, const QString& packet, const QString& fileName)
{
    // The data set is opened first because EmptyDataSet works on an open data set.
    if (!dataSet->Active())
        dataSet->Open();
    dataSet->EmptyDataSet();
    // The packet loads into a local data set, and its rows are then appended to the target by
    // field name.
    TKxClientDataSet source;
    if (!packet.isEmpty())
        TKxDataPacket::LoadFromText(&source, packet);
    else
        TKxDataPacket::LoadFromFile(&source, fileName);
    // Controls stay disabled during the copy. The catch re-enables them before rethrowing, so a
    // failed row does not leave them disabled.
    dataSet->DisableControls();
    try {
        for (source.First(); !source.Eof(); source.Next()) {
            dataSet->Append();
            for (int i = 0; i < source.FieldCount(); ++i) {
                const TKxField* from = source.Fields(i);
                dataSet->FieldByName(from->FieldName())->SetValue(from->Value());
            }
            dataSet->Post();
        }
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

void GetKxBookMark(TKxClientDataSet* dataSet, const QStringList& keyFields, TKxBookMark& bookmark)
{
    // Resetting first makes sure nothing from an earlier bookmark survives when this one turns out
    // invalid.
    bookmark = TKxBookMark();
    bookmark.DataSet = dataSet;
    bookmark.KeyFields = keyFields;
    // A missing, closed or empty data set gives an invalid bookmark with no key values.
    bookmark.Valid = dataSet && dataSet->Active() && !dataSet->IsEmpty();
    if (!bookmark.Valid)
        return;
    for (const QString& name : keyFields)
        bookmark.KeyValues << dataSet->FieldByName(name)->Value();
}

void GotoKxBookMark(const TKxBookMark& bookmark)
{
    TKxClientDataSet* dataSet = bookmark.DataSet;
    if (!bookmark.Valid || !dataSet || !dataSet->Active() || dataSet->State() != dsBrowse)
        return;
    // Fields are looked up once by name before the scan rather than on every record.
    QVector<const TKxField*> fields;
    for (const QString& name : bookmark.KeyFields)
        fields << dataSet->FieldByName(name);
    // A linear scan from the first record that stops on the first record whose values all match.
    // If none matches, the data set is left at Eof.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        bool same = true;
        for (int i = 0; i < fields.size() && same; ++i)
            same = KxSameValue(fields[i]->Value(), bookmark.KeyValues.value(i));
        if (same)
            return;
    }
}

void SaveDebugScript(TKxDataSet* dataSet)
{
    Q_UNUSED(dataSet);
}

QString ColumnNamesOf(const QString& list)
{
    QStringList names;
    // The name is the text before the first quote, trimmed: `NOME "Nome do cliente", CODIGO` gives
    // "NOME,CODIGO".
    for (const QString& item : UtilsColumnItems(list)) {
        const int quote = item.indexOf(QLatin1Char('"'));
        names << (quote < 0 ? item : item.left(quote)).trimmed();
    }
    return names.join(QLatin1Char(','));
}

QString ColumnCaptionsOf(const QString& list)
{
    QStringList captions;
    // The caption is the text between the first two quotes; without a closing quote the whole item
    // is kept. The example gives "Nome do cliente,CODIGO".
    for (const QString& item : UtilsColumnItems(list)) {
        const int open = item.indexOf(QLatin1Char('"'));
        const int close = open < 0 ? -1 : item.indexOf(QLatin1Char('"'), open + 1);
        if (open >= 0 && close > open)
            captions << item.mid(open + 1, close - open - 1).trimmed();
        else
            captions << item.trimmed();
    }
    return captions.join(QLatin1Char(','));
}
