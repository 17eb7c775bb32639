#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;

namespace kovateste {

// Certificates of the loopback authority, made with the openssl command once
// per test process: a certificate authority and the server's certificate it
// issued for 127.0.0.1, and a second authority with a server certificate of
// its own, which a client trusting only the first must refuse.
struct TCertificadosServidor {
    QString Ca;               // the authority clients trust (PEM)
    QString Servidor;         // server certificate issued by Ca
    QString ServidorChave;
    QString OutraCa;          // an authority nobody trusts
    QString OutroServidor;    // server certificate issued by OutraCa
    QString OutroServidorChave;

    static const TCertificadosServidor& Instancia();
};

// A small HTTPS server on 127.0.0.1 that answers SOAP 1.2 requests from canned
// answers, on a thread of its own. It demands a client certificate issued by
// the authority given, answers by the request's SOAP action, counts the
// requests, and can drop the connection after reading a request, as a lost
// answer does.
class TSoapServidorTeste final {
public:
    // `caClientes`: PEM of the authority whose certificates clients must show.
    // `outraCa`: serve the certificate of the untrusted authority.
    explicit TSoapServidorTeste(const QString& caClientes, bool outraCa = false);
    ~TSoapServidorTeste();
    TSoapServidorTeste(const TSoapServidorTeste&) = delete;
    TSoapServidorTeste& operator=(const TSoapServidorTeste&) = delete;

    int Porta() const { return m_porta; }
    QString Url(const QString& caminho) const;
    // PEM of the authority clients should trust to reach this server.
    QString CaConfiavel() const { return TCertificadosServidor::Instancia().Ca; }

    // The answer to requests whose action ends with `acao` ("nfeStatusServicoNF"):
    // `conteudo` goes inside nfeResultMsg of a SOAP 1.2 envelope.
    void Responde(const QString& acao, const QByteArray& conteudo);
    // The whole answer body, as given, to requests with that action (a SOAP
    // 1.1 action, or the last part of a form post's address); `tipo` is its
    // Content-Type.
    void RespondeBruto(const QString& acao, const QByteArray& corpo,
                       const QByteArray& tipo = "text/xml; charset=utf-8");
    // Answers given one per request, in order, before the one set by Responde.
    void RespondeEmSequencia(const QString& acao, const QList<QByteArray>& conteudos);
    // Requests with that action are read whole and then the connection is closed, unanswered.
    void DerrubaConexao(const QString& acao, bool derruba = true);
    // Answers go without Content-Length, ended by closing the connection, as
    // a server that streams its answer does.
    void OmiteTamanho(bool omite = true);

    int Pedidos(const QString& acao) const;
    int TotalPedidos() const;
    // Body of the last request with that action.
    QByteArray UltimoPedido(const QString& acao) const;
    // Header lines of the last request with that action (an authorization
    // the client sent, a form's content type).
    QByteArray UltimoCabecalho(const QString& acao) const;
    // Subject of the client certificate of the last request ("" when none was shown).
    QString UltimoCliente() const;

private:
    void Escuta();
    void Atende(int socket);

    SSL_CTX* m_contexto = nullptr;
    int m_socket = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    QMap<QString, QByteArray> m_respostas;
    QMap<QString, QPair<QByteArray, QByteArray>> m_brutos;
    QMap<QString, QList<QByteArray>> m_sequencias;
    QSet<QString> m_derrubar;
    bool m_omiteTamanho = false;
    QMap<QString, int> m_pedidos;
    QMap<QString, QByteArray> m_ultimos;
    QMap<QString, QByteArray> m_cabecalhos;
    QString m_ultimoCliente;
    int m_total = 0;
};

} // namespace kovateste
