/*
 * Interprets a small line-based function language. Run walks Lines one at a time through Execute,
 * which tries in a fixed order the block words, assignment, the FUNCTION declaration that binds
 * arguments, IF and WHILE, EXIT, "||" joins, comparisons, literals, calls through the owning
 * program, arithmetic and finally variables. Open blocks sit on m_blocks. A skipped branch only
 * counts the IF and WHILE lines inside it, so their END lines do not close it, and a WHILE whose
 * condition held sends control back to its own line at END. The program supplies the call stack,
 * debug stepping and the functions called.
 */
#include "grfunction.h"

#include "grfunctionnoosestackitem.h"
#include "grfunctionvalue.h"
#include "grfunctionvar.h"
#include "grprogram.h"

#include "grobjectstack.h"
#include "grvalues.h"
#include "kxexception.h"

#include <functional>

namespace {

// The trailing space means the word must be followed by a blank; ExtractFunctionName matches it on
// upper-cased text.
const QString kFunction = QStringLiteral("FUNCTION ");

bool GRSameWord(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool GRHasPrefix(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool GRIsNumberText(const QString& text)
{
    // An empty text passes too; whether a text such as "1,2.3" reads is left to
    // GRReadNumberLiteral.
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

// The name of a call: "A"-"Z", "0"-"9", "_" and "-" once upper-cased (an
// empty name is one too: a text in parentheses calls the nameless function).
bool GRIsCallName(const QString& name)
{
    // Example: "SOMA_2" qualifies, while in "X + F(1)" the part before "(" holds blanks and "+",
    // so that text is taken as arithmetic instead.
    for (const QChar c : name.toUpper()) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'))
            return false;
    }
    return true;
}

[[noreturn]] void GRNoOpenBlock()
{
    throw EKxError(QStringLiteral("ELSE/END sem bloco aberto"));
}

// An arithmetic expression over exact decimals: "*" and "/" before "+" and
// "-", left to right, parentheses first, a sign before an operand; division
// by zero gives 0. Operands are number literals (the language's rule) and
// names valued by the caller.
class TGRArithmetic {
public:
    using TValuer = std::function<TKxDecimal(const QString& name)>;

    TGRArithmetic(const QString& text, TValuer valuer)
        : m_text(text)
        , m_valuer(std::move(valuer))
    {
        // Example: "2*(A+ 3)" becomes "2", "*", "(", "A", "+", "3", ")"; blanks are only trimmed
        // from a run, so "2 3" stays one token.
        QString run;
        for (const QChar c : text) {
            if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/')
                || c == QLatin1Char('(') || c == QLatin1Char(')')) {
                if (!run.trimmed().isEmpty())
                    m_tokens << run.trimmed();
                run.clear();
                m_tokens << QString(c);
            } else {
                run += c;
            }
        }
        if (!run.trimmed().isEmpty())
            m_tokens << run.trimmed();
    }

    TKxDecimal Calculate()
    {
        if (m_tokens.isEmpty())
            Malformed();
        const TKxDecimal value = Expression();
        // Leftover tokens are an error too: in "(1+2))" the last ")" is never consumed.
        if (m_pos != m_tokens.size())
            Malformed();
        return value;
    }

private:
    [[noreturn]] void Malformed() const
    {
        throw EKxError(QStringLiteral("Expressão aritmética mal formada: %1").arg(m_text.trimmed()));
    }

    bool At(const char* token) const { return m_pos < m_tokens.size() && m_tokens.at(m_pos) == QLatin1String(token); }

    TKxDecimal Expression()
    {
        TKxDecimal value = Term();
        // Example: "2+3*4" gives 2 + Term(3*4) = 14, and "8-2-1" gives (8-2)-1 = 5.
        while (At("+") || At("-")) {
            const bool plus = At("+");
            ++m_pos;
            const TKxDecimal right = Term();
            value = plus ? value + right : value - right;
        }
        return value;
    }

    TKxDecimal Term()
    {
        TKxDecimal value = Factor();
        while (At("*") || At("/")) {
            const bool times = At("*");
            ++m_pos;
            const TKxDecimal right = Factor();
            value = times ? value * right : Divide(value, right);
        }
        return value;
    }

    TKxDecimal Factor()
    {
        if (m_pos >= m_tokens.size())
            Malformed();
        if (At("-")) {
            ++m_pos;
            return -Factor();
        }
        if (At("+")) {
            ++m_pos;
            return Factor();
        }
        if (At("(")) {
            ++m_pos;
            const TKxDecimal value = Expression();
            if (!At(")"))
                Malformed();
            ++m_pos;
            return value;
        }
        if (At(")") || At("*") || At("/"))
            Malformed();
        const QString token = m_tokens.at(m_pos++);
        const QChar first = token.at(0);
        if (first.isDigit() || first == QLatin1Char(',') || first == QLatin1Char('.'))
            return GRReadDecimalLiteral(token);
        return m_valuer(token);
    }

    // Ten places while they fit, fewer for large quotients; the result is
    // rounded to four places at the end.
    static TKxDecimal Divide(const TKxDecimal& a, const TKxDecimal& b)
    {
        if (b.IsZero())
            return TKxDecimal();
        // Each failure retries with two fewer places (10, 8, 6, 4); a failure at four places is
        // passed on.
        for (int scale = 10;; scale -= 2) {
            try {
                return a.Dividido(b, scale);
            } catch (const EKxError&) {
                if (scale <= 4)
                    throw;
            }
        }
    }

    QString m_text;
    TValuer m_valuer;
    QStringList m_tokens;
    int m_pos = 0;
};

// Deepest chain of calls: a function that calls itself without end stops
// with an error instead of exhausting the stack.
constexpr int kMaxCallDepth = 100;
// A result whose text holds a comparison again cannot keep a condition going.
constexpr int kMaxConditionPasses = 1000;

} // namespace

TGRFunction::TGRFunction(TGRProgram* program)
    : m_program(program)
    , m_arguments(std::make_unique<TGRValues>())
    , m_vars(std::make_unique<TGRFunctionVarList>())
    , m_blocks(std::make_unique<TGRObjectStack>())
{
}

TGRFunction::~TGRFunction()
{
    m_blocks->FreeAll();
}

QString TGRFunction::Signature()
{
    // Built once and cached; Run clears the cache. Example: the name SOMA with two arguments gives
    // "SOMA(", their texts joined by ", ", and ")".
    if (m_signature.isEmpty()) {
        QStringList texts;
        for (const QVariant& value : m_arguments->Values())
            texts << GRVarText(value);
        m_signature = m_name + QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return m_signature;
}

QString TGRFunction::ExtractFunctionName(const QStringList& lines)
{
    // Example: "  function Soma(a, b)" gives "SOMA"; the first FUNCTION line decides, and one
    // without "(" gives an empty name. With no such line, the error quotes the first non-blank
    // line cut to 40 characters.
    for (const QString& line : lines) {
        const QString text = line.trimmed().toUpper();
        if (!text.startsWith(kFunction))
            continue;
        const QString rest = text.mid(kFunction.size());
        const int open = rest.indexOf(QLatin1Char('('));
        return open < 0 ? QString() : rest.left(open).trimmed();
    }
    QString first;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            first = line.trimmed().left(40);
            break;
        }
    }
    throw EKxError(QStringLiteral("Declaracao da função não encontrado. (Function %1)").arg(first));
}

