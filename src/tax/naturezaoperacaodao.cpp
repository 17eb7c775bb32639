/*
 * Returns the fixed SQL texts over FATCFOP: one row by its bound PK_CFOP key, or every row.
 */
#include "naturezaoperacaodao.h"

QString TNaturezaOperacaoDAO::GetSelectPorChave()
{
    return QStringLiteral("SELECT * FROM FATCFOP WHERE PK_CFOP = :PK_CFOP");
}

QString TNaturezaOperacaoDAO::GetSelectTodos()
{
    return QStringLiteral("SELECT * FROM FATCFOP");
}
