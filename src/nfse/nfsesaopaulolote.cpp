#include "nfsesaopaulolote.h"

#include "certificadoa1.h"

#include "kxexception.h"
#include "kxtextutils.h"

#include <QDate>
#include <QStringList>
#include <QXmlStreamWriter>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <openssl/evp.h>

#include <memory>

const char* const TNFSeSaoPauloLote::Namespace = "http://www.prefeitura.sp.gov.br/nfe";

namespace nfsesaopaulolote {

using TValores = QHash<QString, QString>;

// The city's IBGE code: a place of service there is taxed there.
const QString kSaoPaulo = QStringLiteral("3550308");

// Keys of the batch the model maps. Kept for the batch and left out of the
// message: the sending method (always the web service), the lote's base
// (the city's header has no such element), the quantity (counted here) and
// the RPS identifier (the city's RPS has no identifier attribute).
const char* const kChavesLote[] = {"CpfCnpjRemetente", "transacao", "DataInicio", "DataFim", "Versao", "MetodoEnvio",
                                   "ValorTotalServicos", "ValorTotalDeducoes", "ValorTotalBaseCalculo", "QtdRPS"};
const char* const kChavesRps[] = {
    "IdRps", "InscricaoMunicipalPrestador", "SerieRPS", "NumeroRPS", "TipoRPS", "DataEmissao", "SituacaoNota",
    "TipoTributacao", "ValorServicos", "ValorDeducoes", "ValorPis", "ValorCofins", "ValorInss", "ValorIr", "ValorCsll",
    "CodigoItemListaServico", "AliquotaISS", "ISSRetido", "CpfCnpjTomador", "InscricaoMunicipalTomador",
    "InscricaoEstadualTomador", "RazaoSocialTomador", "TipoLogradouroTomador", "EnderecoTomador", "NumeroTomador",
    "ComplementoTomador", "BairroTomador", "CodigoCidadeTomador", "UFTomador", "CEPTomador", "EmailTomador",
    "DiscriminacaoServico", "CodigoCidadePrestacao"};

template <size_t N>
bool Contem(const char* const (&chaves)[N], const QString& chave)
{
    for (const char* c : chaves) {
        if (chave.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

template <size_t N>
void Confere(const TValores& valores, const char* const (&chaves)[N], const QString& cidade)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        if (!Contem(chaves, it.key()))
            throw EKxError(QStringLiteral("-A chave \"%1\" do lote não é conhecida no padrão de %2.").arg(it.key(), cidade));
    }
}

QString Valor(const TValores& v, const char* chave)
{
    return v.value(QString::fromLatin1(chave).toUpper()).trimmed();
}

// The batch writes the RPS type, status and taxation in the codes of the
// ABRASF table (type 1 RPS, 2 mixed note, 3 coupon; status 1 normal, 2
// cancelled; taxation 6 inside the city, 7 outside); the city takes letters.
QString TipoRps(const QString& valor)
{
    if (valor == QLatin1String("1"))
        return QStringLiteral("RPS");
    if (valor == QLatin1String("2"))
        return QStringLiteral("RPS-M");
    if (valor == QLatin1String("3"))
        return QStringLiteral("RPS-C");
    return valor;
}

QString Status(const QString& valor)
{
    if (valor == QLatin1String("1"))
        return QStringLiteral("N");
    if (valor == QLatin1String("2"))
        return QStringLiteral("C");
    return valor;
}

// "T" taxed in São Paulo, "F" taxed outside (manual, item 4.3.2, table of
// the RPS signature, field 5). A place of service in São Paulo itself is
// taxed there, whatever code the batch gives.
QString Tributacao(const QString& valor, const QString& cidadePrestacao)
{
    if (valor == QLatin1String("6"))
        return QStringLiteral("T");
    if (valor == QLatin1String("7"))
        return cidadePrestacao == kSaoPaulo ? QStringLiteral("T") : QStringLiteral("F");
    return valor;
}

// The ISS rate: the batch gives it in percent (5.00), the city as a fraction
// with up to four decimals (0.05).
QString Aliquota(const QString& valor, const QString& cidade)
{
    if (valor.isEmpty())
        return {};
    bool ok = false;
    const double percentual = valor.toDouble(&ok);
    if (!ok || percentual < 0)
        throw EKxError(QStringLiteral("-A alíquota do ISS \"%1\" do lote de %2 não é um número.").arg(valor, cidade));
    QString texto = QString::number(qRound64(percentual * 100.0) / 10000.0, 'f', 4);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto;
}

QString Numero(const QString& valor, const char* campo, const QString& cidade)
{
    const QString digitos = OnlyDigits(valor);
    if (valor.isEmpty())
        return {};
    if (digitos.isEmpty() || digitos.size() > 12)
        throw EKxError(QStringLiteral("-O %1 \"%2\" do lote de %3 não é um número.").arg(QString::fromUtf8(campo), valor, cidade));
    return QString::number(digitos.toLongLong());
}

// The city's municipal registration (CCM): 8 digits, zeros on the left.
QString Ccm(const QString& valor)
{
    const QString digitos = OnlyDigits(valor);
    return digitos.isEmpty() ? QString() : digitos.rightJustified(8, QLatin1Char('0'));
}

class TEscritor {
public:
    explicit TEscritor(QByteArray* destino) : m_w(destino) {}
    QXmlStreamWriter& W() { return m_w; }

    void Elemento(const char* nome, const QString& valor)
    {
        if (!valor.isEmpty())
            m_w.writeTextElement(QLatin1String(nome), valor);
    }
    void CpfCnpj(const char* grupo, const QString& valor, const char* quem, const QString& cidade)
    {
        const QString digitos = OnlyDigits(valor);
        if (digitos.isEmpty())
            return;
        if (digitos.size() != 11 && digitos.size() != 14)
            throw EKxError(QStringLiteral("-O CPF/CNPJ %1 \"%2\" do lote de %3 não tem 11 nem 14 dígitos.")
                               .arg(QLatin1String(quem), valor, cidade));
        m_w.writeStartElement(QLatin1String(grupo));
        m_w.writeTextElement(digitos.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), digitos);
        m_w.writeEndElement();
    }

private:
    QXmlStreamWriter m_w;
};

// ----- the RPS signature

using TDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

bool Nome(xmlNodePtr no, const char* nome)
{
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome));
}

