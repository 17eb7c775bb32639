#pragma once

#include "notafacade.h"
#include "notasaidadao.h"

// What the outgoing-note screens ask of the note queries and processes: each
// call hands its arguments on unchanged.
class TNotaSaidaFacade : public TNotaFacade {
public:
    TNotaSaidaFacade() = delete;

    // The note list of the session company, restricted to the salesman's
    // portfolio when his record asks for it.
    static TSqlComando SqlPesquisa(const QVector<TNotaSaidaDAO::TFiltroNotaSaida>& filtro = {});
    static TSqlComando SqlPedidosDaNota(int pkNota);
    static QString ListaStatus();
    static QString GetProximoNumeroNota(int empresa, const QString& serie);
    static TSqlComando SqlNotasEmitir(int empresa, const QString& serie, int clienteIni, int clienteFim,
                                      const QDate& dataIni, const QDate& dataFim);
    static TSqlComando SqlTitulosDaNota(int pkNota);
    static TSqlComando SqlItensDevolvidos(int pkItem);
    static TSqlComando SqlMaiorCompra(int empresa, int cliente);
    static TSqlComando SqlUltimaCompra(int empresa, int cliente);
    static TSqlComando SqlTotalEmCarteira(int empresa, int cliente);
    static TSqlComando SqlNotasCanceladas(int empresa, const QDate& dataIni, const QDate& dataFim);
};
