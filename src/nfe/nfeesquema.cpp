/*
 * Validates XML against XSD schemas compiled from the program's Qt resources. Input callbacks,
 * registered once with libxml2, let it read "qrc:/" names from the resources, so a schema's
 * relative includes load the same way. Compiled schemas are cached per name under a mutex and
 * freed when the process ends. Both Valida overloads collect at most 20 libxml2 messages, stripped
 * of namespaces and prefixed with their line, and raise them together as one error.
 */
#include "nfeesquema.h"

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

namespace nfeesquema {

// Schemas include each other by relative names; libxml2 resolves them against
// "qrc:/nfe/esquemas/...", and these callbacks read such names from the resources.
constexpr const char* kPrefixo = "qrc:/";

int Reconhece(const char* uri)
{
    // Compares the five characters of "qrc:/"; any other URI is left to libxml2's own handlers.
    return uri && qstrncmp(uri, kPrefixo, 5) == 0;
}

void* Abre(const char* uri)
{
    // Skipping the four characters of "qrc:" turns "qrc:/nfe/esquemas/x.xsd" into the resource
    // path ":/nfe/esquemas/x.xsd".
    auto arquivo = std::make_unique<QFile>(QLatin1Char(':') + QString::fromUtf8(uri + 4));
    if (!arquivo->open(QIODevice::ReadOnly))
        return nullptr;
    return arquivo.release();
}

int Le(void* contexto, char* buffer, int tamanho)
{
    // QFile::read gives -1 on error and 0 at the end, the same convention libxml2 expects.
    return int(static_cast<QFile*>(contexto)->read(buffer, tamanho));
}

int Fecha(void* contexto)
{
    // Frees the QFile that Abre allocated and released to libxml2.
    delete static_cast<QFile*>(contexto);
    return 0;
}

// Compiled schemas, kept for the life of the process and freed at its end,
// so that a leak checker sees only what the program really lost.
struct TCache {
    QMutex Trava;
    QHash<QByteArray, xmlSchemaPtr> Esquemas;

    TCache() = default;
    TCache(const TCache&) = delete;
    TCache& operator=(const TCache&) = delete;
    ~TCache()
    {
        for (xmlSchemaPtr esquema : std::as_const(Esquemas))
            xmlSchemaFree(esquema);
    }
};

TCache& Cache()
{
    static TCache cache;
    return cache;
}

QString SemNamespace(QString texto)
{
    static const QRegularExpression ns(QStringLiteral("\\{[^}]*\\}"));
    // Turns a message such as "Element '{ns}xNome': ..." into "Element 'xNome': ...".
    return texto.remove(ns).trimmed();
}

void Coleta(void* destino, xmlErrorPtr erro)
{
    auto* erros = static_cast<QStringList*>(destino);
    // Further messages are dropped so that one bad note does not produce an endless refusal.
    if (erros->size() >= 20)
        return;
    QString texto = SemNamespace(QString::fromUtf8(erro->message));
    if (erro->line > 0)
        texto = QStringLiteral("linha %1: %2").arg(erro->line).arg(texto);
    erros->append(texto);
}

xmlSchemaPtr Esquema(const char* nome)
{
    TCache& cache = Cache();
    // The lock is held through the parse, so two threads asking for the same uncached schema
    // compile it only once.
    QMutexLocker trava(&cache.Trava);
    const QByteArray chave(nome);
    if (xmlSchemaPtr pronto = cache.Esquemas.value(chave))
        return pronto;
    // A function-local static runs the registration once, before the first schema is parsed.
    static const bool registrado = [] {
        xmlRegisterInputCallbacks(Reconhece, Abre, Le, Fecha);
        return true;
    }();
    Q_UNUSED(registrado);
    // A bare name is an NF-e schema; another family's is given by its whole
    // resource path ("/mdfe/esquemas/mdfe_v3.00.xsd").
    const bool caminho = nome[0] == '/';
    const QByteArray url = caminho ? QByteArray("qrc:") + nome : QByteArray("qrc:/nfe/esquemas/") + nome;
    // Checking the resource first gives a message naming the missing schema instead of libxml2's
    // load error.
    if (!QFile::exists(caminho ? QLatin1Char(':') + QString::fromLatin1(nome)
                               : QStringLiteral(":/nfe/esquemas/") + QString::fromLatin1(nome)))
        throw EKxError(QStringLiteral("O esquema \"%1\" da NF-e não está nos recursos do programa.")
                           .arg(QString::fromLatin1(nome)));
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(url.constData());
    QStringList erros;
    xmlSchemaSetParserStructuredErrors(parser, Coleta, &erros);
    xmlSchemaPtr esquema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!esquema)
        throw EKxError(QStringLiteral("O esquema \"%1\" da NF-e não pôde ser lido:\n%2")
                           .arg(QString::fromLatin1(nome), erros.join(QLatin1Char('\n'))));
    // Only schemas that parsed are cached; a failing one is parsed again, and raises again, on
    // each request.
    cache.Esquemas.insert(chave, esquema);
    return esquema;
}

[[noreturn]] void Recusa(const QStringList& erros)
{
    throw EKxError(QStringLiteral("-O XML não passou na validação do esquema da NF-e:\n")
                   + erros.join(QLatin1Char('\n')));
}

} // namespace nfeesquema

void TNfeEsquema::Valida(xmlDoc* doc, const char* esquema)
{
    xmlSchemaPtr schema = nfeesquema::Esquema(esquema);
    xmlSchemaValidCtxtPtr contexto = xmlSchemaNewValidCtxt(schema);
    QStringList erros;
    xmlSchemaSetValidStructuredErrors(contexto, nfeesquema::Coleta, &erros);
    const int resultado = xmlSchemaValidateDoc(contexto, doc);
    xmlSchemaFreeValidCtxt(contexto);
    // libxml2 returns 0 for a valid document, a positive count when it is invalid and a negative
    // value for an internal error, which may leave no message behind.
    if (resultado != 0) {
        if (erros.isEmpty())
            erros.append(QStringLiteral("erro interno do validador (%1)").arg(resultado));
        nfeesquema::Recusa(erros);
    }
}

void TNfeEsquema::Valida(const QByteArray& xml, const char* esquema)
{
    QStringList erros;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    // The handler is global, so it is set only around the parse and then cleared, sending parse
    // errors into the local list.
    xmlSetStructuredErrorFunc(&erros, nfeesquema::Coleta);
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr doc = xmlCtxtReadMemory(parser, xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeParserCtxt(parser);
    if (!doc)
        nfeesquema::Recusa(erros.isEmpty() ? QStringList{QStringLiteral("XML malformado")} : erros);
    // The guard frees the document even when the validation below raises.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> guarda(doc, &xmlFreeDoc);
    Valida(doc, esquema);
}
