#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>

// The reads the sales-order items frame needs at entry time.
class TPedidoSaidaItemDAO final {
public:
    TPedidoSaidaItemDAO() = delete;

    struct TComponente {
        QString Produto;
        TKxDecimal Quantidade;
        bool ValorFixo = false;
    };
    // The components of a product set, fixed-value ones first.
    static QVector<TComponente> ComponentesConjunto(const QString& conjunto);
    // The client's own code of the product; "" when none.
    static QString CodigoEspecifico(qint64 cliente, const QString& produto);
    // Whether the item already holds a sales reservation of the product at the place.
    static bool ExisteReserva(qint64 item, const QString& produto, int local);
};
