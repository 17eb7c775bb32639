#pragma once

#include "sqlcomando.h"

#include <QStringList>

// The queries of the purchasing map: the whole trail of one document, from
// the material requisition through the purchase request, the quotation and
// the purchase order to the incoming note, item by item, for the session
// company (the company of the requisition). The document's key is a whole
// number, bound.
class TMapaComprasDAO final {
public:
    static TSqlComando SqlMapaRM(int empresa, qint64 chave);
    static TSqlComando SqlMapaSC(int empresa, qint64 chave);
    static TSqlComando SqlMapaCotacao(int empresa, qint64 chave);
    static TSqlComando SqlMapaPedido(int empresa, qint64 chave);
    static TSqlComando SqlMapaNota(int empresa, qint64 chave);
    // The display titles of the quotation map, one per column in order.
    static QStringList TitulosMapaCotacao();
};

// The map kinds by their radio button: "RM", "SC", "CO", "PE", "NF".
class TMapaComprasFacade final {
public:
    static TSqlComando SqlMapa(const QString& tipo, int empresa, qint64 chave);
    // "Mapa de Compras da RM " and its sisters.
    static QString Titulo(const QString& tipo);
    // The whole number a typed key holds; false when it holds none.
    static bool Chave(const QString& texto, qint64* chave);
};
