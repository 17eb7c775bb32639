#pragma once

#include "kxvalues.h"
#include "kxsql.h"

#include <QVector>

class TKxConnection;

// A title's apportionment carried over to the bank movement of its payment or
// receipt.
namespace finrateiomovimento {

// The parts of `valor` in the proportion each of `rateios` bears to `parcela`,
// in cents, the remainder on the last part: the parts add up to the value's
// apportioned share (the whole value when the rows make up the title).
QVector<TKxDecimal> Reparte(const TKxDecimal& valor, const TKxDecimal& parcela, const QVector<TKxDecimal>& rateios);

// Writes the movement's apportionment rows from the title's rows (cost centre,
// apportionment, value), within the caller's transaction. Nothing is written
// when the title has no rows or no positive instalment value.
void Grava(TKxConnection* c, qint64 movimento, const TKxDecimal& valor, const TKxDecimal& parcela,
           const QVector<kxsql::TRow>& rateios);

} // namespace finrateiomovimento
