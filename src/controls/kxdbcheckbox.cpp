/*
 * Sets the stored values to '1' and '0'. When the state is read and a record being inserted has a
 * null field, it writes false or '0' into that field, so the box starts unchecked instead of
 * grayed.
 */
#include "kxdbcheckbox.h"

#include "kxfield.h"

TKxDbCheckBox::TKxDbCheckBox(QWidget* parent) : TKxDbCheckBoxCustom(parent)
{
    SetValueChecked(QStringLiteral("1"));
    SetValueUnchecked(QStringLiteral("0"));
}

Qt::CheckState TKxDbCheckBox::GetFieldState()
{
    TKxField* field = GetField();
    if (!field)
        return Qt::Unchecked;
    if (field->IsNull() && field->DataSet()->State() == dsInsert) {
        if (field->DataType() == ftBoolean)
            field->SetAsBoolean(false);
        else
            field->SetAsString(ValueUnchecked());
        return Qt::Unchecked;
    }
    return TKxDbCheckBoxCustom::GetFieldState();
}