QString TGRFunction::ExtractFunctionName(const QString& source)
{
    return ExtractFunctionName(source.split(QLatin1Char('\n')));
}

int TGRFunction::FindOutsideQuotes(const QString& text, const QString& token, int from)
{
    if (token.isEmpty())
        return -1;
    int pos = text.indexOf(token, qMax(0, from), Qt::CaseInsensitive);
    while (pos >= 0) {
        // A match counts as outside when the quotes up to it are even in number. Example: in
        // "\"a=b\" = X", the "=" at 2 follows one quote and is passed over; the one at 6 follows
        // two and is returned.
        const int quotes = int(QStringView(text).left(pos + 1).count(QLatin1Char('"')));
        if (quotes % 2 == 0)
            return pos;
        pos = text.indexOf(token, pos + 1, Qt::CaseInsensitive);
    }
    return -1;
}

QStringList TGRFunction::SplitArgumentTexts(const QString& text)
{
    QStringList pieces;
    // A blank text has no arguments, while "a," has two: "a" and "".
    if (text.trimmed().isEmpty())
        return pieces;
    bool inText = false;
    int depth = 0;
    QString piece;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            inText = !inText;
        } else if (!inText) {
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                --depth;
            } else if (c == QLatin1Char(',') && depth == 0) {
                pieces << piece.trimmed();
                piece.clear();
                continue;
            }
        }
        piece += c;
    }
    pieces << piece.trimmed();
    return pieces;
}

QVariantList TGRFunction::SplitArguments(const QString& text)
{
    QVariantList values;
    for (const QString& piece : SplitArgumentTexts(text)) {
        QVariant value;
        // Each argument is evaluated in this function's scope, left to right, so it can use local
        // variables.
        Execute(piece, false, value);
        values << value;
    }
    return values;
}

