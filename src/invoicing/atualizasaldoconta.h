#pragma once

#include <QDate>
#include <QString>

class TKxDecimal;

// One bank movement applied to its account's balance rows (SP_ATTSALDOCTACORR):
// on its movement date when not reconciled or conciliado is "0", else on its
// reconciliation date.
void AtualizaSaldoConta(const QString& tipoMovto, const TKxDecimal& valor, const QDate& dtMovto,
                        const QDate& dtConciliacao, int contaCorrente, const QString& conciliado);
