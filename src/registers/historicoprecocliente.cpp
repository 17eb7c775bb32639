/*
 * Definitions of both hooks; each stays an empty std::function until it is assigned.
 */
#include "historicoprecocliente.h"

std::function<bool(QString&)> THistoricoPrecoCliente::Pede;
std::function<void(const QString&, const TKxDecimal&, qint64, const QString&)> THistoricoPrecoCliente::Grava;
