/*
 * Asks the CEP service and keeps the answer. Consulta first clears the results, then builds the
 * page address from the configured base and posts the form over https. LeResposta parses the XML
 * answer into a name-to-text map, and the fields are copied into members before the municipality
 * is looked up on the connection given at construction. Every failure stops after a message and
 * leaves the cleared results.
 */
#include "getcepwshandle.h"

#include "consultawssettings.h"
#include "kxhttpsclient.h"
#include "localizamunicipio.h"

#include "kxmessagesink.h"
#include "kxtextutils.h"

#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

const QString TGetCepWsHandle::MensagemFalha = QStringLiteral("Cep Inválido ou tempo limite atingido.");

namespace GetCepWsHandleImpl {

// Sent as the User-Agent header of each request.
const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2";

// The answer's own elements: the text of each direct child of the root, first
// occurrence of each name. False when the text is not well-formed XML. Without
// a declaration of its own the answer is ISO-8859-1, as the service sends it.
bool LeResposta(const QByteArray& corpo, QHash<QString, QString>& campos)
{
    QXmlStreamReader reader;
    // Only the first 200 bytes are searched for an encoding. Without one, the bytes are decoded as
    // Latin-1 into a QString, so the reader does not apply its UTF-8 default.
    const bool declarado = corpo.trimmed().startsWith("<?xml") && corpo.left(200).contains("encoding");
    if (declarado)
        reader.addData(corpo);
    else
        reader.addData(QString::fromLatin1(corpo));
    int profundidade = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++profundidade;
            // Depth 2 is a direct child of the root. readElementText consumes the element up to
            // its end tag, which the loop then never sees, hence the decrement here.
            if (profundidade == 2) {
                const QString nome = reader.name().toString();
                const QString valor = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --profundidade;
                if (!campos.contains(nome))
                    campos.insert(nome, valor);
            }
        } else if (reader.isEndElement()) {
            --profundidade;
        }
    }
    return !reader.hasError() && profundidade == 0;
}

QString Pagina(const QString& base)
{
    QString endereco = base.trimmed();
    // A base with or without a trailing slash gets exactly one slash before web_cep.php.
    if (!endereco.endsWith(QLatin1Char('/')))
        endereco += QLatin1Char('/');
    return endereco + QStringLiteral("web_cep.php");
}

} // namespace GetCepWsHandleImpl

QString TGetCepWsHandle::JuntaLogradouro(const QString& tipo, const QString& nome)
{
    const QString a = tipo.trimmed();
    const QString b = nome.trimmed();
    // Example: "Rua" with a blank name gives "Rua", while " Rua " and "Flores" give "Rua Flores".
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    return a + QLatin1Char(' ') + b;
}

TGetCepWsHandle::TGetCepWsHandle(TKxConnection* connection)
    : m_connection(connection)
{
}

void TGetCepWsHandle::Limpa()
{
    m_logradouro.clear();
    m_bairro.clear();
    m_cidade.clear();
    m_uf.clear();
    m_municipio = 0;
    // Encontrado is reset to true, so after a failure callers can tell a failed query apart from
    // an unknown CEP.
    m_encontrado = true;
}

void TGetCepWsHandle::Consulta(const QString& cep)
{
    using namespace GetCepWsHandleImpl;
    Limpa();
    const QString base = TConsultaWsSettings::EnderecoCep();
    if (base.isEmpty()) {
        KxShowMessage(QStringLiteral("O serviço de consulta de CEP não está configurado (\"kova.ini\", seção \"%1\", "
                                     "chave \"%2\").")
                          .arg(TConsultaWsSettings::Secao, TConsultaWsSettings::ChaveCep));
        return;
    }
    const QString url = Pagina(base);
    if (!TKxHttpsClient::EnderecoSeguro(url)) {
        KxShowMessage(QStringLiteral("O endereço do serviço de consulta de CEP não é um endereço https válido: %1").arg(base));
        return;
    }

    // The CEP is trimmed and percent-encoded, and the XML format is requested.
    const QByteArray form = "cep=" + QUrl::toPercentEncoding(cep.trimmed()) + "&formato=xml";
    TKxHttpsClient client;
    client.UserAgent = kUserAgent;
    client.ConnectTimeoutMs = m_timeoutMs;
    client.ReadTimeoutMs = m_timeoutMs;
    client.CaFile = m_caFile;
    const TKxHttpsResposta resposta = client.Post(url, form,
                                                  QByteArrayLiteral("application/x-www-form-urlencoded"));
    QHash<QString, QString> campos;
    if (!resposta.Ok || !LeResposta(resposta.Corpo, campos)) {
        KxShowMessage(MensagemFalha);
        return;
    }

    // A resultado of "0" stops here with every other result left blank.
    if (campos.value(QStringLiteral("resultado")).trimmed() == QLatin1String("0")) {
        m_encontrado = false;
        return;
    }
    m_logradouro = JuntaLogradouro(campos.value(QStringLiteral("tipo_logradouro")),
                                   campos.value(QStringLiteral("logradouro")));
    m_bairro = campos.value(QStringLiteral("bairro")).trimmed();
    // Accents are taken off before the municipality look-up, which searches with this text and the
    // state.
    m_cidade = RemoveAccents(campos.value(QStringLiteral("cidade")).trimmed());
    m_uf = campos.value(QStringLiteral("uf")).trimmed();
    m_municipio = LocalizaMunicipio(m_cidade, m_uf, m_connection);
}
