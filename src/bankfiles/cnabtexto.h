#pragma once

#include <QString>

// The number forms the collection remittance and its return share.
namespace cnabtexto {

// The number with zeros on the left up to the width.
inline QString Zeros(qint64 n, int largura)
{
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
}

// Padded with zeros on the left or cut keeping the first characters.
inline QString Ajusta(const QString& texto, int largura)
{
    return texto.size() >= largura ? texto.left(largura) : QString(largura - texto.size(), u'0') + texto;
}

// The whole number the text holds; 0 when it holds none.
inline qint64 Numero(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace cnabtexto
