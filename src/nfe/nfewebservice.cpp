/*
 * Builds, sends and reads the SOAP 1.2 messages of the NF-e and MDF-e web services through
 * libxml2. Each request method builds its message in the document's namespace and either checks it
 * against a schema or has TNfeAssinatura sign it with a schema name. It then hands the message to
 * Chama, which looks up the address in an INI file, wraps the message in an envelope and posts it
 * through THttpsCliente with the certificate and CA file. LeResposta turns the answer into a
 * TNfeResposta: protocols, event results and, for distribution, inflated documents held under a
 * size allowance. Sent NF-e events are joined to their results as procEventoNFe and filed, and
 * NF-e and MDF-e documents can be joined to their protocols.
 */
#include "nfewebservice.h"

#include "certificadoa1.h"
#include "httpscliente.h"
#include "nfeassinatura.h"
#include "nfeesquema.h"

#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <zlib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>


#include <memory>
#include <mutex>

namespace nfewebservice {

// The NF-e and MDF-e namespaces are set as the default namespace of the message roots, and NsSoap
// is the SOAP 1.2 envelope namespace, bound to the soap12 prefix.
constexpr const char* NsNfe = "http://www.portalfiscal.inf.br/nfe";
constexpr const char* NsMdfe = "http://www.portalfiscal.inf.br/mdfe";
constexpr const char* NsSoap = "http://www.w3.org/2003/05/soap-envelope";

// One row per web service. Chama reads it for the SOAP action, Endereco reads it for the address
// key, and Envelope reads it for how the body is wrapped.
struct TDescricao {
    const char* Chave;      // key in the address file
    const char* Wsdl;       // namespace of nfeDadosMsg
    const char* Operacao;   // last part of the SOAP action
    bool Mdfe = false;      // mdfeDadosMsg with the mdfeCabecMsg header
    bool Nacional = false;  // served by the national environment ("AN"), whatever the state
    bool Envolto = false;   // nfeDadosMsg inside an element named as the operation
};

const TDescricao& Descricao(TNfeWebService::TServico servico)
{
    // The array is indexed directly by the TServico value, so the rows must stay in the enum's
    // order. The two RecepcaoEvento rows share the address key and differ only in Nacional, which
    // sends the second one to the "AN" section of the address file.
    static const TDescricao descricoes[] = {
        {"NfeStatusServico", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4", "nfeStatusServicoNF"},
        {"NfeAutorizacao", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4", "nfeAutorizacaoLote"},
        {"NfeRetAutorizacao", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4", "nfeRetAutorizacaoLote"},
        {"NfeConsultaProtocolo", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4", "nfeConsultaNF"},
        {"NfeInutilizacao", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4", "nfeInutilizacaoNF"},
        {"RecepcaoEvento", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4", "nfeRecepcaoEvento"},
        {"MDFeRecepcao", "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcao", "mdfeRecepcaoLote", true},
        {"MDFeRetRecepcao", "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRetRecepcao", "mdfeRetRecepcao", true},
        {"MDFeConsulta", "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsulta", "mdfeConsultaMDF", true},
        {"MDFeRecepcaoEvento", "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoEvento", "mdfeRecepcaoEvento",
         true},
        {"NFeDistribuicaoDFe", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe", "nfeDistDFeInteresse",
         false, true, true},
        {"RecepcaoEvento", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4", "nfeRecepcaoEvento", false,
         true},
    };
    // There is no range check: a value outside the table reads past its end.
    return descricoes[servico];
}

const xmlChar* X(const char* texto)
{
    // This is only a pointer cast between char and libxml2's unsigned character type; no copy is
    // made and nothing is converted.
    return reinterpret_cast<const xmlChar*>(texto);
}

using TDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// It returns an empty TDoc (null pointer) when the bytes do not parse, so every caller checks the
// result before taking the root. NOERROR and NOWARNING keep libxml2 from printing parse problems.
TDoc Le(const QByteArray& xml)
{
    // No network, no entities: answers come from outside.
    return TDoc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                &xmlFreeDoc);
}

// It serialises the whole document, XML declaration included, in UTF-8. Its result is what is
// validated, signed and posted.
QByteArray Escreve(xmlDoc* doc)
{
    // libxml2 allocates the buffer, so it must be released with xmlFree once copied into the
    // QByteArray.
    xmlChar* memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &memoria, &tamanho, "UTF-8");
    if (!memoria)
        throw EKxError(QStringLiteral("Não foi possível escrever a mensagem XML."));
    QByteArray texto(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return texto;
}

// An element alone, with the namespaces it uses declared on itself, without
// an XML declaration: to be filed or embedded elsewhere.
QByteArray Serializa(xmlNodePtr no)
{
    // Copying into a fresh document before dumping lets the copy carry the namespace declarations
    // it inherited from its ancestors in the answer.
    TDoc copia(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlDocSetRootElement(copia.get(), xmlDocCopyNode(no, copia.get(), 1));
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and format 0 give no indentation or added whitespace, so the bytes match what
    // libxml2 holds.
    xmlNodeDump(buffer, copia.get(), xmlDocGetRootElement(copia.get()), 0, 0);
    QByteArray texto(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return texto;
}

// The test is false for null and for non-element nodes. It compares the local name only, ignoring
// the namespace, so "Fault" matches whatever prefix the answer uses.
bool Nome(xmlNodePtr no, const char* nome)
{
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, X(nome));
}

// It searches direct children only, returns the first match, and passes a null parent straight
// through. This lets calls chain, as in Filho(Filho(x, "Reason"), "Text"), without checking each
// level.
xmlNodePtr Filho(xmlNodePtr no, const char* nome)
{
    if (!no)
        return nullptr;
    for (xmlNodePtr f = no->children; f; f = f->next)
        if (Nome(f, nome))
            return f;
    return nullptr;
}

// Text, comment and whitespace nodes are skipped, so an indented answer still yields its first
// real element.
xmlNodePtr PrimeiroElemento(xmlNodePtr no)
{
    for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            return f;
    return nullptr;
}

// A missing child gives an empty string, the same as an empty one. The content is the concatenated
// text of the whole subtree, with surrounding whitespace trimmed.
QString Texto(xmlNodePtr no, const char* nome)
{
    xmlNodePtr f = Filho(no, nome);
    if (!f)
        return {};
    xmlChar* conteudo = xmlNodeGetContent(f);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(conteudo)).trimmed();
    xmlFree(conteudo);
    return texto;
}

xmlNodePtr NovoFilho(xmlNodePtr pai, const char* nome, const QString& texto)
{
    // xmlNewTextChild escapes the text, so characters such as & in a justification are written as
    // entities. With a null namespace the child takes its parent's namespace, here the message's
    // own.
    return xmlNewTextChild(pai, nullptr, X(nome), X(texto.toUtf8().constData()));
}

// A message root in the NF-e namespace (or another given), version given.
TDoc NovaMensagem(const char* raiz, const char* versao, xmlNodePtr* no, const char* ns = NsNfe)
{
    // The namespace is declared without a prefix on the root, and every element added later under
    // it with a null namespace lands in the same namespace.
    TDoc doc(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    *no = xmlNewNode(nullptr, X(raiz));
    xmlSetNs(*no, xmlNewNs(*no, X(ns), nullptr));
    xmlNewProp(*no, X("versao"), X(versao));
    xmlDocSetRootElement(doc.get(), *no);
    return doc;
}

// The message is parsed again and its root copied in, so a message that does not parse is refused
// before anything is posted. For the distribution service (Envolto) the body becomes
// Body/nfeDistDFeInteresse/nfeDadosMsg/distDFeInt. Other NF-e services put the message directly
// under Body/nfeDadosMsg. MDF-e services use mdfeDadosMsg and add a header carrying the state code
// and a fixed data version of 3.00.
QByteArray Envelope(const TDescricao& descricao, const QByteArray& mensagem, const QString& cUF)
{
    TDoc dados = Le(mensagem);
    if (!dados || !xmlDocGetRootElement(dados.get()))
        throw EKxError(QStringLiteral("-A mensagem para a SEFAZ está malformada."));
    TDoc doc(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlNodePtr envelope = xmlNewNode(nullptr, X("Envelope"));
    xmlNsPtr soap = xmlNewNs(envelope, X(NsSoap), X("soap12"));
    xmlSetNs(envelope, soap);
    xmlDocSetRootElement(doc.get(), envelope);
    if (descricao.Mdfe) {
        xmlNodePtr cabecalho = xmlNewChild(envelope, soap, X("Header"), nullptr);
        xmlNodePtr cabecMsg = xmlNewChild(cabecalho, nullptr, X("mdfeCabecMsg"), nullptr);
        xmlSetNs(cabecMsg, xmlNewNs(cabecMsg, X(descricao.Wsdl), nullptr));
        // cUF comes from CodigoUf, so an unknown state sends an empty cUF in the header.
        xmlNewTextChild(cabecMsg, cabecMsg->ns, X("cUF"), X(cUF.toUtf8().constData()));
        xmlNewTextChild(cabecMsg, cabecMsg->ns, X("versaoDados"), X("3.00"));
    }
    xmlNodePtr corpo = xmlNewChild(envelope, soap, X("Body"), nullptr);
    xmlNodePtr dadosMsg = nullptr;
    if (descricao.Envolto) {
        xmlNodePtr operacao = xmlNewChild(corpo, nullptr, X(descricao.Operacao), nullptr);
        xmlSetNs(operacao, xmlNewNs(operacao, X(descricao.Wsdl), nullptr));
        dadosMsg = xmlNewChild(operacao, operacao->ns, X("nfeDadosMsg"), nullptr);
    } else {
        dadosMsg = xmlNewChild(corpo, nullptr, X(descricao.Mdfe ? "mdfeDadosMsg" : "nfeDadosMsg"), nullptr);
        xmlSetNs(dadosMsg, xmlNewNs(dadosMsg, X(descricao.Wsdl), nullptr));
    }
    xmlAddChild(dadosMsg, xmlDocCopyNode(xmlDocGetRootElement(dados.get()), doc.get(), 1));
    return Escreve(doc.get());
}

// A gzip member of the distribution, inflated. A document past the limit,
// corrupt or cut short is bad (Erro); one that would inflate past what is
// left of its answer's allowance (`restante`) does not fit and waits for the
// next query.
struct TInflado {
    QByteArray Xml;
    QString Erro;
    bool NaoCabe = false;
};

TInflado Inflate(const QByteArray& compactado, qint64 restante)
{
    TInflado resultado;
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only, not a raw zlib stream. A
    // failure here is a setup fault and throws rather than marking the document bad.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        throw EKxError(QStringLiteral("Não foi possível descompactar um documento da SEFAZ."));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compactado.constData()));
    z.avail_in = uInt(compactado.size());
    QByteArray& saida = resultado.Xml;
    // Output comes in 16 KiB steps, and both limits are checked after each step, so a document is
    // stopped at most one block past a limit. For example, with 100 KiB left, a document that
    // inflates to 120 KiB in full blocks is cut after the seventh block (114688 bytes) and
    // reported as not fitting.
    char bloco[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof(bloco);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            resultado.Erro = QStringLiteral("veio corrompido e não pôde ser descompactado");
            break;
        }
        saida.append(bloco, qsizetype(sizeof(bloco) - z.avail_out));
        // The size limit is checked before the allowance, so a document over the fixed maximum is
        // always an error, even when it also would not fit what is left.
        if (saida.size() > TNfeWebService::TamanhoMaximoDocumento) {
            resultado.Erro = QStringLiteral("passou de %1 MB descompactado, o tamanho aceito")
                                 .arg(TNfeWebService::TamanhoMaximoDocumento / (1024 * 1024));
            break;
        }
        if (saida.size() > restante) {
            resultado.NaoCabe = true;
            break;
        }
        // All input has been used, the stream has not ended, and output space is still free: zlib
        // needs more input that will never come. Stopping here lets the check after the loop
        // report the document as cut short, instead of as corrupt on the next inflate call.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            break;
    }
    inflateEnd(&z);
    // Reaching here without an error, without NaoCabe and without the end of the stream means the
    // input ran out early.
    if (resultado.Erro.isEmpty() && !resultado.NaoCabe && rc != Z_STREAM_END)
        resultado.Erro = QStringLiteral("veio incompleto e não pôde ser descompactado");
    if (!resultado.Erro.isEmpty() || resultado.NaoCabe)
        saida.clear();
    return resultado;
}

// The number of an NSU of up to 15 digits; -1 for anything else.
qint64 NumeroNSU(const QString& nsu)
{
    // Fifteen digits always fit in qint64. For example, "000000000000123" gives 123, while an
    // empty string, a sign or a 16th digit gives -1.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,15}$"));
    return digitos.match(nsu).hasMatch() ? nsu.toLongLong() : -1;
}

// Only these two event types have a file suffix. Any other type returns empty, and GravaEventos
// then files nothing for it.
QString ArquivoDoEvento(const QString& tpEvento)
{
    if (tpEvento == QLatin1String("110111"))
        return QStringLiteral("-caneve.xml");
    if (tpEvento == QLatin1String("110110"))
        return QStringLiteral("-cce.xml");
    return {};
}

} // namespace nfewebservice

// EnviaEvento uses this test to decide which results get a procEventoNFe assembled and filed.
bool TNfeEventoRetorno::Registrado() const
{
    // 135 registered and linked, 136 registered without link, 155 cancelled out of time.
    return cStat == QLatin1String("135") || cStat == QLatin1String("136") || cStat == QLatin1String("155");
}

// Nothing is checked here. Chama checks that the certificate is loaded and that the CA file exists
// on every call.
TNfeWebService::TNfeWebService(const TCertificadoA1& certificado, const TNfeConfiguracaoWs& configuracao)
    : m_certificado(certificado), m_configuracao(configuracao)
{
}

// Lookup ignores case and surrounding spaces, so " sp" gives "35". An unknown abbreviation gives
// an empty string rather than an error, and callers that need a code check for that.
QString TNfeWebService::CodigoUf(const QString& uf)
{
    static const QHash<QString, QString> codigos = {
        {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
        {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
        {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
        {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"},
    };
    return codigos.value(uf.trimmed().toUpper());
}

QString TNfeWebService::Endereco(TServico servico) const
{
    // An empty setting falls back to the address file built into the Qt resources.
    const QString arquivo = m_configuracao.ArquivoServidores.isEmpty()
                                ? QStringLiteral(":/nfe/servidores/nfeServidores.ini")
                                : m_configuracao.ArquivoServidores;
    if (!QFile::exists(arquivo))
        throw EKxError(QStringLiteral("-Arquivo de endereços da SEFAZ não encontrado: %1").arg(arquivo));
    QSettings ini(arquivo, QSettings::IniFormat);
    const QString uf = m_configuracao.Uf.trimmed().toUpper();
    // One authority serves the MDF-e of every state.
    const QString autorizador = nfewebservice::Descricao(servico).Mdfe       ? QStringLiteral("MDFe")
                                : nfewebservice::Descricao(servico).Nacional ? QStringLiteral("AN")
                                                                             : ini.value(QStringLiteral("Estados/") + uf).toString();
    const QString ambiente = m_configuracao.Homologacao ? QStringLiteral("Homologacao") : QStringLiteral("Producao");
    // An empty UF, or one missing from Estados, leaves the authority empty. The address is then
    // empty too and ends in the same error as a missing key.
    const QString endereco =
        autorizador.isEmpty()
            ? QString()
            : ini.value(autorizador + '-' + ambiente + '/' + QLatin1String(nfewebservice::Descricao(servico).Chave))
                  .toString();
    if (endereco.isEmpty())
        throw EKxError(QStringLiteral("-Não há endereço do serviço %1 da SEFAZ para a UF \"%2\" no ambiente de %3.")
                           .arg(QLatin1String(nfewebservice::Descricao(servico).Chave), uf,
                                m_configuracao.Homologacao ? QStringLiteral("homologação") : QStringLiteral("produção")));
    // Addresses in a user-supplied file are refused unless they use HTTPS, so the client
    // certificate is never sent over plain HTTP.
    if (!endereco.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw EKxError(QStringLiteral("-O endereço da SEFAZ deve usar HTTPS: %1").arg(endereco));
    return endereco;
}

// This is the one path to the network for every service: the preconditions come first, then the
// address, the envelope, the post and the parsed answer. Any failure throws EKxError, and nothing
// is returned half-filled.
TNfeResposta TNfeWebService::Chama(TServico servico, const QByteArray& mensagem)
{
    if (!m_certificado.Carregado())
        throw EKxError(QStringLiteral("-Nenhum certificado digital foi carregado para a comunicação com a SEFAZ."));
    if (m_configuracao.ArquivoCa.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe nas configurações da NF-e o arquivo das autoridades certificadoras "
                                      "com que o servidor da SEFAZ é conferido (nenhum foi encontrado no sistema)."));
    if (!QFile::exists(m_configuracao.ArquivoCa))
        throw EKxError(QStringLiteral("-O arquivo das autoridades certificadoras \"%1\" não existe; corrija-o nas "
                                      "configurações da NF-e.")
                           .arg(m_configuracao.ArquivoCa));
    const nfewebservice::TDescricao& descricao = nfewebservice::Descricao(servico);
    const QString endereco = Endereco(servico);
    const QByteArray envelope = nfewebservice::Envelope(descricao, mensagem, CodigoUf(m_configuracao.Uf));

    THttpsCliente::TPedido pedido;
    pedido.Url = endereco;
    // The SOAP 1.2 action is the row's namespace and operation joined by a slash; for the status
    // service it ends in NFeStatusServico4/nfeStatusServicoNF.
    pedido.Cabecalhos << QByteArray("Content-Type: application/soap+xml; charset=utf-8; action=\"") + descricao.Wsdl
                             + '/' + descricao.Operacao + '"';
    pedido.Corpo = envelope;
    pedido.ArquivoCa = m_configuracao.ArquivoCa;
    pedido.SegundosConexao = m_configuracao.SegundosConexao;
    pedido.SegundosTotal = m_configuracao.SegundosTotal;
    // The response body is capped by TamanhoMaximoResposta inside the HTTPS client. Separate
    // limits apply later to documents inflated from it.
    pedido.TamanhoMaximo = TamanhoMaximoResposta;
    pedido.Autoridade = QStringLiteral("a SEFAZ");
    const THttpsCliente::TResposta recebido = THttpsCliente::Post(m_certificado, pedido);
    const long http = recebido.Http;
    // On an HTTP error the body is still parsed, only to pick up a SOAP Fault's reason for the
    // message. If the body parses as a normal answer, no reason is added, and trimmed drops the
    // trailing space left by the empty reason.
    if (http != 200) {
        QString motivo;
        try {
            LeResposta(recebido.Corpo);
        } catch (const EKxError& e) {
            motivo = e.Message();
        }
        throw EKxError(QStringLiteral("A SEFAZ respondeu com o erro HTTP %1. %2").arg(http).arg(motivo).trimmed());
    }
    return LeResposta(recebido.Corpo);
}

// This method is static in use: it reads only its argument and the class limits. The answer
// payload is the first element inside the first element of Body, with one more level for
// distribution. It is kept whole in Xml and also broken into the summary fields, protocols, event
// results and documents.
TNfeResposta TNfeWebService::LeResposta(const QByteArray& envelope)
{
    using namespace nfewebservice;
    TDoc doc = Le(envelope);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!Nome(raiz, "Envelope"))
        throw EKxError(QStringLiteral("A resposta da SEFAZ não é um envelope SOAP."));
    xmlNodePtr corpo = Filho(raiz, "Body");
    xmlNodePtr resultado = PrimeiroElemento(corpo);
    // A SOAP Fault is turned into an exception with its Reason/Text, which may be empty when the
    // fault carries none.
    if (Nome(resultado, "Fault")) {
        xmlNodePtr razao = Filho(Filho(resultado, "Reason"), "Text");
        xmlChar* texto = razao ? xmlNodeGetContent(razao) : nullptr;
        const QString motivo = texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString();
        xmlFree(texto);
        throw EKxError(QStringLiteral("A SEFAZ recusou a mensagem: %1").arg(motivo));
    }
    xmlNodePtr retorno = PrimeiroElemento(resultado);
    // The distribution answers inside a result element of its operation.
    if (retorno && xmlStrEqual(retorno->name, X("nfeDistDFeInteresseResult")))
        retorno = PrimeiroElemento(retorno);
    if (!retorno)
        throw EKxError(QStringLiteral("A resposta da SEFAZ veio vazia."));

    TNfeResposta resposta;
    resposta.Xml = Serializa(retorno);
    // In a number void answer the status fields sit inside infInut. Every other answer carries
    // them on its root.
    xmlNodePtr info = Nome(retorno, "retInutNFe") ? Filho(retorno, "infInut") : retorno;
    resposta.cStat = Texto(info, "cStat");
    resposta.xMotivo = Texto(info, "xMotivo");
    resposta.dhRecbto = Texto(info, "dhRecbto");
    resposta.nRec = Texto(info, "nRec");
    // Batch receipts may carry nRec directly or inside infRec, so both places are tried.
    if (resposta.nRec.isEmpty())
        resposta.nRec = Texto(Filho(info, "infRec"), "nRec");
    resposta.nProt = Texto(info, "nProt");
    resposta.chNFe = Texto(info, "chNFe");
    if (resposta.chNFe.isEmpty())
        resposta.chNFe = Texto(info, "chMDFe");
    // Its fields overwrite the summary read above, since this answer's status is the event's own
    // status.
    if (Nome(retorno, "retEventoMDFe")) {
        // The MDF-e's event answer is one result, not a batch of them.
        xmlNodePtr inf = Filho(retorno, "infEvento");
        TNfeEventoRetorno e;
        e.chNFe = Texto(inf, "chMDFe");
        e.tpEvento = Texto(inf, "tpEvento");
        e.cStat = Texto(inf, "cStat");
        e.xMotivo = Texto(inf, "xMotivo");
        e.nProt = Texto(inf, "nProt");
        e.dhRegEvento = Texto(inf, "dhRegEvento");
        resposta.cStat = e.cStat;
        resposta.xMotivo = e.xMotivo;
        resposta.chNFe = e.chNFe;
        resposta.Eventos.append(e);
    }
    // Protocols and event results are read from direct children of the payload only, in document
    // order.
    for (xmlNodePtr f = retorno->children; f; f = f->next) {
        if (Nome(f, "protNFe") || Nome(f, "protMDFe")) {
            // The check runs before each append, so an answer with one protocol too many is thrown
            // away whole rather than truncated.
            if (resposta.Protocolos.size() == MaximoProtocolos)
                throw EKxError(QStringLiteral("A resposta da SEFAZ traz mais de %1 protocolos, mais do que um lote "
                                              "pode ter; ela foi descartada e nada foi gravado.")
                                   .arg(MaximoProtocolos));
            xmlNodePtr inf = Filho(f, "infProt");
            TNfeProtocolo p;
            p.chNFe = Texto(inf, Nome(f, "protMDFe") ? "chMDFe" : "chNFe");
            p.cStat = Texto(inf, "cStat");
            p.xMotivo = Texto(inf, "xMotivo");
            p.nProt = Texto(inf, "nProt");
            p.dhRecbto = Texto(inf, "dhRecbto");
            p.Xml = Serializa(f);
            resposta.Protocolos.append(p);
        } else if (Nome(f, "retEvento")) {
            xmlNodePtr inf = Filho(f, "infEvento");
            TNfeEventoRetorno e;
            e.chNFe = Texto(inf, "chNFe");
            e.tpEvento = Texto(inf, "tpEvento");
            e.xEvento = Texto(inf, "xEvento");
            e.nSeqEvento = Texto(inf, "nSeqEvento");
            e.cStat = Texto(inf, "cStat");
            e.xMotivo = Texto(inf, "xMotivo");
            e.nProt = Texto(inf, "nProt");
            e.dhRegEvento = Texto(inf, "dhRegEvento");
            // ProcEvento briefly holds this result alone; EnviaEvento replaces it with the joined
            // procEventoNFe, or clears it.
            e.ProcEvento = Serializa(f);  // the retEvento alone until joined to its event
            resposta.Eventos.append(e);
        }
    }
    if (Nome(retorno, "retDistDFeInt")) {
        resposta.ultNSU = Texto(retorno, "ultNSU");
        resposta.maxNSU = Texto(retorno, "maxNSU");
        // Each document on its own: a bad one is kept with its fault for the
        // caller to list, and the answer inflates no more than its allowance.
        qint64 restante = TamanhoMaximoDistribuicao;
        // menorPendente is the smallest NSU left unread. Once it is set, or once the allowance is
        // spent, every later docZip only updates it, and its document is neither inflated nor
        // listed. Later ones without a valid NSU are dropped entirely.
        qint64 menorPendente = -1;
        // The walk starts at the first docZip and goes through its siblings. Non-element and other
        // siblings are skipped.
        for (xmlNodePtr doc = Filho(Filho(retorno, "loteDistDFeInt"), "docZip"); doc; doc = doc->next) {
            if (!Nome(doc, "docZip"))
                continue;
            TNfeDocumentoDistribuido documento;
            xmlChar* nsu = xmlGetProp(doc, X("NSU"));
            xmlChar* esquema = xmlGetProp(doc, X("schema"));
            documento.NSU = nsu ? QString::fromUtf8(reinterpret_cast<const char*>(nsu)).trimmed() : QString();
            documento.Schema = esquema ? QString::fromUtf8(reinterpret_cast<const char*>(esquema)).trimmed() : QString();
            xmlFree(nsu);
            xmlFree(esquema);
            const qint64 numero = NumeroNSU(documento.NSU);
            if (menorPendente >= 0 || restante <= 0) {
                // Left for the next query: only its number is read.
                if (numero >= 0 && (menorPendente < 0 || numero < menorPendente))
                    menorPendente = numero;
                continue;
            }
            // A document without a usable NSU is listed with its fault but never counted as
            // pending, since no resume point could be built from it.
            if (numero < 0) {
                documento.Erro = QStringLiteral("veio sem um NSU válido");
                resposta.Documentos.append(documento);
                continue;
            }
            xmlChar* conteudo = xmlNodeGetContent(doc);
            QByteArray base64(reinterpret_cast<const char*>(conteudo));
            xmlFree(conteudo);
            // Whitespace inside the element text is stripped before strict decoding, so a
            // line-wrapped base64 payload still decodes.
            base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
            const QByteArray::FromBase64Result compactado =
                QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!compactado) {
                documento.Erro = QStringLiteral("não veio em base64 válido");
                resposta.Documentos.append(documento);
                continue;
            }
            TInflado inflado = Inflate(*compactado, restante);
            // The first document that does not fit becomes pending, and by the rule above so does
            // everything after it.
            if (inflado.NaoCabe) {
                menorPendente = numero;
                continue;
            }
            // A corrupt or oversized document comes back with empty Xml, so it costs nothing from
            // the allowance.
            restante -= inflado.Xml.size();
            documento.Xml = std::move(inflado.Xml);
            documento.Erro = inflado.Erro;
            resposta.Documentos.append(documento);
        }
        // The resume point is one below the smallest pending NSU, padded to 15 digits, so a query
        // from it starts at that document. For example, pending NSUs 57 and 60 give
        // "000000000000056", and a pending NSU 0 gives all zeros.
        if (menorPendente >= 0)
            resposta.NSUPendente =
                QStringLiteral("%1").arg(qMax<qint64>(menorPendente - 1, 0), 15, 10, QLatin1Char('0'));
    }
    // When the root carries no protocol number or key, as a batch answer may not, they are taken
    // from the first protocol.
    if (!resposta.Protocolos.isEmpty()) {
        if (resposta.nProt.isEmpty())
            resposta.nProt = resposta.Protocolos.first().nProt;
        if (resposta.chNFe.isEmpty())
            resposta.chNFe = resposta.Protocolos.first().chNFe;
    }
    return resposta;
}

TNfeResposta TNfeWebService::StatusServico()
{
    xmlNodePtr raiz = nullptr;
    auto doc = nfewebservice::NovaMensagem("consStatServ", "4.00", &raiz);
    // tpAmb is "2" in the test environment and "1" in production, the same rule used by every
    // request below.
    nfewebservice::NovoFilho(raiz, "tpAmb", m_configuracao.Homologacao ? "2" : "1");
    nfewebservice::NovoFilho(raiz, "cUF", CodigoUf(m_configuracao.Uf));
    nfewebservice::NovoFilho(raiz, "xServ", QStringLiteral("STATUS"));
    // The message is checked against its schema before anything is posted, so a malformed request
    // fails locally with the schema's errors.
    TNfeEsquema::Valida(doc.get(), "consStatServ_v4.00.xsd");
    return Chama(Status, nfewebservice::Escreve(doc.get()));
}

TNfeResposta TNfeWebService::EnviaLote(const QByteArray& xmlAssinado, const QString& idLote)
{
    using namespace nfewebservice;
    TDoc nota = Le(xmlAssinado);
    xmlNodePtr raizNota = nota ? xmlDocGetRootElement(nota.get()) : nullptr;
    if (!raizNota)
        throw EKxError(QStringLiteral("-O XML da nota está malformado."));
    QByteArray lote;
    // A full enviNFe batch is sent as given, with idLote ignored. A lone NFe is wrapped in a new
    // batch with the given id and indSinc 0, and any other root is refused.
    if (Nome(raizNota, "enviNFe")) {
        lote = xmlAssinado;
    } else if (Nome(raizNota, "NFe")) {
        xmlNodePtr raiz = nullptr;
        TDoc doc = NovaMensagem("enviNFe", "4.00", &raiz);
        NovoFilho(raiz, "idLote", idLote);
        NovoFilho(raiz, "indSinc", QStringLiteral("0"));
        // The signed NFe is copied whole into the batch. Signing happens elsewhere and is not
        // redone here.
        xmlAddChild(raiz, xmlDocCopyNode(raizNota, doc.get(), 1));
        lote = Escreve(doc.get());
    } else {
        throw EKxError(QStringLiteral("-O XML a enviar não é uma NF-e nem um lote de NF-e."));
    }
    // An invalid batch is refused here, with its errors, and never reaches the authority.
    TNfeEsquema::Valida(lote, TNfeEsquema::Lote);
    return Chama(Autorizacao, lote);
}

TNfeResposta TNfeWebService::ConsultaRecibo(const QString& nRec)
{
    xmlNodePtr raiz = nullptr;
    auto doc = nfewebservice::NovaMensagem("consReciNFe", "4.00", &raiz);
    nfewebservice::NovoFilho(raiz, "tpAmb", m_configuracao.Homologacao ? "2" : "1");
    nfewebservice::NovoFilho(raiz, "nRec", nRec.trimmed());
    TNfeEsquema::Valida(doc.get(), "consReciNFe_v4.00.xsd");
    return Chama(RetAutorizacao, nfewebservice::Escreve(doc.get()));
}

TNfeResposta TNfeWebService::ConsultaChave(const QString& chave)
{
    xmlNodePtr raiz = nullptr;
    auto doc = nfewebservice::NovaMensagem("consSitNFe", "4.00", &raiz);
    nfewebservice::NovoFilho(raiz, "tpAmb", m_configuracao.Homologacao ? "2" : "1");
    nfewebservice::NovoFilho(raiz, "xServ", QStringLiteral("CONSULTAR"));
    nfewebservice::NovoFilho(raiz, "chNFe", chave.trimmed());
    TNfeEsquema::Valida(doc.get(), "consSitNFe_v4.00.xsd");
    return Chama(ConsultaProtocolo, nfewebservice::Escreve(doc.get()));
}

TNfeResposta TNfeWebService::Inutiliza(const TNfeInutilizacao& pedido)
{
    const QString cUF = CodigoUf(m_configuracao.Uf);
    if (cUF.isEmpty())
        throw EKxError(QStringLiteral("-UF do emitente desconhecida: \"%1\".").arg(m_configuracao.Uf));
    // Only letters and digits are kept from the CNPJ, so punctuation is dropped.
    const QString cnpj = QString(pedido.Cnpj).remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z]")));
    // The Id is built by concatenation. For example, state code 35, year "24", CNPJ c, model "55",
    // series "1", and numbers 10 to 12 give "ID3524" + c + "55001000000010000000012". The series
    // is padded to 3 digits and each number to 9, while the serie element itself is left unpadded.
    const QString id = QStringLiteral("ID") + cUF + pedido.Ano.trimmed() + cnpj + pedido.Modelo.trimmed()
                       + pedido.Serie.trimmed().rightJustified(3, '0')
                       + QString::number(pedido.NumeroInicial).rightJustified(9, '0')
                       + QString::number(pedido.NumeroFinal).rightJustified(9, '0');
    xmlNodePtr raiz = nullptr;
    auto doc = nfewebservice::NovaMensagem("inutNFe", "4.00", &raiz);
    xmlNodePtr inf = xmlNewChild(raiz, nullptr, nfewebservice::X("infInut"), nullptr);
    xmlNewProp(inf, nfewebservice::X("Id"), nfewebservice::X(id.toUtf8().constData()));
    nfewebservice::NovoFilho(inf, "tpAmb", m_configuracao.Homologacao ? "2" : "1");
    nfewebservice::NovoFilho(inf, "xServ", QStringLiteral("INUTILIZAR"));
    nfewebservice::NovoFilho(inf, "cUF", cUF);
    nfewebservice::NovoFilho(inf, "ano", pedido.Ano.trimmed());
    nfewebservice::NovoFilho(inf, "CNPJ", cnpj);
    nfewebservice::NovoFilho(inf, "mod", pedido.Modelo.trimmed());
    nfewebservice::NovoFilho(inf, "serie", pedido.Serie.trimmed());
    nfewebservice::NovoFilho(inf, "nNFIni", QString::number(pedido.NumeroInicial));
    nfewebservice::NovoFilho(inf, "nNFFin", QString::number(pedido.NumeroFinal));
    nfewebservice::NovoFilho(inf, "xJust", pedido.Justificativa.trimmed());
    // The message is signed over infInut, with the schema name passed to the signer, and is sent
    // as returned without further checks here.
    TNfeAssinatura assinatura(m_certificado);
    const QByteArray assinado =
        assinatura.Assinar(nfewebservice::Escreve(doc.get()), "infInut", "inutNFe_v4.00.xsd");
    return Chama(Inutilizacao, assinado);
}

// This goes to the state's authority for the configured UF. EnviaEventoNacional is identical
// except that it uses the national address.
TNfeResposta TNfeWebService::EnviaEvento(const QByteArray& envEvento, const char* esquema)
{
    return EnviaEvento(RecepcaoEvento, envEvento, esquema);
}

TNfeResposta TNfeWebService::EnviaEventoNacional(const QByteArray& envEvento, const char* esquema)
{
    return EnviaEvento(RecepcaoEventoNacional, envEvento, esquema);
}

TNfeResposta TNfeWebService::DistribuicaoPorNSU(const QString& cUFAutor, const QString& cnpj, const QString& ultNSU)
{
    // Text that is not a number reads as 0, and negative values are raised to 0. For example,
    // "123" becomes "000000000000123" and "abc" becomes fifteen zeros.
    qint64 numero = ultNSU.trimmed().toLongLong();
    return Distribuicao(cUFAutor, cnpj, "distNSU", "ultNSU", QStringLiteral("%1").arg(qMax<qint64>(numero, 0), 15, 10,
                                                                                          QLatin1Char('0')));
}

TNfeResposta TNfeWebService::DistribuicaoPorChave(const QString& cUFAutor, const QString& cnpj, const QString& chave)
{
    return Distribuicao(cUFAutor, cnpj, "consChNFe", "chNFe", chave.trimmed());
}

// grupo and campo choose the query kind, either by last NSU or by access key. Either way the
// answer goes through the distribution branch of LeResposta.
TNfeResposta TNfeWebService::Distribuicao(const QString& cUFAutor, const QString& cnpj, const char* grupo,
                                          const char* campo, const QString& valor)
{
    using namespace nfewebservice;
    xmlNodePtr raiz = nullptr;
    TDoc doc = NovaMensagem("distDFeInt", "1.01", &raiz);
    NovoFilho(raiz, "tpAmb", m_configuracao.Homologacao ? "2" : "1");
    NovoFilho(raiz, "cUFAutor", cUFAutor.trimmed());
    QString digitos;
    for (QChar c : cnpj)
        if (c.isDigit())
            digitos += c;
    // Only digits are kept, and exactly 11 of them are sent as CPF. Every other count, including
    // zero, is sent as CNPJ and left to schema validation.
    NovoFilho(raiz, digitos.size() == 11 ? "CPF" : "CNPJ", digitos);
    xmlNodePtr consulta = xmlNewChild(raiz, nullptr, X(grupo), nullptr);
    NovoFilho(consulta, campo, valor);
    const QByteArray mensagem = Escreve(doc.get());
    TNfeEsquema::Valida(mensagem, "distDFeInt_v1.01.xsd");
    return Chama(DistribuicaoDFe, mensagem);
}

// Signing precedes the call, and the events are joined only after the authority answers. Results
// that are not registered, or that match no sent event, end with an empty ProcEvento.
TNfeResposta TNfeWebService::EnviaEvento(TServico servico, const QByteArray& envEvento, const char* esquema)
{
    using namespace nfewebservice;
    TNfeAssinatura assinatura(m_certificado);
    const QByteArray assinado = assinatura.Assinar(envEvento, "infEvento", esquema);
    TNfeResposta resposta = Chama(servico, assinado);

    // Each registered event joined to its result, as the authority's procEventoNFe.
    TDoc enviado = Le(assinado);
    xmlNodePtr lote = enviado ? xmlDocGetRootElement(enviado.get()) : nullptr;
    for (TNfeEventoRetorno& retorno : resposta.Eventos) {
        const QByteArray soRetorno = retorno.ProcEvento;
        retorno.ProcEvento.clear();
        if (!retorno.Registrado())
            continue;
        xmlNodePtr evento = nullptr;
        // A sent event matches a result by key and event type only. When a batch holds two events
        // with the same pair, each of their results is joined to the first one.
        for (xmlNodePtr f = lote ? lote->children : nullptr; f && !evento; f = f->next) {
            if (!Nome(f, "evento"))
                continue;
            xmlNodePtr inf = Filho(f, "infEvento");
            if (Texto(inf, "chNFe") == retorno.chNFe && Texto(inf, "tpEvento") == retorno.tpEvento)
                evento = f;
        }
        // A result whose stored retEvento does not parse is left without a proc and is not filed.
        TDoc doRetorno = Le(soRetorno);
        if (!evento || !doRetorno)
            continue;
        xmlNodePtr raiz = nullptr;
        TDoc proc = NovaMensagem("procEventoNFe", "1.00", &raiz);
        xmlAddChild(raiz, xmlDocCopyNode(evento, proc.get(), 1));
        xmlAddChild(raiz, xmlDocCopyNode(xmlDocGetRootElement(doRetorno.get()), proc.get(), 1));
        retorno.ProcEvento = Escreve(proc.get());
    }
    // Filing runs for every NF-e event answer, so a registered cancellation or correction is on
    // disk before the caller sees the answer.
    GravaEventos(resposta);
    return resposta;
}

void TNfeWebService::GravaEventos(const TNfeResposta& resposta) const
{
    for (const TNfeEventoRetorno& retorno : resposta.Eventos) {
        const QString sufixo = nfewebservice::ArquivoDoEvento(retorno.tpEvento);
        // A folder that is not configured turns filing off, without an error.
        if (retorno.ProcEvento.isEmpty() || sufixo.isEmpty() || m_configuracao.PastaXml.isEmpty())
            continue;
        // The key names the file: only the 44 digits the authority's answer may hold.
        static const QRegularExpression chave(QStringLiteral("^[0-9]{44}$"));
        if (!chave.match(retorno.chNFe).hasMatch())
            continue;
        QDir().mkpath(m_configuracao.PastaXml);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so an
        // existing file is never left half-written. Writing again for the same key and type
        // replaces the earlier file.
        QSaveFile arquivo(QDir(m_configuracao.PastaXml).filePath(retorno.chNFe + sufixo));
        // A failure throws at the first file that cannot be written, and files already written for
        // earlier results in the same answer stay on disk.
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(retorno.ProcEvento) != retorno.ProcEvento.size()
            || !arquivo.commit())
            throw EKxError(QStringLiteral("O evento foi registrado pela SEFAZ, mas o arquivo %1 não pôde ser gravado.")
                               .arg(arquivo.fileName()));
    }
}

// The note may be given alone or inside its enviNFe batch; in a batch, only its first NFe child is
// joined. Both inputs are parsed again and copied, so neither buffer is changed.
QByteArray TNfeWebService::MontaNfeProc(const QByteArray& nfeAssinada, const QByteArray& protNFe)
{
    using namespace nfewebservice;
    TDoc nota = Le(nfeAssinada);
    TDoc protocolo = Le(protNFe);
    xmlNodePtr raizNota = nota ? xmlDocGetRootElement(nota.get()) : nullptr;
    if (Nome(raizNota, "enviNFe"))
        raizNota = Filho(raizNota, "NFe");
    if (!Nome(raizNota, "NFe") || !protocolo || !Nome(xmlDocGetRootElement(protocolo.get()), "protNFe"))
        throw EKxError(QStringLiteral("-A nota autorizada e seu protocolo não puderam ser reunidos."));
    xmlNodePtr raiz = nullptr;
    TDoc proc = NovaMensagem("nfeProc", "4.00", &raiz);
    xmlAddChild(raiz, xmlDocCopyNode(raizNota, proc.get(), 1));
    xmlAddChild(raiz, xmlDocCopyNode(xmlDocGetRootElement(protocolo.get()), proc.get(), 1));
    return Escreve(proc.get());
}

// Unlike EnviaLote, only a lone MDFe root is accepted, and it is always wrapped in a new batch.
TNfeResposta TNfeWebService::EnviaLoteMdfe(const QByteArray& mdfeAssinado, const QString& idLote)
{
    using namespace nfewebservice;
    TDoc manifesto = Le(mdfeAssinado);
    xmlNodePtr raizManifesto = manifesto ? xmlDocGetRootElement(manifesto.get()) : nullptr;
    if (!Nome(raizManifesto, "MDFe"))
        throw EKxError(QStringLiteral("-O XML a enviar não é um MDF-e."));
    xmlNodePtr raiz = nullptr;
    TDoc doc = NovaMensagem("enviMDFe", "3.00", &raiz, NsMdfe);
    NovoFilho(raiz, "idLote", idLote);
    xmlAddChild(raiz, xmlDocCopyNode(raizManifesto, doc.get(), 1));
    const QByteArray lote = Escreve(doc.get());
    // MDF-e schemas are named by a path, unlike the bare NF-e schema names used above.
    TNfeEsquema::Valida(lote, "/mdfe/esquemas/enviMDFe_v3.00.xsd");
    return Chama(MdfeRecepcao, lote);
}

TNfeResposta TNfeWebService::ConsultaReciboMdfe(const QString& nRec)
{
    xmlNodePtr raiz = nullptr;
    auto doc = nfewebservice::NovaMensagem("consReciMDFe", "3.00", &raiz, nfewebservice::NsMdfe);
    nfewebservice::NovoFilho(raiz, "tpAmb", m_configuracao.Homologacao ? "2" : "1");
    nfewebservice::NovoFilho(raiz, "nRec", nRec.trimmed());
    TNfeEsquema::Valida(doc.get(), "/mdfe/esquemas/consReciMDFe_v3.00.xsd");
    return Chama(MdfeRetRecepcao, nfewebservice::Escreve(doc.get()));
}

TNfeResposta TNfeWebService::ConsultaChaveMdfe(const QString& chave)
{
    xmlNodePtr raiz = nullptr;
    auto doc = nfewebservice::NovaMensagem("consSitMDFe", "3.00", &raiz, nfewebservice::NsMdfe);
    nfewebservice::NovoFilho(raiz, "tpAmb", m_configuracao.Homologacao ? "2" : "1");
    nfewebservice::NovoFilho(raiz, "xServ", QStringLiteral("CONSULTAR"));
    nfewebservice::NovoFilho(raiz, "chMDFe", chave.trimmed());
    TNfeEsquema::Valida(doc.get(), "/mdfe/esquemas/consSitMDFe_v3.00.xsd");
    return Chama(MdfeConsulta, nfewebservice::Escreve(doc.get()));
}

// No proc is assembled and nothing is filed for MDF-e events. The result is the single
// retEventoMDFe entry that LeResposta builds.
TNfeResposta TNfeWebService::EnviaEventoMdfe(const QByteArray& eventoMDFe)
{
    TNfeAssinatura assinatura(m_certificado);
    const QByteArray assinado =
        assinatura.Assinar(eventoMDFe, "infEvento", "/mdfe/esquemas/eventoMDFe_v3.00.xsd");
    return Chama(MdfeRecepcaoEvento, assinado);
}

// The lookup ignores the UF and, unlike Endereco, has no file or HTTPS check. A missing file reads
// as empty and ends in the same error as a missing key.
QString TNfeWebService::EnderecoQrCodeMdfe() const
{
    const QString arquivo = m_configuracao.ArquivoServidores.isEmpty()
                                ? QStringLiteral(":/nfe/servidores/nfeServidores.ini")
                                : m_configuracao.ArquivoServidores;
    QSettings ini(arquivo, QSettings::IniFormat);
    const QString ambiente = m_configuracao.Homologacao ? QStringLiteral("Homologacao") : QStringLiteral("Producao");
    const QString endereco = ini.value(QStringLiteral("MDFe-") + ambiente + QStringLiteral("/QRCode")).toString();
    if (endereco.isEmpty())
        throw EKxError(QStringLiteral("-Não há endereço do QR Code do MDF-e no ambiente de %1.")
                           .arg(m_configuracao.Homologacao ? QStringLiteral("homologação") : QStringLiteral("produção")));
    return endereco;
}

// The joined document is checked against the mdfeProc schema before it is returned, so a
// mismatched pair throws rather than yielding a file.
QByteArray TNfeWebService::MontaMdfeProc(const QByteArray& mdfeAssinado, const QByteArray& protMDFe)
{
    using namespace nfewebservice;
    TDoc manifesto = Le(mdfeAssinado);
    TDoc protocolo = Le(protMDFe);
    xmlNodePtr raizManifesto = manifesto ? xmlDocGetRootElement(manifesto.get()) : nullptr;
    if (!Nome(raizManifesto, "MDFe") || !protocolo || !Nome(xmlDocGetRootElement(protocolo.get()), "protMDFe"))
        throw EKxError(QStringLiteral("-O MDF-e autorizado e seu protocolo não puderam ser reunidos."));
    xmlNodePtr raiz = nullptr;
    TDoc proc = NovaMensagem("mdfeProc", "3.00", &raiz, NsMdfe);
    xmlAddChild(raiz, xmlDocCopyNode(raizManifesto, proc.get(), 1));
    xmlAddChild(raiz, xmlDocCopyNode(xmlDocGetRootElement(protocolo.get()), proc.get(), 1));
    TNfeEsquema::Valida(proc.get(), "/mdfe/esquemas/procMDFe_v3.00.xsd");
    return Escreve(proc.get());
}
