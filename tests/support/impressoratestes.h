#pragma once

// A printer port for tests of the text prints: every page sent to the raw
// printer is kept as text, without the printer's commands.
#include "rawprinter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace impressoratestes {

// The text of a page without the printer's commands: an escape and its
// letter (with the one-byte argument of "x"), the other control bytes, and
// the overstruck accent of a letter ("a", backspace, "~"). The page's bytes
// are in the printer's code page (Windows-1252, Latin-1 for these letters).
inline QString SemComandos(const QByteArray& bytes)
{
    QString texto;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b') {
            if (i + 1 < bytes.size() && bytes[i + 1] == 'x')
                ++i;
            ++i;
        } else if (c == '\b') {
            ++i;
        } else if (c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x20) {
            texto += QChar(static_cast<unsigned char>(c));
        }
    }
    return texto;
}

// The line of the page that holds the text, "" when none does.
inline QString Linha(const QString& pagina, const QString& texto)
{
    for (const QString& linha : pagina.split(QStringLiteral("\r\n")))
        if (linha.contains(texto))
            return linha;
    return QString();
}

class TSaidaCapturada final : public TRawOutput {
public:
    explicit TSaidaCapturada(QStringList* paginas) : m_paginas(paginas) {}
    bool Start(const QString&) override { return true; }
    qint64 Write(const char* data, qint64 size) override
    {
        m_bytes.append(data, size);
        return size;
    }
    bool Finish() override
    {
        m_paginas->append(SemComandos(m_bytes));
        return true;
    }
    void Cancel() override {}

private:
    QStringList* m_paginas;
    QByteArray m_bytes;
};

// Puts the capture in place of every printer while it lives.
class TImpressoraCapturada final {
public:
    TImpressoraCapturada()
    {
        TRawPrinter::SetOutputFactory(
            [this](const QString&) { return std::make_unique<TSaidaCapturada>(&Paginas); });
    }
    ~TImpressoraCapturada() { TRawPrinter::SetOutputFactory({}); }
    TImpressoraCapturada(const TImpressoraCapturada&) = delete;
    TImpressoraCapturada& operator=(const TImpressoraCapturada&) = delete;

    QStringList Paginas;
};

} // namespace impressoratestes
