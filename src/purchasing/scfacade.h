#pragma once

#include "sqlcomando.h"

#include <QList>

class TSC;

// What the screens do to a purchase request. Each state change runs the
// handle's process and saves the request in one transaction: a refusal or a
// failure leaves the database as it was and the request reloaded.
class TScFacade final {
public:
    TScFacade() = delete;

    // Asks the approval limit (type 16, activity "actSC"): within it the
    // request is released; when an authorisation was asked it waits.
    static void Liberar(TSC& sc);
    static void LiberarPorCodigo(qint64 sc);
    static void EfetuaLiberacao(TSC& sc);
    static void AguardarLiberacao(TSC& sc);
    // Refused with a message, changing nothing, while an item is in process.
    static void Cancelar(TSC& sc);
    static void EstornarLiberacao(TSC& sc);
    static void Finalizar(TSC& sc);

    static TSqlComando SQLPesquisa(int empresa, const QList<int>& status);
    static TSqlComando SQLSolicitacoesDaRM(qint64 rm);
    static TSqlComando SQLPedidosCotacoes(qint64 sc);
};
