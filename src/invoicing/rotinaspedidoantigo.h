#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>

// Routines over the tables of the older order and note model (FATPEDIDO,
// FATPEDIDOITEM, FATNOTAFISCAL, FATPRAZOENTREGAITEM) that the data-correction
// patches still run, and the check of the cost-centre apportionment. They
// work on the default connection inside whatever transaction is open and
// commit nothing of their own.

// Spreads a delivered quantity over the item's delivery deadlines in date
// order, finishing each line it fills; what is left over goes to the last
// line. A null date finishes each line on its own date.
void AtualizaPrazoEntregaItem(int itemPedido, const QDate& dataFinalizado, const TKxDecimal& quantidade);

// Posts again the average cost of every goods item of the order whose CFOP
// updates it. tipoMovimento empty: derived from the order's kind and
// operation. tipoOrigem "IMP.NOTA" or "REC.FISCAL" names where each item's
// movement is read; without one no movement is named. A null date is the
// note's issue date. An order of a complement operation posts nothing.
void RecalculaPrecoMedio(int pedido, const QString& tipoMovimento, int notaOrigem, const QString& tipoOrigem,
                         int recebimentoFiscal, const QDate& data);

// The cost centre has at least one financial appropriation.
bool ExisteApropriacaoCentroCusto(int centroCusto);
