#pragma once

#include "sqlcomando.h"

#include <QList>
#include <QString>

class TCotacao;
class TCotacaoTomada;

// The door the quotation screens use: the search, the awards, the
// cancellation in its own transaction and the consultation SQL.
class TCotacaoFacade final {
public:
    TCotacaoFacade() = delete;

    // The company's quotations in the statuses (all when none is given).
    static TSqlComando SQLPesquisa(int empresa, const QList<int>& status);
    // "1,2;A,B": the status keys, then their descriptions.
    static QString LegendaStatus();
    // The orders generated from the quotation.
    static TSqlComando SQLPedidosCotacao(qint64 cotacao);

    // The current offer becomes the only winner of its item.
    static void DefineVencedor(TCotacaoTomada& tomada);
    // The lowest net price wins the current item, or every item.
    static void EscolheMenorPrecoItem(TCotacao& cotacao);
    static void EscolheMenorPreco(TCotacao& cotacao);

    // Gives the purchase requests their quantities back and sets status 5,
    // saved in one transaction; with an item in process the user is told and
    // nothing changes. True when cancelled.
    static bool CancelarCotacao(TCotacao& cotacao);

    static const QString MsgItensEmTramite;
};
