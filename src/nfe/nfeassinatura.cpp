#include "nfeassinatura.h"

#include "certificadoa1.h"
#include "nfeesquema.h"

#include "kxexception.h"

#include <QMutex>
#include <QTimeZone>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace nfeassinatura {

void IniciaXmlsec()
{
    static QMutex trava;
    static bool iniciado = false;
    QMutexLocker guarda(&trava);
    if (iniciado)
        return;
    xmlInitParser();
    if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
        throw EKxError(QStringLiteral("A biblioteca de assinatura XML não pôde ser iniciada."));
    iniciado = true;
}

const xmlChar* X(const char* texto)
{
    return reinterpret_cast<const xmlChar*>(texto);
}

void Elementos(xmlNodePtr no, const char* nome, std::vector<xmlNodePtr>& achados)
{
    for (xmlNodePtr filho = no; filho; filho = filho->next) {
        if (filho->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(filho->name, X(nome)))
            achados.push_back(filho);
        else
            Elementos(filho->children, nome, achados);
    }
}

const char* const kNsNFe = "http://www.portalfiscal.inf.br/nfe";
const char* const kNsDsig = "http://www.w3.org/2000/09/xmldsig#";

bool Elemento(const xmlNode* no, const char* nome, const char* ns)
{
    return no && no->type == XML_ELEMENT_NODE && no->ns && xmlStrEqual(no->ns->href, X(ns))
        && xmlStrEqual(no->name, X(nome));
}

// The first child element of the name in the namespace; `quantos` counts them all.
xmlNodePtr Filho(xmlNodePtr pai, const char* nome, const char* ns, int* quantos = nullptr)
{
    xmlNodePtr primeiro = nullptr;
    if (quantos)
        *quantos = 0;
    for (xmlNodePtr filho = pai ? pai->children : nullptr; filho; filho = filho->next)
        if (Elemento(filho, nome, ns)) {
            if (!primeiro)
                primeiro = filho;
            if (quantos)
                ++*quantos;
        }
    return primeiro;
}

QString Conteudo(xmlNodePtr no)
{
    if (!no)
        return QString();
    xmlChar* texto = xmlNodeGetContent(no);
    const QString valor = texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString();
    xmlFree(texto);
    return valor;
}

QString Atributo(xmlNodePtr no, const char* nome)
{
    xmlChar* texto = no ? xmlGetNoNsProp(no, X(nome)) : nullptr;
    const QString valor = texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString();
    xmlFree(texto);
    return valor;
}

QDateTime Momento(const ASN1_TIME* tempo)
{
    struct tm partes = {};
    if (!tempo || ASN1_TIME_to_tm(tempo, &partes) != 1)
        return QDateTime();
    return QDateTime(QDate(partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday),
                     QTime(partes.tm_hour, partes.tm_min, partes.tm_sec), QTimeZone::utc());
}

QString NomeComum(X509* certificado)
{
    const X509_NAME* titular = X509_get_subject_name(certificado);
    const int indice = titular ? X509_NAME_get_index_by_NID(titular, NID_commonName, -1) : -1;
    if (indice < 0)
        return QString();
    unsigned char* texto = nullptr;
    const int tamanho = ASN1_STRING_to_UTF8(&texto, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(titular, indice)));
    const QString nome = tamanho > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(texto), tamanho) : QString();
    OPENSSL_free(texto);
    return nome;
}

[[noreturn]] void Recusa(const QString& motivo)
{
    throw EKxError(QLatin1Char('-') + motivo);
}

} // namespace nfeassinatura

// The key and the signer's certificate as xmlsec holds them, made once and
// copied into each signing context.
struct TNfeAssinatura::TChave {
    xmlSecKeyPtr Chave = nullptr;
    ~TChave()
    {
        if (Chave)
            xmlSecKeyDestroy(Chave);
    }
};

