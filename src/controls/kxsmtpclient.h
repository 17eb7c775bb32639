#pragma once

#include <QString>

class TKxMimeMessage;

// Where and how a message goes out.
struct TKxSmtpSettings {
    QString Host;
    int Porta = 0;
    bool Autenticacao = false;
    QString Usuario;
    QString Senha;
    // On: the mail goes over TLS or not at all (implicit TLS on port 465,
    // STARTTLS on any other port). Off only for a test server on the loopback
    // that offers no STARTTLS: then STARTTLS is used when the server offers it.
    bool RequireTls = true;
    int ConnectTimeoutMs = 30000;
    // The transfer gives up when nothing moves for this long.
    int IdleTimeoutMs = 60000;
};

// SMTP over libcurl: certificates and host names are verified, TLS 1.2 at least.
class TKxSmtpClient {
public:
    // "smtps://" on port 465 (implicit TLS), "smtp://" otherwise. A host that
    // is not a plain host name or address is refused, so that it cannot
    // change the URL.
    static QString Url(const QString& host, int porta);
    // Delivers the message or raises an EKxError that says why. Neither the
    // password nor the conversation with the server is ever logged.
    static void Send(const TKxSmtpSettings& settings, const TKxMimeMessage& message);
};
