#pragma once

#include <QString>

// Statements over appropriation groups, for their register, its files and
// the cash flow by appropriation.
class TApropFinanGrupoDAO final {
public:
    TApropFinanGrupoDAO() = delete;

    // Search list: "Código", "Descrição", ATIVO, "ID".
    static QString GetSQLPesquisa();
    // One group, by the parameter :PK_APROPFINANGRUPO.
    static QString GetSQLGrupo();
    static QString GetSQLTodos();
    // Code, description and key of every group, in no particular order.
    static QString GetSQLLista();
};
