/*
 * Reads the PBX dialler settings from a company's commercial preferences and sends one dialling
 * request per call. DaSessao takes the logged session's company. Before each request the handle
 * validates the settings with FaltaConfiguracao, then posts a form to the dialler address and
 * turns the reply into a TDiscagem.
 */
#include "discadorlishandle.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxhttpsclient.h"
#include "runtimesession.h"
#include "session.h"

#include <memory>

const QString TDiscadorLisHandle::MsgSemNumero = QStringLiteral("Informe um numero para discagem.");
const QString TDiscadorLisHandle::MsgSemRamal =
    QStringLiteral("Informe o  Ramal da URA nas Preferencias Comerciais.");
const QString TDiscadorLisHandle::MsgSemEndereco = QStringLiteral("Informe a URL do discador do Lis PBX.");
const QString TDiscadorLisHandle::MsgNaoHttps =
    QStringLiteral("A URL do discador do Lis PBX deve ser um endereço https.");

TDiscadorLisConfig TDiscadorLisConfig::DaEmpresa(qint64 empresa)
{
    // The company is joined to its preference row, so a company without one yields no row and an
    // all-empty config.
    std::unique_ptr<TKxDataSet> ds(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT P.DISCADORLIS, P.CHVLIS, P.RAMALURALIS FROM ALLEMPRESAS E "
        "INNER JOIN FATPREFERENCIA P ON P.PK_PREFERENCIA = E.FK_PREFERENCIA WHERE E.PK_EMPRESAS = :EMPRESA")));
    ds->SetParamByName(QStringLiteral("EMPRESA"), empresa);
    ds->Open();
    TDiscadorLisConfig config;
    if (ds->IsEmpty())
        return config;
    // A missing column or a NULL reads as empty text; other values are trimmed.
    const auto texto = [&ds](const char* coluna) {
        TKxField* campo = ds->FindField(QLatin1String(coluna));
        return campo && !campo->IsNull() ? campo->AsString().trimmed() : QString();
    };
    config.Endereco = texto("DISCADORLIS");
    config.Chave = texto("CHVLIS");
    config.RamalUra = texto("RAMALURALIS");
    return config;
}

TDiscadorLisConfig TDiscadorLisConfig::DaSessao()
{
    return DaEmpresa(RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
}

TDiscadorLisHandle::TDiscadorLisHandle()
    : m_config(TDiscadorLisConfig::DaSessao())
{
}

TDiscadorLisHandle::TDiscadorLisHandle(const TDiscadorLisConfig& config)
    : m_config(config)
{
}

QString TDiscadorLisHandle::FaltaConfiguracao() const
{
    // Checks run in this order, so settings lacking both extension and address report MsgSemRamal.
    // The key is tested untrimmed, so a key of spaces passes.
    if (m_config.RamalUra.trimmed().isEmpty())
        return MsgSemRamal;
    if (m_config.Endereco.trimmed().isEmpty() || m_config.Chave.isEmpty())
        return MsgSemEndereco;
    if (!TKxHttpsClient::EnderecoSeguro(m_config.Endereco))
        return MsgNaoHttps;
    return QString();
}

TDiscagem TDiscadorLisHandle::DiscaParaURA(const QString& fone) const
{
    TDiscagem discagem;
    // Characters 3 to 10 of the phone, e.g. "1134567890" gives "34567890"; a phone of two
    // characters or fewer gives an empty number.
    const QString numero = fone.mid(2, 8).trimmed();
    if (numero.isEmpty()) {
        discagem.Motivo = MsgSemNumero;
        return discagem;
    }
    // The number is checked first, so a missing number is reported even when settings are also
    // incomplete, and it never sets FaltaConfiguracao.
    discagem.Motivo = FaltaConfiguracao();
    if (!discagem.Motivo.isEmpty()) {
        discagem.FaltaConfiguracao = true;
        return discagem;
    }
    TKxHttpsClient cliente;
    cliente.CaFile = CaFile;
    const QByteArray corpo = TKxHttpsClient::CorpoFormulario({{QStringLiteral("&src"), numero},
                                                               {QStringLiteral("&dst"), m_config.RamalUra.trimmed()},
                                                               {QStringLiteral("&key"), m_config.Chave}});
    const TKxHttpsResposta resposta = cliente.Post(m_config.Endereco.trimmed(), corpo, TKxHttpsClient::TipoFormulario);
    // Atendeu reflects only whether the post succeeded; on failure Motivo carries the client's
    // error text.
    discagem.Atendeu = resposta.Ok;
    if (!resposta.Ok)
        discagem.Motivo = QStringLiteral("O discador do Lis PBX não respondeu (%1).").arg(resposta.Erro);
    return discagem;
}
