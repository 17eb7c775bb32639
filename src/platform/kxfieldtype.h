#pragma once

// Field types of the data set; controls, formats and the driver branch on them.
enum TFieldType {
    ftUnknown,
    ftString,     // CHAR, VARCHAR: QString
    ftSmallint,   // SMALLINT: int
    ftInteger,    // INTEGER: int
    ftLargeint,   // BIGINT, NUMERIC(18,0): qlonglong
    ftBoolean,    // BOOLEAN: bool
    ftFloat,      // DOUBLE PRECISION, FLOAT: double
    ftCurrency,   // money: TKxDecimal of scale 4
    ftBCD,        // NUMERIC/DECIMAL with scale > 0: TKxDecimal at the column's scale
    ftFMTBcd,     // same as ftBCD, for precisions above 18 digits
    ftDate,       // DATE: QDate
    ftTime,       // TIME: QTime
    ftTimeStamp,  // TIMESTAMP: TKxTimeStamp
    ftMemo,       // BLOB SUB_TYPE TEXT: QString
    ftBlob        // other BLOBs: QByteArray
};

const char* FieldTypeName(TFieldType type);

// Integer, floating and exact decimal types: those a new row starts at 0.
bool FieldTypeIsNumeric(TFieldType type);
