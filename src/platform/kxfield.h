#pragma once

#include "kxfieldtype.h"
#include "kxvalues.h"

#include <QString>
#include <QVariant>
#include <functional>

class TKxClientDataSet;

enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };

// Describes a field before the data set opens (an in-memory table is created
// from these; an open query fills them from the server's description).
struct TKxFieldDef {
    QString Name;
    TFieldType DataType = ftString;
    int Size = 0;       // characters of a string; decimal places of ftBCD/ftFMTBcd/ftCurrency
    int Precision = 0;  // digits of ftBCD/ftFMTBcd
    bool Required = false;
    QString Origin;     // "TABLE.COLUMN" when the column comes straight from a table
};

// One column of a data set, read and written at the data set's current row.
// Typed getters read a null as 0, "", an invalid date or false; setters need the
// data set in edit or insert state and throw EKxError otherwise.
class TKxField {
public:
    TKxField(TKxClientDataSet* dataSet, const TKxFieldDef& def, int index);

    TKxClientDataSet* DataSet() const { return m_dataSet; }
    int Index() const { return m_index; }
    const QString& FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int Precision() const { return m_def.Precision; }
    const QString& Origin() const { return m_def.Origin; }
    // Table and column of Origin ("" when the field is an expression).
    QString OriginTable() const;
    QString OriginColumn() const;
    bool IsNumeric() const;

    // Presentation and rules, set by the data set's owner (masks come from the dictionary).
    QString DisplayLabel;   // defaults to the field name
    QString DisplayFormat;  // mask language of the program: "#,##0.00", "dd/mm/yyyy"
    QString EditFormat;
    QString EditMask;       // "!99/99/9999;1; " and the like
    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    int DisplayWidth = 0;
    int ProviderFlags = pfInUpdate | pfInWhere;

    // Fired when a value is set: OnValidate may throw to refuse it; OnChange after it is stored.
    std::function<void(TKxField*)> OnValidate;
    std::function<void(TKxField*)> OnChange;

    QVariant Value() const;
    void SetValue(const QVariant& value);   // converted to the field's type; throws when impossible
    QVariant OldValue() const;              // value as read (or as last merged); null for an inserted row
    bool IsNull() const;
    void Clear();                           // sets null

    QString AsString() const;               // machine text: "1234.56", "2024-01-31"; memo text
    void SetAsString(const QString& v);     // accepts machine text and the Brazilian forms
    int AsInteger() const;
    void SetAsInteger(int v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);              // into a BCD: decimal rounding to the field's scale
    TKxDecimal AsBCD() const;               // at the field's scale (ints at scale 0)
    void SetAsBCD(const TKxDecimal& v);
    qint64 AsCurrency() const;              // ten-thousandths
    void SetAsCurrency(qint64 tenThousandths);
    QDate AsDate() const;
    void SetAsDate(const QDate& v);
    QTime AsTime() const;
    void SetAsTime(const QTime& v);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& v);
    TKxTimeStamp AsTimeStamp() const;
    void SetAsTimeStamp(const TKxTimeStamp& v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& v);

    // Text for the user: DisplayFormat through the formatter the core installs,
    // otherwise the program's fixed Brazilian format (1.234,56; 31/01/2024).
    QString DisplayText() const;
    // Installed once by the core: formats a value by a display mask.
    static std::function<QString(const TKxField*, const QVariant&, const QString& mask)> MaskFormatter;

    // Converts a value to this field's storage type (the setters' rule); throws EKxError.
    QVariant Coerce(const QVariant& value) const;

private:
    friend class TKxClientDataSet;
    // The conversion of Coerce; ranges and filters skip the size check.
    QVariant Convert(const QVariant& value, bool checkSize) const;
    QString Label() const;
    // Value() without the copy, for the getters that only read it.
    const QVariant& ValueInPlace() const;
    QVariant ConvertedAs(const QVariant& value, TFieldType type) const;
    [[noreturn]] void Refuse(const QString& what, const QVariant& value) const;
    void CheckEditing() const;

    TKxClientDataSet* m_dataSet;
    TKxFieldDef m_def;
    int m_index;
    // While OnValidate runs, Value() shows the value being set.
    bool m_validating = false;
    QVariant m_pending;
};
