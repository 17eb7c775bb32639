#include "nfsefortalezahandle.h"

#include <QXmlStreamReader>

namespace {

QString PrimeiroElemento(const QByteArray& xml, const QString& nomeLocal)
{
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == nomeLocal) {
            const QString texto = leitor.readElementText(QXmlStreamReader::IncludeChildElements);
            return leitor.hasError() ? QString() : texto.trimmed();
        }
    }
    return {};
}

} // namespace

QString TNFSeFortalezaHandle::ExtraiNumeroNFSe(const QByteArray& resposta)
{
    return PrimeiroElemento(resposta, QStringLiteral("Numero"));
}

QString TNFSeFortalezaHandle::ExtraiMensagem(const QByteArray& resposta)
{
    return PrimeiroElemento(resposta, QStringLiteral("Mensagem"));
}
