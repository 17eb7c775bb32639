/*
 * Reads a supplier's NF-e from raw bytes into a tree of TNoXml copies that no longer depend on
 * libxml. Le checks the size first, parses with libxml, requires an NF-e root ("NFe", or "nfeProc"
 * wrapping one) with an infNFe that has an Id, and caps the number of items. Only infNFe and, for
 * an nfeProc, the protocol's infProt are copied; the libxml document is freed on every exit by
 * TDocumento. The static Decimal, Data and Inteiro helpers turn element texts into values and
 * raise the same refusal as the reader on bad numbers.
 */
#include "nfexml.h"

#include "kxexception.h"

#include <QFile>
#include <QLocale>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace nfexml {

QString Texto(const xmlChar* texto)
{
    // libxml hands out UTF-8; a null pointer becomes a null QString.
    return texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString();
}

bool DaNFe(const xmlNode* no)
{
    // Matches on the namespace URI, not the prefix, so "nfe:NFe" and a default-namespace "NFe"
    // both count, and an element with no namespace never does.
    return no->type == XML_ELEMENT_NODE && no->ns && Texto(no->ns->href) == TNFeXml::Namespace;
}

// Copies the element and its NF-e descendants; text and CDATA directly
// under it make its own text (entities come decoded from the parser).
TNoXml Copia(const xmlNode* no)
{
    TNoXml copia;
    copia.Nome = Texto(no->name);
    // Attributes are keyed by local name; two with the same name in different namespaces overwrite
    // each other, the last one winning.
    for (const xmlAttr* atributo = no->properties; atributo; atributo = atributo->next) {
        // xmlNodeGetContent returns a fresh copy, which is why it is freed right after the insert.
        xmlChar* valor = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(atributo));
        copia.Atributos.insert(Texto(atributo->name), Texto(valor));
        xmlFree(valor);
    }
    // Comments and elements of other namespaces are skipped with their whole subtree, so
    // "12<!--x-->3" still yields the text "123".
    for (const xmlNode* filho = no->children; filho; filho = filho->next) {
        if (filho->type == XML_TEXT_NODE || filho->type == XML_CDATA_SECTION_NODE)
            copia.Texto += Texto(filho->content);
        else if (DaNFe(filho))
            copia.Filhos.append(Copia(filho));
    }
    // Trimmed only after all pieces are joined, so inner spaces between pieces survive.
    copia.Texto = copia.Texto.trimmed();
    return copia;
}

const xmlNode* FilhoNFe(const xmlNode* no, const char* nome)
{
    for (const xmlNode* filho = no ? no->children : nullptr; filho; filho = filho->next)
        if (DaNFe(filho) && Texto(filho->name) == QLatin1String(nome))
            return filho;
    return nullptr;
}

struct TDocumento {
    xmlDocPtr Doc = nullptr;
    ~TDocumento()
    {
        if (Doc)
            xmlFreeDoc(Doc);
    }
};

void Recusa()
{
    throw EKxError(TNFeXml::MsgInvalido);
}

// Brazilian digit grouping for the message, e.g. 5242880 becomes "5.242.880".
QString Milhares(qint64 numero)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(numero);
}

void ConfereTamanho(qint64 tamanho)
{
    // A size equal to the limit still passes.
    if (tamanho > TNFeXml::TamanhoMaximo)
        throw EKxError(TNFeXml::MsgTamanho.arg(Milhares(tamanho), Milhares(TNFeXml::TamanhoMaximo)));
}

} // namespace nfexml

const QString TNFeXml::Namespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString TNFeXml::MsgInvalido = QStringLiteral("-O arquivo não é um XML de NF-e válido.");
const QString TNFeXml::MsgTamanho =
    QStringLiteral("-O arquivo tem %1 bytes, mais do que uma NF-e pode ter (até %2 bytes); ele não foi lido.");
const QString TNFeXml::MsgItens = QStringLiteral("-A NF-e tem %1 itens; o leiaute permite no máximo %2.");

const TNoXml* TNoXml::Filho(const QString& caminho) const
{
    const TNoXml* atual = this;
    // An empty path, or one of only slashes, returns this node itself.
    for (const QString& passo : caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const TNoXml* proximo = nullptr;
        // Takes the first child of each name with no backtracking: "a/b" fails when the first "a"
        // lacks "b", even if a later "a" has one.
        for (const TNoXml& filho : atual->Filhos)
            if (filho.Nome == passo) {
                proximo = &filho;
                break;
            }
        if (!proximo)
            return nullptr;
        atual = proximo;
    }
    return atual;
}

QList<const TNoXml*> TNoXml::Todos(const QString& nome) const
{
    QList<const TNoXml*> nos;
    // Direct children only; deeper elements of the same name are not collected.
    for (const TNoXml& filho : Filhos)
        if (filho.Nome == nome)
            nos.append(&filho);
    return nos;
}

QString TNoXml::Valor(const QString& caminho) const
{
    const TNoXml* no = Filho(caminho);
    return no ? no->Texto : QString();
}