xmlNodePtr Filho(xmlNodePtr pai, const char* nome)
{
    for (xmlNodePtr f = pai ? pai->children : nullptr; f; f = f->next) {
        if (Nome(f, nome))
            return f;
    }
    return nullptr;
}

QString Texto(xmlNodePtr no)
{
    if (!no)
        return {};
    xmlChar* texto = xmlNodeGetContent(no);
    const QString valor = texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed() : QString();
    xmlFree(texto);
    return valor;
}

// An amount as the city writes it ("205.5", "0.00", "20500") in whole
// cents, 15 digits.
QString Centavos(const QString& valor, const char* campo)
{
    const qsizetype ponto = valor.indexOf(QLatin1Char('.'));
    const QString inteiros = ponto < 0 ? valor : valor.left(ponto);
    const QString fracao = ponto < 0 ? QString() : valor.mid(ponto + 1);
    bool ok = !inteiros.isEmpty() && fracao.size() <= 2;
    for (QChar c : inteiros + fracao)
        ok = ok && c.isDigit();
    if (!ok)
        throw EKxError(QStringLiteral("-O valor \"%1\" (%2) do RPS não pode ser assinado.").arg(valor, QLatin1String(campo)));
    QString centavos = inteiros + fracao.leftJustified(2, QLatin1Char('0'));
    while (centavos.size() > 1 && centavos.startsWith(QLatin1Char('0')))
        centavos.remove(0, 1);
    if (centavos.size() > 15)
        throw EKxError(QStringLiteral("-O valor \"%1\" (%2) do RPS não cabe nas 15 posições da assinatura.").arg(valor, QLatin1String(campo)));
    return centavos.rightJustified(15, QLatin1Char('0'));
}

// Indicator (1 CPF, 2 CNPJ, 3 none) and the 14 digits of a CPFCNPJ group.
QString IndicadorCpfCnpj(xmlNodePtr grupo)
{
    if (xmlNodePtr cpf = Filho(grupo, "CPF"))
        return QStringLiteral("1") + Texto(cpf).rightJustified(14, QLatin1Char('0'));
    if (xmlNodePtr cnpj = Filho(grupo, "CNPJ"))
        return QStringLiteral("2") + Texto(cnpj).rightJustified(14, QLatin1Char('0'));
    return QStringLiteral("3") + QString(14, QLatin1Char('0'));
}

