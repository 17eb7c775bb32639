/*
 * Implements a captioned line edit whose keys are handled by hand. Under a mask, typing and
 * deleting go through TypeMasked and DeleteMasked, which rebuild the whole text from Mascara each
 * time. Entering a money-type edit switches on money mode: keys are limited to digits, "-" and
 * ",", and BeforeExit parses the text into Valor with half-even rounding, then rewrites it through
 * FormataValor. A date type is checked on exit and cleared with EKxAbort when invalid. The focus
 * events are handed to the exit control, which calls DoEnter, DoLeave and BeforeExit.
 */
#include "kxlabeledit.h"

#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxfocusguard.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "kxvalues.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace kxlabeledit {

// These six are the characters that typing and deleting jump over, and that RemoveLiterais strips.
const QString Literals = QStringLiteral("(),-./");

bool IsLiteral(QChar c)
{
    return Literals.contains(c);
}

bool IsInputPosition(QChar m)
{
    return m == QLatin1Char('9') || m == QLatin1Char('A') || m == QLatin1Char('a');
}

// Decimal text rounded to `decimals` places, halves to the even neighbour.
bool RoundHalfEven(const QString& text, int decimals, double* out)
{
    TKxDecimal value;
    if (!TKxDecimal::TryParse(text.trimmed(), &value))
        return false;
    // A value with no more places than wanted needs no rounding.
    if (value.Scale() <= decimals) {
        *out = value.ToDouble();
        return true;
    }
    // Example with 2 places: units 2345 at scale 3 gives drop 1, divisor 10, kept 234, rest 5,
    // twice 10; that is a tie and kept is even, so it stays 2.34. Units 2355 gives kept 235 (odd),
    // so it becomes 2.36.
    qint64 units = value.Units();
    const int drop = value.Scale() - decimals;
    qint64 divisor = 1;
    for (int i = 0; i < drop; ++i)
        divisor *= 10;
    // Integer division truncates toward zero, so for negative units the rounding step goes by the
    // sign: units -2355 gives kept -235, which becomes -236.
    qint64 kept = units / divisor;
    const qint64 rest = units % divisor;
    const qint64 twice = 2 * (rest < 0 ? -rest : rest);
    if (twice > divisor || (twice == divisor && (kept % 2) != 0))
        kept += units < 0 ? -1 : 1;
    *out = TKxDecimal(kept, decimals).ToDouble();
    return true;
}

} // namespace kxlabeledit

TKxLabelEdit::TKxLabelEdit(QWidget* parent) : QLineEdit(parent), TKxExitControl(this)
{
    m_captioned = new TKxCaptioned(this, -1);
    m_captioned->ColorFocus = QColor(Qt::white);
}

QString TKxLabelEdit::RemoveLiterais(const QString& s)
{
    QString result;
    for (const QChar c : s)
        if (!kxlabeledit::IsLiteral(c) && c != QLatin1Char('_'))
            result += c;
    return result;
}

// Example with mask "99/99/9999": "01/02/2024" is stripped to "01022024" and comes back unchanged;
// "0102" comes back as "01/02/    ", with each input position that has no character left as a
// blank.
QString TKxLabelEdit::AplicaMascara(const QString& s) const
{
    if (m_mascara.isEmpty())
        return s;
    // A secret entry shows one "*" per character kept in Texto; the argument is not used.
    if (IsSecret())
        return QString(m_texto.size(), QLatin1Char('*'));
    const QString chars = RemoveLiterais(s);
    QString result;
    int next = 0;
    for (const QChar m : m_mascara) {
        if (kxlabeledit::IsInputPosition(m))
            result += next < chars.size() ? chars[next++] : QLatin1Char(' ');
        else
            result += m;
    }
    return result;
}

void TKxLabelEdit::SetMascara(const QString& value)
{
    m_mascara = value;
    // The mask is applied to Texto, not to the text on screen.
    setText(AplicaMascara(m_texto));
    update();
}

void TKxLabelEdit::SetMoeda(const QString& value)
{
    if (value == m_moeda)
        return;
    m_moeda = value;
    SetMascara(m_mascara);
}

void TKxLabelEdit::SetTypeMask(TKxTypeMask value)
{
    switch (value) {
    // A date keeps a two- or four-digit-year date mask it already has; any other mask is replaced
    // by the four-digit one.
    case lbData:
        if (m_mascara != QLatin1String("99/99/9999") && m_mascara != QLatin1String("99/99/99"))
            m_mascara = QStringLiteral("99/99/9999");
        setText(AplicaMascara(m_texto));
        break;
    case lbMoeda:
        // Money text carries no mask, since FormataValor writes the grouping and the symbol
        // itself.
        m_mascara.clear();
        if (text().isEmpty())
            m_valor = 0;
        m_typeMask = value;
        FormataValor();
        break;
    case lbstring:
        setText(AplicaMascara(m_texto));
        break;
    }
    m_typeMask = value;
}

