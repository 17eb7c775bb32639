#pragma once

#include "sqlcomando.h"

#include <QString>

// The statements of the task registers.
class TTarefaDAO final {
public:
    // Every task category, its key as "Código" and its description as "Descrição".
    static QString SqlCategoriaTarefa();

    // The party filters (ALLFILTRO): every one, or the one of a key above 0.
    static TSqlComando SqlFiltros(qint64 filtro);
    // The filters of a code; the filter types are the rows of code "1"
    // (their descricao and tipo).
    static TSqlComando SqlTiposFiltro(const QString& codigo);
    // The filters of a type: only the type rows (code "1") or only the
    // filters themselves (any other code).
    static TSqlComando SqlFiltrosDoTipo(qint64 tipo, bool somenteTipos);
};
