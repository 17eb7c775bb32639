#pragma once

#include <QString>

// The SQL of requisition purposes.
class TRmFinalidadeDAO final {
public:
    TRmFinalidadeDAO() = delete;

    // Every purpose: pk_RmFinalidade as "Código", descricao as "Descrição".
    static QString SQLFinalidades();
};
