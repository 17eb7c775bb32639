#include "empresadao.h"

QString TEmpresaDAO::SqlLogotipo()
{
    return QStringLiteral("SELECT logotipo FROM allempresas WHERE pk_empresas = :PK_EMPRESAS");
}