QByteArray Cadeia(xmlNodePtr rps)
{
    const auto exige = [](xmlNodePtr no, const char* nome) {
        const QString valor = Texto(no);
        if (valor.isEmpty())
            throw EKxError(QStringLiteral("-Falta %1 no RPS: a assinatura do RPS não pode ser montada.").arg(QLatin1String(nome)));
        return valor;
    };
    xmlNodePtr chave = Filho(rps, "ChaveRPS");
    QString cadeia = exige(Filho(chave, "InscricaoPrestador"), "InscricaoPrestador").rightJustified(8, QLatin1Char('0'));
    cadeia += Texto(Filho(chave, "SerieRPS")).leftJustified(5, QLatin1Char(' '));
    cadeia += exige(Filho(chave, "NumeroRPS"), "NumeroRPS").rightJustified(12, QLatin1Char('0'));
    const QDate data = QDate::fromString(exige(Filho(rps, "DataEmissao"), "DataEmissao"), Qt::ISODate);
    if (!data.isValid())
        throw EKxError(QStringLiteral("-A data de emissão do RPS não é uma data: a assinatura não pode ser montada."));
    cadeia += data.toString(QStringLiteral("yyyyMMdd"));
    cadeia += exige(Filho(rps, "TributacaoRPS"), "TributacaoRPS").left(1);
    cadeia += exige(Filho(rps, "StatusRPS"), "StatusRPS").left(1);
    const QString retido = exige(Filho(rps, "ISSRetido"), "ISSRetido");
    cadeia += retido == QLatin1String("true") || retido == QLatin1String("1") ? QLatin1Char('S') : QLatin1Char('N');
    cadeia += Centavos(exige(Filho(rps, "ValorServicos"), "ValorServicos"), "ValorServicos");
    cadeia += Centavos(exige(Filho(rps, "ValorDeducoes"), "ValorDeducoes"), "ValorDeducoes");
    cadeia += exige(Filho(rps, "CodigoServico"), "CodigoServico").rightJustified(5, QLatin1Char('0'));
    cadeia += IndicadorCpfCnpj(Filho(rps, "CPFCNPJTomador"));
    // The intermediary's part only when there is one (manual, item 4.3.2).
    if (xmlNodePtr intermediario = Filho(rps, "CPFCNPJIntermediario")) {
        cadeia += IndicadorCpfCnpj(intermediario);
        const QString retidoIntermediario = Texto(Filho(rps, "ISSRetidoIntermediario"));
        cadeia += retidoIntermediario == QLatin1String("true") || retidoIntermediario == QLatin1String("1") ? QLatin1Char('S')
                                                                                                          : QLatin1Char('N');
    }
    for (QChar c : cadeia) {
        if (c.unicode() > 127)
            throw EKxError(QStringLiteral("-A série do RPS \"%1\" tem caracteres fora do ASCII: a assinatura do RPS não "
                                          "pode ser montada.")
                               .arg(Texto(Filho(chave, "SerieRPS"))));
    }
    return cadeia.toLatin1();
}

QByteArray AssinaRsaSha1(const QByteArray& dados, const TCertificadoA1& certificado)
{
    if (!certificado.Carregado())
        throw EKxError(QStringLiteral("-Nenhum certificado A1 foi carregado para assinar."));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t tamanho = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, certificado.Chave()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(dados.constData()),
                          size_t(dados.size())) != 1)
        throw EKxError(QStringLiteral("-Não foi possível assinar o RPS com o certificado."));
    QByteArray assinatura(qsizetype(tamanho), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size())) != 1)
        throw EKxError(QStringLiteral("-Não foi possível assinar o RPS com o certificado."));
    assinatura.resize(qsizetype(tamanho));
    return assinatura;
}

TDoc LeXml(const QByteArray& xml)
{
    TDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
             &xmlFreeDoc);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw EKxError(QStringLiteral("-O XML do lote está malformado."));
    return doc;
}

} // namespace nfsesaopaulolote

bool TNFSeSaoPauloLote::Chave(const QString& chave, bool rps)
{
    return rps ? nfsesaopaulolote::Contem(nfsesaopaulolote::kChavesRps, chave)
               : nfsesaopaulolote::Contem(nfsesaopaulolote::kChavesLote, chave);
}

