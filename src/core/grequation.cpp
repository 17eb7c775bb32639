/*
 * Evaluates an arithmetic expression of numbers, names, + - * / and parentheses. SetExpression
 * drops the cached normalized text and tokens; GetNormalized and GetTokens rebuild them on demand
 * through Normalize, which brackets each binary operation by precedence, and Tokenize. Evaluate
 * reads m_tokens directly, so Calculate fetches the tokens first. It then walks a token range left
 * to right, recursing into bracketed groups through ReadOperand and FindClosing. Names are
 * resolved through m_onGetValue, and are 0 without it. A malformed number or a group left open
 * raises EKxError.
 */
#include "grequation.h"

#include "kxexception.h"

#include <QLocale>

namespace {

bool GrEqIsOperator(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('-')
        || c == QLatin1Char('/');
}

bool GrEqIsOperatorToken(const QString& token)
{
    return token.size() == 1 && GrEqIsOperator(token.at(0));
}

double GrEqApply(QChar op, double v1, double v2)
{
    switch (op.unicode()) {
    case '+':
        return v1 + v2;
    case '-':
        return v1 - v2;
    case '*':
        return v1 * v2;
    case '/':
        // Division by zero yields 0 instead of an infinity.
        return v2 == 0 ? 0 : v1 / v2;
    default:
        // Reached when no operator was read, for example the lone token "5": v1 is 5 and v2 is the
        // running result 0, so the answer is 5.
        return v1 != 0 ? v1 : v2;
    }
}

// The program's decimal separator is the comma, whatever the machine's locale.
double GrEqToNumber(const QString& token)
{
    QString text = token;
    // A dot makes the token invalid, so "1.5" raises while "1,5" reads as 1.5.
    bool ok = !text.contains(QLatin1Char('.'));
    double value = 0;
    if (ok)
        value = QLocale::c().toDouble(text.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um número válido.").arg(token));
    return value;
}

} // namespace

TGREquation::TGREquation(TGRObject* boss)
    : TGRObject(boss)
{
}

void TGREquation::SetExpression(const QString& expression)
{
    // The same text keeps the cached normalized form and tokens.
    if (expression == m_expression)
        return;
    m_expression = expression;
    m_normalized.clear();
    m_tokens.clear();
}

QString TGREquation::GetNormalized()
{
    if (m_normalized.isEmpty())
        m_normalized = Normalize(m_expression);
    return m_normalized;
}

const QStringList& TGREquation::GetTokens()
{
    if (m_tokens.isEmpty())
        m_tokens = Tokenize(GetNormalized());
    return m_tokens;
}

QString TGREquation::GetTokensText()
{
    QString text;
    for (const QString& token : GetTokens())
        text += token + QLatin1Char('\n');
    return text;
}

double TGREquation::Calculate()
{
    const QStringList& tokens = GetTokens();
    // An empty expression has no tokens, so last is -1 and the result is 0.
    return Evaluate(0, tokens.size() - 1);
}

// Puts every two-operand operation in parentheses of its own, operators taken
// in the order * / + - and each from left to right. Positions here are 0-based;
// "start" is the index where "(" goes, "end" the index where ")" goes.
QString TGREquation::Normalize(const QString& expression)
{
    QString s = expression.trimmed();
    if (s.isEmpty())
        return s;
    constexpr int kUnmatched = -10;
    for (const QChar op : {QLatin1Char('*'), QLatin1Char('/'), QLatin1Char('+'), QLatin1Char('-')}) {
        // Trace of "a+b*c". For '*' at 3, the left scan stops at '+' (start 2) and the right scan
        // runs to the end (end 5), giving "a+(b*c)". For '+', no operator is found to the left
        // (start 0), so the whole text is wrapped: "(a+(b*c))".
        int at = s.indexOf(op);
        while (at >= 0) {
            int start = 0;
            int level = 0;
            for (int k = at - 1; k >= 0; --k) {
                const QChar c = s.at(k);
                if (c == QLatin1Char(')')) {
                    ++level;
                } else if (c == QLatin1Char('(')) {
                    if (level == 0) {
                        start = kUnmatched;
                        break;
                    }
                    --level;
                } else if (level == 0 && GrEqIsOperator(c)) {
                    start = k + 1;
                    break;
                }
            }
            int end = s.size();
            level = 0;
            for (int k = at + 1; k < s.size(); ++k) {
                const QChar c = s.at(k);
                if (c == QLatin1Char('(')) {
                    ++level;
                } else if (c == QLatin1Char(')')) {
                    if (level == 0) {
                        end = kUnmatched;
                        break;
                    }
                    --level;
                } else if (level == 0 && GrEqIsOperator(c)) {
                    end = k;
                    break;
                }
            }
            // Nothing to wrap when no operator stands to the left and a ")"
            // of an enclosing group ends the operand on the right.
            if (start > 0 || end != kUnmatched) {
                if (start == kUnmatched)
                    start = s.lastIndexOf(QLatin1Char('('), at);
                if (end == kUnmatched)
                    end = s.indexOf(QLatin1Char(')'), at);
                // The ")" is inserted first because it lies right of start, so start stays valid.
                s.insert(end, QLatin1Char(')'));
                s.insert(start, QLatin1Char('('));
                // The "(" inserted before the operator shifted it one place right.
                ++at;
            }
            at = s.indexOf(op, at + 1);
        }
    }
    // Drops the outer pair the last wrap added, so "(a+(b*c))" becomes "a+(b*c)".
    if (s.size() >= 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        s = s.mid(1, s.size() - 2);
    s.remove(QLatin1Char(' '));
    return s;
}

QStringList TGREquation::Tokenize(const QString& normalized)
{
    QStringList tokens;
    QString run;
    for (const QChar c : normalized) {
        // Each operator and parenthesis is a one-character token, and every other run of
        // characters is one token: "a+(b*c)" gives a + ( b * c ).
        if (GrEqIsOperator(c) || c == QLatin1Char('(') || c == QLatin1Char(')')) {
            if (!run.isEmpty()) {
                tokens.append(run);
                run.clear();
            }
            tokens.append(QString(c));
        } else {
            run += c;
        }
    }
    if (!run.isEmpty())
        tokens.append(run);
    return tokens;
}

// A sign before the first operand of a range is a unary sign ("-5" is -5).
double TGREquation::Evaluate(int first, int last)
{
    const int count = m_tokens.size();
    double result = 0;
    int pos = first;
    while (pos <= last && pos < count) {
        QChar op = QLatin1Char(' ');
        double sign = 1;
        bool haveV1 = false;
        double v1 = 0;
        while (!haveV1 && pos <= last && pos < count) {
            const QString& token = m_tokens.at(pos);
            if (GrEqIsOperatorToken(token)) {
                // Before the first operand, '-' flips the sign, '+' is ignored and '*' or '/'
                // becomes the operator. Only v1 takes the sign.
                if (token == QLatin1String("-"))
                    sign = -sign;
                else if (token != QLatin1String("+"))
                    op = token.at(0);
                ++pos;
            } else if (token == QLatin1String(")")) {
                ++pos;
            } else {
                v1 = sign * ReadOperand(pos, last);
                haveV1 = true;
            }
        }
        if (!haveV1)
            break;
        bool haveV2 = false;
        double v2 = 0;
        while (!haveV2 && pos <= last && pos < count) {
            const QString& token = m_tokens.at(pos);
            if (GrEqIsOperatorToken(token)) {
                op = token.at(0);
                ++pos;
            } else if (token == QLatin1String(")")) {
                ++pos;
            } else {
                v2 = ReadOperand(pos, last);
                haveV2 = true;
            }
        }
        // Without a second operand, the result so far serves as v2.
        if (!haveV2)
            v2 = result;
        result = GrEqApply(op, v1, v2);
    }
    return result;
}

double TGREquation::ReadOperand(int& pos, int last)
{
    const QString token = m_tokens.at(pos);
    if (token == QLatin1String("(")) {
        // With a=1, b=2, c=3 and the tokens a + ( b * c ), the group is evaluated as 2*3=6, pos
        // moves past ")", and 1+6 gives 7.
        const int closing = FindClosing(pos + 1, last);
        // FindClosing can return the range's last position without a ")" there; that token then
        // belongs to the group.
        const bool closed = closing <= last && m_tokens.at(closing) == QLatin1String(")");
        const double value = Evaluate(pos + 1, closed ? closing - 1 : closing);
        pos = closing + 1;
        return value;
    }
    ++pos;
    // A token starting with a digit is a number; anything else is a name whose value stays 0
    // unless the callback sets it.
    if (token.at(0).isDigit())
        return GrEqToNumber(token);
    double value = 0;
    if (m_onGetValue)
        m_onGetValue(token, value);
    return value;
}

// The ")" closing a "(" whose contents start at `from`; when the range ends
// with nothing open, its last position closes.
int TGREquation::FindClosing(int from, int last) const
{
    // The search is bounded by both the range and the token count.
    const int end = qMin(last, int(m_tokens.size()) - 1);
    int level = 0;
    for (int k = from; k <= end; ++k) {
        const QString& token = m_tokens.at(k);
        if (token == QLatin1String("(")) {
            ++level;
        } else if (token == QLatin1String(")")) {
            if (level == 0)
                return k;
            --level;
        }
    }
    // With nothing open at the end, the range's last token ends the group; a "(" still open
    // raises.
    if (level == 0)
        return end;
    throw EKxError(QStringLiteral("String equation not parsed."));
}
