/*
 * Turns a report parameter's column into what the parameter form and the processor need: an edit
 * mask chosen by the date option, a SELECT DISTINCT that lists candidate values with their
 * descriptions, and the match of "TABLE.COLUMN=value" presets. Every table and column name is
 * checked as an identifier before it is written into SQL.
 */
#include "grparamrules.h"

#include "dcrelation.h"
#include "grmetacolumninfo.h"
#include "grmetadata.h"
#include "grqueryparam.h"
#include "grvalues.h"
#include "kxexception.h"
#include "kxtextutils.h"

#include <QStringList>

namespace {

bool IsDateParam(const TGRQueryParam* param)
{
    // False for a null parameter and for one without a column.
    return param && param->Column && param->Column->ColumnKind() == ckDate;
}

// A name the search writes into its statement, refused when it is not an identifier.
QString CheckedName(const TGRQueryParam* param, const QString& name)
{
    // The name is trimmed before the check and returned trimmed, while the refusal quotes it as
    // given.
    const QString trimmed = name.trimmed();
    if (!GRIsIdentifier(trimmed))
        throw EKxError(QStringLiteral("-A pesquisa do parâmetro \"%1\" não pode ser montada: \"%2\" não é um nome de "
                                      "tabela ou coluna válido.")
                           .arg(param->Caption, name));
    return trimmed;
}

} // namespace

QString GRParamEditMask(const TGRQueryParam* param)
{
    if (!IsDateParam(param))
        return QString();
    // Date option 0 is a full date, 1 a month and year, and 2 a year; any other option, and any
    // column that is not a date, gets no mask.
    switch (param->DateOption) {
    case 0:
        return QStringLiteral("!90/90/0000;1; ");
    case 1:
        return QStringLiteral("!90/0000;1; ");
    case 2:
        return QStringLiteral("!0000;1; ");
    default:
        return QString();
    }
}

QString GRParamSafeFieldName(const QString& text)
{
    // Accents go first so accented letters stay letters: "Mês/Ano" becomes "MES_ANO".
    QString result = RemoveAccents(text).toUpper();
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!ascii)
            c = QLatin1Char('_');
    }
    return result;
}

QString GRParamLookupExpression(const TGRQueryParam* param, const QString& columnName)
{
    // A non-date column and option 0 list the column as it is; option 1 lists the month and year
    // joined by "/", and every other option lists the year.
    if (!IsDateParam(param) || param->DateOption == 0)
        return columnName;
    if (param->DateOption == 1)
        return QStringLiteral("EXTRACT(MONTH FROM ") + columnName + QStringLiteral(") || '/' || EXTRACT(YEAR FROM ")
             + columnName + QLatin1Char(')');
    return QStringLiteral("EXTRACT(YEAR FROM ") + columnName + QLatin1Char(')');
}

QString GRParamLookupSQL(const TGRQueryParam* param)
{
    if (!param || !param->Column)
        throw EKxError(QStringLiteral("-Parâmetro sem coluna: não há o que pesquisar."));
    const TGRMetaColumnInfo* column = param->Column;
    // A calculated column lives in no table: there is nothing to list.
    if (column->Calculated)
        throw EKxError(QStringLiteral("-A pesquisa do parâmetro \"%1\" não pode ser montada: sua coluna é calculada.")
                           .arg(param->Caption));
    QString valueColumn = column->ColumnName();
    QString table = column->TableName();
    // With a foreign key the search lists the referenced column of the referenced table, so the
    // values offered are those of the key's target.
    if (const TDCRelation* fk = column->ForeignKey()) {
        valueColumn = fk->Referenced_Column;
        table = fk->Referenced_Table;
    }
    // The value column takes the caption as an unquoted alias and description columns take
    // double-quoted ones: caption "Cliente" on VENDAS.CLIENTE referencing CLIENTES.CODIGO, with
    // description NOME "Nome", gives SELECT DISTINCT CODIGO as CLIENTE,  NOME as "NOME" FROM
    // CLIENTES.
    QString sql = QStringLiteral("SELECT DISTINCT ") + GRParamLookupExpression(param, CheckedName(param, valueColumn))
                + QStringLiteral(" as ") + GRParamSafeFieldName(param->Caption);
    TGRMetaColumnInfoList* descriptions = param->DescCols();
    if (descriptions->Count() > 0) {
        QStringList items;
        for (int i = 0; i < descriptions->Count(); ++i) {
            const TGRMetaColumnInfo* description = ColumnInfoAt(descriptions, i);
            // Null entries of the description list are skipped.
            if (!description)
                continue;
            items << QStringLiteral(" ") + GRParamLookupExpression(param, CheckedName(param, description->ColumnName()))
                         + QStringLiteral(" as \"") + GRParamSafeFieldName(description->Description())
                         + QLatin1Char('"');
        }
        sql += QStringLiteral(", ") + items.join(QStringLiteral(", "));
    }
    return sql + QStringLiteral(" FROM ") + CheckedName(param, table);
}

bool GRParamPresetValue(const TGRValues* presets, const TGRMetaColumnInfo* column, QString& value)
{
    if (!presets || !column)
        return false;
    const QString tableName = column->TableName().trimmed();
    const QString columnName = column->ColumnName().trimmed();
    for (int i = 0; i < presets->Count(); ++i) {
        const QString preset = presets->GetValue(i).toString();
        // An entry without "=" is skipped; the name ends at the first "=", and everything after
        // it, spaces included, is the value.
        const int eq = preset.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = preset.left(eq);
        const int dot = name.indexOf(QLatin1Char('.'));
        // The table part ends at the first "."; a name without one has an empty column part, which
        // matches only a column whose name trims to empty.
        const QString table = dot < 0 ? name : name.left(dot);
        const QString columnText = dot < 0 ? QString() : name.mid(dot + 1);
        // Both sides are trimmed and compared without case, so "vendas . cliente=7" matches
        // VENDAS.CLIENTE; the first matching entry wins.
        if (table.trimmed().compare(tableName, Qt::CaseInsensitive) == 0
            && columnText.trimmed().compare(columnName, Qt::CaseInsensitive) == 0) {
            value = preset.mid(eq + 1);
            return true;
        }
    }
    return false;
}

void GRParamApplyPreset(TGRQueryParam* param, const QString& value)
{
    // Earlier values are cleared so the preset replaces them; ParamType 1 gets the same text
    // twice.
    param->Values()->Clear();
    param->Values()->Add(value);
    if (param->ParamType == 1)
        param->Values()->Add(value);
}
