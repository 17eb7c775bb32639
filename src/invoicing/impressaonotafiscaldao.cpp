/*
 * Fills the caller's string with the query for a product's group description, joined through the
 * product's group key.
 */
#include "impressaonotafiscaldao.h"

void TImpressaoNotaFiscalDAO::SqlGrupoProduto(QString& sql)
{
    sql = QStringLiteral("SELECT gr.descricao "
                         "  FROM fatgrupoprod gr "
                         "  INNER JOIN fatproduto fp ON (fp.fk_grupoprod = gr.pk_grupoProd) "
                         " WHERE fp.pk_produto = :produto");
}
