/*
 * Builds one validation message, its ID the trimmed upper-cased column name, so look-ups ignore
 * case.
 */
#include "businessvalidationmessage.h"

TBusinessValidationMessage::TBusinessValidationMessage(TGRObject* boss, const QString& fieldName,
                                                       const QString& text, bool isWarning)
    : TGRObjectChild(boss), Text(text), IsWarning(isWarning)
{
    SetID(fieldName.trimmed().toUpper());
}
