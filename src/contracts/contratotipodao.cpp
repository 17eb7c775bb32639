/*
 * Query text that lists every contract type, ordered by description.
 */
#include "contratotipodao.h"

QString TContratoTipoDAO::GetSQLConsulta()
{
    return QStringLiteral("SELECT PK_CONTRATOTIPO AS \"Código\", DESCRICAO AS \"Descrição\" FROM CONTRATOTIPO "
                          "ORDER BY DESCRICAO");
}
