/*
 * Free helpers the data-aware edits use to clean numeric text, format money, build a date edit
 * mask and strip characters. Each works on its arguments alone.
 */
#include "kxedittext.h"

#include "kxrounding.h"

QString LimpaNumero(const QString& text)
{
    const QString s = text.trimmed();
    QString result;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A "-" counts only at index 0 of the trimmed text, so "-12,5" keeps it but "12-5" becomes
        // "125". Dots are dropped.
        if (c.isDigit() || c == QLatin1Char(',') || (i == 0 && c == QLatin1Char('-')))
            result += c;
    }
    return result;
}

QString FormataMoeda(const QString& moeda, int decimais, double value)
{
    QString mask = QStringLiteral("###,###,###,###,###,##");
    mask += decimais <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimais, QLatin1Char('0'));
    return (moeda + QLatin1Char(' ') + FormatByMask(mask, value)).trimmed();
}

QString MascaraData()
{
    QString mask = KxShortDateFormat().toUpper();
    // Traced on "DD/MM/YYYY": collapsing the pairs gives "D/M/YYYY". Each single letter then
    // becomes "99" and each Y a 9, giving "99/99/9999".
    mask.replace(mask.indexOf(QLatin1String("DD")), 2, QStringLiteral("D"));
    mask.replace(mask.indexOf(QLatin1String("MM")), 2, QStringLiteral("M"));
    mask.replace(mask.indexOf(QLatin1Char('D')), 1, QStringLiteral("99"));
    mask.replace(mask.indexOf(QLatin1Char('M')), 1, QStringLiteral("99"));
    mask.replace(QLatin1Char('Y'), QLatin1Char('9'));
    return QStringLiteral("!") + mask + QStringLiteral(";1; ");
}

QString RemoveCaracteres(const QString& text, const QString& chars)
{
    QString result;
    for (const QChar c : text)
        if (!chars.contains(c))
            result += c;
    return result;
}
