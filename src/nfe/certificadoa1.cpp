/*
 * Loads an A1 certificate from PKCS#12 bytes with OpenSSL and caches the holder's name, CNPJ,
 * serial and validity as Qt values. The key and certificate handles stay owned by the object until
 * Libera or the destructor frees them. Carrega always empties the object first. It then checks the
 * password against the file's MAC so that a wrong password and a damaged file raise different
 * refusals, parses the file, wipes the password copy and fills the cached fields through the
 * helpers in the namespace. CarregaArquivo only reads the file and hands its bytes to Carrega.
 */
#include "certificadoa1.h"

#include "kxexception.h"

#include <QFile>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace certificadoa1 {

// struct tm counts years from 1900 and months from 0, hence the offsets. The result is in UTC, and
// a null or unreadable time gives an invalid QDateTime.
QDateTime Data(const ASN1_TIME* tempo)
{
    struct tm tm = {};
    if (!tempo || ASN1_TIME_to_tm(tempo, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), QTimeZone::utc());
}

QString NomeComum(X509* certificado)
{
    X509_NAME* nome = X509_get_subject_name(certificado);
    // Starting the search at -1 finds the first common-name entry; a subject without one gives an
    // empty name.
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0)
        return {};
    unsigned char* utf8 = nullptr;
    // ASN1_STRING_to_UTF8 allocates the buffer, which is freed right after it is copied into the
    // QString.
    const int tamanho = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
    if (tamanho < 0)
        return {};
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(utf8), tamanho);
    OPENSSL_free(utf8);
    return texto;
}

// ICP-Brasil puts the company's CNPJ in an otherName (2.16.76.1.3.3) of the
// subject's alternative names.
QString CnpjIcpBrasil(X509* certificado)
{
    auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr));
    if (!nomes)
        return {};
    QString cnpj;
    ASN1_OBJECT* oid = OBJ_txt2obj("2.16.76.1.3.3", 1);
    // A matching entry whose text is blank after trimming leaves cnpj empty, so the search goes
    // on; the first non-blank match ends the loop.
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes) && cnpj.isEmpty(); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes, i);
        if (nome->type != GEN_OTHERNAME || OBJ_cmp(nome->d.otherName->type_id, oid) != 0)
            continue;
        const ASN1_TYPE* valor = nome->d.otherName->value;
        if (valor->type == V_ASN1_OCTET_STRING || valor->type == V_ASN1_UTF8STRING
            || valor->type == V_ASN1_PRINTABLESTRING || valor->type == V_ASN1_IA5STRING) {
            const ASN1_STRING* texto = valor->value.asn1_string;
            cnpj = QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(texto)),
                                       ASN1_STRING_length(texto)).trimmed();
        }
    }
    // The OID object and the decoded name list are both owned here and freed before returning,
    // whether or not a CNPJ was found.
    ASN1_OBJECT_free(oid);
    GENERAL_NAMES_free(nomes);
    return cnpj;
}

QString Serie(X509* certificado)
{
    // ASN1_INTEGER_to_BN and BN_bn2hex each allocate; both are freed before returning. A serial of
    // 255 gives "FF".
    BIGNUM* numero = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificado), nullptr);
    if (!numero)
        return {};
    char* hex = BN_bn2hex(numero);
    const QString texto = QString::fromLatin1(hex).toUpper();
    OPENSSL_free(hex);
    BN_free(numero);
    return texto;
}

} // namespace certificadoa1

TCertificadoA1::TCertificadoA1() = default;

TCertificadoA1::~TCertificadoA1()
{
    Libera();
}

// The pointers are nulled after freeing so that Libera can run again from Carrega, the error paths
// and the destructor without freeing twice; OpenSSL's free functions accept null.
void TCertificadoA1::Libera()
{
    EVP_PKEY_free(m_chave);
    X509_free(m_certificado);
    m_chave = nullptr;
    m_certificado = nullptr;
    m_titular.clear();
    m_cnpj.clear();
    m_serie.clear();
    m_validoDe = {};
    m_validoAte = {};
}

