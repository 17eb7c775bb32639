/*
 * Translates edit masks written as "body;save;blank" into Qt input masks, and reads values back
 * from the text a masked edit shows. KxTranslateEditMask walks the body once, emitting the Qt
 * character and recording for each shown position whether it takes input and whether that input is
 * required. KxMaskValue and KxMaskComplete index these per-position vectors against the displayed
 * text, so the vectors must stay aligned with what Qt displays.
 */
#include "kxeditmask.h"

namespace kxeditmask {

// Characters Qt gives a meaning in an input mask; a literal equal to one of them is escaped with a
// backslash.
const QString QtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");

// Splits "body;save;blank" at the last two unescaped separators.
void SplitFields(const QString& mask, QString* body, QString* save, QString* blank)
{
    // A backslash skips the next character, so an escaped ';' is no separator: for "00\;00;1;_"
    // the separators are at 6 and 8, giving body "00\;00", save "1" and blank "_".
    QVector<int> separators;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (mask[i] == QLatin1Char(';'))
            separators.push_back(i);
    }
    *save = QString();
    *blank = QString();
    if (separators.isEmpty()) {
        *body = mask;
        return;
    }
    if (separators.size() == 1) {
        *body = mask.left(separators[0]);
        *save = mask.mid(separators[0] + 1);
        return;
    }
    const int a = separators[separators.size() - 2];
    const int b = separators.last();
    *body = mask.left(a);
    *save = mask.mid(a + 1, b - a - 1);
    *blank = mask.mid(b + 1);
}

} // namespace kxeditmask

TKxEditMask KxTranslateEditMask(const QString& mask)
{
    TKxEditMask result;
    result.Source = mask;
    if (mask.isEmpty())
        return result;
    QString body, save, blank;
    kxeditmask::SplitFields(mask, &body, &save, &blank);
    // Only a save field of exactly "0" drops literals; an absent or empty save field keeps them.
    result.SaveLiterals = save != QLatin1String("0");
    if (!blank.isEmpty())
        result.Blank = blank[0];

    QString qt;
    auto input = [&](QChar qtChar, bool required) {
        qt += qtChar;
        result.Input.push_back(true);
        result.Required.push_back(required);
    };
    auto literal = [&](QChar c) {
        if (kxeditmask::QtSpecial.contains(c))
            qt += QLatin1Char('\\');
        qt += c;
        result.Input.push_back(false);
        result.Required.push_back(false);
    };
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        case '!':
            break;  // blanks trimmed on the left: no meaning for Qt
        case '>':
            qt += QLatin1Char('>');
            break;
        case '<':
            // "<>" switches case conversion off, which is '!' in Qt.
            if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
                qt += QLatin1Char('!');
                ++i;
            } else {
                qt += QLatin1Char('<');
            }
            break;
        case '\\':
            // A trailing backslash with nothing after it is dropped.
            if (i + 1 < body.size())
                literal(body[++i]);
            break;
        case 'L': input(QLatin1Char('A'), true); break;
        case 'l': input(QLatin1Char('a'), false); break;
        case 'A': input(QLatin1Char('N'), true); break;
        case 'a': input(QLatin1Char('n'), false); break;
        case 'C': input(QLatin1Char('X'), true); break;
        case 'c': input(QLatin1Char('x'), false); break;
        case '0': input(QLatin1Char('9'), true); break;
        case '9': input(QLatin1Char('0'), false); break;
        case '#': input(QLatin1Char('#'), false); break;
        case '_': literal(QLatin1Char(' ')); break;
        default: literal(c); break;
        }
    }
    // With no input positions, QtMask, Input and Required stay empty, while Source, the save flag
    // and the blank are kept.
    if (result.Input.isEmpty())
        return TKxEditMask{mask, QString(), {}, {}, result.SaveLiterals, result.Blank};
    // Qt shows blanks as the character after ";".
    result.QtMask = qt + QLatin1Char(';') + result.Blank;
    return result;
}

QString KxMaskValue(const TKxEditMask& mask, const QString& shownText)
{
    if (mask.IsEmpty())
        return shownText;
    QString value;
    for (int i = 0; i < shownText.size(); ++i) {
        // Positions past the mask's length count as input.
        const bool isInput = i < mask.Input.size() ? mask.Input[i] : true;
        QChar c = shownText[i];
        if (isInput) {
            // Example: mask "00/00;0;_" showing "12/__" gives "1","2", skips the unsaved '/',
            // turns each '_' into a space, and after chopping trailing spaces returns "12".
            if (c == mask.Blank)
                c = QLatin1Char(' ');
            value += c;
        } else if (mask.SaveLiterals) {
            value += c;
        }
    }
    // Nothing typed: no value, whatever literals the mask shows.
    bool typed = false;
    // A space in an input position also counts as untyped, so input holding only spaces yields an
    // empty string.
    for (int i = 0; i < shownText.size() && i < mask.Input.size(); ++i)
        if (mask.Input[i] && shownText[i] != mask.Blank && shownText[i] != QLatin1Char(' '))
            typed = true;
    if (!typed)
        return QString();
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    return value;
}

bool KxMaskComplete(const TKxEditMask& mask, const QString& shownText)
{
    // Only required positions are checked; a position past the shown text, or one holding the
    // blank or a space, makes the mask incomplete, and an empty Required vector returns true.
    for (int i = 0; i < mask.Required.size(); ++i) {
        if (!mask.Required[i])
            continue;
        if (i >= shownText.size() || shownText[i] == mask.Blank || shownText[i] == QLatin1Char(' '))
            return false;
    }
    return true;
}
