#include "soapservidorteste.h"

#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace soapservidorteste {

// Output and errors are merged so that a failure's exception carries openssl's whole text. A run
// that exceeds 60 seconds, crashes or exits non-zero throws.
void Openssl(const QStringList& argumentos)
{
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(QStringLiteral("openssl"), argumentos);
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        throw std::runtime_error(("openssl " + argumentos.join(' ') + ": " + QString::fromUtf8(processo.readAll()))
                                     .toStdString());
}

// An authority and a server certificate for 127.0.0.1 issued by it, in `p`.
void CriaAutoridade(const QString& p, const QString& nome)
{
    // Every key made here is an unencrypted P-256 EC key.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The authority is self-signed for 30 days and marked as a CA allowed to sign certificates and
    // revocation lists.
    Openssl(QStringList{"req", "-x509"} + ec
            + QStringList{"-keyout", p + nome + "-ca.key", "-out", p + nome + "-ca.pem", "-days", "30", "-subj",
                          "/C=BR/O=AUTORIDADE " + nome.toUpper() + "/CN=AUTORIDADE " + nome.toUpper(), "-addext",
                          "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    Openssl(QStringList{"req"} + ec
            + QStringList{"-keyout", p + nome + "-servidor.key", "-out", p + nome + "-servidor.csr", "-subj",
                          "/C=BR/O=SERVIDOR DE TESTE/CN=127.0.0.1"});
    // x509 -req takes the server's extensions from this file. Its IP subject alternative name is
    // what a client can check against 127.0.0.1.
    QFile extensoes(p + nome + "-servidor.ext");
    extensoes.open(QIODevice::WriteOnly);
    extensoes.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n");
    extensoes.close();
    // The server request is signed by the authority for 20 days; -CAcreateserial creates the
    // serial file on first use.
    Openssl({"x509", "-req", "-in", p + nome + "-servidor.csr", "-CA", p + nome + "-ca.pem", "-CAkey",
             p + nome + "-ca.key", "-CAcreateserial", "-days", "20", "-sha256", "-extfile", p + nome + "-servidor.ext",
             "-out", p + nome + "-servidor.pem"});
}

// Text of the oldest error queued in OpenSSL for this thread, cut to 255 characters.
QString ErroSsl()
{
    char texto[256] = {};
    ERR_error_string_n(ERR_get_error(), texto, sizeof texto);
    return QString::fromLatin1(texto);
}

// The SOAP action of a request: the action parameter of a SOAP 1.2
// Content-Type, or the SOAPAction header.
QString AcaoDoPedido(const QByteArray& cabecalho)
{
    // Tried in order: a Content-Type action parameter, quoted or not, then a SOAPAction header,
    // which must follow a CRLF that the request line always supplies. An empty capture falls
    // through to the next pattern.
    static const QRegularExpression acao12(QStringLiteral("content-type\\s*:[^\\r\\n]*action\\s*=\\s*\"?([^\";\\r\\n]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression acao11(QStringLiteral("\\r\\nsoapaction\\s*:\\s*\"?([^\"\\r\\n]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression caminho(QStringLiteral("^POST\\s+(\\S+)"), QRegularExpression::CaseInsensitiveOption);
    const QString texto = QString::fromLatin1(cabecalho);
    for (const QRegularExpression* r : {&acao12, &acao11}) {
        const QRegularExpressionMatch m = r->match(texto);
        if (m.hasMatch() && !m.captured(1).trimmed().isEmpty())
            return m.captured(1).trimmed();
    }
    // A form post names no action: its address does.
    const QRegularExpressionMatch m = caminho.match(texto);
    // "POST /a/b HTTP/1.1" gives "/a/b"; the result is empty when the header is not a POST.
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

qsizetype TamanhoDoCorpo(const QByteArray& cabecalho)
{
    static const QRegularExpression tamanho(QStringLiteral("\\r\\ncontent-length\\s*:\\s*(\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tamanho.match(QString::fromLatin1(cabecalho));
    // No Content-Length gives 0, so such a request is taken as header only.
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

} // namespace soapservidorteste

namespace kovateste {

const TCertificadosServidor& TCertificadosServidor::Instancia()
{
    // Both statics live until the program ends and the lambda runs only on the first call, so
    // every server in the run shares one set of files.
    static QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("soap-certificados-XXXXXX")));
    static const TCertificadosServidor certificados = [] {
        const QString p = pasta.path() + '/';
        soapservidorteste::CriaAutoridade(p, QStringLiteral("confiavel"));
        soapservidorteste::CriaAutoridade(p, QStringLiteral("estranha"));
        TCertificadosServidor c;
        c.Ca = p + "confiavel-ca.pem";
        c.Servidor = p + "confiavel-servidor.pem";
        c.ServidorChave = p + "confiavel-servidor.key";
        c.OutraCa = p + "estranha-ca.pem";
        c.OutroServidor = p + "estranha-servidor.pem";
        c.OutroServidorChave = p + "estranha-servidor.key";
        return c;
    }();
    return certificados;
}

// caClientes names the CA file that client certificates must chain to. outraCa picks the second
// authority's server pair, so a client that trusts only the first can be tested against it.
TSoapServidorTeste::TSoapServidorTeste(const QString& caClientes, bool outraCa)
{
    // A client that hangs up mid-answer must not kill the test program.
    ::signal(SIGPIPE, SIG_IGN);
    const TCertificadosServidor& c = TCertificadosServidor::Instancia();
    m_contexto = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(m_contexto, TLS1_2_VERSION);
    const QByteArray certificado = QFile::encodeName(outraCa ? c.OutroServidor : c.Servidor);
    const QByteArray chave = QFile::encodeName(outraCa ? c.OutroServidorChave : c.ServidorChave);
    const QByteArray ca = QFile::encodeName(caClientes);
    if (SSL_CTX_use_certificate_file(m_contexto, certificado.constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(m_contexto, chave.constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_load_verify_locations(m_contexto, ca.constData(), nullptr) != 1)
        throw std::runtime_error(("servidor SOAP de teste: " + soapservidorteste::ErroSsl()).toStdString());
    // The client CA list is sent with the certificate request. Verification is then mandatory, so
    // a client without a certificate, or with one not issued under caClientes, fails SSL_accept.
    SSL_CTX_set_client_CA_list(m_contexto, SSL_load_client_CA_file(ca.constData()));
    SSL_CTX_set_verify(m_contexto, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);

    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose. getsockname reads it back into m_porta before the thread
    // starts, so Url is usable once the constructor returns.
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0
        || ::listen(m_socket, 8) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("servidor SOAP de teste: porta não aberta");
    m_porta = ntohs(endereco.sin_port);
    m_thread = std::thread([this] { Escuta(); });
}

// Escuta polls every 50 ms and so sees m_parar quickly. A connection in progress is bounded by the
// 5-second socket timeouts before join returns.
TSoapServidorTeste::~TSoapServidorTeste()
{
    m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    SSL_CTX_free(m_contexto);
}

QString TSoapServidorTeste::Url(const QString& caminho) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(m_porta).arg(caminho);
}

void TSoapServidorTeste::Responde(const QString& acao, const QByteArray& conteudo)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // A fixed body wrapped in the SOAP envelope for every request of acao, used whenever no
    // sequence entry is pending.
    m_respostas[acao] = conteudo;
}

void TSoapServidorTeste::RespondeBruto(const QString& acao, const QByteArray& corpo, const QByteArray& tipo)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // Sent as is with its own Content-Type, taking precedence over fixed and sequenced answers.
    m_brutos[acao] = qMakePair(corpo, tipo);
}

void TSoapServidorTeste::RespondeEmSequencia(const QString& acao, const QList<QByteArray>& conteudos)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // Each request of acao takes the next body. Once the list is spent, the fixed answer applies,
    // if there is one.
    m_sequencias[acao] = conteudos;
}

void TSoapServidorTeste::DerrubaConexao(const QString& acao, bool derruba)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // The request is still counted and recorded; only the answer is withheld.
    if (derruba)
        m_derrubar.insert(acao);
    else
        m_derrubar.remove(acao);
}

void TSoapServidorTeste::OmiteTamanho(bool omite)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // Answers then carry no Content-Length, leaving the connection's close as the only end marker.
    m_omiteTamanho = omite;
}

int TSoapServidorTeste::Pedidos(const QString& acao) const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // 0 for an action never requested; actions are keyed by the last segment Atende derives.
    return m_pedidos.value(acao);
}

