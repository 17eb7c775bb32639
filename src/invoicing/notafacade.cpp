/*
 * Hands the returned-items query for an incoming-note item to the note DAO.
 */
#include "notafacade.h"

#include "notadao.h"

TSqlComando TNotaFacade::SqlItensDevolvidos(int pkItem)
{
    return TNotaDAO::SqlItensDevolvidos(pkItem);
}
