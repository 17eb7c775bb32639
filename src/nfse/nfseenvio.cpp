#include "nfseenvio.h"

#include "nfseabrasfdao.h"
#include "nfsecampinashandle.h"
#include "nfsearaucariahandle.h"
#include "nfsecascavelhandle.h"
#include "nfsecidades.h"
#include "nfsecubataoxmlhandle.h"
#include "nfsedataset.h"
#include "nfseduquecaxiashandle.h"
#include "nfsefortalezahandle.h"
#include "nfseguarulhoshandle.h"
#include "nfseitajaihandle.h"
#include "nfsemaringahandle.h"
#include "nfsemauahandle.h"
#include "nfseresposta.h"
#include "nfseriodejaneirohandle.h"
#include "nfsepadraounicohandle.h"
#include "nfsesantoandrehandle.h"
#include "nfsesaopaulohandle.h"
#include "nfsesaovicentehandle.h"
#include "nfseservico.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"

const QString TNFSeEnvio::MsgJaEnviada = QStringLiteral("Já enviada a Rps Núm: ");

namespace nfseenvio {

// NOTAELETRONICA's columns are 60 and 20 characters wide.
QString Cabe(const QString& texto, int largura)
{
    return texto.left(largura);
}

} // namespace nfseenvio

TNFSeEnvio::TNFSeEnvio(const TNFSeServico& servico, TLog log, TGerador gerador)
    : m_servico(servico), m_log(std::move(log)), m_gerador(std::move(gerador))
{
    if (!m_gerador) {
        const TNFSeConfiguracao& c = m_servico.Configuracao();
        const char* ibge = c.Cidade ? c.Cidade->ibge : "";
        const bool homologacao = c.Homologacao;
        m_gerador = [ibge, homologacao](int pedidoNota) { return GeraXml(ibge, homologacao, pedidoNota); };
    }
}

QByteArray TNFSeEnvio::GeraXml(const char* ibge, bool homologacao, int pedidoNota)
{
    const QString codigo = QString::fromLatin1(ibge);
    if (codigo == QLatin1String("2304400")) {
        TNFSeDataSet dataSet;
        return TNFSeFortalezaHandle::GerarXml(dataSet, pedidoNota);
    }
    if (codigo == QLatin1String("3301702"))
        return TNFSeDuqueCaxiasHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("3304557"))
        return TNFSeRioDeJaneiroHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("3509502"))
        return TNFSeCampinasHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("3513504"))
        return TNFSeCubataoXmlHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("3518800"))
        return TNFSeGuarulhosHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("3529401"))
        return TNFSeMauaHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("3547809"))
        return TNFSeSantoAndreHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("3550308"))
        return TNFSeSaoPauloHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("1501402"))
        return TNFsePadraoUnicoHandle::GerarXml(pedidoNota, QStringLiteral("Belém"));
    if (codigo == QLatin1String("5300108"))
        return TNFsePadraoUnicoHandle::GerarXml(pedidoNota, QStringLiteral("Brasília"));
    if (codigo == QLatin1String("3551009"))
        return TNFSeSaoVicenteHandle::GerarXml(pedidoNota, homologacao);
    if (codigo == QLatin1String("4104808"))
        return TNFSeCascavelHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("4208203"))
        return TNFSeItajaiHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("4115200"))
        return TNFSeMaringaHandle::GerarXml(pedidoNota);
    if (codigo == QLatin1String("4101804"))
        return TNFSeAraucariaHandle::GerarXml(pedidoNota, homologacao);
    return {};
}