QVariant TGRFunction::GetVar(const QString& name)
{
    return m_vars->Get(name)->Value;
}

void TGRFunction::SetVar(const QString& name, const QVariant& value)
{
    m_vars->SetValue(name, value);
}

TGRFunctionNooseStackItem* TGRFunction::TopBlock() const
{
    return static_cast<TGRFunctionNooseStackItem*>(m_blocks->Peek());
}

bool TGRFunction::Run()
{
    // Each run starts from empty variables and blocks; RESULT starts null and its final value
    // becomes the result.
    m_vars->Clear();
    m_blocks->FreeAll();
    m_running = true;
    m_name = ExtractFunctionName(Lines);
    m_signature.clear();
    SetVar(QStringLiteral("RESULT"), GRNull());
    // The test comes before the push, so a run that finds kMaxCallDepth calls already on the stack
    // fails.
    if (m_program && m_program->CallStack()->Count() >= kMaxCallDepth)
        throw EKxError(QStringLiteral("Erro na funcao %1: mais de %2 chamadas de função aninhadas.")
                           .arg(m_name)
                           .arg(kMaxCallDepth));
    if (m_program)
        m_program->CallStack()->Push(this);
    // Once pushed, the guard pops this call only when it is on top, and tells the program the
    // function ended, on return and on any exception alike.
    struct TPop {
        TGRFunction* self;
        ~TPop()
        {
            if (self->m_program) {
                if (self->m_program->CallStack()->Peek() == self)
                    self->m_program->CallStack()->Pop();
                self->m_program->FunctionEnded(self);
            }
        }
    } pop{this};

    m_line = 0;
    while (m_line < Lines.size()) {
        const QString line = Lines.at(m_line).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1String("//"))) {
            QString message;
            bool failed = false;
            try {
                QVariant ignored;
                Execute(line, true, ignored);
            } catch (const EKxAbort&) {
                // An abort passes through unwrapped; any other error goes to the debugger first.
                throw;
            } catch (const EKxError& e) {
                failed = true;
                message = e.Message();
            } catch (const std::exception& e) {
                failed = true;
                message = QString::fromUtf8(e.what());
            }
            if (failed) {
                if (OfferError(message))
                    continue;  // the debugger asked for the same line again
                throw EKxError(QStringLiteral("Erro na funcao %1 linha %2. Mensagem: %3").arg(m_name).arg(m_line).arg(message));
            }
            if (!m_running)
                break;
        }
        // After CloseBlock sets m_line to a loop's StartLine - 1, this step lands on the WHILE
        // line itself, which evaluates its condition again.
        ++m_line;
    }
    m_result = GetVar(QStringLiteral("RESULT"));
    return true;
}

bool TGRFunction::OfferError(const QString& message)
{
    // Without a program no retry is possible; otherwise debugging is switched on with the message
    // pending, and DebugStep's answer decides whether the line runs again.
    if (!m_program)
        return false;
    m_program->ResetDebug();
    m_program->SetDebug(true);
    m_program->SetPendingError(message);
    return m_program->DebugStep(m_line);
}

void TGRFunction::CloseBlock()
{
    TGRFunctionNooseStackItem* top = TopBlock();
    if (!top)
        GRNoOpenBlock();
    // A count above 0 means this END belongs to an IF or WHILE inside a skipped branch, so only
    // the count drops.
    if (top->Nest > 0) {
        --top->Nest;
        return;
    }
    if (top->IsLoop && top->Cond)
        m_line = top->StartLine - 1;
    delete static_cast<TGRFunctionNooseStackItem*>(m_blocks->Pop());
}

void TGRFunction::OpenBlock(const QString& condition, bool isLoop)
{
    auto* block = new TGRFunctionNooseStackItem;
    block->StartLine = m_line;
    block->IsLoop = isLoop;
    block->Cond = true;  // the condition's own expressions must run
    m_blocks->Push(block);
    try {
        block->Cond = EvalCondition(condition);
    } catch (...) {
        // A line tried again must not open its block twice.
        delete static_cast<TGRFunctionNooseStackItem*>(m_blocks->Pop());
        throw;
    }
}

void TGRFunction::BindParameters(const QString& declaration)
{
    const int open = declaration.indexOf(QLatin1Char('('));
    QString list = open < 0 ? QString() : declaration.mid(open + 1);
    list.chop(1);  // the closing ")"
    const QStringList names = SplitArgumentTexts(list);
    for (int i = 0; i < names.size(); ++i) {
        // Example: "SOMA(A, B)" called with the single argument 5 binds A to 5 and B to null;
        // surplus arguments are ignored.
        if (names.at(i).isEmpty())
            continue;
        SetVar(names.at(i), i < m_arguments->Count() ? m_arguments->GetValue(i) : GRNull());
    }
}