QByteArray TNFSeSaoPauloLote::Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                                   const QString& cidade)
{
    using namespace nfsesaopaulolote;
    Confere(lote, kChavesLote, cidade);
    Confere(rps, kChavesRps, cidade);
    if (rps.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 não tem RPS.").arg(cidade));
    const QString versao = Valor(lote, "Versao");
    if (!versao.isEmpty() && versao != QLatin1String("1"))
        throw EKxError(QStringLiteral("-O lote de %1 pede a versão %2 do padrão; o sistema escreve a versão 1.").arg(cidade, versao));

    QByteArray xml;
    TEscritor e(&xml);
    QXmlStreamWriter& w = e.W();
    w.writeStartDocument(QStringLiteral("1.0"));
    // The message's root is in the city's namespace; its children are not
    // (the schemas leave elementFormDefault unqualified).
    w.writeNamespace(QString::fromLatin1(Namespace), QStringLiteral("p1"));
    w.writeStartElement(QString::fromLatin1(Namespace), QStringLiteral("PedidoEnvioLoteRPS"));
    w.writeStartElement(QStringLiteral("Cabecalho"));
    w.writeAttribute(QStringLiteral("Versao"), QStringLiteral("1"));
    e.CpfCnpj("CPFCNPJRemetente", Valor(lote, "CpfCnpjRemetente"), "do remetente", cidade);
    e.Elemento("transacao", Valor(lote, "transacao").toLower());
    e.Elemento("dtInicio", Valor(lote, "DataInicio"));
    e.Elemento("dtFim", Valor(lote, "DataFim"));
    e.Elemento("QtdRPS", QStringLiteral("1"));
    e.Elemento("ValorTotalServicos", Valor(lote, "ValorTotalServicos"));
    e.Elemento("ValorTotalDeducoes", Valor(lote, "ValorTotalDeducoes"));
    w.writeEndElement();

    const QString prestacao = OnlyDigits(Valor(rps, "CodigoCidadePrestacao"));
    const QString cidadeTomador = OnlyDigits(Valor(rps, "CodigoCidadeTomador"));
    w.writeStartElement(QStringLiteral("RPS"));
    w.writeTextElement(QStringLiteral("Assinatura"), QString());
    w.writeStartElement(QStringLiteral("ChaveRPS"));
    e.Elemento("InscricaoPrestador", Ccm(Valor(rps, "InscricaoMunicipalPrestador")));
    e.Elemento("SerieRPS", Valor(rps, "SerieRPS"));
    e.Elemento("NumeroRPS", Numero(Valor(rps, "NumeroRPS"), "número do RPS", cidade));
    w.writeEndElement();
    e.Elemento("TipoRPS", TipoRps(Valor(rps, "TipoRPS")));
    e.Elemento("DataEmissao", Valor(rps, "DataEmissao").left(10));
    e.Elemento("StatusRPS", Status(Valor(rps, "SituacaoNota")));
    e.Elemento("TributacaoRPS", Tributacao(Valor(rps, "TipoTributacao"), prestacao));
    e.Elemento("ValorServicos", Valor(rps, "ValorServicos"));
    e.Elemento("ValorDeducoes", Valor(rps, "ValorDeducoes"));
    e.Elemento("ValorPIS", Valor(rps, "ValorPis"));
    e.Elemento("ValorCOFINS", Valor(rps, "ValorCofins"));
    e.Elemento("ValorINSS", Valor(rps, "ValorInss"));
    e.Elemento("ValorIR", Valor(rps, "ValorIr"));
    e.Elemento("ValorCSLL", Valor(rps, "ValorCsll"));
    e.Elemento("CodigoServico", Numero(Valor(rps, "CodigoItemListaServico"), "código do serviço", cidade));
    e.Elemento("AliquotaServicos", Aliquota(Valor(rps, "AliquotaISS"), cidade));
    e.Elemento("ISSRetido", Valor(rps, "ISSRetido").toLower());
    const QString tomador = OnlyDigits(Valor(rps, "CpfCnpjTomador"));
    e.CpfCnpj("CPFCNPJTomador", Valor(rps, "CpfCnpjTomador"), "do tomador", cidade);
    // Only a taker established in São Paulo has a CCM, and only with its
    // CPF/CNPJ (manual, tpRPS, InscricaoMunicipalTomador).
    if (cidadeTomador == kSaoPaulo && !tomador.isEmpty())
        e.Elemento("InscricaoMunicipalTomador", Ccm(Valor(rps, "InscricaoMunicipalTomador")));
    e.Elemento("InscricaoEstadualTomador", OnlyDigits(Valor(rps, "InscricaoEstadualTomador")));
    e.Elemento("RazaoSocialTomador", Valor(rps, "RazaoSocialTomador"));
    const QStringList endereco{Valor(rps, "TipoLogradouroTomador"), Valor(rps, "EnderecoTomador"),
                               Valor(rps, "NumeroTomador"),         Valor(rps, "ComplementoTomador"),
                               Valor(rps, "BairroTomador"),         cidadeTomador,
                               Valor(rps, "UFTomador"),             OnlyDigits(Valor(rps, "CEPTomador"))};
    if (!endereco.join(QString()).isEmpty()) {
        static const char* const nomes[] = {"TipoLogradouro", "Logradouro", "NumeroEndereco", "ComplementoEndereco",
                                            "Bairro",         "Cidade",     "UF",             "CEP"};
        w.writeStartElement(QStringLiteral("EnderecoTomador"));
        for (int i = 0; i < endereco.size(); ++i)
            e.Elemento(nomes[i], endereco.at(i));
        w.writeEndElement();
    }
    e.Elemento("EmailTomador", Valor(rps, "EmailTomador"));
    e.Elemento("Discriminacao", Valor(rps, "DiscriminacaoServico"));
    e.Elemento("MunicipioPrestacao", prestacao);
    w.writeEndElement();  // RPS
    w.writeEndElement();  // PedidoEnvioLoteRPS
    w.writeEndDocument();
    return xml;
}

QByteArray TNFSeSaoPauloLote::CadeiaAssinatura(const QByteArray& rps)
{
    const nfsesaopaulolote::TDoc doc = nfsesaopaulolote::LeXml(rps);
    return nfsesaopaulolote::Cadeia(xmlDocGetRootElement(doc.get()));
}

QByteArray TNFSeSaoPauloLote::AssinaRps(const QByteArray& lote, const TCertificadoA1& certificado)
{
    using namespace nfsesaopaulolote;
    const TDoc doc = LeXml(lote);
    int assinados = 0;
    for (xmlNodePtr rps = xmlDocGetRootElement(doc.get())->children; rps; rps = rps->next) {
        if (!Nome(rps, "RPS"))
            continue;
        xmlNodePtr assinatura = Filho(rps, "Assinatura");
        if (!assinatura)
            throw EKxError(QStringLiteral("-O RPS do lote não tem o elemento Assinatura."));
        const QByteArray base64 = AssinaRsaSha1(Cadeia(rps), certificado).toBase64();
        xmlNodeSetContent(assinatura, reinterpret_cast<const xmlChar*>(base64.constData()));
        ++assinados;
    }
    if (assinados == 0)
        throw EKxError(QStringLiteral("-O lote não tem RPS a assinar."));
    xmlChar* memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc.get(), &memoria, &tamanho, "UTF-8");
    if (!memoria)
        throw EKxError(QStringLiteral("Não foi possível escrever o lote assinado."));
    QByteArray assinado(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return assinado;
}

QByteArray TNFSeSaoPauloLote::PedidoConsultaLote(const QString& cpfCnpjRemetente, const QString& numeroLote)
{
    using namespace nfsesaopaulolote;
    const QString lote = OnlyDigits(numeroLote);
    if (lote.isEmpty() || lote != numeroLote.trimmed() || lote.size() > 12)
        throw EKxError(QStringLiteral("-O protocolo \"%1\" não é um número de lote da prefeitura de São Paulo.").arg(numeroLote));
    QByteArray xml;
    TEscritor e(&xml);
    QXmlStreamWriter& w = e.W();
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeNamespace(QString::fromLatin1(Namespace), QStringLiteral("p1"));
    w.writeStartElement(QString::fromLatin1(Namespace), QStringLiteral("PedidoConsultaLote"));
    w.writeStartElement(QStringLiteral("Cabecalho"));
    w.writeAttribute(QStringLiteral("Versao"), QStringLiteral("1"));
    e.CpfCnpj("CPFCNPJRemetente", cpfCnpjRemetente, "do remetente", QStringLiteral("São Paulo"));
    e.Elemento("NumeroLote", QString::number(lote.toLongLong()));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}
