#include "produtohierarquiadao.h"

QString TProdutoHierarquiaDAO::SqlHierarquias()
{
    return QStringLiteral("SELECT PK_PRODUTOHIERARQUIA AS \"Código\", HIERARQUIA, DESCRICAO AS \"Descrição\" "
                          "FROM PRODUTOHIERARQUIA");
}
