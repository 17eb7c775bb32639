/*
 * Compiles a filter text once into a tree of nodes and evaluates that tree against each row's
 * field values. The Parser tokenizes the whole text in its constructor, then descends from OR
 * through AND and NOT to comparisons, resolving names to field indexes and converting each literal
 * to the type of the field it meets. Any error throws EKxError with a one-based position in the
 * text. Evaluate then walks the tree per row, reading field values by index and ordering them with
 * KxCompareValues.
 */
#include "kxfilterexpr.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfieldvalue.h"

#include <vector>

namespace kxfilter {

// Filters come from users and stored settings; a text nested past any real
// need would only exhaust the stack.
constexpr int kMaxNesting = 200;
// Beyond this the filter is cut short in messages.
constexpr int kMaxQuotedText = 120;

enum TokenKind { tkEnd, tkName, tkString, tkNumber, tkOperator, tkOpen, tkClose };

// Pos is the token's index in the text, for messages; Bracketed marks a [name], which is never
// read as a keyword.
struct Token {
    TokenKind Kind = tkEnd;
    QString Text;
    int Pos = 0;
    bool Bracketed = false;
};

enum CompareOp { opEq, opNe, opLt, opGt, opLe, opGe };

struct Operand {
    int Field = -1;      // field index, or -1 for a literal
    QVariant Literal;
    // Set for a quoted literal: only those are parsed from text for a numeric field, and only they
    // can carry a prefix '*'.
    bool TextLiteral = false;
};

}  // namespace kxfilter

// AND and OR keep all their terms in one node, so that a long chain of terms
// nests no deeper than a single one: evaluating and freeing the tree recurse
// only as deep as the parentheses and NOTs, which the parser bounds.
struct TKxFilterExpr::Node {
    // Compare uses op, a and b; IsNull uses a and negate.
    enum Kind { And, Or, Not, Compare, IsNull } kind;
    std::vector<std::unique_ptr<Node>> terms;  // And, Or: every term; Not: the one it negates
    kxfilter::CompareOp op = kxfilter::opEq;
    kxfilter::Operand a, b;
    bool negate = false;         // IS NOT NULL
    bool prefix = false;         // 'ABC*': b.Literal holds "ABC"

    explicit Node(Kind k) : kind(k) {}
};

namespace kxfilter {

// Holds the field list by reference, so it must not outlive it; here it lives only inside
// TKxFilterExpr's constructor, which calls Parse once.
class Parser {
public:
    Parser(const QString& text, const QVector<TKxFieldDef>& fields) : m_text(text), m_fields(fields)
    {
        Tokenize();
    }

    // An empty text fails as well: the first operand read is the end token.
    std::unique_ptr<TKxFilterExpr::Node> Parse()
    {
        auto node = ParseOr();
        if (Peek().Kind != tkEnd)
            Fail(QStringLiteral("texto inesperado '%1'").arg(Peek().Text), Peek().Pos);
        return node;
    }

private:
    using Node = TKxFilterExpr::Node;

    [[noreturn]] void Fail(const QString& reason, int pos) const
    {
        // Long filters are cut to 120 characters plus "..." in the message.
        const QString quoted = m_text.size() > kMaxQuotedText ? m_text.left(kMaxQuotedText) + QStringLiteral("...")
                                                               : m_text;
        throw EKxError(QStringLiteral("Filtro inválido \"%1\": %2 (posição %3).").arg(quoted, reason).arg(pos + 1));
    }

    // Counts one more level of parentheses or NOT, refusing past the limit.
    class NestingGuard {
    public:
        // Depth is raised before the check and lowered by the destructor as each level unwinds, so
        // the 201st nested level fails.
        NestingGuard(Parser& parser, int pos) : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxNesting)
                m_parser.Fail(QStringLiteral("mais de %1 níveis de parênteses ou NOT").arg(kMaxNesting), pos);
        }
        ~NestingGuard() { --m_parser.m_depth; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        Parser& m_parser;
    };

