#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TKxClientDataSet;
class TKxDicList;
class TKxField;

// Severity of one rule of the kxDic table: "E" error, "W" warning, anything else off.
enum TKxDicSeverity { kdsOff, kdsError, kdsWarning };
// "U": at least the start value; "D": at most the end value; anything else: between both.
enum TKxDicRangeType { krtBoth, krtUp, krtDown };
// First letter of CheckCompareType: U >, D <, E =, L <=, G >=; anything else >.
enum TKxDicCompareType { kctGreater, kctLess, kctEqual, kctLessEqual, kctGreaterEqual };

// The rules of one column, read from the kxDic rows of that column. Each failing
// rule gives one error line: message + " [" + field + "," + display name + ","
// + "Error" or "Warning" + "]".
class TKxDicItem {
public:
    TKxDicItem(TKxDicList* list, const QString& fieldName);

    QString Description;
    QString DisplayName;
    QString FieldName;

    TKxDicSeverity CheckList = kdsOff;
    QString CheckListValue;
    TKxDicSeverity CheckEmpty = kdsError;
    TKxDicSeverity CheckUnique = kdsOff;
    QStringList CheckUniqueScope;
    TKxDicSeverity CheckRange = kdsOff;
    TKxDicRangeType CheckRangeType = krtBoth;
    QVariant CheckStartRangeValue;
    QVariant CheckEndRangeValue;
    TKxDicSeverity CheckCompare = kdsOff;
    QString CheckCompareField;
    TKxDicCompareType CheckCompareType = kctGreaterEqual;

    TKxDicList* List() const { return m_list; }

    // Takes the rules of the current row of a kxDic data set.
    void LoadFromRow(const TKxClientDataSet& row);
    // Runs the rules on the field; the error lines joined by line breaks, empty when all pass.
    QString Validate(TKxField* field) const;

    static TKxDicSeverity SeverityOf(const QString& text);
    static TKxDicRangeType RangeTypeOf(const QString& text);
    static TKxDicCompareType CompareTypeOf(const QString& text);
    static QString SeverityText(TKxDicSeverity severity);
    // message + " [" + field + "," + display name + "," + severity + "]"
    static QString ErrorLine(const QString& message, const QString& fieldName, const QString& displayName,
                             TKxDicSeverity severity);

private:
    bool ValidEmpty(TKxField* field) const;
    bool ValidRange(TKxField* field) const;
    bool ValidList(TKxField* field) const;
    bool ValidUnique(TKxField* field) const;
    bool ValidCompare(TKxField* field) const;
    QString Line(const QString& message, TKxDicSeverity severity) const;

    TKxDicList* m_list;
};
