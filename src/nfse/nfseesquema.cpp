#include "nfseesquema.h"

#include "kxexception.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace nfseesquema {

// The schemas include and import each other by relative names; libxml2
// resolves them against "qrc:/nfse/esquemas/...", read here from the resources.
constexpr const char kPrefixo[] = "qrc:/nfse/";

int Reconhece(const char* uri)
{
    return uri && qstrncmp(uri, kPrefixo, sizeof(kPrefixo) - 1) == 0;
}

void* Abre(const char* uri)
{
    auto arquivo = std::make_unique<QFile>(QLatin1Char(':') + QString::fromUtf8(uri + 4));
    if (!arquivo->open(QIODevice::ReadOnly))
        return nullptr;
    return arquivo.release();
}

int Le(void* contexto, char* buffer, int tamanho)
{
    return int(static_cast<QFile*>(contexto)->read(buffer, tamanho));
}

int Fecha(void* contexto)
{
    delete static_cast<QFile*>(contexto);
    return 0;
}

void Coleta(void* destino, xmlErrorPtr erro)
{
    auto* erros = static_cast<QStringList*>(destino);
    if (erros->size() >= 20)
        return;
    static const QRegularExpression ns(QStringLiteral("\\{[^}]*\\}"));
    QString texto = QString::fromUtf8(erro->message).remove(ns).trimmed();
    if (erro->line > 0)
        texto = QStringLiteral("linha %1: %2").arg(erro->line).arg(texto);
    erros->append(texto);
}

// The ABRASF 1.00 file declares the lote's types but not the sending
// message's root: only that root is declared here, from the manual's sending
// message; the file itself is included as it was published.
constexpr const char kEnvioAbrasf100[] = R"(<?xml version="1.0"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:dsig="http://www.w3.org/2000/09/xmldsig#"
  targetNamespace="http:/www.abrasf.org.br/nfse.xsd" xmlns="http:/www.abrasf.org.br/nfse.xsd"
  elementFormDefault="qualified" attributeFormDefault="unqualified">
  <xsd:include schemaLocation="nfse.xsd"/>
  <xsd:import namespace="http://www.w3.org/2000/09/xmldsig#"/>
  <xsd:element name="EnviarLoteRpsEnvio">
    <xsd:complexType>
      <xsd:sequence>
        <xsd:element name="LoteRps" type="tcLoteRps"/>
        <xsd:element ref="dsig:Signature" minOccurs="0" maxOccurs="1"/>
      </xsd:sequence>
    </xsd:complexType>
  </xsd:element>
</xsd:schema>
)";

struct TCache {
    QMutex trava;
    QHash<int, xmlSchemaPtr> esquemas;
};

TCache& Cache()
{
    static TCache cache;
    return cache;
}

xmlSchemaPtr EsquemaAbrasf100()
{
    TCache& cache = Cache();
    QMutexLocker trava(&cache.trava);
    if (xmlSchemaPtr pronto = cache.esquemas.value(TNFSeCidades::fmAbrasf100))
        return pronto;
    static const bool registrado = [] {
        xmlRegisterInputCallbacks(Reconhece, Abre, Le, Fecha);
        return true;
    }();
    Q_UNUSED(registrado);
    if (!QFile::exists(QStringLiteral(":/nfse/esquemas/abrasf/nfse.xsd")))
        throw EKxError(QStringLiteral("O esquema \"nfse.xsd\" da NFS-e não está nos recursos do programa."));
    QStringList erros;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> envio(
        xmlReadMemory(kEnvioAbrasf100, int(sizeof(kEnvioAbrasf100) - 1), "qrc:/nfse/esquemas/abrasf/envio.xsd",
                      nullptr, XML_PARSE_NONET),
        &xmlFreeDoc);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(envio.get());
    xmlSchemaSetParserStructuredErrors(parser, Coleta, &erros);
    xmlSchemaPtr esquema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!esquema)
        throw EKxError(QStringLiteral("O esquema \"nfse.xsd\" da NFS-e não pôde ser lido:\n%1")
                           .arg(erros.join(QLatin1Char('\n'))));
    // The compiled schema keeps pointers into the parsed document: both are
    // kept for the life of the process.
    envio.release();
    cache.esquemas.insert(TNFSeCidades::fmAbrasf100, esquema);
    return esquema;
}

} // namespace nfseesquema

bool TNFSeEsquema::PossuiEsquema(TNFSeCidades::TFamilia familia)
{
    return familia == TNFSeCidades::fmAbrasf100;
}

void TNFSeEsquema::Valida(const QByteArray& xml, TNFSeCidades::TFamilia familia, const QString& cidade)
{
    if (!PossuiEsquema(familia))
        return;
    xmlSchemaPtr esquema = nfseesquema::EsquemaAbrasf100();
    QStringList erros;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    xmlSetStructuredErrorFunc(&erros, nfseesquema::Coleta);
    xmlDocPtr doc = xmlCtxtReadMemory(parser, xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeParserCtxt(parser);
    int resultado = -1;
    if (doc) {
        std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> guarda(doc, &xmlFreeDoc);
        xmlSchemaValidCtxtPtr contexto = xmlSchemaNewValidCtxt(esquema);
        xmlSchemaSetValidStructuredErrors(contexto, nfseesquema::Coleta, &erros);
        resultado = xmlSchemaValidateDoc(contexto, doc);
        xmlSchemaFreeValidCtxt(contexto);
    }
    if (resultado == 0)
        return;
    if (erros.isEmpty())
        erros.append(doc ? QStringLiteral("erro interno do validador (%1)").arg(resultado)
                         : QStringLiteral("XML malformado"));
    throw EKxError(QStringLiteral("-O XML do lote de %1 não passou na validação do esquema:\n").arg(cidade)
                   + erros.join(QLatin1Char('\n')));
}
