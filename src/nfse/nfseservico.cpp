/*
 * Builds, signs and sends a city's NFS-e lote over HTTPS, and asks for a lote's result afterwards.
 * ConfiguracaoDaSessao and AbreCertificadoDaSessao gather the company's settings and A1
 * certificate; the constructor refuses what cannot be sent. The expected order is Assina, then
 * Envia (or ConsultaLote later), then GravaLog. Envia and ConsultaLote both read the city's
 * address through Endereco and hand the XML to Posta, which wraps it as SOAP 1.1, SOAP 1.2, a form
 * field or a multipart file and reads the answer into a TNFSeResposta.
 */
#include "nfseservico.h"

#include "nfsecampinaslote.h"
#include "nfseabrasf201lote.h"
#include "nfseesquema.h"
#include "nfsehandle.h"
#include "nfsesaopaulolote.h"

#include "certificadoa1.h"
#include "httpscliente.h"
#include "nfeassinatura.h"
#include "nfewebservice.h"
#include "repositoriocertificados.h"

#include "cofresegredos.h"
#include "config.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

// Empty unless set; ConfiguracaoDaSessao calls it last, so whatever it sets wins over the
// session's values.
std::function<void(TNFSeConfiguracao&)> TNFSeServico::AjusteSessao;

namespace nfseservico {

// Environment name used only inside the error messages shown to the user.
QString Ambiente(bool homologacao)
{
    return homologacao ? QStringLiteral("homologação") : QStringLiteral("produção");
}

// Returns the first row of the chosen ALLEMPRESAS columns for the session company, or an empty
// vector when the company has no row. Callers index the result in the order they listed the
// columns. The column list is written into the SQL text, while the key is bound as a parameter.
QVector<QVariant> DadosEmpresa(const QString& colunas)
{
    TSession* sessao = RunTimeSession()->GetSession();
    const qint64 empresa = sessao->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT %1 FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E").arg(colunas),
                                      {{QStringLiteral("E"), empresa}});
    return linhas.isEmpty() ? QVector<QVariant>() : linhas.first();
}

// The lote without its XML declaration, to go inside the operation.
QByteArray SemDeclaracao(const QByteArray& xml)
{
    // Trimmed first, so a declaration after leading whitespace is still found; e.g. "<?xml
    // version=\"1.0\"?>\n<Lote/>" gives "<Lote/>". With no "?>" the trimmed text is returned as it
    // is.
    QByteArray corpo = xml.trimmed();
    if (corpo.startsWith("<?xml")) {
        const qsizetype fim = corpo.indexOf("?>");
        if (fim >= 0)
            corpo = corpo.mid(fim + 2).trimmed();
    }
    return corpo;
}

// Turns &, <, > and " into entities, so the whole lote can ride as the text of a SOAP parameter
// element instead of as child XML.
QByteArray Escapa(const QByteArray& texto)
{
    return QString::fromUtf8(texto).toHtmlEscaped().toUtf8();
}

} // namespace nfseservico

