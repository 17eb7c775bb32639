#include "nfseesquema.h"

#include "kxexception.h"

#include <QBuffer>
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

constexpr const char kArquivoAbrasf100[] = "qrc:/nfse/esquemas/abrasf/nfse.xsd";

// The ABRASF 1.00 file as it is compiled, its namespace already mended; read
// by the schema's compilation only, which runs under the cache's lock.
QByteArray& ArquivoAbrasf100Corrigido()
{
    static QByteArray arquivo;
    return arquivo;
}

void* Abre(const char* uri)
{
    if (qstrcmp(uri, kArquivoAbrasf100) == 0 && !ArquivoAbrasf100Corrigido().isEmpty()) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(ArquivoAbrasf100Corrigido());
        buffer->open(QIODevice::ReadOnly);
        return buffer.release();
    }
    auto arquivo = std::make_unique<QFile>(QLatin1Char(':') + QString::fromUtf8(uri + 4));
    if (!arquivo->open(QIODevice::ReadOnly))
        return nullptr;
    return arquivo.release();
}

int Le(void* contexto, char* buffer, int tamanho)
{
    return int(static_cast<QIODevice*>(contexto)->read(buffer, tamanho));
}

int Fecha(void* contexto)
{
    delete static_cast<QIODevice*>(contexto);
    return 0;
}

// The published ABRASF 1.00 file declares its namespace with one slash,
// "http:/www.abrasf.org.br/nfse.xsd", while the cities take the lotes in
// "http://www.abrasf.org.br/nfse.xsd". The file travels as published; its
// opening tag (target namespace and default namespace) is mended here, in
// memory, before it is compiled. A publication already right is left as is.
QByteArray CorrigeNamespaceAbrasf100(QByteArray arquivo)
{
    const qsizetype inicio = arquivo.indexOf("<xsd:schema");
    if (inicio < 0)
        return arquivo;
    const qsizetype fim = arquivo.indexOf('>', inicio);
    if (fim < 0)
        return arquivo;
    QByteArray abertura = arquivo.mid(inicio, fim - inicio);
    abertura.replace("=\"http:/www.abrasf.org.br/nfse.xsd\"", "=\"http://www.abrasf.org.br/nfse.xsd\"");
    return arquivo.replace(inicio, fim - inicio, abertura);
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
  targetNamespace="http://www.abrasf.org.br/nfse.xsd" xmlns="http://www.abrasf.org.br/nfse.xsd"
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

// Compiled schemas and the documents they point into, kept for the life of
// the process and freed at its end, so that a leak checker sees only what the
// program really lost.
struct TCache {
    QMutex trava;
    QHash<QString, xmlSchemaPtr> esquemas;
    QList<xmlDocPtr> documentos;

    TCache() = default;
    TCache(const TCache&) = delete;
    TCache& operator=(const TCache&) = delete;
    ~TCache()
    {
        for (xmlSchemaPtr esquema : std::as_const(esquemas))
            xmlSchemaFree(esquema);
        for (xmlDocPtr documento : std::as_const(documentos))
            xmlFreeDoc(documento);
    }
};

TCache& Cache()
{
    static TCache cache;
    return cache;
}

void RegistraLeitura()
{
    static const bool registrado = [] {
        xmlRegisterInputCallbacks(Reconhece, Abre, Le, Fecha);
        return true;
    }();
    Q_UNUSED(registrado);
}

// Compiles a schema document (its includes and imports read from the
// resources) and keeps it in the cache under `chave`. Runs under the cache's lock.
xmlSchemaPtr Compila(TCache& cache, const QString& chave, xmlDocPtr documento, const QString& nome)
{
    QStringList erros;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> guarda(documento, &xmlFreeDoc);
    if (!documento)
        throw EKxError(QStringLiteral("O esquema \"%1\" da NFS-e não está nos recursos do programa.").arg(nome));
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(documento);
    xmlSchemaSetParserStructuredErrors(parser, Coleta, &erros);
    xmlSchemaPtr esquema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!esquema)
        throw EKxError(QStringLiteral("O esquema \"%1\" da NFS-e não pôde ser lido:\n%2")
                           .arg(nome, erros.join(QLatin1Char('\n'))));
    // The compiled schema keeps pointers into the parsed document: both live
    // as long as the cache.
    cache.documentos.append(guarda.release());
    cache.esquemas.insert(chave, esquema);
    return esquema;
}

xmlSchemaPtr EsquemaAbrasf100()
{
    TCache& cache = Cache();
    QMutexLocker trava(&cache.trava);
    const QString chave = QStringLiteral("abrasf/envio");
    if (xmlSchemaPtr pronto = cache.esquemas.value(chave))
        return pronto;
    RegistraLeitura();
    QFile publicado(QStringLiteral(":/nfse/esquemas/abrasf/nfse.xsd"));
    if (!publicado.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("O esquema \"nfse.xsd\" da NFS-e não está nos recursos do programa."));
    ArquivoAbrasf100Corrigido() = CorrigeNamespaceAbrasf100(publicado.readAll());
    return Compila(cache, chave,
                   xmlReadMemory(kEnvioAbrasf100, int(sizeof(kEnvioAbrasf100) - 1),
                                 "qrc:/nfse/esquemas/abrasf/envio.xsd", nullptr, XML_PARSE_NONET),
                   QStringLiteral("nfse.xsd"));
}

