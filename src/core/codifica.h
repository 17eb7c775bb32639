#pragma once

#include <QString>

#include <optional>

// The program's reversible encoding of values it must replay (the connection
// values of "kova.ini"): a text becomes a string of decimal digits, three per
// character of a scrambled text that carries a check code and its random start
// value, so the same text encodes differently on each call and any tampering
// decodes to a fixed warning text. It hides a value from a casual look; it is
// no protection for user passwords, which are stored hashed (TCooperador).

// Text shown in place of a value whose check failed.
extern const QString KxTextoModificado;  // "O texto foi modificado em relação ao dado inicial"

QString Codifica(const QString& texto);
QString Decodifica(const QString& codigos);
// The decoded value, or nothing when the value fails its check. Where a value
// is compared rather than shown (a password), a failure must match nothing,
// not even the warning text typed in.
std::optional<QString> DecodificaIntegro(const QString& codigos);

// The two halves of each direction, for callers that keep the scrambled text.
QString CifraTexto(const QString& texto);
QString DecifraTexto(const QString& cifrado);
// Each character as its three-digit decimal code ("%.3d"), and back.
QString TextoParaCodigos(const QString& texto);
QString CodigosParaTexto(const QString& codigos);
