#include "nfeassinatura.h"

#include "certificadoa1.h"
#include "nfeesquema.h"

#include "kxexception.h"

#include <QMutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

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

QByteArray TNfeAssinatura::AssinarNota(const QByteArray& xml)
{
    return Assinar(xml, "infNFe", TNfeEsquema::Nota);
}
