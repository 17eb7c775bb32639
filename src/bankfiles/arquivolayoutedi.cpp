/*
 * Keeps a layout's text in a file as Windows-1252 bytes and reads it back as UTF-8 or
 * Windows-1252.
 */
#include "arquivolayoutedi.h"

#include "kxcp1252.h"
#include "kxexception.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

void TArquivoLayoutEDI::Grava(const QString& caminho, const QString& definicao)
{
    const QString& texto = definicao;
    QByteArray bytes;
    // KxCp1252Append gives the index of the first character with no Windows-1252 byte, or a
    // negative value when all encode; that character is named in the error and nothing is written.
    const qsizetype ruim = KxCp1252Append(texto, bytes);
    if (ruim >= 0)
        throw EKxError(QStringLiteral("-O layout traz o caractere \"%1\", que não existe na página de código "
                                      "Windows-1252 do arquivo.")
                           .arg(texto.at(ruim)));
    QSaveFile arquivo(caminho);
    // QSaveFile replaces the target only on commit, so a failed write leaves any old file in
    // place.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw EKxError(
            QStringLiteral("Erro de entrada/saída ao gravar o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
}

QString TArquivoLayoutEDI::Le(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EKxError(
            QStringLiteral("Erro de entrada/saída ao abrir o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file decode again as Windows-1252.
    if (utf8.hasError()) {
        texto.clear();
        KxCp1252DecodeInto(bytes.constData(), bytes.size(), texto);
    }
    return texto;
}
