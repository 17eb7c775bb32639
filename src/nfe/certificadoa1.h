#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// An A1 certificate: the PKCS#12 file the company signs its NF-e with, opened
// with its password. The password is used to open the file and not kept.
class TCertificadoA1 final {
public:
    TCertificadoA1();
    ~TCertificadoA1();
    TCertificadoA1(const TCertificadoA1&) = delete;
    TCertificadoA1& operator=(const TCertificadoA1&) = delete;

    // Raises a refusal when the file cannot be read, the password is wrong or
    // the file holds no key with its certificate.
    void Carrega(const QByteArray& pkcs12, const QString& senha);
    void CarregaArquivo(const QString& caminho, const QString& senha);
    bool Carregado() const { return m_chave != nullptr; }

    // Common name of the holder ("EMPRESA LTDA:12345678000195" in ICP-Brasil certificates).
    QString Titular() const { return m_titular; }
    // The holder's CNPJ: from the ICP-Brasil field of the alternative names,
    // else after the ":" of the common name; empty when neither has one.
    QString Cnpj() const { return m_cnpj; }
    // Serial number in hexadecimal, upper case.
    QString Serie() const { return m_serie; }
    QDateTime ValidoDe() const { return m_validoDe; }
    QDateTime ValidoAte() const { return m_validoAte; }
    bool Valido(const QDateTime& quando) const { return quando >= m_validoDe && quando <= m_validoAte; }

    EVP_PKEY* Chave() const { return m_chave; }
    X509* Certificado() const { return m_certificado; }
    // The certificate in DER, as XML signatures carry it.
    QByteArray CertificadoDer() const;

private:
    void Libera();

    EVP_PKEY* m_chave = nullptr;
    X509* m_certificado = nullptr;
    QString m_titular;
    QString m_cnpj;
    QString m_serie;
    QDateTime m_validoDe;
    QDateTime m_validoAte;
};
