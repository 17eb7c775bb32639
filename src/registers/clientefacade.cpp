/*
 * Forwards the credit-data request to TClienteDAO, which reads the session company itself.
 */
#include "clientefacade.h"

#include "clientedao.h"

TSqlComando TClienteFacade::SqlDadosCredito(qint64 cliFor)
{
    return TClienteDAO::SqlDadosCredito(cliFor);
}
