#pragma once

// Helpers shared by the purchase fulfilment screens (requests by order,
// requests by quotation, quotations).

#include "kxdataset.h"
#include "kxfield.h"

#include <QString>

class TPedidoEntrada;

namespace atendimentotelas {

inline TKxField* F(TKxDataSet* dados, const char* campo)
{
    return dados->FieldByName(QString::fromLatin1(campo));
}

inline bool TemLinha(TKxDataSet* dados)
{
    return dados && dados->Active() && !dados->IsEmpty();
}

// The purchase-order screen through its action, as the menu opens it.
int AbrePedidoNaTela(TPedidoEntrada* pedido);

} // namespace atendimentotelas
