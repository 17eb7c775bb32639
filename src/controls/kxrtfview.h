#pragma once

#include <QString>
#include <QTextEdit>

class QTextDocument;

// Fills a document from the rich text the processes write into their logs:
// colours (\cf1 to \cf6: black, red, blue, green, yellow, orange, or the
// names themselves as in \cfRED), bold (\b, \b0), italic (\i, \i0), centred
// or left paragraphs (\qc, \ql, \qr, \pard), tabs (\tab), paragraphs (\par)
// and line breaks (\line). Font tables and other destinations are skipped;
// any other control word is ignored.
void KxRtfParaDocumento(const QString& rtf, QTextDocument* documento);

// A read-only view of such a log.
class TKxRtfView final : public QTextEdit {
    Q_OBJECT
public:
    explicit TKxRtfView(QWidget* parent = nullptr);

    void SetRtf(const QString& rtf);
    QString Rtf() const { return m_rtf; }

private:
    QString m_rtf;
};
