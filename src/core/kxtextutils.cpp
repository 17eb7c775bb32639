/*
 * Plain string helpers that cut counts and positions to fit the text instead of failing. Positions
 * taken or returned are 1-based. No function keeps any state between calls.
 */
#include "kxtextutils.h"

QString StrLeft(const QString& text, int count)
{
    return count <= 0 ? QString() : text.left(count);
}

QString StrRight(const QString& text, int count)
{
    return count <= 0 ? QString() : text.right(count);
}

QString PadLeft(const QString& text, int length, QChar fill)
{
    if (length <= 0)
        return QString();
    return text.size() >= length ? text.left(length) : QString(length - text.size(), fill) + text;
}

QString PadRight(const QString& text, int length, QChar fill)
{
    if (length <= 0)
        return QString();
    return text.size() >= length ? text.left(length) : text + QString(length - text.size(), fill);
}

QString ReplicateStr(const QString& text, int count)
{
    return count <= 0 ? QString() : text.repeated(count);
}

QString Spaces(int count)
{
    return count <= 0 ? QString() : QString(count, u' ');
}

QString StrReplaceAt(const QString& text, int position, int count, const QString& insert)
{
    QString result = text;
    // Removal happens only when position falls inside the text, and the insert point is then
    // clamped. StrReplaceAt("abcdef", 2, 3, "X") gives "aXef"; position 0 inserts at the front,
    // and any position past the end appends.
    if (position >= 1 && position <= result.size() && count > 0)
        result.remove(position - 1, count);
    const int at = qBound(0, position - 1, int(result.size()));
    result.insert(at, insert);
    return result;
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QString RemoveChars(const QString& text, const QString& characters)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (!characters.contains(c))
            result.append(c);
    return result;
}

QString DeleteChars(const QString& text, const QString& characters)
{
    return RemoveChars(text, characters);
}

QString RemoveMaskChars(const QString& text)
{
    // Trimming comes after the removal, so blanks left beside a removed mark also go.
    return RemoveChars(text, QStringLiteral("#,-./")).trimmed();
}

QString OnlyDigits(const QString& text)
{
    QString result;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            result.append(c);
    return result;
}

QString RemoveAccents(const QString& text)
{
    // Upper-casing first means only the capital accented code points need a mapping.
    QString result = text.toUpper();
    for (QChar& c : result) {
        switch (c.unicode()) {
        case 0x00C0: case 0x00C1: case 0x00C2: case 0x00C3: c = u'A'; break;
        case 0x00C7: c = u'C'; break;
        case 0x00C9: case 0x00CA: c = u'E'; break;
        case 0x00CD: c = u'I'; break;
        case 0x00D3: case 0x00D4: case 0x00D5: c = u'O'; break;
        case 0x00DA: c = u'U'; break;
        default: break;
        }
    }
    return result;
}

QString Capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

int LastPos(const QString& substring, const QString& text)
{
    if (substring.isEmpty())
        return 0;
    // lastIndexOf gives -1 when the substring is absent, so adding 1 yields the 0 the callers
    // expect.
    return int(text.lastIndexOf(substring)) + 1;
}

int WidePos(const QString& substring, const QString& text)
{
    if (substring.isEmpty())
        return 0;
    return int(text.indexOf(substring)) + 1;
}

void GetTextLine(const QString& text, int number, int width, QString& line, bool& last)
{
    QString rest = text;
    line.clear();
    // Every call starts again from the beginning and walks `number` lines. The remainder is
    // trimmed after each line, so the next line loses its leading blanks.
    for (int i = 0; i < number; ++i) {
        const QString head = rest.left(qMax(0, width));
        // CR LF as written on Windows, or a bare LF as inside the program.
        int lf = head.indexOf(u'\n');
        // A CR LF that the width cuts in two still ends the line.
        if (lf < 0 && head.endsWith(u'\r') && rest.size() > head.size() && rest.at(head.size()) == u'\n')
            lf = int(head.size());
        if (lf >= 0) {
            // A CR just before the LF is left out of the line. With width 3, "ab\r\ncd" gives "ab"
            // and then "cd".
            line = rest.left(lf > 0 && rest.at(lf - 1) == u'\r' ? lf - 1 : lf);
            rest = rest.mid(lf + 1);
        } else {
            line = head;
            rest = rest.mid(head.size());
        }
        rest = rest.trimmed();
    }
    // With number 0 or less no line is taken: line stays empty, and last tells whether text is
    // empty.
    last = rest.isEmpty();
}

QString TextToRTF(const QString& text)
{
    QString body = text;
    // CR LF is folded to LF first so that no lone CR is left beside the paragraph mark.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\n', QStringLiteral("\\f1\\fs20\\par "));
    body.replace(u'\t', QStringLiteral("\\tab "));
    static const char* const Colours[] = {"BLACK", "RED", "BLUE", "GREEN", "YELLOW", "ORANGE"};
    // Each tag becomes \cf followed by its position in the list, counted from 1: \cfBLACK gives
    // "\cf1 " and \cfORANGE gives "\cf6 ".
    for (int i = 0; i < 6; ++i)
        body.replace(QStringLiteral("\\cf") + QLatin1String(Colours[i]), QStringLiteral("\\cf%1 ").arg(i + 1));
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
                          "{\\f1\\fswiss\\fcharset0 Arial;}}{\\*\\generator Msftedit 5.41.15.1503;}\\viewkind4\\uc1\\pard\\f0\\fs24")
        + body;
}
