/*
 * Answers, on the default connection, whether a product's group has any lot group.
 */
#include "produtolotedao.h"

#include "kxconnection.h"
#include "kxsql.h"

bool TProdutoLoteDAO::GrupoDoProdutoTemGrupoLote(const QString& produto)
{
    // An unknown product, or a group without lot groups, returns no row and so gives false.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 gl.PK_GRUPOLOTE FROM FATPRODUTO p "
                                         "INNER JOIN GRUPOLOTE gl ON gl.FK_GRUPOPROD = p.FK_GRUPOPROD "
                                         "WHERE p.PK_PRODUTO = :PRODUTO"),
                          {{QStringLiteral("PRODUTO"), produto}})
                .isEmpty();
}
