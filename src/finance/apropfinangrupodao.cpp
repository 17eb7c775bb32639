/*
 * Returns fixed SQL texts over FINAPROPFINANGRUPO. The single-group statement extends GetSQLTodos,
 * so the two return the same columns.
 */
#include "apropfinangrupodao.h"

QString TApropFinanGrupoDAO::GetSQLPesquisa()
{
    return QStringLiteral("SELECT CODIGO AS \"Código\", DESCRICAO AS \"Descrição\", ATIVO, PK_APROPFINANGRUPO AS \"ID\" "
                          "FROM FINAPROPFINANGRUPO");
}

QString TApropFinanGrupoDAO::GetSQLGrupo()
{
    return GetSQLTodos() + QStringLiteral(" WHERE PK_APROPFINANGRUPO = :PK_APROPFINANGRUPO");
}

QString TApropFinanGrupoDAO::GetSQLTodos()
{
    return QStringLiteral("SELECT PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO FROM FINAPROPFINANGRUPO");
}

// Unlike GetSQLTodos, this omits ATIVO and puts the key last.
QString TApropFinanGrupoDAO::GetSQLLista()
{
    return QStringLiteral("SELECT CODIGO, DESCRICAO, PK_APROPFINANGRUPO FROM FINAPROPFINANGRUPO");
}
