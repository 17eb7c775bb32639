#pragma once

#include "dcobjectchild.h"

#include <QString>

// A named kind of data (money, quantity, a coded text...) with its display mask
// and decimals; every dictionary column names one.
class TDCDomain : public TDCObjectChild {
public:
    explicit TDCDomain(TGRObject* boss = nullptr);

    // Codes of DataType: 0 char, 1 varchar, 2 integer, 3 float, 4 date,
    // 5 date-time, 6 text, 7 image.
    enum TDataType : quint8 {
        dtChar = 0,
        dtVarchar = 1,
        dtInteger = 2,
        dtFloat = 3,
        dtDate = 4,
        dtDateTime = 5,
        dtText = 6,
        dtImage = 7,
    };

    QString Name;
    quint8 DataType = dtChar;
    QString Mask;
    int Length = 0;
    int Decimals = 0;
    double RangeEnd = 0;
    double RangeStart = 0;
    bool AllowLength = false;
    bool AllowScale = false;
    bool IsMultLevel = false;
};

// The data type names the domain screen offers, by position.
// Position of the trimmed upper-case name; 0 when not found.
int DataTypeIndex(const QString& name);
// Empty outside the list.
QString DataTypeName(int position);
// All names, one a line, without a final line break.
QString DataTypeNames();
