#include "rmfinalidadedao.h"

QString TRmFinalidadeDAO::SQLFinalidades()
{
    return QStringLiteral("SELECT PK_RMFINALIDADE AS \"Código\", DESCRICAO AS \"Descrição\" FROM RMFINALIDADE");
}
