#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>

class TKxConnection;

// The advance rows of suppliers and clients (FINADIANTAMENTOCLI): one row per
// (party, origin, origin key, kind).
namespace finadiantamento {

// Writes the row of that origin, replacing the one already there, within the
// caller's transaction. A debit ("D") is stored negative.
void Grava(TKxConnection* c, qint64 cliFor, int origemDoc, qint64 origemDocId, const TKxDecimal& valor,
           const QString& tipoMovto, const QString& descricao, const QDate& data, const QString& tipo);

} // namespace finadiantamento
