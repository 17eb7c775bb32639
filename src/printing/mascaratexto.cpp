/*
 * Formats a value through an edit mask in two passes. The first pass splits the mask into three
 * fields: the shape, the literal flag and the blank character. When literals are dropped, the
 * second pass walks the shape. It copies each literal and fills each input position with the next
 * character of the value.
 */
#include "mascaratexto.h"

#include <QStringList>

QString KxFormatMaskText(const QString& mask, const QString& value)
{
    // The three fields, split at the ";" that are not escaped.
    QStringList campos{QString()};
    for (int i = 0; i < mask.size(); ++i) {
        // The backslash is kept along with the escaped character, so an escaped ";" does not split
        // the mask and the second pass still reads it as a literal.
        if (mask[i] == QLatin1Char('\\') && i + 1 < mask.size()) {
            campos.last() += mask[i];
            campos.last() += mask[++i];
        } else if (mask[i] == QLatin1Char(';') && campos.size() < 3) {
            campos << QString();
        } else {
            campos.last() += mask[i];
        }
    }
    const QString& forma = campos[0];
    // A mask without any ";" has no second field, so it keeps literals and the value comes back
    // unchanged.
    const bool guardaLiterais = campos.size() < 2 || campos[1].trimmed() != QLatin1String("0");
    const QChar branco = campos.size() >= 3 && !campos[2].isEmpty() ? campos[2][0] : QLatin1Char(' ');
    if (forma.isEmpty() || guardaLiterais)
        return value;

    static const QString entradas = QStringLiteral("09#LlAaCc");
    QString texto;
    int pos = 0;
    for (int i = 0; i < forma.size(); ++i) {
        const QChar c = forma[i];
        if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < forma.size()) {
            texto += forma[++i];
        } else if (entradas.contains(c)) {
            // Example: "(99) 9999-9999;0;" with "119876" gives "(11) 9876-" followed by four
            // blanks. Value characters beyond the last input position are dropped.
            texto += pos < value.size() ? value[pos] : branco;
            ++pos;
        } else {
            texto += c;
        }
    }
    return texto;
}
