#pragma once

#include "grobjectchild.h"

#include <QString>

// One failed check of a row. ID (FieldName): the column name in upper case.
class TBusinessValidationMessage : public TGRObjectChild {
public:
    TBusinessValidationMessage(TGRObject* boss, const QString& fieldName, const QString& text,
                               bool isWarning = false);

    QString FieldName() const { return ID(); }
    QString Text;
    bool IsWarning = false;  // the error list shows "Aviso" for a warning, "Erro" otherwise
};
