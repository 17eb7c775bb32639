/*
 * Sends one GET or POST per call through libcurl and folds the outcome into a TKxHttpsResposta.
 * Get and Post both reach Executa. Executa first refuses any address EnderecoSeguro rejects, sets
 * up libcurl globally once per process, then builds a fresh easy handle limited to https, with TLS
 * 1.2 or later, peer and host verification and no redirects. The answer arrives through Recebe
 * into a TRecebido that caps its size at MaxBytes. The handle, the header list and every buffer
 * live only for the one call.
 */
#include "kxhttpsclient.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace KxHttpsClientImpl {

bool GlobalInit()
{
    // The lambda runs only on the first call (a function-local static), so libcurl's global setup
    // happens once; a failure is remembered, and every later request fails with the same message.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    return done;
}

struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State handed to Recebe through CURLOPT_WRITEDATA: the body so far, its cap, and whether the cap
// stopped the transfer.
struct TRecebido {
    QByteArray Corpo;
    qint64 Limite = 0;
    bool Excedeu = false;
};

// libcurl's write callback, called once per chunk of size * count bytes, possibly many times for
// one answer.
size_t Recebe(char* data, size_t size, size_t count, void* context)
{
    auto* recebido = static_cast<TRecebido*>(context);
    const size_t bytes = size * count;
    // A chunk that would take the body past Limite is not kept at all. Returning a count other
    // than bytes makes libcurl end the transfer with an error, which Executa reports as the size
    // limit. Example: Limite 4 MiB, body at 4 MiB minus 10 bytes, a 16-byte chunk is refused.
    if (recebido->Corpo.size() + qint64(bytes) > recebido->Limite) {
        recebido->Excedeu = true;
        return 0; // aborts the transfer
    }
    recebido->Corpo.append(data, qsizetype(bytes));
    return bytes;
}

} // namespace KxHttpsClientImpl

bool TKxHttpsClient::EnderecoSeguro(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && !parsed.host().isEmpty() && parsed.userInfo().isEmpty();
}

const QByteArray TKxHttpsClient::TipoFormulario = QByteArrayLiteral("application/x-www-form-urlencoded");

QByteArray TKxHttpsClient::CorpoFormulario(const QList<QPair<QString, QString>>& campos)
{
    QByteArray corpo;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        if (i > 0)
            corpo += '&';
        // Names go in as UTF-8 as they stand and only values are percent-encoded: {("a","1
        // 2"),("b","x&y")} gives a=1%202&b=x%26y.
        corpo += campos.at(i).first.toUtf8() + '=' + QUrl::toPercentEncoding(campos.at(i).second);
    }
    return corpo;
}

TKxHttpsResposta TKxHttpsClient::Get(const QString& url) const
{
    return Executa(url, nullptr, QByteArray());
}

TKxHttpsResposta TKxHttpsClient::Post(const QString& url, const QByteArray& body, const QByteArray& contentType) const
{
    return Executa(url, &body, contentType);
}

TKxHttpsResposta TKxHttpsClient::Executa(const QString& url, const QByteArray* body, const QByteArray& contentType) const
{
    using namespace KxHttpsClientImpl;
    TKxHttpsResposta resposta;
    // Checked before libcurl is touched, so a refused address never triggers the global setup.
    if (!EnderecoSeguro(url)) {
        resposta.Erro = QStringLiteral("endereço não é https");
        return resposta;
    }
    if (!GlobalInit()) {
        resposta.Erro = QStringLiteral("libcurl não iniciou");
        return resposta;
    }
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) {
        resposta.Erro = QStringLiteral("libcurl não iniciou");
        return resposta;
    }
    CURL* handle = curl.get();
    // Encodes the same trimmed text that EnderecoSeguro accepted.
    const QByteArray endereco = QUrl(url.trimmed()).toEncoded();
    const QByteArray caFile = CaFile.toLocal8Bit();
    // libcurl writes its error text into this pointer, so the buffer must stay alive until
    // curl_easy_perform returns.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    TRecebido recebido;
    recebido.Limite = MaxBytes;
    std::unique_ptr<curl_slist, TSlistDeleter> headers;

    curl_easy_setopt(handle, CURLOPT_URL, endereco.constData());
    // Restricts the transfer to https on top of the address check.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CaFile.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
        // With CaFile set, the system's CA directory is cleared, so the named file is the only
        // trust source.
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeoutMs));
    // Silence of the server while it answers: less than one byte a second over the read time-out.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds, at least one: 20000 ms gives 20 s, 1500 ms gives 2 s, and 0 or
    // less gives 1 s.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(qMax(1, (ReadTimeoutMs + 999) / 1000)));
    if (!UserAgent.isEmpty())
        curl_easy_setopt(handle, CURLOPT_USERAGENT, UserAgent.constData());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Recebe);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &recebido);
    if (body) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS; the caller's body stays valid for the whole call,
        // which covers the transfer.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        if (!contentType.isEmpty()) {
            // Owned by headers and freed when Executa returns, after the transfer is done.
            headers.reset(curl_slist_append(nullptr, ("Content-Type: " + contentType).constData()));
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        }
    }

    const CURLcode result = curl_easy_perform(handle);
    // Read even on failure: a partial answer keeps its code, and Status stays 0 when no answer
    // came.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &resposta.Status);
    // Kept on failure too, for instance the part that arrived before the size limit stopped the
    // transfer.
    resposta.Corpo = recebido.Corpo;
    if (result != CURLE_OK) {
        // Excedeu is checked first because the write error libcurl reports says nothing about the
        // limit.
        resposta.Erro = recebido.Excedeu ? QStringLiteral("resposta maior que o limite")
                                         : QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        return resposta;
    }
    // A finished exchange with a non-2xx status still carries its body, with Erro set to text such
    // as "HTTP 404".
    resposta.Ok = resposta.Status >= 200 && resposta.Status < 300;
    if (!resposta.Ok)
        resposta.Erro = QStringLiteral("HTTP %1").arg(resposta.Status);
    return resposta;
}
