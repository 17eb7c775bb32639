#include "consultacnpjwshandle.h"

#include "consultawssettings.h"
#include "kxhttpsclient.h"

#include "kxmessagesink.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

const QString TConsultaCnpjWsHandle::MensagemEspera = QStringLiteral("Aguarde, consultando cnpj...");
const QString TConsultaCnpjWsHandle::MensagemFalha =
    QStringLiteral("CNPJ Inválido ou maximo de consultas por minuto atingido, aguarde alguns momentos..");
const QString TConsultaCnpjWsHandle::MensagemSemDados =
    QStringLiteral("CNPJ não localizado na consulta on-line.");

namespace ConsultaCnpjWsHandleImpl {

const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2";

// Letters and digits of the CNPJ, letters in upper case: alphanumeric CNPJs
// keep their letters, and nothing else reaches the address.
QString Chave(const QString& cnpj)
{
    QString chave;
    for (const QChar c : cnpj) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            chave += c.toUpper();
    }
    return chave;
}

// A value of the answer's own object as text; a number keeps its digits.
QString Texto(const QJsonObject& objeto, const char* chave)
{
    const QJsonValue valor = objeto.value(QLatin1String(chave));
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble())
        return valor.toVariant().toString();
    return QString();
}

QString Endereco(const QString& base, const QString& chave)
{
    QString endereco = base.trimmed();
    while (endereco.endsWith(QLatin1Char('/')))
        endereco.chop(1);
    return endereco + QStringLiteral("/v1/cnpj/") + chave;
}

} // namespace ConsultaCnpjWsHandleImpl

void TConsultaCnpjWsHandle::Limpa()
{
    m_nome.clear();
    m_fantasia.clear();
    m_numero.clear();
    m_cep.clear();
    m_email.clear();
    m_telefone.clear();
}

void TConsultaCnpjWsHandle::Consulta(const QString& cnpj)
{
    using namespace ConsultaCnpjWsHandleImpl;
    Limpa();
    const QString base = TConsultaWsSettings::EnderecoCnpj();
    if (base.isEmpty()) {
        KxShowMessage(QStringLiteral("O serviço de consulta de CNPJ não está configurado (\"kova.ini\", seção \"%1\", "
                                     "chave \"%2\").")
                          .arg(TConsultaWsSettings::Secao, TConsultaWsSettings::ChaveCnpj));
        return;
    }
    const QString chave = Chave(cnpj);
    if (chave.isEmpty()) {
        KxShowMessage(MensagemFalha);
        return;
    }
    const QString url = Endereco(base, chave);
    if (!TKxHttpsClient::EnderecoSeguro(url)) {
        KxShowMessage(QStringLiteral("O endereço do serviço de consulta de CNPJ não é um endereço https válido: %1").arg(base));
        return;
    }

    TKxWaitGuard espera(MensagemEspera);
    TKxHttpsClient client;
    client.UserAgent = kUserAgent;
    client.ConnectTimeoutMs = m_timeoutMs;
    client.ReadTimeoutMs = m_timeoutMs;
    client.CaFile = m_caFile;
    const TKxHttpsResposta resposta = client.Get(url);
    QJsonParseError erro;
    const QJsonDocument documento = resposta.Ok ? QJsonDocument::fromJson(resposta.Corpo, &erro) : QJsonDocument();
    if (!resposta.Ok || !documento.isObject()) {
        espera.Hide();
        KxShowMessage(MensagemFalha);
        return;
    }
    const QJsonObject objeto = documento.object();
    if (Texto(objeto, "nome").trimmed().isEmpty()) {
        espera.Hide();
        KxShowMessage(MensagemSemDados);
        return;
    }
    m_nome = Texto(objeto, "nome");
    m_fantasia = Texto(objeto, "fantasia");
    m_numero = Texto(objeto, "numero");
    m_cep = OnlyDigits(Texto(objeto, "cep"));
    m_email = Texto(objeto, "email");
    m_telefone = OnlyDigits(Texto(objeto, "telefone"));
}
