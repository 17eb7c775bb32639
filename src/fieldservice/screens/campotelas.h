#pragma once

#include <QString>

class TKxDataSet;

// Small steps the field-service screens share over their data sets.
class TCampoTelas final {
public:
    TCampoTelas() = delete;

    // The field's text, trimmed; "" for a null, and for a data set that is
    // closed or holds no row (unless one is being inserted).
    static QString Texto(TKxDataSet* dataSet, const char* campo);
    // Open and being inserted or edited.
    static bool Editando(TKxDataSet* dataSet);
};