// The São Paulo model: one published file per message, chosen by the
// message's root element.
xmlSchemaPtr EsquemaSaoPaulo(const QString& raiz)
{
    static const QHash<QString, QString> arquivos{
        {QStringLiteral("PedidoEnvioLoteRPS"), QStringLiteral("PedidoEnvioLoteRPS_v01.xsd")},
        {QStringLiteral("PedidoConsultaLote"), QStringLiteral("PedidoConsultaLote_v01.xsd")},
        {QStringLiteral("RetornoEnvioLoteRPS"), QStringLiteral("RetornoEnvioLoteRPS_v01.xsd")},
        {QStringLiteral("RetornoConsulta"), QStringLiteral("RetornoConsulta_v01.xsd")},
    };
    const QString arquivo = arquivos.value(raiz);
    if (arquivo.isEmpty())
        return nullptr;
    TCache& cache = Cache();
    QMutexLocker trava(&cache.trava);
    const QString chave = QStringLiteral("saopaulo/") + arquivo;
    if (xmlSchemaPtr pronto = cache.esquemas.value(chave))
        return pronto;
    RegistraLeitura();
    QFile publicado(QStringLiteral(":/nfse/esquemas/saopaulo/") + arquivo);
    if (!publicado.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("O esquema \"%1\" da NFS-e não está nos recursos do programa.").arg(arquivo));
    const QByteArray conteudo = publicado.readAll();
    const QByteArray uri = (QStringLiteral("qrc:/nfse/esquemas/saopaulo/") + arquivo).toUtf8();
    return Compila(cache, chave,
                   xmlReadMemory(conteudo.constData(), int(conteudo.size()), uri.constData(), nullptr, XML_PARSE_NONET),
                   arquivo);
}

// Campinas' model (DSF): one published file per message, chosen by the
// message's root element.
xmlSchemaPtr EsquemaCampinas(const QString& raiz)
{
    static const QHash<QString, QString> arquivos{
        {QStringLiteral("ReqEnvioLoteRPS"), QStringLiteral("ReqEnvioLoteRPS.xsd")},
        {QStringLiteral("ReqConsultaLote"), QStringLiteral("ReqConsultaLote.xsd")},
        {QStringLiteral("RetornoEnvioLoteRPS"), QStringLiteral("RetornoEnvioLoteRPS.xsd")},
        {QStringLiteral("RetornoConsultaLote"), QStringLiteral("RetornoConsultaLote.xsd")},
    };
    const QString arquivo = arquivos.value(raiz);
    if (arquivo.isEmpty())
        return nullptr;
    TCache& cache = Cache();
    QMutexLocker trava(&cache.trava);
    const QString chave = QStringLiteral("campinas/") + arquivo;
    if (xmlSchemaPtr pronto = cache.esquemas.value(chave))
        return pronto;
    RegistraLeitura();
    QFile publicado(QStringLiteral(":/nfse/esquemas/campinas/") + arquivo);
    if (!publicado.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("O esquema \"%1\" da NFS-e não está nos recursos do programa.").arg(arquivo));
    const QByteArray conteudo = publicado.readAll();
    const QByteArray uri = (QStringLiteral("qrc:/nfse/esquemas/campinas/") + arquivo).toUtf8();
    return Compila(cache, chave,
                   xmlReadMemory(conteudo.constData(), int(conteudo.size()), uri.constData(), nullptr, XML_PARSE_NONET),
                   arquivo);
}

// The ABRASF 2.01 file, as Maringá's provider publishes it: every message's
// root in the one file, chosen by the message's root element.
xmlSchemaPtr EsquemaAbrasf201()
{
    TCache& cache = Cache();
    QMutexLocker trava(&cache.trava);
    const QString chave = QStringLiteral("abrasf201/nfse.xsd");
    if (xmlSchemaPtr pronto = cache.esquemas.value(chave))
        return pronto;
    RegistraLeitura();
    QFile publicado(QStringLiteral(":/nfse/esquemas/abrasf201/nfse.xsd"));
    if (!publicado.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("O esquema \"nfse.xsd\" (ABRASF 2.01) da NFS-e não está nos recursos do programa."));
    const QByteArray conteudo = publicado.readAll();
    return Compila(cache, chave,
                   xmlReadMemory(conteudo.constData(), int(conteudo.size()), "qrc:/nfse/esquemas/abrasf201/nfse.xsd",
                                 nullptr, XML_PARSE_NONET),
                   QStringLiteral("abrasf201/nfse.xsd"));
}

// The local name of the document's root element; empty when it is not XML.
QString Raiz(const QByteArray& xml)
{
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    return raiz ? QString::fromUtf8(reinterpret_cast<const char*>(raiz->name)) : QString();
}

} // namespace nfseesquema

bool TNFSeEsquema::PossuiEsquema(TNFSeCidades::TFamilia familia)
{
    return familia == TNFSeCidades::fmAbrasf100 || familia == TNFSeCidades::fmSaoPaulo
           || familia == TNFSeCidades::fmCampinas || familia == TNFSeCidades::fmAbrasf20;
}

void TNFSeEsquema::Valida(const QByteArray& xml, TNFSeCidades::TFamilia familia, const QString& cidade)
{
    if (!PossuiEsquema(familia))
        return;
    xmlSchemaPtr esquema = nullptr;
    if (familia == TNFSeCidades::fmSaoPaulo || familia == TNFSeCidades::fmCampinas) {
        const QString raiz = nfseesquema::Raiz(xml);
        esquema = familia == TNFSeCidades::fmSaoPaulo ? nfseesquema::EsquemaSaoPaulo(raiz)
                                                       : nfseesquema::EsquemaCampinas(raiz);
        if (!esquema)
            throw EKxError(QStringLiteral("-O XML de %1 não é uma mensagem conhecida do padrão da cidade (%2).")
                               .arg(cidade, raiz.isEmpty() ? QStringLiteral("XML malformado") : raiz));
    } else if (familia == TNFSeCidades::fmAbrasf20) {
        esquema = nfseesquema::EsquemaAbrasf201();
    } else {
        esquema = nfseesquema::EsquemaAbrasf100();
    }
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
