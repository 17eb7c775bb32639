#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What one request brought back. Ok only for a completed exchange with a 2xx
// status; Status is 0 when no answer came at all.
struct TKxHttpsResposta {
    bool Ok = false;
    long Status = 0;
    QByteArray Corpo;
    // Why it failed, for the log; never shown as the user's message.
    QString Erro;
};

// The small HTTPS client of the look-up services. Only https is spoken, the
// server's certificate and host name are always verified, redirects are not
// followed and an answer is held to a size limit. The certificate authorities
// are the system's, unless CaFile names the one file to trust instead (tests
// with their own authority).
class TKxHttpsClient final {
public:
    QByteArray UserAgent;
    int ConnectTimeoutMs = 20000;
    // The longest time the server may stay silent while answering.
    int ReadTimeoutMs = 20000;
    QString CaFile;
    qint64 MaxBytes = 4 * 1024 * 1024;

    TKxHttpsResposta Get(const QString& url) const;
    TKxHttpsResposta Post(const QString& url, const QByteArray& body, const QByteArray& contentType) const;

    // An absolute https address with a host: the only kind this client asks.
    static bool EnderecoSeguro(const QString& url);

    // A form body: each field's name as it stands, "=" and its value
    // URL-encoded, joined by "&", in the order given.
    static QByteArray CorpoFormulario(const QList<QPair<QString, QString>>& campos);
    static const QByteArray TipoFormulario;  // "application/x-www-form-urlencoded"

private:
    TKxHttpsResposta Executa(const QString& url, const QByteArray* body, const QByteArray& contentType) const;
};
