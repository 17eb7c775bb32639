#pragma once

#include "grobjectchild.h"

#include <functional>

class TBusiness;
class TBusinessFieldInfo;
class TKxField;

using TBusinessFieldEvent = std::function<void(TBusinessFieldInfo* info)>;
// Returns false when the column is refused (after AddValidationMessage).
using TBusinessFieldValidateEvent = std::function<bool(TBusinessFieldInfo* info)>;

// Rules of one column of a business object: required, change and validation
// handlers. ID: the column name in upper case.
class TBusinessFieldInfo : public TGRObjectChild {
public:
    TBusinessFieldInfo(TBusiness* business, int columnIndex, const QString& columnName);

    qint16 ColumnIndex = 0;       // 1-based
    TBusinessFieldEvent OnChange;
    bool AllowBlank = true;
    TBusinessFieldValidateEvent OnValidate;

    TBusiness* Business() const { return m_business; }
    // The column's field in the object's internal data set.
    TKxField* Field() const;

private:
    TBusiness* m_business;
};
