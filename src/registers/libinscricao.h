#pragma once

#include <QString>

// Whether a state registration ("Inscrição Estadual") is right for a Brazilian
// state, by the check-digit rule that state publishes. Masks (".", "-", "/" and
// blanks) do not matter. An empty registration and "ISENTO" (any case) pass for
// every state, and so does any registration of a foreign party ("EX") or of a
// party without a state (blank code): there is no rule to hold them to. Any
// other state code is not a state and fails. Beyond its mask a registration is
// digits only, except São Paulo's rural producers ("P" + digits), which are
// checked by their own rule. Nothing is shown and nothing is thrown: the caller
// decides what a wrong registration means.
bool ValidaInscricaoEstadual(const QString& uf, const QString& inscricao);
