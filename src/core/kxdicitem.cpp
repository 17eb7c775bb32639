/*
 * TKxDicItem holds one column's validation rules, read from a kxDic row by LoadFromRow. Validate
 * then runs the checks in a fixed order: empty, range, list, unique and compare. Each failed check
 * becomes a line tagged with field name, display name and severity, and the lines are joined with
 * CRLF. The list supplies the table name, the key field, the validation query with the record
 * being checked and the unique query, whose connection the uniqueness query uses.
 */
#include "kxdicitem.h"

#include "fbstatement.h"
#include "kxdataset.h"
#include "kxdiclist.h"
#include "kxexception.h"
#include "kxfieldvalue.h"

#include <memory>

namespace kxdicitem {

// A missing column reads as empty text, which the parsers below turn into their default values.
QString RowText(const TKxClientDataSet& row, const char* column)
{
    TKxField* field = row.FindField(QLatin1String(column));
    return field ? field->AsString() : QString();
}

// A bound written as text compares as the field's own type when it converts
// ("10" against an integer compares as numbers); otherwise as texts.
int CompareWithBound(TKxField* field, const QVariant& bound)
{
    const QVariant value = field->Value();
    if (KxIsNull(bound) || bound.typeId() != QMetaType::QString)
        return KxCompareValues(value, bound);
    QVariant converted;
    try {
        converted = field->Coerce(bound);
    } catch (const EKxError&) {
        // When the bound does not convert to the field's type, the field's text is compared with
        // the bound instead; a null field stays null.
        return KxCompareValues(KxIsNull(value) ? value : QVariant(field->AsString()), bound);
    }
    return KxCompareValues(value, converted);
}

bool IsZeroTime(TKxField* field)
{
    // Midnight counts as zero.
    return field->AsTime() == QTime(0, 0);
}

bool IsZeroTimeStamp(TKxField* field)
{
    const TKxTimeStamp value = field->AsTimeStamp();
    // Only a timestamp on KxDayZero with no ticks counts as zero.
    return value.Date() == KxDayZero() && value.Ticks() == 0;
}

void CheckIdentifier(const QString& name)
{
    // Rows of kxDic are data: only plain identifiers may become part of the SQL.
    if (!FbIsIdentifier(name))
        throw EKxError(QStringLiteral("-TKxDicItem.ValidUnique: Nome de tabela ou coluna inválido: \"%1\".").arg(name));
}

} // namespace kxdicitem

TKxDicItem::TKxDicItem(TKxDicList* list, const QString& fieldName)
    : FieldName(fieldName), m_list(list)
{
}

TKxDicSeverity TKxDicItem::SeverityOf(const QString& text)
{
    // Only "E" and "W" count, in any case and with blanks around them; anything else turns the
    // check off.
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("E"))
        return kdsError;
    if (t == QLatin1String("W"))
        return kdsWarning;
    return kdsOff;
}

TKxDicRangeType TKxDicItem::RangeTypeOf(const QString& text)
{
    // Anything other than U or D, including empty text, checks both bounds.
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("U"))
        return krtUp;
    if (t == QLatin1String("D"))
        return krtDown;
    return krtBoth;
}

TKxDicCompareType TKxDicItem::CompareTypeOf(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    // Only the first letter counts. Empty text and unknown letters mean greater-than.
    switch (t.isEmpty() ? char16_t(0) : t.at(0).unicode()) {
    case 'D':
        return kctLess;
    case 'E':
        return kctEqual;
    case 'L':
        return kctLessEqual;
    case 'G':
        return kctGreaterEqual;
    default:
        return kctGreater;
    }
}

QString TKxDicItem::SeverityText(TKxDicSeverity severity)
{
    switch (severity) {
    case kdsError:
        return QStringLiteral("Error");
    case kdsWarning:
        return QStringLiteral("Warning");
    default:
        return QString();
    }
}

QString TKxDicItem::ErrorLine(const QString& message, const QString& fieldName, const QString& displayName,
                              TKxDicSeverity severity)
{
    // Example: "msg [PRECO,Preço,Error]". An off severity leaves the last slot empty.
    return message + QLatin1String(" [") + fieldName + QLatin1Char(',') + displayName + QLatin1Char(',') +
           SeverityText(severity) + QLatin1Char(']');
}

