/*
 * Hands the register's search straight to the DAO's query, with argument zero.
 */
#include "tipodocfacade.h"

#include "tipodocdao.h"

TSqlComando TTipoDocFacade::SqlTipoDoc()
{
    return TTipoDocDAO::SqlTipoDoc(0);
}