void TKxLabelEdit::SetDecimais(int value)
{
    if (value == m_decimais)
        return;
    m_decimais = value;
    // Reruns the money set-up so the shown value gets the new number of places.
    if (m_typeMask == lbMoeda)
        SetTypeMask(lbMoeda);
}

void TKxLabelEdit::SetValor(double value)
{
    m_valor = value;
    if (m_typeMask == lbMoeda)
        FormataValor();
}

void TKxLabelEdit::FormataValor()
{
    QString mask = QStringLiteral("#,##0");
    // Example: 2 places gives the mask "#,##0.00"; with Moeda "R$" the symbol comes first with one
    // blank, and with "%" it follows the number.
    if (m_decimais > 0)
        mask += QStringLiteral(".") + QString(m_decimais, QLatin1Char('0'));
    const QString number = FormatByMask(mask, m_valor);
    if (m_moeda == QLatin1String("%"))
        setText(number + m_moeda);
    else if (!m_moeda.isEmpty())
        setText(m_moeda + QLatin1Char(' ') + number);
    else
        setText(number);
}

void TKxLabelEdit::DoEnter()
{
    m_captioned->EnterColour();
    // A date edit without a mask gets the four-digit-year one when it is entered.
    if (m_typeMask == lbData && m_mascara.trimmed().isEmpty())
        m_mascara = QStringLiteral("99/99/9999");
    if (m_typeMask == lbMoeda)
        m_moneyMode = true;
    // The text is refitted only when the mask has an input position; a mask of literals alone
    // leaves the text as it is.
    for (const QChar c : m_mascara) {
        if (kxlabeledit::IsInputPosition(c)) {
            setText(AplicaMascara(text()));
            break;
        }
    }
}

void TKxLabelEdit::DoLeave()
{
    m_captioned->LeaveColour();
}

void TKxLabelEdit::BeforeExit()
{
    if (m_moneyMode) {
        // Example with Moeda "R$": "R$ 1.234,50" loses the symbol and the dots, and "1234,50" is
        // what RoundHalfEven parses.
        QString rest = text();
        const int at = m_moeda.isEmpty() ? -1 : rest.indexOf(m_moeda);
        if (at >= 0)
            rest.remove(at, m_moeda.size());
        rest.remove(QLatin1Char('.'));
        rest = rest.trimmed();
        // An empty text means zero, not an error.
        if (rest.isEmpty()) {
            m_valor = 0;
        } else if (!kxlabeledit::RoundHalfEven(rest, m_decimais, &m_valor)) {
            throw EKxError(QStringLiteral("-'%1' não é um valor numérico válido.").arg(rest));
        }
        // A MaxValor of 0 sets no limit. Over the limit, Valor already holds the parsed number
        // while the text stays as typed.
        if (m_maxValor == 0 || m_valor <= m_maxValor)
            FormataValor();
        else
            throw EKxAbort();  // the typed text stays; no message
        return;
    }
    if (m_typeMask == lbData)
        ValidaData();
}

