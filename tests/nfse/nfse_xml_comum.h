#pragma once

// What the city-model tests share: the test certificate loaded once, a file
// read whole, and XML in its canonical form to compare messages by content.
#include "../nfe/certificadoteste.h"
#include "certificadoa1.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace nfseteste {

inline TCertificadoA1& A1()
{
    static TCertificadoA1 certificado;
    if (!certificado.Carregado())
        certificado.CarregaArquivo(nfeteste::TCertificadoTeste::Instancia().Pfx(), nfeteste::TCertificadoTeste::Senha);
    return certificado;
}

inline QByteArray Le(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

inline QByteArray Canonico(const QByteArray& xml)
{
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOBLANKS),
        &xmlFreeDoc);
    if (!doc)
        return "XML malformado: " + xml;
    xmlChar* saida = nullptr;
    const int tamanho = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_0, nullptr, 0, &saida);
    QByteArray texto(reinterpret_cast<const char*>(saida), tamanho);
    xmlFree(saida);
    return texto;
}

} // namespace nfseteste
