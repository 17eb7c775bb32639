#include "getcambiomoeda.h"

#include "consultawssettings.h"
#include "kxexception.h"
#include "kxhttpsclient.h"

#include <QDate>
#include <QXmlStreamReader>

const QByteArray TGetCambioMoeda::UserAgent = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2");
const QString TGetCambioMoeda::CaminhoFeed = QStringLiteral("stats/eurofxref/eurofxref-daily.xml");

TGetCambioMoeda::TGetCambioMoeda(const QString& caFile)
{
    QString host = TConsultaWsSettings::EnderecoCambio();
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    const QString url = host + CaminhoFeed;
    if (!TKxHttpsClient::EnderecoSeguro(url))
        throw EKxError(QStringLiteral("-O endereço das cotações de moedas não está configurado (https) em kova.ini, "
                                      "seção CONSULTAS, chave %1.")
                           .arg(TConsultaWsSettings::ChaveCambio));
    TKxHttpsClient cliente;
    cliente.UserAgent = UserAgent;
    cliente.CaFile = caFile;
    const TKxHttpsResposta resposta = cliente.Get(url);
    if (!resposta.Ok)
        throw EKxError(QStringLiteral("Não foi possível ler as cotações das moedas (%1).")
                           .arg(resposta.Status ? QString::number(resposta.Status) : resposta.Erro));
    LeFeed(resposta.Corpo);
}

void TGetCambioMoeda::LeFeed(const QByteArray& xml)
{
    m_data.clear();
    m_taxas.clear();
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (!leitor.isStartElement() || leitor.name() != QLatin1String("Cube"))
            continue;
        const QXmlStreamAttributes atributos = leitor.attributes();
        if (atributos.hasAttribute(QLatin1String("time")) && m_data.isEmpty()) {
            const QDate dia = QDate::fromString(atributos.value(QLatin1String("time")).toString(), Qt::ISODate);
            if (dia.isValid())
                m_data = dia.toString(QStringLiteral("dd/MM/yyyy"));
        }
        if (atributos.hasAttribute(QLatin1String("currency"))) {
            const QString moeda = atributos.value(QLatin1String("currency")).toString();
            if (!m_taxas.contains(moeda))
                m_taxas.insert(moeda, atributos.value(QLatin1String("rate")).toString());
        }
    }
    if (leitor.hasError())
        throw EKxError(QStringLiteral("As cotações das moedas vieram num formato desconhecido: %1.")
                           .arg(leitor.errorString()));
}

double TGetCambioMoeda::GetCotacao(const QString& data, const QString& moeda) const
{
    Q_UNUSED(data);
    const auto taxa = m_taxas.constFind(moeda);
    if (taxa == m_taxas.constEnd())
        return 0;
    bool ok = false;
    const double valor = taxa->trimmed().toDouble(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor de cotação válido (%2).").arg(*taxa, moeda));
    return valor;
}