TNFSeConfiguracao TNFSeServico::ConfiguracaoDaSessao()
{
    TSession* sessao = RunTimeSession()->GetSession();
    TEmpresa* empresa = sessao->GetEmpresa();
    // With no ALLEMPRESAS row, Homologacao stays false (production), Senha stays empty and
    // SenhaIlegivel stays false.
    TNFSeConfiguracao configuracao;
    configuracao.Cidade = TNFSeCidades::PorIbge(TNFSeHandle::IbgeCidade());
    configuracao.Cnpj = OnlyDigits(empresa->GetFieldAsString(TEmpresa::CNPJ));
    configuracao.InscricaoMunicipal = empresa->GetFieldAsString(TEmpresa::ccm).trimmed();
    const auto dados = nfseservico::DadosEmpresa(QStringLiteral("AMBIENTENFSE, SENHAWSNFSE"));
    if (!dados.isEmpty()) {
        // Only the text "1" selects homologation; anything else, empty included, means production.
        configuracao.Homologacao = kxsql::Text(dados.at(0)).trimmed() == QLatin1String("1");
        // An empty optional means the stored value could not be opened. Senha then becomes empty
        // and SenhaIlegivel is set, which lets the constructor tell "retype it" apart from "never
        // typed".
        const std::optional<QString> senha =
            TCofreSegredos::Decifra(kxsql::Text(dados.at(1)), TCofreSegredos::TFormaAntiga::Codificada);
        configuracao.Senha = senha.value_or(QString());
        configuracao.SenhaIlegivel = !senha;
    }
    configuracao.ArquivoCa = sessao->GetConfig()->GetValue(QStringLiteral("ArquivoCaNFe")).toString().trimmed();
    if (configuracao.ArquivoCa.isEmpty())  // as the NF-e: the system's bundle when none is named
        configuracao.ArquivoCa = TNfeWebService::ArquivoCaDoSistema();
    // The installation's own address file, when it wrote one, in place of the shipped one.
    const QDir pastaDados(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString servidores = pastaDados.filePath(QStringLiteral("NFSe/nfseServidores.ini"));
    // Set only when the file exists. Otherwise it stays empty, and Endereco falls back to the
    // resource shipped with the program.
    if (QFile::exists(servidores))
        configuracao.ArquivoServidores = servidores;
    // Always set, even when the folder does not exist yet; GravaLog creates it.
    configuracao.PastaLog = pastaDados.filePath(QStringLiteral("NFSe/Log"));
    if (AjusteSessao)
        AjusteSessao(configuracao);
    return configuracao;
}

void TNFSeServico::AbreCertificadoDaSessao(TCertificadoA1& certificado)
{
    const auto dados = nfseservico::DadosEmpresa(QStringLiteral("CERTIFICADONFSE, TPCERTIFICADO"));
    // Both columns read as empty when the company has no row. That reaches the "no certificate
    // chosen" error below.
    const QString nome = dados.isEmpty() ? QString() : kxsql::Text(dados.at(0)).trimmed();
    const QString tipo = dados.isEmpty() ? QString() : kxsql::Text(dados.at(1)).trimmed();
    // Checked before the name, so a card or token certificate gets this message even when no name
    // is set. An empty type is taken as A1.
    if (!tipo.isEmpty() && tipo != QLatin1String("0"))
        throw EKxError(QStringLiteral("-O envio de NFS-e usa apenas certificados A1 (arquivo); certificados em cartão "
                                      "ou token não são atendidos. Altere o tipo do certificado no cadastro da empresa."));
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("-Nenhum certificado de NFS-e foi escolhido no cadastro da empresa."));
    // The certificate is filled in place; errors opening it come from the repository.
    TRepositorioCertificados().Abre(nome, certificado);
}

TNFSeServico::TNFSeServico(const TCertificadoA1& certificado, const TNFSeConfiguracao& configuracao)
    : m_certificado(certificado), m_configuracao(configuracao)
{
    const TNFSeCidades::TCidade* cidade = m_configuracao.Cidade;
    if (!cidade || cidade->familia == TNFSeCidades::fmNenhuma)
        throw EKxError(QStringLiteral("Cidade não suportada."));
    // Each check throws, so a service object exists only for a known city of a family that can be
    // sent.
    const QString nome = QString::fromUtf8(cidade->nome);
    // Araucária's login goes with the company's own password; without it
    // nothing is sent.
    if (cidade->modo == TNFSeCidades::meSincronoComLogin && m_configuracao.SenhaIlegivel)
        throw EKxError(TCofreSegredos::MensagemRedigitar(
            QStringLiteral("a senha do serviço de NFS-e da prefeitura de %1").arg(nome),
            QStringLiteral("nas configurações da NF-e, página NFS-e")));
    if (cidade->modo == TNFSeCidades::meSincronoComLogin && m_configuracao.Senha.isEmpty())
        throw EKxError(QStringLiteral("-Informe a senha do serviço de NFS-e da prefeitura de %1 nas configurações da "
                                      "NF-e, página NFS-e.").arg(nome));
    // The five families Assina and ConsultaLote know how to handle.
    if (cidade->familia != TNFSeCidades::fmAbrasf100 && cidade->familia != TNFSeCidades::fmSaoPaulo
        && cidade->familia != TNFSeCidades::fmCampinas && cidade->familia != TNFSeCidades::fmAbrasf20
        && cidade->familia != TNFSeCidades::fmAraucaria)
        throw EKxError(QStringLiteral("-O envio de NFS-e para %1 ainda não é feito pelo sistema.").arg(nome));
    // The last check, so city and password problems are reported even when no certificate is
    // loaded.
    if (!m_certificado.Carregado())
        throw EKxError(QStringLiteral("-Nenhum certificado digital foi carregado para o envio de NFS-e."));
}

