#pragma once

#include "grobjectchildlist.h"

#include <QString>

class TBusinessValidationMessage;

// The messages of the last validation of a business object, in order.
class TBusinessValidationMessageList : public TGRObjectChildList {
public:
    TBusinessValidationMessageList() = default;
    ~TBusinessValidationMessageList() override;

    TBusinessValidationMessage* Item(int index) const;
    TBusinessValidationMessage* AddMessage(const QString& fieldName, const QString& text, bool isWarning = false);
    // Per message: FieldName + " - " + Text + CR LF.
    QString GetText() const;
};
