#include "notasaidafacade.h"

#include "notasaidahandle.h"

TSqlComando TNotaSaidaFacade::SqlPesquisa(const QVector<TNotaSaidaDAO::TFiltroNotaSaida>& filtro)
{
    return TNotaSaidaDAO::SqlNotasSaida(filtro);
}

TSqlComando TNotaSaidaFacade::SqlPedidosDaNota(int pkNota)
{
    return TNotaSaidaDAO::SqlPedidosDaNota(pkNota);
}

QString TNotaSaidaFacade::ListaStatus()
{
    return TNotaSaidaHandle::ListaStatus();
}

QString TNotaSaidaFacade::GetProximoNumeroNota(int empresa, const QString& serie)
{
    return TNotaSaidaDAO::GetProximoNumeroNota(empresa, serie);
}

TSqlComando TNotaSaidaFacade::SqlNotasEmitir(int empresa, const QString& serie, int clienteIni, int clienteFim,
                                             const QDate& dataIni, const QDate& dataFim)
{
    return TNotaSaidaDAO::SqlNotasParaImpressao(empresa, serie, clienteIni, clienteFim, dataIni, dataFim);
}

TSqlComando TNotaSaidaFacade::SqlTitulosDaNota(int pkNota)
{
    return TNotaSaidaDAO::SqlTitulosDaNota(pkNota);
}

TSqlComando TNotaSaidaFacade::SqlItensDevolvidos(int pkItem)
{
    return TNotaSaidaDAO::SqlDevolucoesDoItem(pkItem);
}

TSqlComando TNotaSaidaFacade::SqlMaiorCompra(int empresa, int cliente)
{
    return TNotaSaidaDAO::SqlMaiorCompra(empresa, cliente);
}

TSqlComando TNotaSaidaFacade::SqlUltimaCompra(int empresa, int cliente)
{
    return TNotaSaidaDAO::SqlUltimaCompra(empresa, cliente);
}

TSqlComando TNotaSaidaFacade::SqlTotalEmCarteira(int empresa, int cliente)
{
    return TNotaSaidaDAO::SqlTotalEmCarteira(empresa, cliente);
}

TSqlComando TNotaSaidaFacade::SqlNotasCanceladas(int empresa, const QDate& dataIni, const QDate& dataFim)
{
    return TNotaSaidaDAO::SqlNotasCanceladasPeriodo(empresa, dataIni, dataFim);
}
