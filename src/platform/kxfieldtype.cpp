/*
 * Gives each field type its enumerator name as text and tells the numeric types apart; both
 * functions decide from the enum value alone.
 */
#include "kxfieldtype.h"

const char* FieldTypeName(TFieldType type)
{
    switch (type) {
    case ftUnknown: return "ftUnknown";
    case ftString: return "ftString";
    case ftSmallint: return "ftSmallint";
    case ftInteger: return "ftInteger";
    case ftLargeint: return "ftLargeint";
    case ftBoolean: return "ftBoolean";
    case ftFloat: return "ftFloat";
    case ftCurrency: return "ftCurrency";
    case ftBCD: return "ftBCD";
    case ftFMTBcd: return "ftFMTBcd";
    case ftDate: return "ftDate";
    case ftTime: return "ftTime";
    case ftTimeStamp: return "ftTimeStamp";
    case ftMemo: return "ftMemo";
    case ftBlob: return "ftBlob";
    }
    // Reached only by a value outside the enum, which is reported as unknown.
    return "ftUnknown";
}

bool FieldTypeIsNumeric(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}
