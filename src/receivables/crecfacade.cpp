#include "crecfacade.h"

#include "crecdao.h"
#include "crechandle.h"

TSqlComando TCRecFacade::SqlDuplicataAVencer(int empresa, qint64 cliente)
{
    return TCRecDAO::SqlDuplicataAVencer(empresa, cliente);
}

TSqlComando TCRecFacade::SqlDuplicataEmAberto(int empresa, qint64 cliente)
{
    return TCRecDAO::SqlDuplicataEmAberto(empresa, cliente);
}

TSqlComando TCRecFacade::SqlMediaAtraso(int empresa, qint64 cliente)
{
    return TCRecDAO::SqlMediaAtraso(empresa, cliente);
}

TSqlComando TCRecFacade::SqlCreditoCliente(int empresa, qint64 cliente)
{
    return TCRecDAO::SqlCreditoCliente(empresa, cliente);
}

void TCRecFacade::ListaSituacoes(QString& lista)
{
    TCRecHandle::ListaSituacoes(lista);
}
