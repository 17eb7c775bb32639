#pragma once

#include <QString>
#include <QtGlobal>

class TKxConnection;

// The history of a payable or receivable title: one row per situation change,
// stamped with the operator, the server's day and the workstation's hour.
namespace finocorrencia {

enum class TTitulo { Pagar, Receber };

// Writes one occurrence row within the caller's transaction. `formatoHora`
// and `distribuida` keep what each caller has always written: the hour with
// or without seconds, and the kind of key reservation.
void Grava(TKxConnection* c, TTitulo tipo, qint64 titulo, int situacao, const QString& texto,
           const QString& formatoHora, bool distribuida);

} // namespace finocorrencia