void TKxDicItem::LoadFromRow(const TKxClientDataSet& row)
{
    using kxdicitem::RowText;
    FieldName = RowText(row, "FIELDNAME").trimmed();
    DisplayName = RowText(row, "NAME").trimmed();
    Description = RowText(row, "DESCRIPTION");
    // A rule row without a required severity makes the column required.
    const QString empty = RowText(row, "CHECKEMPTY");
    CheckEmpty = empty.trimmed().isEmpty() ? kdsError : SeverityOf(empty);
    CheckUnique = SeverityOf(RowText(row, "CHECKUNIQUE"));
    CheckUniqueScope.clear();
    // Blank items are dropped, so "A,,B" gives A and B.
    for (const QString& column : RowText(row, "CHECKUNIQUESCOPE").split(QLatin1Char(','))) {
        if (!column.trimmed().isEmpty())
            CheckUniqueScope << column.trimmed();
    }
    CheckList = SeverityOf(RowText(row, "CHECKLIST"));
    CheckListValue = RowText(row, "CHECKLISTVALUE");
    CheckRange = SeverityOf(RowText(row, "CHECKRANGE"));
    CheckRangeType = RangeTypeOf(RowText(row, "CHECKRANGETYPE"));
    // The bounds stay as text so that CompareWithBound can convert them to the field's type at
    // check time.
    CheckStartRangeValue = QVariant(RowText(row, "CHECKSTARTRANGEVALUE").trimmed());
    CheckEndRangeValue = QVariant(RowText(row, "CHECKENDRANGEVALUE").trimmed());
    CheckCompare = SeverityOf(RowText(row, "CHECKCOMPARE"));
    CheckCompareField = RowText(row, "CHECKCOMPAREFIELD").trimmed();
    CheckCompareType = CompareTypeOf(RowText(row, "CHECKCOMPARETYPE"));
}

QString TKxDicItem::Line(const QString& message, TKxDicSeverity severity) const
{
    return ErrorLine(message, FieldName, DisplayName, severity);
}

QString TKxDicItem::Validate(TKxField* field) const
{
    QStringList lines;
    // An empty value returns its line alone, and the other checks are skipped.
    if (CheckEmpty != kdsOff && !ValidEmpty(field))
        return Line(DisplayName + QStringLiteral(", está vazio(a) ou zerado(a)."), CheckEmpty);
    const QString outOfRange = DisplayName + QStringLiteral(", está fora da faixa de valores permitidos.");
    if (CheckRange != kdsOff && !ValidRange(field))
        lines << Line(outOfRange, CheckRange);
    if (CheckList != kdsOff && !ValidList(field))
        lines << Line(outOfRange, CheckList);
    // Uniqueness is checked only when the list has a unique query, because ValidUnique takes that
    // query's connection.
    if (CheckUnique != kdsOff && m_list && m_list->UniqueQuery() && !ValidUnique(field))
        lines << Line(QStringLiteral("Existe outro ") + DisplayName + QStringLiteral(", com o mesmo valor já cadastrado."),
                      CheckUnique);
    if (CheckCompare != kdsOff && !ValidCompare(field)) {
        // The array is indexed by the compare-type value, so its order must follow the enum's
        // order.
        static const char* const relations[] = {"maior que", "menor que", "igual a", "menor ou igual a",
                                                "maior ou igual a"};
        lines << Line(DisplayName + QStringLiteral(", deve ser ") + QString::fromUtf8(relations[CheckCompareType]) +
                          QLatin1Char(' ') + CheckCompareField + QLatin1Char('.'),
                      CheckCompare);
    }
    // An empty string means every check passed.
    return lines.join(QLatin1String("\r\n"));
}

bool TKxDicItem::ValidEmpty(TKxField* field) const
{
    if (field->IsNull())
        return false;
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
        // Unlike IsFieldEmpty, blanks are not trimmed, so "  " counts as filled.
        return !field->AsString().isEmpty();
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return KxCompareValues(field->Value(), QVariant(0)) != 0;
    case ftTime:
        return !kxdicitem::IsZeroTime(field);
    case ftTimeStamp:
        return !kxdicitem::IsZeroTimeStamp(field);
    case ftDate:
        return !field->AsString().isEmpty();
    // Types not listed always count as filled.
    default:
        return true;
    }
}

