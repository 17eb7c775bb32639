/*
 * Keeps a formula as a vector of tokens, m_tokens, with a caret m_cursor that counts the tokens
 * before it. SetCalcString parses text through TGREquation::Tokenize, and TypeChar and AddOperand
 * edit at the caret, adding helper tokens ("+" or "0") so that operators keep standing between
 * operands. Each edit repaints and emits Alterado. Normalize checks the parentheses, evaluates
 * through TGREquation and parses the evaluator's normalised text back in. paintEvent and TokenAt
 * compute the same box layout, so a change to one must be copied to the other.
 */
#include "grcalctable.h"

#include "grequation.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

bool EOperador(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

// The prefix and qualifier stay empty; only operands fill them in later.
TGRCalcTable::TToken Token(TGRCalcTable::TTipo tipo, const QString& texto)
{
    TGRCalcTable::TToken token;
    token.Tipo = tipo;
    token.Texto = texto;
    return token;
}

}  // namespace

TGRCalcTable::TGRCalcTable(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(32);
    m_blink = new QTimer(this);
    m_blink->setInterval(800);
    // Every 800 ms the caret flips between shown and hidden; paintEvent draws it black or white to
    // match.
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_cursorOn = !m_cursorOn;
        update();
    });
    m_blink->start();
}

QString TGRCalcTable::TextoDe(const TToken& token)
{
    // Operands with a prefix are written prefix:qualifier:name, for example Prefixo "@",
    // Qualificador "T", Texto "X" give "@:T:X"; without a qualifier it is "@:X".
    if (token.Tipo != tOperando || token.Prefixo.isEmpty())
        return token.Texto;
    QString texto = token.Prefixo + QLatin1Char(':');
    if (!token.Qualificador.isEmpty())
        texto += token.Qualificador + QLatin1Char(':');
    return texto + token.Texto;
}

QString TGRCalcTable::CalcString() const
{
    QString texto;
    for (const TToken& token : m_tokens)
        texto += TextoDe(token);
    return texto;
}

void TGRCalcTable::SetCalcString(const QString& texto)
{
    m_tokens.clear();
    QString limpo = texto;
    // Spaces are removed before tokenizing, so they never become tokens of their own.
    limpo.remove(QLatin1Char(' '));
    for (const QString& parte : TGREquation::Tokenize(limpo)) {
        const QChar c = parte.at(0);
        if (parte.size() == 1 && EOperador(c)) {
            m_tokens << Token(tOperador, parte);
        } else if (parte == QLatin1String("(")) {
            m_tokens << Token(tAbre, parte);
        } else if (parte == QLatin1String(")")) {
            m_tokens << Token(tFecha, parte);
        } else if (c.isDigit() || c == QLatin1Char(',')) {
            m_tokens << Token(tNumero, parte);
        } else {
            TToken operando = Token(tOperando, parte);
            // A part with colons is split: "a:b:c:d" gives prefix "a", name "d" and qualifier
            // "b:c"; a part without a colon stays whole as the name, with no prefix.
            const QStringList pedacos = parte.split(QLatin1Char(':'));
            if (pedacos.size() >= 2) {
                operando.Prefixo = pedacos.first();
                operando.Texto = pedacos.last();
                if (pedacos.size() > 2)
                    operando.Qualificador = pedacos.mid(1, pedacos.size() - 2).join(QLatin1Char(':'));
            }
            m_tokens << operando;
        }
    }
    // After loading, the caret stands after the last token.
    m_cursor = m_tokens.size();
    update();
    emit Alterado();
}

const TGRCalcTable::TToken* TGRCalcTable::Anterior() const
{
    return m_cursor > 0 ? &m_tokens[m_cursor - 1] : nullptr;
}

void TGRCalcTable::InsereToken(const TToken& token)
{
    m_tokens.insert(m_cursor, token);
    ++m_cursor;
}