// Picks one signing layout by family. The constructor admits only five families, so a lote that
// falls through to the end belongs to ABRASF 1.00.
QByteArray TNFSeServico::Assina(const QByteArray& lote) const
{
    TNfeAssinatura assinatura(m_certificado);
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmSaoPaulo)
        return assinatura.AssinarDocumento(TNFSeSaoPauloLote::AssinaRps(lote, m_certificado));
    // Campinas: the RPS carry their Assinatura (a hash) already; the message
    // is signed over its Lote, the signature right after it (DSF's manual,
    // item 4.1, "Certificado Digital").
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmCampinas)
        return assinatura.Assinar(lote, "Lote", nullptr);
    // Araucária's layout takes the note signed whole (the signature the last
    // child of "nfse").
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmAraucaria)
        return assinatura.AssinarDocumento(lote);
    // Each RPS first, then the lote that holds them (its signature covers theirs).
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmAbrasf20)
        return assinatura.Assinar(assinatura.Assinar(lote, "InfDeclaracaoPrestacaoServico", nullptr), "LoteRps", nullptr);
    // The InfRps signatures must exist before LoteRps is signed, because the lote's signature
    // covers them.
    const QByteArray rps = assinatura.Assinar(lote, "InfRps", nullptr);
    return assinatura.Assinar(rps, "LoteRps", nullptr);
}