void TKxLabelEdit::ValidaData()
{
    const QString shown = text();
    const bool dateMask = m_mascara == QLatin1String("99/99/9999") || m_mascara == QLatin1String("99/99/99");
    // The masks with only their blanks left count as no date, which is allowed.
    if (dateMask && (shown == QLatin1String("  /  /    ") || shown == QLatin1String("  /  /  ")))
        return;
    const QString typed = QString(shown).remove(QLatin1Char('_')).trimmed();
    QDate date;
    if (KxParseDate(typed, &date) && date.isValid()) {
        // The date is rewritten in the mask's shape: a mask of 10 characters gets a four-digit
        // year, any other a two-digit one.
        setText(date.toString(m_mascara.size() == 10 ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yy")));
        return;
    }
    CaixaMensagem(QStringLiteral("Data inválida!"), QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
    // The edit is blanked to the mask's shape before the abort keeps the focus in it.
    setText(QString(m_mascara).replace(QLatin1Char('9'), QLatin1Char(' ')));
    throw EKxAbort();
}

bool TKxLabelEdit::TypeMasked(QChar c)
{
    // A secret entry edits Texto at the caret, or replaces the selection, and shows only stars.
    if (IsSecret()) {
        int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int length = hasSelectedText() ? selectedText().size() : 0;
        m_texto.remove(start, length);
        m_texto.insert(start, c);
        setText(QString(m_texto.size(), QLatin1Char('*')));
        setCursorPosition(start + 1);
        return true;
    }
    int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    // Each path returns true, so the key is consumed even when nothing is typed: past the mask's
    // end, or a non-digit on a "9".
    if (pos >= m_mascara.size())
        return true;
    // A caret on a literal moves one place on, so typing at the "/" of "99/99" fills the position
    // after it.
    if (!kxlabeledit::IsInputPosition(m_mascara[pos]))
        ++pos;
    if (pos >= m_mascara.size())
        return true;
    const QChar m = m_mascara[pos];
    if (m == QLatin1Char('9') && !c.isDigit())
        return true;
    if (m == QLatin1Char('A'))
        c = c.toUpper();
    else if (m == QLatin1Char('a'))
        c = c.toLower();
    QString s = text();
    if (hasSelectedText()) {
        s.replace(selectionStart(), selectedText().size(), c);
    } else {
        while (s.size() <= pos)
            s += QLatin1Char(' ');
        s[pos] = c;
    }
    // Refitting drops the blanks before the typed character, so keep them as placeholders.
    QString fitted;
    {
        // Characters are taken by their mask position rather than by stripping literals, so each
        // typed character keeps its column: mask "99/99" with text "1 /3 " stays "1 /3 ".
        QString chars;
        for (int i = 0; i < s.size() && i < m_mascara.size(); ++i)
            if (kxlabeledit::IsInputPosition(m_mascara[i]))
                chars += s[i];
        int next = 0;
        for (const QChar mc : m_mascara)
            fitted += kxlabeledit::IsInputPosition(mc) ? (next < chars.size() ? chars[next++] : QLatin1Char(' ')) : mc;
    }
    setText(fitted);
    // The caret steps over a literal: typing at position 1 of "99/99" leaves it at 3, past the
    // "/".
    int caret = pos + 1;
    if (caret < m_mascara.size() && !kxlabeledit::IsInputPosition(m_mascara[caret]))
        ++caret;
    setCursorPosition(caret);
    return true;
}

void TKxLabelEdit::DeleteMasked(bool backspace)
{
    QString s = text();
    const bool selected = hasSelectedText();
    const int count = selected ? selectedText().size() : 1;
    const int c = selected ? selectionStart() : cursorPosition();
    if (IsSecret()) {
        // Backspace at position 0 of a secret entry has nothing before it and does nothing.
        int start = selected ? c : (backspace ? c - 1 : c);
        if (start < 0)
            return;
        m_texto.remove(start, count);
        setText(QString(m_texto.size(), QLatin1Char('*')));
        setCursorPosition(qMin(start, int(text().size())));
        return;
    }
    int start;
    if (!backspace) {
        start = c;
        if (start < s.size() && kxlabeledit::IsLiteral(s[start]))
            ++start;
    } else if (!selected) {
        // Backspace steps back over a literal: in "12/34" with the caret at 3, position 2 is "/",
        // so the "2" at position 1 is removed.
        start = c - 1;
        if (start >= 0 && kxlabeledit::IsLiteral(s[start]))
            --start;
    } else {
        start = c;
        if (c > 0 && kxlabeledit::IsLiteral(s[c - 1]))
            --start;
    }
    if (start >= 0 && start < s.size())
        s.remove(start, count);
    // Removing shifts the characters left before refitting: the example gives "1/34", then "13/4
    // ", with the caret at 2.
    setText(AplicaMascara(s));
    int caret = backspace ? (selected ? c : c - 1) : c;
    if (caret > 0 && caret - 1 < text().size() && kxlabeledit::IsLiteral(text()[caret - 1]) && backspace)
        --caret;
    setCursorPosition(qMax(0, caret));
}

void TKxLabelEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Under a mask, Delete and Backspace are handled here before any other test, so the line
    // edit's own deletion never runs on a masked text.
    if (!m_mascara.isEmpty() && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        DeleteMasked(key == Qt::Key_Backspace);
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys without text and Control combinations keep the line edit's own handling, such as copy,
    // paste and the arrows.
    if (typed.isEmpty() || (event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar c = typed[0];
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Money mode lets through only Enter, digits, "-" and ","; a "." is refused here before the
    // comma rule below.
    if (m_moneyMode && !(enter || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(','))) {
        event->accept();
        return;
    }
    // Outside money mode "." also gives a comma, and only one comma is ever inserted.
    if (c == QLatin1Char(',') || (!m_moneyMode && c == QLatin1Char('.'))) {
        if (!text().contains(QLatin1Char(',')))
            insert(QStringLiteral(","));
        event->accept();
        return;
    }
    if (m_mascara.isEmpty() || enter || c.unicode() < 32) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    TypeMasked(c);
    event->accept();
}

void TKxLabelEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (m_mascara.isEmpty() || IsSecret())
        return;
    // The maximum length follows the mask once a key has been released, and the caret is put back
    // because setMaxLength can move it.
    if (maxLength() != m_mascara.size()) {
        const int caret = cursorPosition();
        setMaxLength(m_mascara.size());
        setCursorPosition(caret);
    }
    // AutoSkip moves on only after a key that typed text has filled the last position; arrows and
    // Shift do not.
    if (AutoSkip && cursorPosition() >= m_mascara.size() && !event->text().isEmpty())
        KxFocusNext(this);
}

void TKxLabelEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The exit control receives the focus events after the line edit has handled them.
    ExitFocusIn(event);
}

void TKxLabelEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    ExitFocusOut(event);
}

QSize TKxLabelEdit::minimumSizeHint() const
{
    return m_captioned->MinimoComLegenda(QLineEdit::minimumSizeHint());
}
