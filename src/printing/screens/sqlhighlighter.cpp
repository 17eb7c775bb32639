#include "sqlhighlighter.h"

namespace sqlhighlighter {

constexpr int kNoComment = 0;
constexpr int kInComment = 1;

} // namespace sqlhighlighter

TSQLHighlighter::TSQLHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
    , m_words(QStringLiteral(
                  "\\b(SELECT|FROM|WHERE|AND|OR|NOT|IN|IS|NULL|AS|ON|JOIN|INNER|LEFT|RIGHT|FULL|OUTER|CROSS|GROUP|BY|"
                  "ORDER|HAVING|UNION|ALL|DISTINCT|FIRST|SKIP|ROWS|CASE|WHEN|THEN|ELSE|END|LIKE|BETWEEN|EXISTS|"
                  "COALESCE|CAST|SUM|COUNT|MIN|MAX|AVG|ASC|DESC|UPPER|LOWER|SUBSTRING|WITH|INSERT|UPDATE|DELETE|"
                  "INTO|VALUES|SET|CONTAINING|STARTING)\\b"),
              QRegularExpression::CaseInsensitiveOption)
{
    m_wordFormat.setForeground(Qt::darkBlue);
    m_wordFormat.setFontWeight(QFont::Bold);
    m_stringFormat.setForeground(Qt::darkRed);
    m_commentFormat.setForeground(Qt::darkGreen);
    m_commentFormat.setFontItalic(true);
}

void TSQLHighlighter::highlightBlock(const QString& text)
{
    for (auto it = m_words.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        setFormat(match.capturedStart(), match.capturedLength(), m_wordFormat);
    }
    // Strings and comments over the words, walked once so that a quote inside
    // a comment, or a dash inside a string, is taken as what it is in.
    int i = 0;
    if (previousBlockState() == sqlhighlighter::kInComment) {
        const int close = text.indexOf(QLatin1String("*/"));
        const int end = close < 0 ? text.size() : close + 2;
        setFormat(0, end, m_commentFormat);
        if (close < 0) {
            setCurrentBlockState(sqlhighlighter::kInComment);
            return;
        }
        i = end;
    }
    setCurrentBlockState(sqlhighlighter::kNoComment);
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < text.size()) {
                if (text.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const int end = std::min<int>(j + 1, text.size());
            setFormat(i, end - i, m_stringFormat);
            i = end;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            setFormat(i, text.size() - i, m_commentFormat);
            return;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const int close = text.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) {
                setFormat(i, text.size() - i, m_commentFormat);
                setCurrentBlockState(sqlhighlighter::kInComment);
                return;
            }
            setFormat(i, close + 2 - i, m_commentFormat);
            i = close + 2;
        } else {
            ++i;
        }
    }
}