TNFSeEnvio::TResultado TNFSeEnvio::EnviaNota(int pedidoNota, const QString& numero)
{
    TKxConnection* c = GetDefaultConnection();
    // The row is created, or the one there is locked, before anything is
    // built: a workstation sending the same note waits here. When the other
    // one commits meanwhile, the lock or the unique index fails once; the
    // second pass reads what it stored.
    for (int tentativa = 0;; ++tentativa) {
        TKxTransacao transacao(c);
        qint64 pk = 0;
        try {
            const TSqlComando envio = TNFSeAbrasfDao::SqlEnvioTravado(pedidoNota);
            const auto linhas = kxsql::Select(c, envio.Sql, envio.Params);
            if (!linhas.isEmpty()) {
                if (!kxsql::Text(linhas.first().at(1)).trimmed().isEmpty()
                    || !kxsql::Text(linhas.first().at(2)).trimmed().isEmpty()) {
                    m_log(MsgJaEnviada + numero);
                    return erJaEnviada;
                }
                pk = kxsql::Key(linhas.first().at(0));
            } else {
                pk = c->NextID(QStringLiteral("NOTAELETRONICA"), true);
                const TSqlComando novo = TNFSeAbrasfDao::SqlNovoEnvio(pk, pedidoNota);
                kxsql::Exec(c, novo.Sql, novo.Params);
            }
        } catch (const EKxError&) {
            transacao.Rollback();
            if (tentativa < 2)
                continue;
            throw;
        }

        m_log(QString(77, QLatin1Char('-')));
        m_log(QStringLiteral("Gerando XML para a Nota/Rps Núm: ") + numero);
        const QByteArray xml = m_gerador(pedidoNota);
        if (xml.isEmpty())
            return erSemXml;
        m_log(QStringLiteral("Assinando XML..."));
        const QByteArray assinado = m_servico.Assina(xml);
        m_log(QStringLiteral("Enviando XML para a Prefeitura..."));
        TNFSeResposta resposta;
        try {
            resposta = m_servico.Envia(assinado);
        } catch (const EKxError& erro) {
            m_servico.GravaLog(numero, assinado, erro.Message().toUtf8());
            throw;
        }
        m_servico.GravaLog(numero, assinado, resposta.Xml);

        const bool sincrono = m_servico.Configuracao().Cidade->modo != TNFSeCidades::meAssincrono;
        const TNFSeResposta::TNota* emitida = resposta.PrimeiraNotaNumerada();
        const bool guarda = sincrono ? emitida != nullptr
                                     : resposta.Situacao == TNFSeResposta::srAceita && !resposta.Protocolo.isEmpty();
        if (!guarda) {
            m_log(QStringLiteral("Envio de RPS sem sucesso."));
            if (resposta.Situacao == TNFSeResposta::srEmProcessamento)
                m_log(QStringLiteral("Aguarde... Portal em processamento"));
            else if (!resposta.Mensagens.isEmpty())
                m_log(QStringLiteral("Motivo: ") + resposta.Mensagem());
            else if (resposta.Situacao == TNFSeResposta::srAceita && resposta.Notas.isEmpty())
                m_log(QStringLiteral("Motivo: a prefeitura conferiu o lote sem gerar NFS-e nem número de lote (envio de "
                                     "teste, no ambiente de homologação)."));
            else
                m_log(QStringLiteral("Motivo: a resposta da prefeitura não trouxe protocolo nem nota emitida."));
            return erRecusada;
        }
        m_log(QStringLiteral("Salvando Protocolo..."));
        const int cooperador = RunTimeSession()->GetERPInfo()->IdCooperador;
        QString protocolo = nfseenvio::Cabe(resposta.Protocolo, 60);
        TSqlComando grava;
        if (sincrono) {
            m_log(QStringLiteral("NFS-e: ") + emitida->Numero + QStringLiteral(", Emitida."));
            if (resposta.Protocolo.isEmpty())
                protocolo = nfseenvio::Cabe(emitida->Numero, 60);
            grava = TNFSeAbrasfDao::SqlGravaEmitida(pk, cooperador, protocolo, nfseenvio::Cabe(emitida->Numero, 20),
                                                    nfseenvio::Cabe(emitida->CodigoVerificacao, 20));
        } else {
            m_log(QStringLiteral("Protocolo NFS-e: ") + resposta.Protocolo);
            grava = TNFSeAbrasfDao::SqlGravaEnvio(pk, cooperador, protocolo);
        }
        kxsql::Exec(c, grava.Sql, grava.Params);
        if (sincrono && !emitida->Xml.isEmpty()) {
            const TSqlComando xml = TNFSeAbrasfDao::SqlGravaXmlNota(pedidoNota, emitida->Xml);
            kxsql::Exec(c, xml.Sql, xml.Params);
        }
        transacao.Commit();
        m_log(QStringLiteral("Concluido."));
        return sincrono ? erEmitida : erProtocolo;
    }
}
