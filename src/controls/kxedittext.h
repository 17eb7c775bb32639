#pragma once

#include <QString>

// Text helpers of the data-aware edits.

// Text trimmed and stripped of everything but digits, the decimal comma and a
// "-" in the first place.
QString LimpaNumero(const QString& text);
// Moeda + " " + the value with thousands and Decimais decimals, trimmed:
// FormataMoeda("R$ ", 2, 234.5) is "R$  234,50", FormataMoeda("%", 2, 12.5) "% 12,50".
QString FormataMoeda(const QString& moeda, int decimais, double value);
// The edit mask of the program's short date format: "!99/99/9999;1; ".
QString MascaraData();
// Text without any of the characters of chars.
QString RemoveCaracteres(const QString& text, const QString& chars);
// The program's short date format.
inline QString KxShortDateFormat() { return QStringLiteral("dd/mm/yyyy"); }
