#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <atomic>
#include <functional>
#include <thread>

// A small HTTPS server on 127.0.0.1 for the look-up tests: it makes its own
// certificate authority and a certificate for 127.0.0.1 signed by it (or, when
// not trusted, by another authority the client is never given), and answers
// each request through Responde.
struct TTlsPedido {
    QByteArray Metodo;
    QByteArray Caminho;
    QByteArray Cabecalhos;
    QByteArray Corpo;
};

struct TTlsResposta {
    int Status = 200;
    QByteArray Tipo = "application/json";
    QByteArray Corpo;
    // Accepts the request and never answers (time-outs).
    bool Silencio = false;
    // More header lines, each ending in CR LF (a redirection's Location).
    QByteArray Cabecalhos = {};
};

class TTlsTestServer final {
public:
    explicit TTlsTestServer(bool confiavel = true);
    ~TTlsTestServer();
    TTlsTestServer(const TTlsTestServer&) = delete;
    TTlsTestServer& operator=(const TTlsTestServer&) = delete;

    int Porta() const { return m_porta; }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_porta); }
    // The authority the client is told to trust.
    QString CaFile() const { return m_caFile; }
    QVector<TTlsPedido> Pedidos() const;
    // Connections that reached the server, TLS or not.
    int Conexoes() const { return m_conexoes; }

    std::function<TTlsResposta(const TTlsPedido&)> Responde;

private:
    void Atende();
    void Conversa(int socket);

    QTemporaryDir m_pasta;
    QString m_caFile;
    void* m_ctx = nullptr; // SSL_CTX
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_conexoes{0};
    mutable QMutex m_mutex;
    QVector<TTlsPedido> m_pedidos;
    std::thread m_thread;
};