int TSoapServidorTeste::TotalPedidos() const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    return m_total;
}

QByteArray TSoapServidorTeste::UltimoPedido(const QString& acao) const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    return m_ultimos.value(acao);
}

QByteArray TSoapServidorTeste::UltimoCabecalho(const QString& acao) const
{
    std::lock_guard<std::mutex> trava(m_mutex);
    return m_cabecalhos.value(acao);
}

QString TSoapServidorTeste::UltimoCliente() const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    return m_ultimoCliente;
}

void TSoapServidorTeste::Escuta()
{
    while (!m_parar) {
        pollfd espera{m_socket, POLLIN, 0};
        if (::poll(&espera, 1, 50) <= 0)
            continue;
        const int conexao = ::accept(m_socket, nullptr, nullptr);
        if (conexao < 0)
            continue;
        // A client that stalls must not hold the server (and the test's end) for long.
        timeval limite{5, 0};
        ::setsockopt(conexao, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        ::setsockopt(conexao, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
        // One connection is fully served before the next accept, so requests are handled strictly
        // one after another.
        Atende(conexao);
        ::close(conexao);
    }
}

void TSoapServidorTeste::Atende(int socket)
{
    SSL* ssl = SSL_new(m_contexto);
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) != 1) {
        // Refused handshakes (no client certificate, untrusted server) end here.
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    QString cliente;
    // The client certificate's subject in OpenSSL's one-line form, kept as UltimoCliente. get1
    // hands back a reference that X509_free releases.
    if (X509* par = SSL_get1_peer_certificate(ssl)) {
        char nome[512] = {};
        X509_NAME_oneline(X509_get_subject_name(par), nome, sizeof nome);
        cliente = QString::fromUtf8(nome);
        X509_free(par);
    }

    QByteArray lido;
    char bloco[16384];
    qsizetype fimCabecalho = -1;
    qsizetype esperado = -1;
    // Reads until the blank line ends the header, then until header plus Content-Length bytes are
    // in. A blank line at 120 with Content-Length 300 gives esperado = 120 + 4 + 300 = 424. A
    // failed read also ends the loop.
    while (esperado < 0 || lido.size() < esperado) {
        const int n = SSL_read(ssl, bloco, sizeof bloco);
        if (n <= 0)
            break;
        lido.append(bloco, n);
        if (fimCabecalho < 0 && (fimCabecalho = lido.indexOf("\r\n\r\n")) >= 0)
            esperado = fimCabecalho + 4 + soapservidorteste::TamanhoDoCorpo(lido.left(fimCabecalho + 2));
    }
    // Without a complete header, nothing is counted and nothing is answered.
    if (fimCabecalho < 0) {
        SSL_free(ssl);
        return;
    }
    // The header keeps its last line's CRLF; the body starts after the blank line.
    const QByteArray cabecalho = lido.left(fimCabecalho + 2);
    const QByteArray corpo = lido.mid(fimCabecalho + 4);
    const QString acaoCompleta = soapservidorteste::AcaoDoPedido(cabecalho);
    // Answers are keyed by the action's last segment, and the rest becomes the reply's namespace:
    // "a/b/Op" gives "Op" and "a/b".
    const QString acao = acaoCompleta.section('/', -1);

    QByteArray conteudo;
    bool temResposta = false;
    bool derrubar = false;
    bool omiteTamanho = false;
    bool bruto = false;
    QByteArray tipoBruto;
    {
        std::lock_guard<std::mutex> guarda(m_mutex);
        ++m_total;
        ++m_pedidos[acao];
        m_ultimos[acao] = corpo;
        m_cabecalhos[acao] = cabecalho;
        m_ultimoCliente = cliente;
        derrubar = m_derrubar.contains(acao);
        QList<QByteArray>& sequencia = m_sequencias[acao];
        temResposta = !sequencia.isEmpty() || m_respostas.contains(acao);
        // A pending sequence entry is consumed here even when a raw answer then overrides it.
        conteudo = sequencia.isEmpty() ? m_respostas.value(acao) : sequencia.takeFirst();
        if (m_brutos.contains(acao)) {
            bruto = true;
            conteudo = m_brutos.value(acao).first;
            tipoBruto = m_brutos.value(acao).second;
        }
        omiteTamanho = m_omiteTamanho;
    }
    if (!derrubar) {
        const QByteArray ns = acaoCompleta.section('/', 0, -2).toUtf8();
        QByteArray envelope;
        // Raw answers go out unchanged. Otherwise a registered body goes inside nfeResultMsg in a
        // SOAP 1.2 envelope, and an action with nothing registered gets a 500 Sender fault.
        QByteArray status = "200 OK";
        if (bruto) {
            envelope = conteudo;
        } else if (temResposta) {
            envelope = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                       "<soap12:Body><nfeResultMsg xmlns=\"" + ns + "\">" + conteudo
                       + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
        } else {
            status = "500 Internal Server Error";
            envelope = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                       "<soap12:Fault><soap12:Code><soap12:Value>soap12:Sender</soap12:Value></soap12:Code>"
                       "<soap12:Reason><soap12:Text xml:lang=\"pt\">Ação desconhecida</soap12:Text></soap12:Reason>"
                       "</soap12:Fault></soap12:Body></soap12:Envelope>";
        }
        const QByteArray tamanho =
            omiteTamanho ? QByteArray() : "Content-Length: " + QByteArray::number(envelope.size()) + "\r\n";
        const QByteArray resposta = "HTTP/1.1 " + status + "\r\nContent-Type: "
                                    + (bruto ? tipoBruto : QByteArray("application/soap+xml; charset=utf-8")) + "\r\n"
                                    + tamanho + "Connection: close\r\n\r\n" + envelope;
        SSL_write(ssl, resposta.constData(), int(resposta.size()));
        // SSL_shutdown sends the close notification. A dropped connection skips the answer
        // entirely, and Escuta closes the socket after this returns.
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}

} // namespace kovateste