void TCertificadoA1::CarregaArquivo(const QString& caminho, const QString& senha)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o certificado \"%1\".").arg(caminho));
    Carrega(arquivo.readAll(), senha);
}

void TCertificadoA1::Carrega(const QByteArray& pkcs12, const QString& senha)
{
    // Emptying first means a failed load never leaves the previous certificate or its cached
    // fields in place.
    Libera();
    BIO* memoria = BIO_new_mem_buf(pkcs12.constData(), int(pkcs12.size()));
    PKCS12* arquivo = d2i_PKCS12_bio(memoria, nullptr);
    // The BIO can go right after parsing because d2i_PKCS12_bio has already built its own
    // structure from the bytes.
    BIO_free(memoria);
    if (!arquivo) {
        ERR_clear_error();
        throw EKxError(QStringLiteral("-O arquivo informado não é um certificado A1 (PKCS#12)."));
    }
    QByteArray senhaUtf8 = senha.toUtf8();
    // The file's MAC tells a wrong password from a damaged file; an empty
    // password may have been written as none at all.
    const bool senhaConfere = !PKCS12_mac_present(arquivo)
                              || PKCS12_verify_mac(arquivo, senhaUtf8.constData(), int(senhaUtf8.size())) == 1
                              || (senhaUtf8.isEmpty() && PKCS12_verify_mac(arquivo, nullptr, 0) == 1);
    STACK_OF(X509)* cadeia = nullptr;
    // Parsing runs only when the MAC matched or there was no MAC to check; otherwise aberto stays
    // 0 and the wrong-password refusal follows.
    const int aberto =
        senhaConfere ? PKCS12_parse(arquivo, senhaUtf8.constData(), &m_chave, &m_certificado, &cadeia) : 0;
    // The UTF-8 copy of the password is wiped as soon as parsing is done, whatever its outcome.
    OPENSSL_cleanse(senhaUtf8.data(), size_t(senhaUtf8.size()));
    PKCS12_free(arquivo);
    // Any further certificates of the chain are freed here and not kept.
    sk_X509_pop_free(cadeia, X509_free);
    // ERR_clear_error keeps these failures out of OpenSSL's error queue for later calls, and
    // Libera drops whatever the parse may have set before the refusal is raised.
    if (aberto != 1) {
        ERR_clear_error();
        Libera();
        throw EKxError(senhaConfere ? QStringLiteral("-O arquivo do certificado está danificado e não pôde ser aberto.")
                                    : QStringLiteral("-Senha do certificado incorreta."));
    }
    // Parsing can succeed while leaving one of the two handles null, so both are checked before
    // the object counts as loaded.
    if (!m_chave || !m_certificado) {
        Libera();
        throw EKxError(QStringLiteral("-O certificado não contém a chave privada e o certificado do titular."));
    }
    m_titular = certificadoa1::NomeComum(m_certificado);
    m_cnpj = certificadoa1::CnpjIcpBrasil(m_certificado);
    if (m_cnpj.isEmpty()) {
        // lastIndexOf takes the text after the last colon: "A:B LTDA:123" gives "123"; a name
        // without a colon leaves the CNPJ empty.
        const int doisPontos = m_titular.lastIndexOf(QLatin1Char(':'));
        if (doisPontos >= 0)
            m_cnpj = m_titular.mid(doisPontos + 1).trimmed();
    }
    m_serie = certificadoa1::Serie(m_certificado);
    m_validoDe = certificadoa1::Data(X509_get0_notBefore(m_certificado));
    m_validoAte = certificadoa1::Data(X509_get0_notAfter(m_certificado));
}

QByteArray TCertificadoA1::CertificadoDer() const
{
    if (!m_certificado)
        return {};
    unsigned char* der = nullptr;
    // Called with a null output pointer, i2d_X509 allocates the DER buffer itself; it is copied
    // into the QByteArray and freed. Without a certificate, or if encoding fails, the result is
    // empty.
    const int tamanho = i2d_X509(m_certificado, &der);
    if (tamanho <= 0)
        return {};
    QByteArray resultado(reinterpret_cast<const char*>(der), tamanho);
    OPENSSL_free(der);
    return resultado;
}
