#include "tlstestserver.h"

#include <QMutexLocker>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

void AddExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

struct TCert {
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;
    ~TCert()
    {
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }
};

// An authority (issuer null) or a server certificate for 127.0.0.1 signed by `issuer`.
void Make(TCert& out, const char* cn, const TCert* issuer, long serial)
{
    out.Key = EVP_EC_gen("P-256");
    out.Cert = X509_new();
    X509_set_version(out.Cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.Cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(out.Cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(out.Cert), 86400);
    X509_set_pubkey(out.Cert, out.Key);
    X509_NAME* name = X509_get_subject_name(out.Cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509* issuerCert = issuer ? issuer->Cert : out.Cert;
    X509_set_issuer_name(out.Cert, X509_get_subject_name(issuerCert));
    if (!issuer) {
        AddExt(out.Cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(out.Cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExt(out.Cert, issuerCert, NID_subject_key_identifier, "hash");
    } else {
        AddExt(out.Cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        AddExt(out.Cert, issuerCert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExt(out.Cert, issuerCert, NID_ext_key_usage, "serverAuth");
        AddExt(out.Cert, issuerCert, NID_authority_key_identifier, "keyid");
    }
    X509_sign(out.Cert, issuer ? issuer->Key : out.Key, EVP_sha256());
}

} // namespace

TTlsTestServer::TTlsTestServer(bool confiavel)
{
    signal(SIGPIPE, SIG_IGN);
    TCert ca, outraCa, servidor;
    Make(ca, "Kova Teste CA", nullptr, 1);
    Make(outraCa, "Outra CA", nullptr, 2);
    Make(servidor, "127.0.0.1", confiavel ? &ca : &outraCa, 3);

    m_caFile = m_pasta.filePath(QStringLiteral("ca.pem"));
    FILE* file = fopen(m_caFile.toLocal8Bit().constData(), "w");
    PEM_write_X509(file, ca.Cert);
    fclose(file);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, servidor.Cert);
    SSL_CTX_use_PrivateKey(ctx, servidor.Key);
    m_ctx = ctx;

    m_escuta = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(m_escuta, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_escuta, 8) != 0)
        throw std::runtime_error("listen");
    socklen_t len = sizeof addr;
    getsockname(m_escuta, reinterpret_cast<sockaddr*>(&addr), &len);
    m_porta = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Atende(); });
}

TTlsTestServer::~TTlsTestServer()
{
    m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
    close(m_escuta);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

QVector<TTlsPedido> TTlsTestServer::Pedidos() const
{
    QMutexLocker lock(&m_mutex);
    return m_pedidos;
}

void TTlsTestServer::Atende()
{
    while (!m_parar) {
        pollfd fd{m_escuta, POLLIN, 0};
        if (poll(&fd, 1, 50) <= 0)
            continue;
        const int socket = accept(m_escuta, nullptr, nullptr);
        if (socket < 0)
            continue;
        ++m_conexoes;
        timeval limite{5, 0};
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        Conversa(socket);
        close(socket);
    }
}

void TTlsTestServer::Conversa(int socket)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) != 1) {
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    QByteArray dados;
    char buffer[4096];
    int fimCabecalho = -1;
    qsizetype tamanho = 0;
    for (;;) {
        if (fimCabecalho >= 0 && dados.size() >= fimCabecalho + 4 + tamanho)
            break;
        const int lidos = SSL_read(ssl, buffer, sizeof buffer);
        if (lidos <= 0)
            break;
        dados.append(buffer, lidos);
        if (fimCabecalho < 0) {
            fimCabecalho = int(dados.indexOf("\r\n\r\n"));
            if (fimCabecalho >= 0) {
                const QByteArray cabecalhos = dados.left(fimCabecalho).toLower();
                const qsizetype pos = cabecalhos.indexOf("content-length:");
                if (pos >= 0)
                    tamanho = cabecalhos.mid(pos + 15, cabecalhos.indexOf('\r', pos) - pos - 15).trimmed().toLongLong();
            }
        }
    }
    TTlsPedido pedido;
    const QByteArray linha = dados.left(dados.indexOf("\r\n"));
    const QList<QByteArray> partes = linha.split(' ');
    pedido.Metodo = partes.value(0);
    pedido.Caminho = partes.value(1);
    pedido.Cabecalhos = fimCabecalho >= 0 ? dados.left(fimCabecalho) : dados;
    pedido.Corpo = fimCabecalho >= 0 ? dados.mid(fimCabecalho + 4) : QByteArray();
    {
        QMutexLocker lock(&m_mutex);
        m_pedidos.append(pedido);
    }
    const TTlsResposta resposta = Responde ? Responde(pedido) : TTlsResposta{404, "text/plain", "?", false};
    if (resposta.Silencio) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Until the client gives up and closes.
        while (!m_parar && std::chrono::steady_clock::now() < fim) {
            pollfd fd{socket, POLLIN, 0};
            if (poll(&fd, 1, 20) > 0)
                break;
        }
    } else {
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.Status) + " X\r\nContent-Type: " + resposta.Tipo
                           + "\r\nContent-Length: " + QByteArray::number(resposta.Corpo.size())
                           + "\r\nConnection: close\r\n" + resposta.Cabecalhos + "\r\n" + resposta.Corpo;
        SSL_write(ssl, saida.constData(), int(saida.size()));
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}