void TGRFunction::Execute(const QString& text, bool isStatement, QVariant& value)
{
    const QString s = text.trimmed();
    ++m_statementCount;

    // END and ELSE steer the blocks whether their lines run or not.
    if (GRSameWord(s, "END")) {
        CloseBlock();
        return;
    }
    // A line is skipped while the block's Cond equals its InElse flag: a failed condition before
    // its ELSE, or a held one after it. There, an ELSE at nesting 0 of a failed block starts the
    // live branch, and a nested IF or WHILE only raises the count that its END will lower.
    if (TGRFunctionNooseStackItem* top = TopBlock(); top && top->Cond == top->InElse) {
        if (!top->Cond && GRSameWord(s, "ELSE") && top->Nest == 0)
            top->InElse = true;
        else if (GRHasPrefix(s, "IF ") || GRHasPrefix(s, "WHILE "))
            ++top->Nest;
        return;
    }
    if (GRSameWord(s, "ELSE")) {
        TGRFunctionNooseStackItem* top = TopBlock();
        if (!top)
            GRNoOpenBlock();
        if (top->Nest == 0)
            top->InElse = true;
        return;
    }
    // Only whole lines are stepped; a false answer from the debugger skips the line.
    if (isStatement && m_program && !m_program->DebugStep(m_line))
        return;

    // An IF or WHILE line is a block even with an assignment after its THEN
    // or DO, which is ignored like any other text there.
    const bool opensBlock = GRHasPrefix(s, "IF ") || GRHasPrefix(s, "WHILE ");
    if (const int at = opensBlock ? -1 : FindOutsideQuotes(s, QStringLiteral(":=")); at >= 0) {
        // The assignment is found before any operator, so "X := A = B" stores 1 or 0 from the
        // comparison.
        const QString name = s.left(at).trimmed();
        if (name.isEmpty())
            throw EKxError(QStringLiteral("Atribuição sem nome de variável: %1").arg(s));
        QVariant right;
        Execute(s.mid(at + 2), false, right);
        SetVar(name, right);
        return;
    }
    if (const int at = FindOutsideQuotes(s, kFunction); at >= 0) {
        BindParameters(s.mid(at + kFunction.size()));
        return;
    }
    if (GRHasPrefix(s, "IF ")) {
        const QString rest = s.mid(3);
        const int then = FindOutsideQuotes(rest, QStringLiteral("THEN"));
        OpenBlock(then < 0 ? rest : rest.left(then), false);
        return;
    }
    if (GRHasPrefix(s, "WHILE ")) {
        const QString rest = s.mid(6);
        const int doAt = FindOutsideQuotes(rest, QStringLiteral(" DO"));
        OpenBlock(doAt < 0 ? rest : rest.left(doAt), true);
        return;
    }
    if (GRSameWord(s, "EXIT")) {
        m_running = false;
        return;
    }

    // The text splits at its first "||": "A || B || C" joins A with the value of "B || C".
    if (const int at = FindOutsideQuotes(s, QStringLiteral("||")); at >= 0) {
        QVariant a;
        QVariant b;
        Execute(s.left(at), false, a);
        Execute(s.mid(at + 2), false, b);
        value = GRVarAdd(a, b);
        return;
    }
    // The first operator in this order found anywhere splits the text at its first place, so "A <
    // B = C" splits at "=". The right side is evaluated before the left, and the result is 1 or 0.
    for (const char* op : {"=", "#", "<", ">"}) {
        const int at = FindOutsideQuotes(s, QLatin1String(op));
        if (at < 0)
            continue;
        QVariant a;
        QVariant b;
        Execute(s.mid(at + 1), false, b);
        Execute(s.left(at), false, a);
        const int c = GRVarCompare(a, b);
        bool holds = false;
        switch (*op) {
        case '=':
            holds = c == 0;
            break;
        case '#':
            holds = c != 0;
            break;
        case '<':
            holds = c < 0;
            break;
        default:
            holds = c > 0;
            break;
        }
        value = holds ? 1 : 0;
        return;
    }
    if (GRIsNumberText(s)) {
        value = GRReadNumberLiteral(s);
        return;
    }
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) {
        value = s.mid(1, s.size() - 2);
        return;
    }
    // A text ending in ")" whose part before the first "(" is a call name is a call; its arguments
    // are evaluated first.
    if (const int open = s.indexOf(QLatin1Char('(')); open >= 0 && s.endsWith(QLatin1Char(')'))) {
        const QString name = s.left(open).trimmed();
        if (GRIsCallName(name)) {
            const QVariantList args = SplitArguments(s.mid(open + 1, s.size() - open - 2));
            if (!m_program)
                throw EKxError(QStringLiteral("A função não existe :: %1").arg(name));
            QVariant result;
            m_program->CallFunction(name, args, result);
            value = result;
            return;
        }
    }
    for (const char* op : {"+", "-", "*", "/"}) {
        // Example: "-5" fails the number test but is read here, the sign applying to the literal;
        // the value is kept as currency.
        if (FindOutsideQuotes(s, QLatin1String(op)) >= 0) {
            value = GRCurrency(EvalArithmetic(s));
            return;
        }
    }
    if (GRSameWord(s, "NULL")) {
        value = GRNull();
    } else if (GRSameWord(s, "TRUE")) {
        value = 1;
    } else if (GRSameWord(s, "FALSE")) {
        value = 0;
    } else if (GRSameWord(s, "@DEBUG")) {
        if (m_program)
            m_program->SetDebug(true);
        value = GRNull();
    } else {
        TGRFunctionVar* var = m_vars->Find(s);
        if (!var)
            throw EKxError(QStringLiteral("Simbolo não reconhecido :: %1").arg(s));
        value = var->Value;
    }
}

