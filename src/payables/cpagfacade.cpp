#include "cpagfacade.h"

#include "cpaghandle.h"

QString TCPagFacade::ListaSituacoes()
{
    return TCPagHandle::ListaSituacoes();
}
