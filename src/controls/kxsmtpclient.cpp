/*
 * Delivers one composed message over SMTP with libcurl's easy interface. Send checks the host and
 * port through Url, builds the recipient list and streams the bytes of the composed message to
 * libcurl through ReadUpload, which advances a TUpload cursor. The URL, sender, credentials, error
 * buffer, recipient list and upload are all locals that libcurl reads by pointer, and they outlive
 * curl_easy_perform. The handle and the list are freed by unique_ptr deleters on every exit.
 */
#include "kxsmtpclient.h"

#include "kxexception.h"
#include "kxmimemessage.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace kxsmtpclient {

// Position counts the bytes already handed to libcurl.
struct TUpload {
    QByteArray Data;
    qsizetype Position = 0;
};

// libcurl calls this until it returns 0, which ends the upload. For example, 10 bytes read through
// a 4-byte buffer come out as 4, 4, 2 and then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* context)
{
    auto* upload = static_cast<TUpload*>(context);
    const size_t room = size * count;
    const size_t left = size_t(upload->Data.size() - upload->Position);
    const size_t taken = qMin(room, left);
    std::memcpy(buffer, upload->Data.constData() + upload->Position, taken);
    upload->Position += qsizetype(taken);
    return taken;
}

void GlobalInit()
{
    // The static local is initialised once per process, on the first Send. A failure is
    // remembered, so every later Send throws.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done)
        throw EKxError(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
}

struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace kxsmtpclient

QString TKxSmtpClient::Url(const QString& host, int porta)
{
    // A host name is letters, digits, dots and hyphens, neither starting nor ending with a dot or
    // hyphen; a bracketed IPv6 literal is the only other form. Text such as "a/b" or "h@x" is
    // refused.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[[0-9A-Fa-f:.]+\\]$"));
    const QString trimmed = host.trimmed();
    if (!hostName.match(trimmed).hasMatch() && !ipv6.match(trimmed).hasMatch())
        throw EKxError(QStringLiteral("Servidor SMTP inválido: %1").arg(host));
    if (porta <= 0 || porta > 65535)
        throw EKxError(QStringLiteral("Porta SMTP inválida: %1").arg(porta));
    const QString scheme = porta == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return scheme + QLatin1String("://") + trimmed + QLatin1Char(':') + QString::number(porta);
}

void TKxSmtpClient::Send(const TKxSmtpSettings& settings, const TKxMimeMessage& message)
{
    kxsmtpclient::GlobalInit();
    const QByteArray url = Url(settings.Host, settings.Porta).toUtf8();
    const QStringList recipients = message.Recipients();
    if (recipients.isEmpty())
        throw EKxError(QStringLiteral("Informe o destinatário do e-mail."));

    std::unique_ptr<CURL, kxsmtpclient::TCurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw EKxError(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    std::unique_ptr<curl_slist, kxsmtpclient::TSlistDeleter> rcpt;
    for (const QString& address : recipients) {
        // curl_slist_append returns the head of the list, or null while leaving the old list
        // intact. Releasing before the reset keeps the same head from being freed twice.
        curl_slist* list = curl_slist_append(rcpt.get(), ('<' + address.toUtf8() + '>').constData());
        if (!list)
            throw std::bad_alloc();
        rcpt.release();
        rcpt.reset(list);
    }
    kxsmtpclient::TUpload upload{message.Compose()};
    const QByteArray from = '<' + message.FromAddress.toUtf8() + '>';
    const QByteArray usuario = settings.Usuario.toUtf8();
    const QByteArray senha = settings.Senha.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    // Only SMTP and SMTPS are allowed.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    // CURLUSESSL_ALL fails without TLS, while CURLUSESSL_TRY goes on in plain text when the server
    // offers no STARTTLS.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(settings.RequireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(settings.ConnectTimeoutMs));
    // The transfer aborts after staying below 1 byte per second for IdleTimeoutMs in whole
    // seconds, at least 1: 60000 gives 60 and 500 gives 1.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(qMax(1, settings.IdleTimeoutMs / 1000)));
    if (settings.Autenticacao) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &kxsmtpclient::ReadUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.Data.size()));

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // The error buffer's specific text is preferred; the generic text for the code is used
        // only when the buffer stayed empty.
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                                              : QString::fromUtf8(curl_easy_strerror(result));
        throw EKxError(QStringLiteral("Falha ao enviar o e-mail: %1").arg(detail));
    }
}
