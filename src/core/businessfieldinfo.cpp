/*
 * Makes the rule of one column, its ID the trimmed upper-cased name, and finds the column's field
 * through the business object.
 */
#include "businessfieldinfo.h"

#include "business.h"
#include "nomemaiusculo.h"

TBusinessFieldInfo::TBusinessFieldInfo(TBusiness* business, int columnIndex, const QString& columnName)
    : ColumnIndex(qint16(columnIndex)), m_business(business)
{
    SetID(KxNomeMaiusculo(columnName.trimmed()));
}

TKxField* TBusinessFieldInfo::Field() const
{
    // Nothing is kept here: FieldOf is asked on every call.
    return m_business ? m_business->FieldOf(ColumnIndex) : nullptr;
}
