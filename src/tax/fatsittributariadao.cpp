/*
 * Returns the fixed statements of the tax-situation table: one row by its key, or every row.
 */
#include "fatsittributariadao.h"

QString TFatSitTributariaDAO::GetSelectPorChave()
{
    return QStringLiteral("SELECT * FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = :PK_SITTRIBUTARIA");
}

QString TFatSitTributariaDAO::GetSelectTodos()
{
    return QStringLiteral("SELECT * FROM FATSITTRIBUTARIA");
}
