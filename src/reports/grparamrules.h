#pragma once

#include <QString>

class TGRMetaColumnInfo;
class TGRQueryParam;
class TGRValues;

// The rules of a report parameter that do not need a screen: the edit mask of
// its editors, the distinct-value search over its column, and the preset
// values a caller gives a run. The parameter form and the processor share them.

// The mask of a parameter's editors: none, except for a date column, where
// the date option picks a full date, a month or a year.
QString GRParamEditMask(const TGRQueryParam* param);

// A text made fit to name a result column: upper case without accents, every
// character other than an ASCII letter or digit turned into "_".
QString GRParamSafeFieldName(const QString& text);

// The expression the search lists for a column name of the parameter: the
// name, or for a date column its month/year or its year by the date option.
QString GRParamLookupExpression(const TGRQueryParam* param, const QString& columnName);

// The search statement of a parameter: the distinct values of its column (of
// the column its foreign key refers to, when it has one) with its description
// columns. Every table and column name is checked to be an identifier before
// it is written; a name that is not one throws a refusal naming it.
QString GRParamLookupSQL(const TGRQueryParam* param);

// The preset whose "TABLE.COLUMN" (before the "=") names the column, without
// regard to case ("_CALCULATED" is a calculated column's table); false when
// none does.
bool GRParamPresetValue(const TGRValues* presets, const TGRMetaColumnInfo* column, QString& value);

// Writes a preset into a parameter as its editors would: the text, twice for
// a range, once for a list.
void GRParamApplyPreset(TGRQueryParam* param, const QString& value);
