#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class QSyntaxHighlighter;

// The source editor of report functions: line numbers in a gutter, the
// language's colours, and an active line painted silver for the debugger.
class TGRFuncEditorText final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TGRFuncEditorText(QWidget* parent = nullptr);

    int GutterWidth() const;
    void PaintGutter(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_gutter;
};

class TGRFraFuncEditor final : public QWidget {
    Q_OBJECT
public:
    explicit TGRFraFuncEditor(QWidget* parent = nullptr);

    TGRFuncEditorText* Editor;

    void SetText(const QString& text);
    QString Text() const;
    // The line (from 1) painted as the active one; -1 or 0 for none. The caret
    // goes to the start of the line when it is elsewhere.
    void SetActiveLine(int line);
    int ActiveLine() const { return m_activeLine; }
    // The text shown when the frame is made, before anyone sets one.
    static QString SampleText();

private:
    void PaintActiveLine();

    QSyntaxHighlighter* m_highlighter;
    int m_activeLine = -1;
};
