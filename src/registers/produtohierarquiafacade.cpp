#include "produtohierarquiafacade.h"

#include "produtohierarquiadao.h"

QString TProdutoHierarquiaFacade::SqlHierarquias()
{
    return TProdutoHierarquiaDAO::SqlHierarquias();
}
