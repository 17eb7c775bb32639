#pragma once

#include <QByteArray>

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

    // Signs a note and checks the signed note against the note schema; returns the signed XML.
    QByteArray AssinarNota(const QByteArray& xml);
    // The same for events and voiding: every element named `elemento`
    // ("infEvento", "infInut") is signed, its signature placed after it, and
    // the result checked against `esquema` (no check when null).
    QByteArray Assinar(const QByteArray& xml, const char* elemento, const char* esquema);

private:
    void AssinaElementos(xmlDoc* doc, const char* elemento);

    struct TChave;
    TChave* m_chave;
};