TNFSeServico::TEndereco TNFSeServico::Endereco(bool consulta) const
{
    // The shipped resource path is tested with QFile::exists too, so a build without it fails with
    // the same message.
    const QString arquivo = m_configuracao.ArquivoServidores.isEmpty()
                                ? QStringLiteral(":/nfse/servidores/nfseServidores.ini")
                                : m_configuracao.ArquivoServidores;
    const QString nome = QString::fromUtf8(m_configuracao.Cidade->nome);
    if (!QFile::exists(arquivo))
        throw EKxError(QStringLiteral("-Arquivo de endereços da NFS-e não encontrado: %1").arg(arquivo));
    QSettings ini(arquivo, QSettings::IniFormat);
    // One group per city and environment, named after the city's IBGE code plus "-Homologacao" or
    // "-Producao".
    ini.beginGroup(QString::fromLatin1(m_configuracao.Cidade->ibge)
                   + (m_configuracao.Homologacao ? QStringLiteral("-Homologacao") : QStringLiteral("-Producao")));
    // The lote query's keys end with "Consulta"; what it leaves out is the sending's.
    const auto valor = [&ini, consulta](const QString& chave, const QString& padrao, const QString& padraoConsulta) {
        const QString envio = ini.value(chave, padrao).toString().trimmed();
        return consulta ? ini.value(chave + QStringLiteral("Consulta"), padraoConsulta.isNull() ? envio : padraoConsulta)
                              .toString()
                              .trimmed()
                        : envio;
    };
    TEndereco e;
    // The URL has no fallback: the query never borrows the "Envio" address.
    e.Url = consulta ? ini.value(QStringLiteral("Consulta")).toString().trimmed()
                     : ini.value(QStringLiteral("Envio")).toString().trimmed();
    // Lowercased before the checks below, so "FORM" or "Multipart" in the INI are accepted.
    e.Soap = valor(QStringLiteral("Soap"), QStringLiteral("1.1"), QString()).toLower();
    e.Acao = valor(QStringLiteral("Acao"), QString(), QStringLiteral(""));
    e.Operacao = valor(QStringLiteral("Operacao"), QStringLiteral("RecepcionarLoteRps"), QStringLiteral("ConsultarLoteRps"));
    e.Namespace = valor(QStringLiteral("Namespace"), QString(), QString());
    e.Parametro = valor(QStringLiteral("Parametro"), QString(), QString());
    e.VersaoSchema = valor(QStringLiteral("VersaoSchema"), QString(), QString());
    e.Estilo = valor(QStringLiteral("Estilo"), QString(), QString()).toLower();
    // Digits only ("2" passes, "2.0" does not), because Posta writes this value into the XML
    // unescaped.
    if (!e.VersaoSchema.isEmpty() && OnlyDigits(e.VersaoSchema) != e.VersaoSchema)
        throw EKxError(QStringLiteral("-Versão do esquema \"%1\" inválida no endereço da NFS-e de %2.").arg(e.VersaoSchema, nome));
    if (e.Url.isEmpty())
        throw EKxError((consulta ? QStringLiteral("-Não há endereço da consulta de lote da NFS-e de %1 no ambiente de %2.")
                                 : QStringLiteral("-Não há endereço do serviço de NFS-e de %1 no ambiente de %2."))
                           .arg(nome, nfseservico::Ambiente(m_configuracao.Homologacao)));
    if (!e.Url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw EKxError(QStringLiteral("-O endereço da NFS-e de %1 deve usar HTTPS: %2").arg(nome, e.Url));
    if (e.Soap != QLatin1String("1.1") && e.Soap != QLatin1String("1.2") && e.Soap != QLatin1String("form")
        && e.Soap != QLatin1String("multipart"))
        throw EKxError(QStringLiteral("-Forma de envio \"%1\" desconhecida no endereço da NFS-e de %2.").arg(e.Soap, nome));
    // Form and multipart bodies carry the lote under a field name, so that name is required.
    if ((e.Soap == QLatin1String("form") || e.Soap == QLatin1String("multipart")) && e.Parametro.isEmpty())
        throw EKxError(QStringLiteral("-Falta o campo do formulário no endereço da NFS-e de %1.").arg(nome));
    return e;
}

TNFSeResposta TNFSeServico::Envia(const QByteArray& loteAssinado) const
{
    // Validation comes before the CA check, so an invalid lote is reported even when the CA file
    // is also missing.
    const QString nome = QString::fromUtf8(m_configuracao.Cidade->nome);
    // Itajaí's own nature-of-operation codes lie outside the family's schema:
    // its lote is sent as its handle wrote it, unchecked.
    if (qstrcmp(m_configuracao.Cidade->ibge, "4208203") != 0)
        TNFSeEsquema::Valida(loteAssinado, m_configuracao.Cidade->familia, nome);
    // The bundle is needed to verify the city's server; the request is never made without it.
    if (m_configuracao.ArquivoCa.isEmpty() || !QFile::exists(m_configuracao.ArquivoCa))
        throw EKxError(QStringLiteral("-Informe nas configurações da NF-e o arquivo das autoridades certificadoras "
                                      "com que o servidor da prefeitura é conferido."));
    // Endereco() with no argument is the sending address; its own checks may still throw here.
    return Posta(Endereco(), loteAssinado);
}

TNFSeResposta TNFSeServico::ConsultaLote(const QString& protocolo) const
{
    // Checked first, so an empty protocol is reported before any configuration problem.
    if (protocolo.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-A nota não tem protocolo de lote para consultar."));
    if (m_configuracao.ArquivoCa.isEmpty() || !QFile::exists(m_configuracao.ArquivoCa))
        throw EKxError(QStringLiteral("-Informe nas configurações da NF-e o arquivo das autoridades certificadoras "
                                      "com que o servidor da prefeitura é conferido."));
    // Araucária answers the sending itself with the note: there is no lote to ask for.
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmAraucaria)
        throw EKxError(QStringLiteral("-A NFS-e de %1 volta no próprio envio: não há lote a consultar.")
                           .arg(QString::fromUtf8(m_configuracao.Cidade->nome)));
    // The query XML is built by the family's lote class and checked against the schema before
    // being posted to the query address.
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmAbrasf20) {
        const QByteArray pedido = TNFSeAbrasf201Lote::PedidoConsultaLote(m_configuracao.Cnpj,
                                                                         m_configuracao.InscricaoMunicipal, protocolo);
        TNFSeEsquema::Valida(pedido, m_configuracao.Cidade->familia, QString::fromUtf8(m_configuracao.Cidade->nome));
        return Posta(Endereco(true), pedido);
    }
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmSaoPaulo) {
        // The lote by its number, in a message signed as the sending is.
        TNfeAssinatura assinatura(m_certificado);
        // São Paulo's query is signed as a whole document before validation, as its sending is.
        const QByteArray pedido =
            assinatura.AssinarDocumento(TNFSeSaoPauloLote::PedidoConsultaLote(m_configuracao.Cnpj, protocolo));
        TNFSeEsquema::Valida(pedido, m_configuracao.Cidade->familia, QString::fromUtf8(m_configuracao.Cidade->nome));
        return Posta(Endereco(true), pedido);
    }
    if (m_configuracao.Cidade->familia == TNFSeCidades::fmCampinas) {
        // The lote by its number; the manual asks no signature of this query.
        const QByteArray pedido = TNFSeCampinasLote::PedidoConsultaLote(m_configuracao.Cnpj, protocolo);
        TNFSeEsquema::Valida(pedido, m_configuracao.Cidade->familia, QString::fromUtf8(m_configuracao.Cidade->nome));
        return Posta(Endereco(true), pedido);
    }
    // ABRASF 1.00 query, built here and not validated against a schema. Every value is
    // HTML-escaped. Only this branch trims the protocol; the others pass it as given.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><ConsultarLoteRpsEnvio "
                                       "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador><Cnpj>%1</Cnpj>"
                                       "<InscricaoMunicipal>%2</InscricaoMunicipal></Prestador><Protocolo>%3</Protocolo>"
                                       "</ConsultarLoteRpsEnvio>")
                            .arg(m_configuracao.Cnpj.toHtmlEscaped(), m_configuracao.InscricaoMunicipal.toHtmlEscaped(),
                                 protocolo.trimmed().toHtmlEscaped());
    return Posta(Endereco(true), xml.toUtf8());
}

