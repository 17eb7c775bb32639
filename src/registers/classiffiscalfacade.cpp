/*
 * Passes the screens' requests straight to TClassifFiscalDAO, adding no logic of its own.
 */
#include "classiffiscalfacade.h"

#include "classiffiscaldao.h"

QString TClassifFiscalFacade::SqlPesquisa()
{
    return TClassifFiscalDAO::SqlPesquisa();
}

int TClassifFiscalFacade::ProximoDesmembramento(const QString& classificacao)
{
    return TClassifFiscalDAO::ProximoDesmembramento(classificacao);
}