    // Splits the whole text up front and ends with a tkEnd token at the text's length, which Peek
    // sees once the real tokens are used up.
    void Tokenize()
    {
        int i = 0;
        const int n = m_text.size();
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.Pos = i;
            if (c == QLatin1Char('(')) {
                t.Kind = tkOpen;
                t.Text = c;
                ++i;
            } else if (c == QLatin1Char(')')) {
                t.Kind = tkClose;
                t.Text = c;
                ++i;
            } else if (c == QLatin1Char('\'')) {
                t.Kind = tkString;
                ++i;
                bool closed = false;
                while (i < n) {
                    // A doubled apostrophe stands for one: 'D''AGUA' reads as D'AGUA.
                    if (m_text.at(i) == QLatin1Char('\'')) {
                        if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('\'')) {
                            t.Text += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    t.Text += m_text.at(i++);
                }
                if (!closed)
                    Fail(QStringLiteral("texto sem o apóstrofo final"), t.Pos);
            } else if (c == QLatin1Char('[')) {
                // Bracketed names may hold blanks and any character but ']'; they are trimmed.
                const int end = m_text.indexOf(QLatin1Char(']'), i + 1);
                if (end < 0)
                    Fail(QStringLiteral("nome de campo sem o colchete final"), i);
                t.Kind = tkName;
                t.Bracketed = true;
                t.Text = m_text.mid(i + 1, end - i - 1).trimmed();
                i = end + 1;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && m_text.at(i + 1).isDigit())) {
                t.Kind = tkNumber;
                bool dot = false;
                while (i < n && (m_text.at(i).isDigit() || (!dot && m_text.at(i) == QLatin1Char('.')))) {
                    if (m_text.at(i) == QLatin1Char('.'))
                        dot = true;
                    t.Text += m_text.at(i++);
                }
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                // Names may hold letters, digits, '_', '$' and '.', so a qualified name such as
                // A.B is one token.
                t.Kind = tkName;
                while (i < n && (m_text.at(i).isLetterOrNumber() || m_text.at(i) == QLatin1Char('_')
                                 || m_text.at(i) == QLatin1Char('$') || m_text.at(i) == QLatin1Char('.')))
                    t.Text += m_text.at(i++);
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
                t.Kind = tkOperator;
                t.Text = c;
                ++i;
                // The two-character operators are <>, <= and >=; any other pair splits into two
                // tokens.
                if (i < n && c == QLatin1Char('<') && (m_text.at(i) == QLatin1Char('>') || m_text.at(i) == QLatin1Char('=')))
                    t.Text += m_text.at(i++);
                else if (i < n && c == QLatin1Char('>') && m_text.at(i) == QLatin1Char('='))
                    t.Text += m_text.at(i++);
            } else if (c == QLatin1Char('-')) {
                // A lone '-' is valid only as the sign of a number literal.
                t.Kind = tkOperator;
                t.Text = c;
                ++i;
            } else {
                Fail(QStringLiteral("caractere inesperado '%1'").arg(c), i);
            }
            m_tokens.push_back(t);
        }
        Token end;
        end.Pos = n;
        m_tokens.push_back(end);
    }

    const Token& Peek() const { return m_tokens[m_pos]; }
    const Token& Take() { return m_tokens[m_pos++]; }

    bool IsKeyword(const Token& t, const char* word) const
    {
        return t.Kind == tkName && !t.Bracketed && t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // NOT binds tighter than AND, AND tighter than OR: "A = 1 OR B = 2 AND C = 3" gives Or[A = 1,
    // And[B = 2, C = 3]].
    std::unique_ptr<Node> ParseOr() { return ParseChain(Node::Or, "OR"); }
    std::unique_ptr<Node> ParseAnd() { return ParseChain(Node::And, "AND"); }

    // Terms joined by one keyword; a single term stands alone.
    std::unique_ptr<Node> ParseChain(Node::Kind kind, const char* keyword)
    {
        auto first = kind == Node::Or ? ParseAnd() : ParseNot();
        if (!IsKeyword(Peek(), keyword))
            return first;
        auto node = std::make_unique<Node>(kind);
        node->terms.push_back(std::move(first));
        // Further terms join the same node rather than nesting.
        while (IsKeyword(Peek(), keyword)) {
            Take();
            node->terms.push_back(kind == Node::Or ? ParseAnd() : ParseNot());
        }
        return node;
    }

    std::unique_ptr<Node> ParseNot()
    {
        if (IsKeyword(Peek(), "NOT")) {
            // NOT NOT X nests, each level counted by its own guard.
            const NestingGuard guard(*this, Take().Pos);
            auto node = std::make_unique<Node>(Node::Not);
            node->terms.push_back(ParseNot());
            return node;
        }
        return ParsePrimary();
    }

    std::unique_ptr<Node> ParsePrimary()
    {
        if (Peek().Kind == tkOpen) {
            const int pos = Take().Pos;
            const NestingGuard guard(*this, pos);
            // Parentheses add no node; the inner expression is returned as it is.
            auto inner = ParseOr();
            if (Peek().Kind != tkClose)
                Fail(QStringLiteral("parêntese aberto sem o fechamento"), pos);
            Take();
            return inner;
        }
        Operand a = ParseOperand();
        // "X IS NOT NULL" sets negate; X may be a field or a literal.
        if (IsKeyword(Peek(), "IS")) {
            Take();
            auto node = std::make_unique<Node>(Node::IsNull);
            if (IsKeyword(Peek(), "NOT")) {
                Take();
                node->negate = true;
            }
            if (!IsKeyword(Peek(), "NULL"))
                Fail(QStringLiteral("esperado NULL depois de IS"), Peek().Pos);
            Take();
            node->a = a;
            return node;
        }
        // A '-' reaching here is not a comparison operator.
        if (Peek().Kind != tkOperator || Peek().Text == QLatin1String("-"))
            Fail(QStringLiteral("esperado um operador de comparação"), Peek().Pos);
        const Token opToken = Take();
        auto node = std::make_unique<Node>(Node::Compare);
        const QString& o = opToken.Text;
        node->op = o == QLatin1String("=")    ? opEq
                 : o == QLatin1String("<>") ? opNe
                 : o == QLatin1String("<")  ? opLt
                 : o == QLatin1String(">")  ? opGt
                 : o == QLatin1String("<=") ? opLe
                                            : opGe;
        Operand b = ParseOperand();
        // Keep the field on the left: 10 < VALOR reads as VALOR > 10.
        if (a.Field < 0 && b.Field >= 0) {
            std::swap(a, b);
            // Equality operators stay as they are; only the four ordering operators mirror.
            switch (node->op) {
            case opLt: node->op = opGt; break;
            case opGt: node->op = opLt; break;
            case opLe: node->op = opGe; break;
            case opGe: node->op = opLe; break;
            default: break;
            }
        }
        // Literals are converted only against a field: field against field, or literal against
        // literal, compare the values unchanged.
        if (a.Field >= 0 && b.Field < 0)
            ConvertLiteral(*node, a.Field, b, opToken.Pos);
        node->a = a;
        node->b = b;
        return node;
    }

    Operand ParseOperand()
    {
        const Token t = Take();
        Operand o;
        switch (t.Kind) {
        case tkString:
            o.Literal = t.Text;
            o.TextLiteral = true;
            return o;
        case tkNumber:
            o.Literal = NumberOf(t.Text, false);
            return o;
        case tkOperator:
            if (t.Text == QLatin1String("-") && Peek().Kind == tkNumber) {
                o.Literal = NumberOf(Take().Text, true);
                return o;
            }
            break;
        case tkName:
            // TRUE and FALSE are literals only when no field bears that name; a bracketed [TRUE]
            // is always a field.
            if (!t.Bracketed && t.Text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                && FieldIndex(t.Text) < 0) {
                o.Literal = true;
                return o;
            }
            if (!t.Bracketed && t.Text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0
                && FieldIndex(t.Text) < 0) {
                o.Literal = false;
                return o;
            }
            o.Field = FieldIndex(t.Text);
            if (o.Field < 0)
                Fail(QStringLiteral("campo '%1' não encontrado").arg(t.Text), t.Pos);
            return o;
        default:
            break;
        }
        // Fail never returns, so no value follows.
        Fail(t.Kind == tkEnd ? QStringLiteral("fim inesperado, esperado um campo ou valor")
                             : QStringLiteral("esperado um campo ou valor em vez de '%1'").arg(t.Text),
             t.Pos);
    }

    int FieldIndex(const QString& name) const
    {
        // Case-insensitive; the first matching field wins.
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // Digits with an optional dot, exactly (no detour through a double).
    static QVariant NumberOf(const QString& text, bool negative)
    {
        // Example: "12.50" gives units 1250 at scale 2; ".5" gives 5 at scale 1; "5." gives 5 at
        // scale 0. More than 18 digits, or digits toLongLong refuses, fall back to a double.
        const int dot = text.indexOf(QLatin1Char('.'));
        const QString digits = QString(text).remove(QLatin1Char('.'));
        const int scale = dot < 0 ? 0 : text.size() - dot - 1;
        bool ok = false;
        const qint64 units = digits.toLongLong(&ok);
        if (!ok || digits.size() > 18)
            return negative ? -text.toDouble() : text.toDouble();
        return QVariant::fromValue(TKxDecimal(negative ? -units : units, scale));
    }

    // Reads a literal in the type of the field it is compared with.
    void ConvertLiteral(Node& node, int field, Operand& literal, int pos)
    {
        const TFieldType type = m_fields[field].DataType;
        const QVariant& v = literal.Literal;
        // Taken before conversion, so messages quote the literal as written.
        const QString text = v.toString();
        auto bad = [&]() {
            Fail(QStringLiteral("valor '%1' impróprio para o campo '%2'").arg(text, m_fields[field].Name), pos);
        };
        switch (type) {
        case ftString:
        case ftMemo: {
            // A number compared with a text field becomes its TKxDecimal::ToString text.
            QString s = literal.TextLiteral ? text
                      : v.metaType() == QMetaType::fromType<TKxDecimal>() ? v.value<TKxDecimal>().ToString()
                                                                          : text;
            // 'ABC*' with = or <> becomes a prefix test on "ABC"; with the ordering operators the
            // '*' stays part of the text.
            if (literal.TextLiteral && s.endsWith(QLatin1Char('*')) && (node.op == opEq || node.op == opNe)) {
                node.prefix = true;
                s.chop(1);
            }
            literal.Literal = s;
            return;
        }
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            // Quoted text is parsed as a decimal; number literals pass unchanged, and TRUE or
            // FALSE is refused.
            if (literal.TextLiteral) {
                TKxDecimal d;
                if (!TKxDecimal::TryParse(text.trimmed(), &d))
                    bad();
                literal.Literal = QVariant::fromValue(d);
            } else if (v.metaType().id() == QMetaType::Bool) {
                bad();
            }
            return;
        case ftDate: {
            QDate d;
            TKxTimeStamp ts;
            // A date field accepts a full timestamp too, which then compares on the shared time
            // line.
            if (KxParseDate(text, &d))
                literal.Literal = d;
            else if (KxParseTimeStamp(text, &ts))
                literal.Literal = QVariant::fromValue(ts);
            else
                bad();
            return;
        }
        case ftTimeStamp: {
            TKxTimeStamp ts;
            if (!KxParseTimeStamp(text, &ts))
                bad();
            literal.Literal = QVariant::fromValue(ts);
            return;
        }
        case ftTime: {
            QTime t;
            if (!KxParseTime(text, &t))
                bad();
            literal.Literal = t;
            return;
        }
        case ftBoolean: {
            // A TRUE or FALSE literal is kept; other literals go through KxParseBoolean, so 'S' or
            // 'N' work.
            if (v.metaType().id() == QMetaType::Bool)
                return;
            bool b = false;
            if (!KxParseBoolean(text, &b))
                bad();
            literal.Literal = b;
            return;
        }
        // ftBlob and ftUnknown fields keep the literal as parsed.
        default:
            return;
        }
    }

    QString m_text;
    // A reference to the caller's list, valid only while the constructor runs.
    const QVector<TKxFieldDef>& m_fields;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
};

// A field index beyond the row's values yields a static null, so comparisons on it fail and IS
// NULL succeeds.
const QVariant& ValueOf(const Operand& o, const QVector<QVariant>& values)
{
    static const QVariant null;
    if (o.Field < 0)
        return o.Literal;
    return o.Field < values.size() ? values[o.Field] : null;
}

bool Evaluate(const TKxFilterExpr::Node& n, const QVector<QVariant>& values, int options)
{
    using Node = TKxFilterExpr::Node;
    switch (n.kind) {
    case Node::And:
        for (const auto& term : n.terms) {
            // Stops at the first false term.
            if (!Evaluate(*term, values, options))
                return false;
        }
        return true;
    case Node::Or:
        for (const auto& term : n.terms) {
            if (Evaluate(*term, values, options))
                return true;
        }
        return false;
    case Node::Not:
        return !Evaluate(*n.terms.front(), values, options);
    case Node::IsNull:
        return KxIsNull(ValueOf(n.a, values)) != n.negate;
    case Node::Compare:
        break;
    }
    const QVariant& a = ValueOf(n.a, values);
    const QVariant& b = ValueOf(n.b, values);
    // A null on either side makes every comparison false, <> included; so A <> 1 skips rows where
    // A is null, while NOT (A = 1) keeps them.
    if (KxIsNull(a) || KxIsNull(b))
        return false;
    const Qt::CaseSensitivity cs = (options & foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (n.prefix) {
        // With foNoPartialCompare the '*' is put back and the text compared whole, so 'ABC*'
        // matches only the text ABC*.
        if (options & foNoPartialCompare) {
            const int c = QString::compare(a.toString(), b.toString() + QLatin1Char('*'), cs);
            return n.op == opEq ? c == 0 : c != 0;
        }
        const bool starts = a.toString().startsWith(b.toString(), cs);
        return n.op == opEq ? starts : !starts;
    }
    // Other comparisons use the one ordering of KxCompareValues, with the case option applied to
    // strings.
    const int c = KxCompareValues(a, b, cs);
    switch (n.op) {
    case opEq: return c == 0;
    case opNe: return c != 0;
    case opLt: return c < 0;
    case opGt: return c > 0;
    case opLe: return c <= 0;
    case opGe: return c >= 0;
    }
    return false;
}

}  // namespace kxfilter

// Throws EKxError from the parser when the text is invalid; the field list is needed only here.
TKxFilterExpr::TKxFilterExpr(const QString& text, const QVector<TKxFieldDef>& fields) : m_text(text)
{
    kxfilter::Parser parser(text, fields);
    m_root = parser.Parse();
}

TKxFilterExpr::~TKxFilterExpr() = default;

bool TKxFilterExpr::Matches(const QVector<QVariant>& values, int options) const
{
    // A null root matches every row.
    return !m_root || kxfilter::Evaluate(*m_root, values, options);
}