TNFSeResposta TNFSeServico::Posta(const TEndereco& e, const QByteArray& loteAssinado) const
{
    THttpsCliente::TPedido pedido;
    pedido.Url = e.Url;
    pedido.ArquivoCa = m_configuracao.ArquivoCa;
    // Defaults are 15 s to connect and 60 s in all, unless AjusteSessao changed them.
    pedido.SegundosConexao = m_configuracao.SegundosConexao;
    pedido.SegundosTotal = m_configuracao.SegundosTotal;
    pedido.Autoridade = QStringLiteral("a prefeitura");
    // An empty action still yields an empty quoted SOAPAction or action="" below.
    const QByteArray acao = e.Acao.toUtf8();
    // Araucária's login goes as the request's basic authentication: the
    // company's CNPJ and its web-service password.
    if (m_configuracao.Cidade->modo == TNFSeCidades::meSincronoComLogin)
        pedido.Cabecalhos << "Authorization: Basic "
                                 + (m_configuracao.Cnpj + QLatin1Char(':') + m_configuracao.Senha).toUtf8().toBase64();
    if (e.Soap == QLatin1String("multipart")) {
        // The lote as a file, the form's one field.
        const QByteArray fronteira = "----kova-nfse-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 16);
        pedido.Cabecalhos << "Content-Type: multipart/form-data; boundary=" + fronteira;
        pedido.Corpo = "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"" + e.Parametro.toUtf8()
                       + "\"; filename=\"nfse.xml\"\r\nContent-Type: text/xml\r\n\r\n" + loteAssinado + "\r\n--"
                       + fronteira + "--\r\n";
    } else if (e.Soap == QLatin1String("form")) {
        pedido.Cabecalhos << "Content-Type: application/x-www-form-urlencoded";
        // Both the field name and the whole lote, declaration included, are percent-encoded.
        pedido.Corpo = QUrl::toPercentEncoding(e.Parametro) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(loteAssinado));
    } else {
        // The declaration is stripped because it cannot appear inside the SOAP body.
        const QByteArray lote = nfseservico::SemDeclaracao(loteAssinado);
        // Without Parametro the lote goes in as child XML. With Parametro "xml" it becomes
        // <xml>&lt;LoteRps…&gt;</xml>, the lote as escaped text.
        QByteArray conteudo = e.Parametro.isEmpty()
                                  ? lote
                                  : "<" + e.Parametro.toUtf8() + ">" + nfseservico::Escapa(lote) + "</"
                                        + e.Parametro.toUtf8() + ">";
        // Prepended, so VersaoSchema is the operation's first child, ahead of the lote or its
        // wrapper.
        if (!e.VersaoSchema.isEmpty())
            conteudo = "<VersaoSchema>" + e.VersaoSchema.toUtf8() + "</VersaoSchema>" + conteudo;
        // A default namespace on the operation element also places the unprefixed VersaoSchema and
        // parameter elements in it.
        QByteArray ns = e.Namespace.isEmpty() ? QByteArray() : " xmlns=\"" + nfseservico::Escapa(e.Namespace.toUtf8()) + "\"";
        QByteArray operacao = e.Operacao.toUtf8();
        // An RPC-style operation: qualified by a prefix, its parameter not.
        if (e.Estilo == QLatin1String("rpc") && !e.Namespace.isEmpty()) {
            operacao = "ws:" + operacao;
            ns = " xmlns:ws=\"" + nfseservico::Escapa(e.Namespace.toUtf8()) + "\"";
        }
        const bool soap12 = e.Soap == QLatin1String("1.2");
        const QByteArray envelopeNs = soap12 ? "http://www.w3.org/2003/05/soap-envelope"
                                             : "http://schemas.xmlsoap.org/soap/envelope/";
        pedido.Corpo = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + envelopeNs
                       + "\"><soap:Body><" + operacao + ns + ">" + conteudo + "</" + operacao
                       + "></soap:Body></soap:Envelope>";
        // SOAP 1.2 carries the action inside the Content-Type; SOAP 1.1 uses a separate SOAPAction
        // header.
        if (soap12) {
            pedido.Cabecalhos << "Content-Type: application/soap+xml; charset=utf-8; action=\"" + acao + "\"";
        } else {
            pedido.Cabecalhos << "Content-Type: text/xml; charset=utf-8";
            pedido.Cabecalhos << "SOAPAction: \"" + acao + "\"";
        }
    }
    // The company's certificate is presented as the TLS client certificate.
    const THttpsCliente::TResposta recebido = THttpsCliente::Post(m_certificado, pedido);
    // On any status but 200, the error text tries to use the answer's own message. When reading
    // the body throws EKxError, that error's message is used instead. trimmed() drops the trailing
    // space left when the reason is empty.
    if (recebido.Http != 200) {
        QString motivo;
        try {
            motivo = TNFSeResposta::Le(recebido.Corpo).Mensagem();
        } catch (const EKxError& erro) {
            motivo = erro.Message();
        }
        throw EKxError(QStringLiteral("A prefeitura respondeu com o erro HTTP %1. %2").arg(recebido.Http).arg(motivo).trimmed());
    }
    return TNFSeResposta::Le(recebido.Corpo);
}

void TNFSeServico::GravaLog(const QString& nota, const QByteArray& enviado, const QByteArray& resposta) const
{
    // Logging is best effort: no folder, or one that cannot be created, means nothing is written
    // and nothing is thrown.
    if (m_configuracao.PastaLog.isEmpty() || !QDir().mkpath(m_configuracao.PastaLog))
        return;
    // The name is the note's safe name, "-", and the local time down to milliseconds, so repeated
    // sendings of one note do not overwrite each other.
    const QString base = QDir(m_configuracao.PastaLog)
                             .filePath(TNFSeHandle::NomeSeguro(nota) + QLatin1Char('-')
                                       + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    // Two files per call, "-env.xml" for what was sent and "-ret.xml" for the answer.
    for (const auto& [sufixo, conteudo] : {std::pair{QStringLiteral("-env.xml"), enviado},
                                           std::pair{QStringLiteral("-ret.xml"), resposta}}) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write does not leave a partial log. Failures are ignored.
        QSaveFile arquivo(base + sufixo);
        if (arquivo.open(QIODevice::WriteOnly)) {
            arquivo.write(conteudo);
            arquivo.commit();
        }
    }
}