void TGRCalcTable::TypeChar(QChar tecla)
{
    const TToken* antes = Anterior();
    if (tecla == QLatin1Char('<')) {
        Apaga();
    } else if (tecla == QLatin1Char('(')) {
        // A "(" right after an operand, number or ")" gets a "+" in front of it. For example,
        // tokens [5] with the caret at 1 become [5, +, (, )] with the caret at 3, inside the pair.
        if (antes && (antes->Tipo == tOperando || antes->Tipo == tNumero || antes->Tipo == tFecha))
            InsereToken(Token(tOperador, QStringLiteral("+")));
        InsereToken(Token(tAbre, QStringLiteral("(")));
        // The ")" goes in without moving the caret, so typing continues inside the parentheses.
        m_tokens.insert(m_cursor, Token(tFecha, QStringLiteral(")")));
    } else if (tecla.isDigit() || tecla == QLatin1Char(',')) {
        if (antes && antes->Tipo == tNumero) {
            TToken& numero = m_tokens[m_cursor - 1];
            // A second comma in the same number is ignored and nothing is emitted.
            if (tecla == QLatin1Char(',') && numero.Texto.contains(QLatin1Char(',')))
                return;
            numero.Texto += tecla;
        } else {
            // After a field or variable a "+" comes first; after ")" the
            // number simply follows.
            if (antes && antes->Tipo == tOperando)
                InsereToken(Token(tOperador, QStringLiteral("+")));
            // A comma that starts a number becomes "0,".
            InsereToken(Token(tNumero, tecla == QLatin1Char(',') ? QStringLiteral("0,") : QString(tecla)));
        }
    } else if (EOperador(tecla)) {
        // An operator at the start, after another operator or after "(" gets a "0" in front, so
        // "-" on an empty formula gives "0-".
        if (!antes || antes->Tipo == tOperador || antes->Tipo == tAbre)
            InsereToken(Token(tNumero, QStringLiteral("0")));
        InsereToken(Token(tOperador, QString(tecla)));
    } else {
        return;
    }
    update();
    emit Alterado();
}

void TGRCalcTable::AddOperand(const QString& texto, const QString& prefixo, const QString& qualificador)
{
    const TToken* antes = Anterior();
    // An operand after a number, operand or ")" gets a "+" before it.
    if (antes && antes->Tipo != tOperador && antes->Tipo != tAbre)
        InsereToken(Token(tOperador, QStringLiteral("+")));
    TToken operando = Token(tOperando, texto);
    operando.Prefixo = prefixo;
    operando.Qualificador = qualificador;
    InsereToken(operando);
    update();
    emit Alterado();
}

// The index of the parenthesis paired with the one at `indice`.
int TGRCalcTable::ParDe(int indice) const
{
    // Counts the nesting level, walking forward from a "(" or backward from a ")", and returns the
    // index where the level gets back to 0. For tokens ( 1 ) and index 0 the level goes 1, 1, 0,
    // giving 2. It returns -1 when the pair is not found.
    const bool abre = m_tokens[indice].Tipo == tAbre;
    int nivel = 0;
    for (int i = indice; abre ? i < m_tokens.size() : i >= 0; i += abre ? 1 : -1) {
        if (m_tokens[i].Tipo == tAbre)
            nivel += abre ? 1 : -1;
        else if (m_tokens[i].Tipo == tFecha)
            nivel += abre ? -1 : 1;
        if (nivel == 0)
            return i;
    }
    return -1;
}

void TGRCalcTable::Apaga()
{
    if (m_cursor == 0)
        return;
    const int indice = m_cursor - 1;
    TToken& token = m_tokens[indice];
    switch (token.Tipo) {
    case tNumero:
    case tOperador:
        // Numbers and operators lose their last character ("12" becomes "1"); the token goes away
        // only when it becomes empty.
        token.Texto.chop(1);
        if (token.Texto.isEmpty()) {
            m_tokens.removeAt(indice);
            --m_cursor;
        }
        break;
    case tOperando:
        m_tokens.removeAt(indice);
        --m_cursor;
        break;
    case tAbre: {
        // The matching ")" lies after indice, so removing it first leaves indice pointing at the
        // "(". The contents between the two stay.
        const int par = ParDe(indice);
        if (par >= 0)
            m_tokens.removeAt(par);
        m_tokens.removeAt(indice);
        // The token that followed the "(" becomes the current one.
        m_cursor = indice < m_tokens.size() ? indice + 1 : indice;
        break;
    }
    case tFecha: {
        // Deleting a ")" removes the whole group from its "(" on, contents included, and the caret
        // goes to where the "(" stood.
        const int par = ParDe(indice);
        const int inicio = par >= 0 ? par : indice;
        m_tokens.remove(inicio, indice - inicio + 1);
        m_cursor = inicio;
        break;
    }
    }
}