TNfeAssinatura::TNfeAssinatura(const TCertificadoA1& certificado)
    : m_chave(new TChave)
{
    std::unique_ptr<TChave> guarda(m_chave);
    if (!certificado.Carregado())
        throw EKxError(QStringLiteral("-Nenhum certificado A1 foi carregado para assinar."));
    nfeassinatura::IniciaXmlsec();

    EVP_PKEY* chave = certificado.Chave();
    EVP_PKEY_up_ref(chave);
    xmlSecKeyDataPtr dadosChave = xmlSecOpenSSLEvpKeyAdopt(chave);
    if (!dadosChave) {
        EVP_PKEY_free(chave);
        throw EKxError(QStringLiteral("-A chave do certificado não serve para assinar."));
    }
    m_chave->Chave = xmlSecKeyCreate();
    if (!m_chave->Chave || xmlSecKeySetValue(m_chave->Chave, dadosChave) < 0) {
        xmlSecKeyDataDestroy(dadosChave);
        throw EKxError(QStringLiteral("-A chave do certificado não serve para assinar."));
    }
    // Only the holder's certificate goes into the signature: the chain stays out.
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(m_chave->Chave, xmlSecOpenSSLKeyDataX509Id);
    X509* paraChave = X509_dup(certificado.Certificado());
    X509* paraLista = X509_dup(certificado.Certificado());
    if (!x509 || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, paraChave) < 0) {
        X509_free(paraChave);
        X509_free(paraLista);
        throw EKxError(QStringLiteral("-O certificado não pôde ser preparado para a assinatura."));
    }
    if (xmlSecOpenSSLKeyDataX509AdoptCert(x509, paraLista) < 0) {
        X509_free(paraLista);
        throw EKxError(QStringLiteral("-O certificado não pôde ser preparado para a assinatura."));
    }
    guarda.release();
}

TNfeAssinatura::~TNfeAssinatura()
{
    delete m_chave;
}

void TNfeAssinatura::AssinaElementos(xmlDoc* doc, const char* elemento)
{
    std::vector<xmlNodePtr> alvos;
    nfeassinatura::Elementos(xmlDocGetRootElement(doc), elemento, alvos);
    if (alvos.empty())
        throw EKxError(QStringLiteral("-O XML não tem o elemento \"%1\" a assinar.").arg(QString::fromLatin1(elemento)));
    for (xmlNodePtr alvo : alvos) {
        xmlAttrPtr atributo = xmlHasProp(alvo, nfeassinatura::X("Id"));
        xmlChar* id = atributo ? xmlNodeListGetString(doc, atributo->children, 1) : nullptr;
        if (!id || !*id) {
            xmlFree(id);
            throw EKxError(QStringLiteral("-O elemento \"%1\" não tem o atributo Id.").arg(QString::fromLatin1(elemento)));
        }
        const QByteArray referencia = QByteArray("#") + reinterpret_cast<const char*>(id);
        // The reference "#NFe..." resolves only when the attribute is known as an ID.
        if (!xmlGetID(doc, id))
            xmlAddID(nullptr, doc, id, atributo);
        xmlFree(id);

        xmlNodePtr assinatura = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
        if (!assinatura)
            throw EKxError(QStringLiteral("A assinatura não pôde ser montada."));
        xmlAddNextSibling(alvo, assinatura);
        xmlNodePtr ref = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr,
                                                         nfeassinatura::X(referencia.constData()), nullptr);
        xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
        xmlNodePtr x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
        if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId)
            || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId)
            || !x509 || !xmlSecTmplX509DataAddCertificate(x509))
            throw EKxError(QStringLiteral("A assinatura não pôde ser montada."));

        std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> contexto(xmlSecDSigCtxCreate(nullptr), &xmlSecDSigCtxDestroy);
        if (!contexto)
            throw EKxError(QStringLiteral("A assinatura não pôde ser montada."));
        contexto->signKey = xmlSecKeyDuplicate(m_chave->Chave);
        if (!contexto->signKey || xmlSecDSigCtxSign(contexto.get(), assinatura) < 0)
            throw EKxError(QStringLiteral("-Não foi possível assinar o XML com o certificado."));
    }
}

