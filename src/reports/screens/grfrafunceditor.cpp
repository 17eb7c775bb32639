/*
 * Provides the report-function source editor: a plain-text editor with a line-number gutter, a
 * one-regex syntax highlighter, and a frame that shows an active line. The editor reserves a left
 * viewport margin of GutterWidth pixels and places the gutter child over it. It resizes the gutter
 * with the widget and scrolls or repaints it from updateRequest. The gutter paints itself by
 * calling back into PaintGutter. The frame keeps m_activeLine and repaints it as an extra
 * selection after every SetText and SetActiveLine.
 */
#include "grfrafunceditor.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Silver, as the debugger has always painted the line about to run.
const QColor kActiveLineColor(192, 192, 192);

class TGRFuncHighlighter final : public QSyntaxHighlighter {
public:
    // The alternatives are tried in this order: a quoted string, a number that starts with a
    // digit, an identifier (which may start with '@'), and any other single non-space character.
    // The closing quote is optional, so an unclosed string runs to the end of the line.
    explicit TGRFuncHighlighter(QTextDocument* document)
        : QSyntaxHighlighter(document)
        , m_tokens(QStringLiteral("(\"[^\"]*\"?)|(\\d[\\d.,]*)|([A-Za-z_@][A-Za-z0-9_]*)|([^\\sA-Za-z0-9_\"])"))
    {
        m_keyword.setForeground(Qt::blue);
        m_number.setForeground(Qt::blue);
        m_text.setForeground(Qt::red);
        m_symbol.setForeground(Qt::magenta);
        m_symbol.setFontWeight(QFont::Bold);
        m_identifier.setForeground(Qt::black);
        m_identifier.setFontWeight(QFont::Bold);
    }

protected:
    // Each block is one line, so no token, string or comment spans lines. In "C := EXECUTESQL(B)",
    // C and EXECUTESQL become identifiers, and ':', '=', '(' and ')' are each a one-character
    // symbol. A "//" comment's words are coloured as identifiers, since nothing marks comments.
    void highlightBlock(const QString& text) override
    {
        static const QStringList keywords = {QStringLiteral("ELSE"), QStringLiteral("END"),
                                             QStringLiteral("EXIT"), QStringLiteral("FUNCTION"),
                                             QStringLiteral("IF"),   QStringLiteral("NULL"),
                                             QStringLiteral("THEN")};
        for (auto it = m_tokens.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // Symbol is the default because group 4 is the only one left when groups 1 to 3 are
            // empty.
            const QTextCharFormat* format = &m_symbol;
            if (match.capturedLength(1) > 0)
                format = &m_text;
            else if (match.capturedLength(2) > 0)
                format = &m_number;
            else if (match.capturedLength(3) > 0)
                format = keywords.contains(match.captured(3).toUpper()) ? &m_keyword : &m_identifier;
            setFormat(match.capturedStart(), match.capturedLength(), *format);
        }
    }

private:
    QRegularExpression m_tokens;
    QTextCharFormat m_keyword;
    QTextCharFormat m_number;
    QTextCharFormat m_text;
    QTextCharFormat m_symbol;
    QTextCharFormat m_identifier;
};

class TGRFuncGutter final : public QWidget {
public:
    explicit TGRFuncGutter(TGRFuncEditorText* editor)
        : QWidget(editor)
        , m_editor(editor)
    {
        QFont font(QStringLiteral("Terminal"));
        font.setStyleHint(QFont::Monospace);
        setFont(font);
    }
    // Only the width matters. The height comes from the geometry that resizeEvent sets.
    QSize sizeHint() const override { return QSize(m_editor->GutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->PaintGutter(event); }

private:
    TGRFuncEditorText* m_editor;
};

} // namespace

TGRFuncEditorText::TGRFuncEditorText(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_gutter(new TGRFuncGutter(this))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    // The margin follows the line count, so growing from 99 to 100 lines widens the gutter by one
    // digit.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
    // A scroll (dy != 0) moves the gutter's pixels along with the text. Any other update repaints
    // only the gutter band of the changed rectangle.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    setViewportMargins(GutterWidth(), 0, 0, 0);
}

int TGRFuncEditorText::GutterWidth() const
{
    // The width is 8 pixels plus one '9' advance per digit, with at least two digits. For 5 lines
    // it is 8 + 2 × advance; for 1234 lines it is 8 + 4 × advance, or 36 when '9' is 7 pixels
    // wide.
    const int digits = QString::number(qMax(1, blockCount())).size();
    return 8 + m_gutter->fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, digits);
}

void TGRFuncEditorText::resizeEvent(QResizeEvent* event)
{
    // The base resize runs first so that contentsRect is current. The gutter then covers its left
    // edge for the full height.
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void TGRFuncEditorText::PaintGutter(QPaintEvent* event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    // Starts at the first visible line and converts it to viewport coordinates. It numbers each
    // visible line (from 1) whose band meets the dirty rectangle, and stops once a line starts
    // below it.
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, m_gutter->width() - 4, m_gutter->fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
    }
}

TGRFraFuncEditor::TGRFraFuncEditor(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TGRFraFuncEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Editor = new TGRFuncEditorText(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    layout->addWidget(Editor);
    // The highlighter works on the editor's document, so every text set later is coloured too.
    m_highlighter = new TGRFuncHighlighter(Editor->document());
    // The sample stays shown until a caller uses SetText.
    Editor->setPlainText(SampleText());
}

QString TGRFraFuncEditor::SampleText()
{
    return QStringLiteral("// declaracao da funcao\n"
                          "FUNCTION SALDOPRODUTO(PRODUTO, DATA, LOCALESTOQUE)\n"
                          "\n"
                          "A := 20\n"
                          "B := \"SELECT * FROM SALDOPRODUTO\"\n"
                          "\n"
                          "C := EXECUTESQL(B)\n"
                          "\n"
                          "IF (C = NULL) THEN\n"
                          "  RESULT := C\n"
                          "END");
}

void TGRFraFuncEditor::SetText(const QString& text)
{
    Editor->setPlainText(text);
    PaintActiveLine();
}

QString TGRFraFuncEditor::Text() const
{
    return Editor->toPlainText();
}

void TGRFraFuncEditor::SetActiveLine(int line)
{
    // Setting the same line again does nothing, so neither the caret nor the painting is touched.
    if (line == m_activeLine)
        return;
    m_activeLine = line;
    // The caret moves only for a positive line it is not already on. A line past the end finds no
    // block, so the caret stays, but the number is still stored and nothing is painted.
    if (line > 0 && Editor->textCursor().blockNumber() + 1 != line) {
        const QTextBlock block = Editor->document()->findBlockByNumber(line - 1);
        if (block.isValid()) {
            QTextCursor cursor(block);
            Editor->setTextCursor(cursor);
            Editor->ensureCursorVisible();
        }
    }
    PaintActiveLine();
}

void TGRFraFuncEditor::PaintActiveLine()
{
    QList<QTextEdit::ExtraSelection> selections;
    // The list is rebuilt from nothing, so any earlier active line loses its paint. An empty list
    // clears it entirely.
    const QTextBlock block = m_activeLine > 0 ? Editor->document()->findBlockByNumber(m_activeLine - 1) : QTextBlock();
    if (block.isValid()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(kActiveLineColor);
        selection.format.setForeground(palette().color(QPalette::Base));
        // Full width paints the whole row silver, not just the text, and the text takes the Base
        // colour so it reads on the silver.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = QTextCursor(block);
        selection.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        selections << selection;
    }
    Editor->setExtraSelections(selections);
}