bool TGRCalcTable::Normalize()
{
    const QString texto = CalcString();
    // Parentheses in pairs, never closed before they open.
    int nivel = 0;
    // std::as_const keeps the range loop from detaching the shared vector.
    for (const TToken& token : std::as_const(m_tokens)) {
        nivel += token.Tipo == tAbre ? 1 : token.Tipo == tFecha ? -1 : 0;
        if (nivel < 0)
            return false;
    }
    if (nivel != 0)
        return false;
    // Any exception from the evaluator makes the result false and leaves the tokens as they were.
    // On success SetCalcString moves the caret to the end and emits Alterado.
    try {
        TGREquation equacao;
        equacao.SetExpression(texto);
        // Every operand is valued 1, so only the shape of the formula is tested, not real values.
        equacao.SetOnGetValue([](const QString&, double& valor) { valor = 1; });
        equacao.Calculate();
        const QString normal = equacao.GetNormalized();
        SetCalcString(normal);
        return true;
    } catch (...) {
        return false;
    }
}

void TGRCalcTable::ClearAll()
{
    m_tokens.clear();
    m_cursor = 0;
    update();
    emit Alterado();
}

void TGRCalcTable::Select(int index)
{
    // The index is given one more so the caret lands right behind that token; -1 gives caret 0.
    SetCursor(index + 1);
}

bool TGRCalcTable::IsField(int index) const
{
    return index >= 0 && index < m_tokens.size() && m_tokens[index].Tipo == tOperando &&
           m_tokens[index].Prefixo == QLatin1String("@");
}

bool TGRCalcTable::IsVariable(int index) const
{
    return index >= 0 && index < m_tokens.size() && m_tokens[index].Tipo == tOperando &&
           m_tokens[index].Prefixo == QLatin1String("&");
}

// Copies paintEvent's layout: start at x 4, each box is the text width plus 8, a gap of 2, and 3
// extra pixels before the token at the caret. A point left of box i's start, in the gap before it,
// gives i-1, so a point left of the first box gives -1.
int TGRCalcTable::TokenAt(const QPoint& point) const
{
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    const QFontMetrics medidas(fonte);
    int x = 4;
    for (int i = 0; i < m_tokens.size(); ++i) {
        if (i == m_cursor)
            x += 3;
        const int largura = medidas.horizontalAdvance(m_tokens[i].Texto) + 8;
        if (point.x() < x + largura + 2)
            return point.x() < x ? i - 1 : i;
        x += largura + 2;
    }
    // A point past the last box gives the last index, and an empty list gives -1.
    return int(m_tokens.size()) - 1;
}

void TGRCalcTable::mousePressEvent(QMouseEvent* event)
{
    // A click selects the token under it; right of the last, the last one.
    if (!m_tokens.isEmpty())
        Select(TokenAt(event->position().toPoint()));
    setFocus();
    QWidget::mousePressEvent(event);
}

void TGRCalcTable::SetCursor(int posicao)
{
    // The caret is kept between 0 and the token count.
    m_cursor = std::clamp(posicao, 0, int(m_tokens.size()));
    update();
}

bool TGRCalcTable::MoveEsquerda()
{
    if (m_cursor == 0)
        return false;
    SetCursor(m_cursor - 1);
    return true;
}

bool TGRCalcTable::MoveDireita()
{
    if (m_cursor >= m_tokens.size())
        return false;
    SetCursor(m_cursor + 1);
    return true;
}

QSize TGRCalcTable::sizeHint() const
{
    return QSize(400, 36);
}

void TGRCalcTable::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), palette().base());
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    pintor.setFont(fonte);
    const QFontMetrics medidas(fonte);
    int x = 4;
    const int altura = medidas.height() + 6;
    const int y = (height() - altura) / 2;
    // The loop runs one step past the last token so that a caret at the end is still drawn.
    for (int i = 0; i <= m_tokens.size(); ++i) {
        if (i == m_cursor) {
            pintor.setPen(m_cursorOn ? Qt::black : Qt::white);
            pintor.drawLine(x, y, x, y + altura);
            x += 3;
        }
        if (i == m_tokens.size())
            break;
        const TToken& token = m_tokens[i];
        const QString texto = token.Tipo == tOperando ? token.Texto : token.Texto;
        const int largura = medidas.horizontalAdvance(texto) + 8;
        const QRect caixa(x, y, largura, altura);
        // The token just before the caret, the current one, gets a light grey box; the others are
        // black, and operands are drawn in red.
        pintor.fillRect(caixa, i == m_cursor - 1 ? QColor(Qt::lightGray) : QColor(Qt::black));
        pintor.setPen(token.Tipo == tOperando ? QColor(Qt::red) : QColor(Qt::white));
        pintor.drawText(caixa, Qt::AlignCenter, texto);
        x += largura + 2;
    }
}
