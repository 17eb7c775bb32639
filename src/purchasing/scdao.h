#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

// The SQL of purchase requests. Keys and dates travel as bound values; lists
// of keys and statuses are integers written into the text.
class TScDAO final {
public:
    TScDAO() = delete;

    // The search list of the request screen, of the company, in the given
    // statuses (all when the list is empty): "Código", "Cód. Cooperador",
    // "Nome Cooperador", "Data", "Status".
    static TSqlComando SQLPesquisa(int empresa, const QList<int>& status);
    // Per product and cost centre, the quantities of the items' cost-centre rows.
    static TSqlComando SQLCentrosCustoItens(const QList<qint64>& itens);
    // The same per product, full description and cost centre: the grouping of
    // the items served into one order.
    static TSqlComando SQLCentrosCustoItensDescricao(const QList<qint64>& itens);
    // pk_scitem of the request's items with a quantity in process.
    static TSqlComando SQLItensEmTramite(qint64 sc);
    // The schedule rows with a pending quantity of released or partly served
    // requests (of one request when sc is above 0), due between the dates.
    static TSqlComando SQLProgramacoesPendentes(qint64 sc, const QDate& de, const QDate& ate);
    // The requests with an item linked to an item of the requisition.
    static TSqlComando SQLSolicitacoesDaRM(qint64 rm);
    // The company's requests open or awaiting authorisation, dated up to the date.
    static TSqlComando SQLSolicitacoesALiberar(int empresa, const QDate& data);
    // Per request item and requisition item, the quantity of the linked
    // requisition schedule rows ("QTDFAT").
    static TSqlComando SQLQuantidadesRM(qint64 sc);
    // The quotations and purchase orders that served the request: "PK",
    // "DATA", "DESCRICAO" (status), "Destino" ('Cotação' or 'Pedido '), "NUMERO".
    static TSqlComando SQLPedidosCotacoes(qint64 sc);
    // The company's stock places that count in the physical balance.
    static TSqlComando SQLLocaisSaldoFisico(int empresa);
    // The product groups: PK_GRUPOPROD, DESCRICAO, by description.
    static QString SQLGruposProduto();
    // The items of the product in open or released requests of the session company.
    static TSqlComando SQLSolicitacoesAbertasProduto(const QString& produto);
};