QByteArray TNfeAssinatura::Assinar(const QByteArray& xml, const char* elemento, const char* esquema)
{
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET), &xmlFreeDoc);
    if (!doc)
        throw EKxError(QStringLiteral("-O XML a assinar está malformado."));
    AssinaElementos(doc.get(), elemento);
    if (esquema)
        TNfeEsquema::Valida(doc.get(), esquema);
    xmlChar* memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc.get(), &memoria, &tamanho, "UTF-8");
    if (!memoria)
        throw EKxError(QStringLiteral("Não foi possível escrever o XML assinado."));
    QByteArray assinado(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return assinado;
}

QByteArray TNfeAssinatura::AssinarDocumento(const QByteArray& xml)
{
    using nfeassinatura::X;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET), &xmlFreeDoc);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!raiz)
        throw EKxError(QStringLiteral("-O XML a assinar está malformado."));
    xmlNodePtr assinatura = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!assinatura || !xmlAddChild(raiz, assinatura))
        throw EKxError(QStringLiteral("A assinatura não pôde ser montada."));
    xmlNodePtr ref = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, X(""), nullptr);
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNodePtr x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) || !x509
        || !xmlSecTmplX509DataAddCertificate(x509))
        throw EKxError(QStringLiteral("A assinatura não pôde ser montada."));
    std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> contexto(xmlSecDSigCtxCreate(nullptr), &xmlSecDSigCtxDestroy);
    if (!contexto)
        throw EKxError(QStringLiteral("A assinatura não pôde ser montada."));
    contexto->signKey = xmlSecKeyDuplicate(m_chave->Chave);
    if (!contexto->signKey || xmlSecDSigCtxSign(contexto.get(), assinatura) < 0)
        throw EKxError(QStringLiteral("-Não foi possível assinar o XML com o certificado."));
    xmlChar* memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc.get(), &memoria, &tamanho, "UTF-8");
    if (!memoria)
        throw EKxError(QStringLiteral("Não foi possível escrever o XML assinado."));
    QByteArray assinado(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return assinado;
}

QByteArray TNfeAssinatura::AssinarNota(const QByteArray& xml)
{
    return Assinar(xml, "infNFe", TNfeEsquema::Nota);
}