TNFeXml TNFeXml::Le(const QByteArray& conteudo)
{
    using namespace nfexml;
    // Checked before parsing, which also keeps the size within the int that xmlReadMemory takes.
    ConfereTamanho(conteudo.size());
    // No network, no external entities, no DTD: the file is only data.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    TDocumento documento;
    // Empty content is not parsed at all and so falls into the refusal below.
    if (!conteudo.isEmpty())
        documento.Doc = xmlReadMemory(conteudo.constData(), int(conteudo.size()), "nfe.xml", nullptr, opcoes);
    // An NF-e has no DTD; one could only declare entities or IDs of its own.
    if (!documento.Doc || documento.Doc->intSubset)
        Recusa();
    const xmlNode* raiz = xmlDocGetRootElement(documento.Doc);
    if (!raiz || !DaNFe(raiz))
        Recusa();
    const xmlNode* nfe = raiz;
    // For an nfeProc the note is its NFe child; any other root name leaves nfe null, and FilhoNFe
    // then yields no infNFe.
    if (Texto(raiz->name) == QLatin1String("nfeProc"))
        nfe = FilhoNFe(raiz, "NFe");
    else if (Texto(raiz->name) != QLatin1String("NFe"))
        nfe = nullptr;
    const xmlNode* inf = FilhoNFe(nfe, "infNFe");
    if (!inf)
        Recusa();
    TNFeXml xml;
    xml.m_conteudo = conteudo;
    // Copied while the libxml document is still alive; it is freed when documento goes out of
    // scope.
    xml.m_infNFe = Copia(inf);
    if (xml.Id().isEmpty())
        Recusa();
    // Counts the direct "det" children of infNFe, as Itens does.
    const qsizetype itens = xml.Itens().size();
    if (itens > ItensMaximo)
        throw EKxError(MsgItens.arg(itens).arg(ItensMaximo));
    // Only an nfeProc can carry a protocol; without protNFe/infProt the note is still accepted,
    // with no protocol.
    if (nfe != raiz)
        if (const xmlNode* protocolo = FilhoNFe(FilhoNFe(raiz, "protNFe"), "infProt")) {
            xml.m_protocolo = Copia(protocolo);
            xml.m_temProtocolo = true;
        }
    return xml;
}

TNFeXml TNFeXml::LeArquivo(const QString& caminho)
{
    return Le(LeConteudoArquivo(caminho));
}

QByteArray TNFeXml::LeConteudoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo %1.").arg(caminho));
    nfexml::ConfereTamanho(arquivo.size());
    // A file that grows after the look at its size is still cut at the limit.
    const QByteArray conteudo = arquivo.read(TamanhoMaximo + 1);
    nfexml::ConfereTamanho(conteudo.size());
    return conteudo;
}

QString TNFeXml::Id() const
{
    return m_infNFe.Atributos.value(QStringLiteral("Id")).trimmed();
}

QString TNFeXml::Chave() const
{
    // "NFe3519..." becomes "NFE3519..." and then "3519...".
    return Id().toUpper().remove(QStringLiteral("NFE"));
}

QString TNFeXml::Versao() const
{
    return m_infNFe.Atributos.value(QStringLiteral("versao")).trimmed();
}

QString TNFeXml::CnpjCpf(const QString& grupo) const
{
    const TNoXml* no = m_infNFe.Filho(grupo);
    if (!no)
        return QString();
    const QString cnpj = no->Valor(QStringLiteral("CNPJ"));
    // The CNPJ wins whenever it is present and non-empty.
    return cnpj.isEmpty() ? no->Valor(QStringLiteral("CPF")) : cnpj;
}

QString TNFeXml::Valor(const QString& caminho) const
{
    return m_infNFe.Valor(caminho);
}

QList<const TNoXml*> TNFeXml::Itens() const
{
    return m_infNFe.Todos(QStringLiteral("det"));
}

TKxDecimal TNFeXml::Decimal(const QString& texto)
{
    const QString valor = texto.trimmed();
    if (valor.isEmpty())
        return TKxDecimal();
    // Traced: "-12.3450" gives corpo "12.3450", inteiros "12", decimais "3450", so the value is
    // built from -123450 and 4 decimals.
    const bool negativo = valor.startsWith(QLatin1Char('-'));
    const QString corpo = negativo ? valor.mid(1) : valor;
    const qsizetype ponto = corpo.indexOf(QLatin1Char('.'));
    const QString inteiros = ponto < 0 ? corpo : corpo.left(ponto);
    const QString decimais = ponto < 0 ? QString() : corpo.mid(ponto + 1);
    const auto soDigitos = [](const QString& parte) {
        for (QChar c : parte)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        return true;
    };
    // ".5" and "5." pass, "." alone does not; at most 18 digits keeps the joined digits within
    // qint64.
    if ((inteiros.isEmpty() && decimais.isEmpty()) || !soDigitos(inteiros) || !soDigitos(decimais) ||
        inteiros.size() + decimais.size() > 18)
        nfexml::Recusa();
    const qint64 unidades = (inteiros + decimais).toLongLong();
    return TKxDecimal(negativo ? -unidades : unidades, int(decimais.size()));
}

QDate TNFeXml::Data(const QString& texto)
{
    // The time and zone after the date are dropped.
    return QDate::fromString(texto.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

qint64 TNFeXml::Inteiro(const QString& texto)
{
    const QString valor = texto.trimmed();
    if (valor.isEmpty())
        return 0;
    bool ok = false;
    // toLongLong accepts a leading sign; overflow or any stray character makes ok false.
    const qint64 numero = valor.toLongLong(&ok);
    if (!ok)
        nfexml::Recusa();
    return numero;
}
