#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TCertificadoA1;
typedef struct _xmlDoc xmlDoc;

// The XML signature the fiscal manual asks for: enveloped, over the element's
// "#Id", canonical XML 1.0 (2001), the enveloped-signature transform, RSA-SHA1
// with a SHA1 digest, and the signer's certificate in X509Certificate.
class TNfeAssinatura final {
public:
    // The certificate must outlive the signer.
    explicit TNfeAssinatura(const TCertificadoA1& certificado);
    ~TNfeAssinatura();
    TNfeAssinatura(const TNfeAssinatura&) = delete;
    TNfeAssinatura& operator=(const TNfeAssinatura&) = delete;

    // What the signature of a received note says of it, once it verified.
    struct TVerificacao {
        // The signer's certificate: its subject's name and validity. The chain
        // is never required (installations carry no ICP-Brasil roots), only told.
        QString Titular;
        QDateTime ValidoDe;
        QDateTime ValidoAte;
        // The digest of infNFe as the signature states it, which the
        // authority's protocol repeats in digVal.
        QString DigestValue;
    };
    // Verifies the enveloped signature of a received NF-e ("NFe" or an
    // "nfeProc" holding one): a single reference to infNFe's own Id, only the
    // manual's transforms, the digest over infNFe and the signature value with
    // the key of the certificate in X509Data. Raises a refusal that says what
    // does not hold.
    static TVerificacao VerificaNota(const QByteArray& xml);

    // Signs a note and checks the signed note against the note schema; returns the signed XML.
    QByteArray AssinarNota(const QByteArray& xml);
    // The same for events and voiding: every element named `elemento`
    // ("infEvento", "infInut") is signed, its signature placed after it, and
    // the result checked against `esquema` (no check when null).
    QByteArray Assinar(const QByteArray& xml, const char* elemento, const char* esquema);

    // The whole document, as the São Paulo NFS-e messages are signed: one
    // reference to the document itself (URI ""), the same transforms and
    // methods, the signature appended as the root's last child.
    QByteArray AssinarDocumento(const QByteArray& xml);

private:
    void AssinaElementos(xmlDoc* doc, const char* elemento);

    struct TChave;
    TChave* m_chave;
};
