#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours an SQL text: its words, strings and comments.
class TSQLHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TSQLHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    QRegularExpression m_words;
    QTextCharFormat m_wordFormat;
    QTextCharFormat m_stringFormat;
    QTextCharFormat m_commentFormat;
};