bool TKxDicItem::ValidRange(TKxField* field) const
{
    using kxdicitem::CompareWithBound;
    switch (CheckRangeType) {
    case krtUp:
        // Up checks only the start bound and Down only the end bound.
        return CompareWithBound(field, CheckStartRangeValue) >= 0;
    case krtDown:
        return CompareWithBound(field, CheckEndRangeValue) <= 0;
    default:
        return CompareWithBound(field, CheckStartRangeValue) >= 0 && CompareWithBound(field, CheckEndRangeValue) <= 0;
    }
}

bool TKxDicItem::ValidList(TKxField* field) const
{
    // Only string fields are checked against the list. Empty text always fails.
    if (field->DataType() != ftString)
        return true;
    const QString text = field->AsString();
    return !text.isEmpty() && CheckListValue.contains(text);
}

bool TKxDicItem::ValidUnique(TKxField* field) const
{
    using kxdicitem::CheckIdentifier;
    const QString table = m_list->TableName().trimmed();
    if (table.isEmpty())
        throw EKxError(
            QStringLiteral("-TKxDicItem.ValidUnique: Não foi informado o nome da tablela para efetuação da checagem."));
    TKxDataSet* validQuery = m_list->ValidQuery();
    const QString fieldName = field->FieldName();
    const QString keyField = m_list->KeyFieldName().trimmed();
    CheckIdentifier(table);
    CheckIdentifier(fieldName);

    QString scope;
    for (const QString& column : CheckUniqueScope) {
        CheckIdentifier(column);
        scope += column + QLatin1String("=:") + column + QLatin1String(" and ");
    }
    QVariant keyValue;
    // The key value is read only while the validation query is editing. An inserted record has no
    // key, so every row with the same value counts.
    if (!keyField.isEmpty() && validQuery && validQuery->State() == dsEdit) {
        CheckIdentifier(keyField);
        keyValue = validQuery->FieldByName(keyField)->Value();
    }
    const bool hasKey = !KxIsNull(keyValue);
    // When the checked column is the key itself, the record cannot be excluded by its key.
    const bool excludeSelf = hasKey && keyField.compare(fieldName, Qt::CaseInsensitive) != 0;

    // Example with scope S: "Select * from T Where S=:S and K<>:K and F=:F".
    QString sql = QLatin1String("Select * from ") + table + QLatin1String(" Where ") + scope;
    if (excludeSelf)
        sql += keyField + QLatin1String("<>:") + keyField + QLatin1String(" and ");
    sql += fieldName + QLatin1String("=:") + fieldName;

    TKxDataSet* unique = m_list->UniqueQuery();
    // A query of its own on the unique query's connection: the given one keeps its SQL for its owner.
    auto query = std::make_unique<TKxDataSet>();
    query->Name = QStringLiteral("kxDicUnique");
    // The unique query is dereferenced here without a check, relying on Validate's guard. Its
    // connection is used, or else the list's.
    query->SetConnection(unique->Connection() ? unique->Connection() : m_list->Connection());
    query->SetCommandText(sql);
    for (const QString& column : CheckUniqueScope)
        query->SetParamByName(column, validQuery ? validQuery->FieldByName(column)->Value() : QVariant());
    if (excludeSelf)
        query->SetParamByName(keyField, keyValue);
    query->SetParamByName(fieldName, field->Value());
    query->Open();
    const int rows = query->RecordCount();
    query->Close();
    // The key column itself: the row being edited is one of the rows found.
    if (hasKey && !excludeSelf)
        return rows < 2;
    return rows == 0;
}

bool TKxDicItem::ValidCompare(TKxField* field) const
{
    TKxDataSet* validQuery = m_list ? m_list->ValidQuery() : nullptr;
    // Throws when no validation query is set, because the compare column is read from it.
    if (!validQuery)
        throw EKxError(QStringLiteral("-TKxDicItem.ValidCompare: Não foi informada a query de validação."));
    // The field is compared with another column of the same record.
    const int c = KxCompareValues(field->Value(), validQuery->FieldByName(CheckCompareField)->Value());
    switch (CheckCompareType) {
    case kctLess:
        return c < 0;
    case kctEqual:
        return c == 0;
    case kctLessEqual:
        return c <= 0;
    case kctGreaterEqual:
        return c >= 0;
    default:
        return c > 0;
    }
}