bool TGRFunction::EvalCondition(const QString& text)
{
    // Padded so that a NOT, AND or OR at either end is still a word.
    QString s = QLatin1Char(' ') + text + QLatin1Char(' ');
    // Example: "(X = 1) OR (Y > 2)" becomes, blanks aside, "( X = 1 ) + ( Y > 2 )"; the passes
    // below turn it into "1 + 0", which is true.
    s.replace(QLatin1Char('('), QStringLiteral(" ( "));
    s.replace(QLatin1Char(')'), QStringLiteral(" ) "));
    s.replace(QStringLiteral(" OR "), QStringLiteral(" + "), Qt::CaseInsensitive);
    s.replace(QStringLiteral(" AND "), QStringLiteral(" * "), Qt::CaseInsensitive);
    // NOT becomes "1 -", so NOT of a comparison worth 1 gives 0, and of one worth 0 gives 1.
    s.replace(QStringLiteral(" NOT "), QStringLiteral(" 1 - "), Qt::CaseInsensitive);
    s = s.trimmed();

    // Each parenthesised comparison is worked out and its text replaced by
    // its result, until a pass replaces nothing.
    bool replaced = true;
    for (int pass = 0; replaced; ++pass) {
        if (pass > kMaxConditionPasses)
            throw EKxError(QStringLiteral("Condição não resolvida: %1").arg(text.trimmed()));
        replaced = false;
        QString group;
        bool marked = false;
        for (const QChar c : std::as_const(s)) {
            if (c == QLatin1Char('(')) {
                group.clear();
                marked = false;
            } else if (c == QLatin1Char(')')) {
                // Only a group holding a comparison sign is worked out; a plain group such as "( 1
                // + 0 )" is left for the arithmetic at the end. The group keeps its blanks, so its
                // text is found again in s.
                if (marked) {
                    const QString whole = QLatin1Char('(') + group + QLatin1Char(')');
                    const int at = s.indexOf(whole);
                    if (at < 0)
                        throw EKxError(QStringLiteral("Comparação com parênteses internos na condição: %1")
                                           .arg(text.trimmed()));
                    QVariant result;
                    Execute(group, false, result);
                    s.replace(at, whole.size(), GRVarText(result));
                    replaced = true;
                    break;
                }
                group.clear();
            } else {
                group += c;
                if (c == QLatin1Char('#') || c == QLatin1Char('<') || c == QLatin1Char('=') || c == QLatin1Char('>'))
                    marked = true;
            }
        }
    }
    // A comparison written without parentheses is never worked out; once the blanks are gone, it
    // is one token worth 0.
    s.remove(QLatin1Char(' '));
    if (s.isEmpty())
        return false;
    // No name is looked up here: a name outside a comparison is worth 0.
    TGRArithmetic arithmetic(s, [](const QString&) { return TKxDecimal(); });
    // True only when the sum stays above zero at four places.
    return arithmetic.Calculate().Rescaled(4).Sign() > 0;
}

TKxDecimal TGRFunction::EvalArithmetic(const QString& text)
{
    // Each operand name goes through Execute, so variables and the words TRUE, FALSE and NULL
    // resolve as in any expression; GRToDecimal then converts the value.
    TGRArithmetic arithmetic(text, [this](const QString& name) {
        QVariant value;
        Execute(name, false, value);
        return GRToDecimal(value);
    });
    return arithmetic.Calculate().Rescaled(4);
}
