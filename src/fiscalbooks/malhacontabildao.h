#pragma once

#include <QString>

// The queries of the mesh file: every row of each mesh table, or none (the
// empty ones are targets that rows are appended to).
class TMalhaContabilDAO final {
public:
    static QString SqlMalhaContabil();
    static QString SqlMalhaContabilVazia();
    static QString SqlMalhaAprop();
    static QString SqlMalhaApropVazia();
    static QString SqlMalhaConfigAprop();
    static QString SqlMalhaConfigApropVazia();
    static QString SqlFormulaValor();
    static QString SqlFormulaValorVazia();
};