TNfeAssinatura::TVerificacao TNfeAssinatura::VerificaNota(const QByteArray& xml)
{
    using namespace nfeassinatura;
    IniciaXmlsec();
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), "nfe.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    if (!doc)
        Recusa(QStringLiteral("O arquivo não é um XML de NF-e válido."));
    // A DTD could declare other attributes as IDs and move the reference.
    if (doc->intSubset)
        Recusa(QStringLiteral("O XML da NF-e traz uma DTD, que uma NF-e não tem."));
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    xmlNodePtr nfe = Elemento(raiz, "nfeProc", kNsNFe) ? Filho(raiz, "NFe", kNsNFe)
                   : Elemento(raiz, "NFe", kNsNFe)     ? raiz
                                                       : nullptr;
    xmlNodePtr inf = Filho(nfe, "infNFe", kNsNFe);
    xmlAttrPtr atributoId = inf ? xmlHasNsProp(inf, X("Id"), nullptr) : nullptr;
    const QString id = Atributo(inf, "Id");
    if (!atributoId || id.isEmpty())
        Recusa(QStringLiteral("O arquivo não é um XML de NF-e válido."));

    int assinaturas = 0;
    xmlNodePtr assinatura = Filho(nfe, "Signature", kNsDsig, &assinaturas);
    if (!assinatura)
        Recusa(QStringLiteral("A NF-e não tem assinatura digital (Signature): não há como saber quem a emitiu "
                              "nem se foi alterada."));
    if (assinaturas > 1)
        Recusa(QStringLiteral("A NF-e tem %1 assinaturas digitais; uma NF-e tem uma só.").arg(assinaturas));

    // The signature must cover infNFe itself: one reference, to its Id, and
    // that Id known only on it.
    int referencias = 0;
    xmlNodePtr referencia = Filho(Filho(assinatura, "SignedInfo", kNsDsig), "Reference", kNsDsig, &referencias);
    if (referencias != 1 || Atributo(referencia, "URI") != QLatin1Char('#') + id)
        Recusa(QStringLiteral("A assinatura digital não se refere ao conteúdo da NF-e (%1).").arg(id));
    const QByteArray idUtf8 = id.toUtf8();
    xmlAttrPtr registrado = xmlGetID(doc.get(), X(idUtf8.constData()));
    if (registrado && registrado != atributoId)
        Recusa(QStringLiteral("O Id %1 aparece em outro elemento do XML; a assinatura não pode ser conferida.").arg(id));
    if (!registrado && !xmlAddID(nullptr, doc.get(), X(idUtf8.constData()), atributoId))
        Recusa(QStringLiteral("O Id %1 da NF-e não pôde ser lido.").arg(id));

    std::unique_ptr<xmlSecKeysMngr, decltype(&xmlSecKeysMngrDestroy)> chaves(xmlSecKeysMngrCreate(),
                                                                           &xmlSecKeysMngrDestroy);
    if (!chaves || xmlSecCryptoAppDefaultKeysMngrInit(chaves.get()) < 0)
        throw EKxError(QStringLiteral("A conferência de assinaturas não pôde ser preparada."));
    std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> contexto(xmlSecDSigCtxCreate(chaves.get()),
                                                                           &xmlSecDSigCtxDestroy);
    if (!contexto)
        throw EKxError(QStringLiteral("A conferência de assinaturas não pôde ser preparada."));
    // The key is the certificate's; its chain is not ours to judge here.
    contexto->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    contexto->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // Only what the manual signs with: no XPath or XSLT transform can leave
    // part of the note out of the digest.
    for (xmlSecTransformId metodo : {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId, xmlSecTransformExclC14NId,
                                     xmlSecTransformSha1Id, xmlSecTransformSha256Id})
        if (xmlSecDSigCtxEnableReferenceTransform(contexto.get(), metodo) < 0)
            throw EKxError(QStringLiteral("A conferência de assinaturas não pôde ser preparada."));
    for (xmlSecTransformId metodo : {xmlSecTransformInclC14NId, xmlSecTransformExclC14NId, xmlSecTransformRsaSha1Id,
                                     xmlSecTransformRsaSha256Id})
        if (xmlSecDSigCtxEnableSignatureTransform(contexto.get(), metodo) < 0)
            throw EKxError(QStringLiteral("A conferência de assinaturas não pôde ser preparada."));

    const int resultado = xmlSecDSigCtxVerify(contexto.get(), assinatura);
    const auto* ctxReferencia = static_cast<xmlSecDSigReferenceCtxPtr>(
        xmlSecPtrListGetSize(&contexto->signedInfoReferences) > 0 ? xmlSecPtrListGetItem(&contexto->signedInfoReferences, 0)
                                                                  : nullptr);
    // The references are checked before the signature value.
    if (ctxReferencia && ctxReferencia->status == xmlSecDSigStatusInvalid)
        Recusa(QStringLiteral("O conteúdo da NF-e não confere com a assinatura digital: foi alterado depois de "
                              "assinado (o resumo DigestValue difere)."));
    if (resultado < 0)
        Recusa(QStringLiteral("A assinatura digital da NF-e não pôde ser conferida: está incompleta, usa métodos que "
                              "o manual fiscal não prevê ou não traz o certificado do emitente."));
    if (contexto->status != xmlSecDSigStatusSucceeded)
        Recusa(QStringLiteral("A assinatura digital da NF-e é inválida: o valor da assinatura (SignatureValue) não "
                              "confere com o certificado do emitente."));

    xmlSecKeyDataPtr dados = contexto->signKey ? xmlSecKeyGetData(contexto->signKey, xmlSecOpenSSLKeyDataX509Id) : nullptr;
    X509* certificado = dados ? xmlSecOpenSSLKeyDataX509GetKeyCert(dados) : nullptr;
    if (!certificado)
        Recusa(QStringLiteral("A assinatura digital da NF-e não traz o certificado do emitente (X509Certificate)."));
    TVerificacao verificacao;
    verificacao.Titular = NomeComum(certificado);
    verificacao.ValidoDe = Momento(X509_get0_notBefore(certificado));
    verificacao.ValidoAte = Momento(X509_get0_notAfter(certificado));
    verificacao.DigestValue = Conteudo(Filho(referencia, "DigestValue", kNsDsig)).trimmed();
    return verificacao;
}
