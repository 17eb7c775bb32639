#include "httpscliente.h"

#include "certificadoa1.h"

#include "kxexception.h"

#include <QFile>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <mutex>

namespace httpscliente {

// What has arrived of the answer; past the limit the transfer is stopped and
// nothing more is kept.
struct TRecebido {
    QByteArray Dados;
    qint64 Limite = 0;
    bool Excedeu = false;
};

size_t Recebe(char* dados, size_t tamanho, size_t quantos, void* destino)
{
    auto* recebido = static_cast<TRecebido*>(destino);
    const size_t bytes = tamanho * quantos;
    if (recebido->Excedeu || recebido->Dados.size() + qint64(bytes) > recebido->Limite) {
        recebido->Excedeu = true;
        recebido->Dados.clear();
        return 0;  // any other count makes libcurl stop with a write error
    }
    recebido->Dados.append(dados, qsizetype(bytes));
    return bytes;
}

// The A1 goes to the TLS layer straight from memory: the key is never written out.
CURLcode ConfiguraTls(CURL*, void* contextoSsl, void* dados)
{
    auto* ctx = static_cast<SSL_CTX*>(contextoSsl);
    const auto* certificado = static_cast<const TCertificadoA1*>(dados);
    if (SSL_CTX_use_certificate(ctx, certificado->Certificado()) != 1
        || SSL_CTX_use_PrivateKey(ctx, certificado->Chave()) != 1 || SSL_CTX_check_private_key(ctx) != 1)
        return CURLE_SSL_CERTPROBLEM;
    return CURLE_OK;
}

void IniciaCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurl {
    CURL* Curl = curl_easy_init();
    curl_slist* Cabecalhos = nullptr;
    ~TCurl()
    {
        curl_slist_free_all(Cabecalhos);
        curl_easy_cleanup(Curl);
    }
};

} // namespace httpscliente

THttpsCliente::TResposta THttpsCliente::Post(const TCertificadoA1& certificado, const TPedido& pedido)
{
    httpscliente::IniciaCurl();
    httpscliente::TCurl c;
    if (!c.Curl)
        throw EKxError(QStringLiteral("Não foi possível iniciar a comunicação com %1.").arg(pedido.Autoridade));
    const QByteArray url = pedido.Url.toUtf8();
    const QByteArray ca = QFile::encodeName(pedido.ArquivoCa);
    for (const QByteArray& cabecalho : pedido.Cabecalhos)
        c.Cabecalhos = curl_slist_append(c.Cabecalhos, cabecalho.constData());
    httpscliente::TRecebido recebido;
    recebido.Limite = pedido.TamanhoMaximo;
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.Curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.Curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.Curl, CURLOPT_HTTPHEADER, c.Cabecalhos);
    curl_easy_setopt(c.Curl, CURLOPT_POSTFIELDS, pedido.Corpo.constData());
    curl_easy_setopt(c.Curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(pedido.Corpo.size()));
    curl_easy_setopt(c.Curl, CURLOPT_WRITEFUNCTION, &httpscliente::Recebe);
    curl_easy_setopt(c.Curl, CURLOPT_WRITEDATA, &recebido);
    // An announced size past the limit is refused before the body is read;
    // an unannounced one is cut by the write callback.
    curl_easy_setopt(c.Curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(pedido.TamanhoMaximo));
    curl_easy_setopt(c.Curl, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c.Curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c.Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c.Curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c.Curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c.Curl, CURLOPT_SSL_CTX_FUNCTION, &httpscliente::ConfiguraTls);
    curl_easy_setopt(c.Curl, CURLOPT_SSL_CTX_DATA, const_cast<TCertificadoA1*>(&certificado));
    curl_easy_setopt(c.Curl, CURLOPT_CONNECTTIMEOUT, long(pedido.SegundosConexao));
    curl_easy_setopt(c.Curl, CURLOPT_TIMEOUT, long(pedido.SegundosTotal));
    curl_easy_setopt(c.Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.Curl, CURLOPT_FORBID_REUSE, 1L);

    const CURLcode codigo = curl_easy_perform(c.Curl);
    if (codigo == CURLE_FILESIZE_EXCEEDED || recebido.Excedeu)
        throw EKxError(QStringLiteral("A resposta d%1 passou do limite de %2 MB e foi descartada; nada dela foi lido "
                                      "nem gravado. (%3)")
                           .arg(pedido.Autoridade)
                           .arg(pedido.TamanhoMaximo / (1024 * 1024))
                           .arg(pedido.Url));
    if (codigo != CURLE_OK) {
        const QString detalhe = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        if (codigo == CURLE_PEER_FAILED_VERIFICATION || codigo == CURLE_SSL_CACERT_BADFILE)
            throw EKxError(QStringLiteral("O certificado do servidor d%1 não foi reconhecido; nada foi enviado a "
                                          "ele.\n%2 (%3)").arg(pedido.Autoridade, detalhe, pedido.Url));
        throw EKxError(QStringLiteral("Falha na comunicação com %1: %2 (%3)").arg(pedido.Autoridade, detalhe, pedido.Url));
    }
    TResposta resposta;
    curl_easy_getinfo(c.Curl, CURLINFO_RESPONSE_CODE, &resposta.Http);
    resposta.Corpo = recebido.Dados;
    return resposta;
}
