/*
 * Writes and reads whole text files as UTF-8. Any failure to open, write or commit raises EKxError
 * carrying the file name and Qt's error text.
 */
#include "arquivotroca.h"

#include "kxexception.h"

#include <QFile>
#include <QSaveFile>

namespace arquivotroca {

void Grava(const QString& fileName, const QString& text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = text.toUtf8();
    // A short write and a failed commit are both reported, and the message uses the same wording
    // for either.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
}

QString Le(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo %1: %2").arg(fileName, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

} // namespace arquivotroca
