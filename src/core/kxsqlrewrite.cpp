/*
 * Rewrites SQL written for one server so another server accepts it, and finds the table a query
 * reads. Both public functions first cut the text with RwSplitLiterals so that string literals
 * pass through untouched. KxRewriteSql applies a fixed sequence of replacements to each piece
 * outside a literal and joins the pieces back. KxTableNameOf blanks the literals and searches what
 * remains.
 */
#include "kxdataset.h"

#include "kxexception.h"

#include <QRegularExpression>

namespace {

// SQL text cut into the parts outside string literals and the literals
// themselves ('...' with '' inside); the literals are never rewritten.
struct TRwSqlPiece {
    QString Text;
    bool Literal = false;
};

// A doubled quote inside a literal is skipped as a pair, so "A = 'O''B' AND" gives the pieces "A =
// ", "'O''B'" and " AND". Joining the pieces in order gives back the input exactly.
QVector<TRwSqlPiece> RwSplitLiterals(const QString& sql)
{
    QVector<TRwSqlPiece> pieces;
    QString current;
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        if (sql[i] != QLatin1Char('\'')) {
            current += sql[i++];
            continue;
        }
        if (!current.isEmpty())
            pieces.append({current, false});
        current.clear();
        int j = i + 1;
        while (j < n) {
            if (sql[j] == QLatin1Char('\'')) {
                if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        const int end = j < n ? j + 1 : n;  // an unterminated literal runs to the end
        pieces.append({sql.mid(i, end - i), true});
        i = end;
    }
    if (!current.isEmpty())
        pieces.append({current, false});
    return pieces;
}

QString RwJoinPieces(const QVector<TRwSqlPiece>& pieces)
{
    QString out;
    for (const TRwSqlPiece& piece : pieces)
        out += piece.Text;
    return out;
}

// Only a to z: accented letters keep their case.
void RwUpperAZ(QString& text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
}

void RwReplaceAll(QString& text, const char* from, const char* to)
{
    // The match ignores case, so "first", "FIRST" and "First" all become the replacement.
    text.replace(QLatin1String(from), QLatin1String(to), Qt::CaseInsensitive);
}

// "AND ROWNUM <= n" is the only form of an Oracle row limit the other servers
// can drop; any other ROWNUM is refused rather than sent on half rewritten.
void RwRemoveRowNum(QString& text)
{
    static const QLatin1String rownum("ROWNUM");
    static const QLatin1String andRownum("AND ROWNUM <= ");
    // The search restarts from 0 after each change. It ends because every pass either removes that
    // ROWNUM or throws.
    for (int at = text.indexOf(rownum, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(rownum, 0, Qt::CaseInsensitive)) {
        // The four characters "AND " stand before ROWNUM in the accepted form. The count begins at
        // digits, because "AND ROWNUM <= " is fourteen characters long.
        const int start = at - 4;
        const int digits = start + andRownum.size();
        if (start < 0 || text.mid(start, andRownum.size()).compare(andRownum, Qt::CaseInsensitive) != 0 ||
            digits >= text.size() || !text[digits].isDigit())
            throw EKxError(QStringLiteral(
                "O SQL usa ROWNUM fora da forma \"AND ROWNUM <= n\" e não pode ser convertido para o servidor."));
        // The count is blanked in place before the prefix is removed, so "X = 1 AND ROWNUM <= 10"
        // becomes "X = 1 " followed by two spaces.
        for (int i = digits; i < text.size() && text[i].isDigit(); ++i)
            text[i] = QLatin1Char(' ');
        text.remove(start, andRownum.size());
    }
}

// Oracle has no FIRST: drop it and its count (the ROWNUM condition stays).
void RwRemoveFirst(QString& text, bool lastPiece)
{
    static const QLatin1String first("FIRST");
    for (int at = text.indexOf(first, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(first, 0, Qt::CaseInsensitive)) {
        // In the last piece the final character is never blanked. For example, "SELECT FIRST 10 A"
        // becomes "SELECT", then five spaces, then "A".
        const int limit = text.size() - (lastPiece ? 1 : 0);
        for (int i = at + first.size(); i < limit && (text[i] == QLatin1Char(' ') || text[i].isDigit()); ++i)
            text[i] = QLatin1Char(' ');
        text.remove(at, first.size());
    }
}

} // namespace

QString KxRewriteSql(const QString& sql, TKxServerType serverType)
{
    QVector<TRwSqlPiece> pieces = RwSplitLiterals(sql);
    // The index p lets RwRemoveFirst know whether it is working on the last piece.
    for (int p = 0; p < pieces.size(); ++p) {
        TRwSqlPiece& piece = pieces[p];
        if (piece.Literal)
            continue;
        QString& text = piece.Text;
        switch (serverType) {
        case KxConSQLServer:
            RwReplaceAll(text, "||", "+");
            RwReplaceAll(text, "First", "Top");
            RwReplaceAll(text, " Date ", " DateTime");
            RwReplaceAll(text, "Date)", "DateTime)");
            RwReplaceAll(text, " Time", " DateTime");
            RwReplaceAll(text, "KX_", "dbo.KX_");
            RwUpperAZ(text);
            RwRemoveRowNum(text);
            break;
        case KxConOracle:
            RwUpperAZ(text);
            RwRemoveFirst(text, p == pieces.size() - 1);
            RwReplaceAll(text, " Time ", "TimeStamp");
            break;
        case KxConFireBiard:
        default:
            RwUpperAZ(text);
            RwRemoveRowNum(text);
            break;
        }
        // Every branch has upper-cased the piece. This sets a schema written as "dbo." back to
        // lower case, including the one the SQL Server branch added before upper-casing.
        RwReplaceAll(text, "DBO.", "dbo.");
    }
    QString out = RwJoinPieces(pieces);
    // For every server except Oracle, a closing ';' becomes a space, so the length stays the same.
    // This does not happen when the ';' belongs to a literal that ends the text.
    if (serverType != KxConOracle && out.endsWith(QLatin1Char(';')) && !pieces.isEmpty() && !pieces.last().Literal)
        out[out.size() - 1] = QLatin1Char(' ');
    return out;
}

QString KxTableNameOf(const QString& sql)
{
    // Literals are blanked (same length) so that a " from " inside one is not taken.
    QString text;
    for (const TRwSqlPiece& piece : RwSplitLiterals(sql))
        text += piece.Literal ? QString(piece.Text.size(), QLatin1Char(' ')) : piece.Text;
    RwUpperAZ(text);
    // Whitespace must come before FROM, and the first run of non-blank characters after it is
    // taken, upper-cased. For example, "select a from kx_item where" gives "KX_ITEM". Text with no
    // FROM gives an empty result.
    static const QRegularExpression from(QStringLiteral("\\sFROM\\s+(\\S+)"));
    const QRegularExpressionMatch match = from.match(text);
    if (!match.hasMatch())
        return QString();
    return match.captured(1).trimmed();
}
