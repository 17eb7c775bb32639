#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>

class TKxConnection;

// The unit price of a product for a client on a price table, for a quantity,
// a date and a payment condition, as the service, pre-billing and contract
// screens take it when a product is typed: the client's own price in the
// table's index comes first and no promotion touches it; else the list price,
// lowered by the quantity promotion in force on the date; the condition's
// interest then applies to whichever was found. Not rounded; 0 when the
// product has no price. Reads only, on the connection given.
TKxDecimal CalculaPrecoVenda(TKxConnection* Conexao, int Cliente, const QString& Produto, int TabPreco,
                             const QDate& Data, const TKxDecimal& Quantidade, int CondPagto);
