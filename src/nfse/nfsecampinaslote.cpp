/*
 * Writes Campinas' ReqEnvioLoteRPS from three groups of batch values (lote header, one RPS, its
 * service items) and the ReqConsultaLote request for a lote number. Lote checks every key against
 * the lists the model maps, checks the counts, and writes the XML with QXmlStreamWriter, leaving
 * Assinatura empty. It then parses that XML with libxml2, builds the 94-character signature string
 * from the RPS as written, and stores its SHA-1 hex in Assinatura. The field helpers normalise a
 * value or refuse it with an EKxError worded for the user.
 */
#include "nfsecampinaslote.h"

#include "kxexception.h"
#include "kxtextutils.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamWriter>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

// Declared with prefix ns1 on each request's root only.
const char* const TNFSeCampinasLote::Namespace = "http://localhost:8080/WsNFe2/lote";
// Compared by numeric value with the taker's city, so "0006291" counts as this city.
const char* const TNFSeCampinasLote::CodCidade = "6291";

namespace nfsecampinaslote {

using TValores = QHash<QString, QString>;

// Keys of the batch the model maps, by group.
const char* const kChavesLote[] = {"IdLote", "CodCidade", "CPFCNPJRemetente", "RazaoSocialRemetente", "transacao",
                                   "dtInicio", "dtFim", "QtdRPS", "ValorTotalServicos", "ValorTotalDeducoes", "Versao",
                                   "MetodoEnvio"};
// Keys accepted in the RPS group. ComplementoEnderecoTomador and MotCancelamento are written only
// when filled.
const char* const kChavesRps[] = {
    "IdRPS", "InscricaoMunicipalPrestador", "RazaoSocialPrestador", "TipoRPS", "SerieRPS", "NumeroRPS",
    "DataEmissaoRPS", "SituacaoRPS", "SeriePrestacao", "InscricaoMunicipalTomador", "CPFCNPJTomador",
    "RazaoSocialTomador", "TipoLogradouroTomador", "LogradouroTomador", "NumeroEnderecoTomador",
    "ComplementoEnderecoTomador", "TipoBairroTomador", "BairroTomador", "CidadeTomador", "CidadeTomadorDescricao",
    "CEPTomador", "EmailTomador", "CodigoAtividade", "AliquotaAtividade", "TipoRecolhimento", "MunicipioPrestacao",
    "MunicipioPrestacaoDescricao", "Operacao", "Tributacao", "ValorPIS", "ValorCOFINS", "ValorINSS", "ValorIR",
    "ValorCSLL", "AliquotaPIS", "AliquotaCOFINS", "AliquotaINSS", "AliquotaIR", "AliquotaCSLL", "DescricaoRPS",
    "DDDPrestador", "TelefonePrestador", "DDDTomador", "TelefoneTomador", "MotCancelamento"};
// Tributavel is optional in each item and written only when filled.
const char* const kChavesServico[] = {"DiscriminacaoServico", "Quantidade", "ValorUnitario", "ValorTotal", "Tributavel"};

// The elements of the RPS after the tomador's e-mail that the batch gives as
// they go, in the schema's order (tpRPS).
const char* const kRpsValores[] = {"CodigoAtividade", "AliquotaAtividade", "TipoRecolhimento", "MunicipioPrestacao",
                                   "MunicipioPrestacaoDescricao", "Operacao", "Tributacao", "ValorPIS", "ValorCOFINS",
                                   "ValorINSS", "ValorIR", "ValorCSLL", "AliquotaPIS", "AliquotaCOFINS", "AliquotaINSS",
                                   "AliquotaIR", "AliquotaCSLL", "DescricaoRPS"};

// Throws at the first key of valores that matches none of chaves, ignoring case. An empty hash
// passes, and values are not looked at.
template <size_t N>
void Confere(const TValores& valores, const char* const (&chaves)[N], const QString& cidade)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        bool mapeada = false;
        for (const char* c : chaves)
            mapeada = mapeada || it.key().compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
        if (!mapeada)
            throw EKxError(QStringLiteral("-A chave \"%1\" do lote não é conhecida no padrão de %2.").arg(it.key(), cidade));
    }
}

QString Valor(const TValores& v, const char* chave)
{
    // Looks the key up in upper case only, so the groups must hold upper-case keys: Confere
    // accepts any case, but another case reads here as empty. A missing key gives an empty string,
    // and values come back trimmed.
    return v.value(QString::fromLatin1(chave).toUpper()).trimmed();
}

// The manual (item 3.2) takes CPF and CNPJ as 11 or 14 digits, unformatted.
QString CpfCnpj(const QString& valor, const char* quem, const QString& cidade)
{
    // Punctuation is stripped first, so "12.345.678/0001-90" gives 14 digits and passes, while 12
    // digits throw.
    const QString digitos = OnlyDigits(valor);
    if (digitos.size() != 11 && digitos.size() != 14)
        throw EKxError(QStringLiteral("-O CPF/CNPJ %1 \"%2\" do lote de %3 não tem 11 nem 14 dígitos.")
                           .arg(QLatin1String(quem), valor, cidade));
    return digitos;
}

QString Numero(const QString& valor, const char* campo, const QString& cidade)
{
    const QString digitos = OnlyDigits(valor);
    // Unlike CpfCnpj, any non-digit refuses the value, as do an empty value and more than 12
    // digits. Leading zeros are dropped: "000123" -> "123".
    if (digitos.isEmpty() || digitos != valor || digitos.size() > 12)
        throw EKxError(QStringLiteral("-O %1 \"%2\" do lote de %3 não é um número.").arg(QString::fromUtf8(campo), valor, cidade));
    return QString::number(digitos.toLongLong());
}

// Campinas' municipal registration, as the manual's annex 03 gives it: 9
// digits, zeros on the left.
QString Inscricao(const QString& valor)
{
    const QString digitos = OnlyDigits(valor);
    // An empty registration stays empty, and a longer one keeps all its digits: "1234-5" ->
    // "000012345".
    return digitos.isEmpty() ? QString() : digitos.rightJustified(9, QLatin1Char('0'));
}

// The texts the manual asks "-" for when there is none.
QString OuTraco(const QString& valor)
{
    return valor.isEmpty() ? QStringLiteral("-") : valor;
}

// Several addresses separated by ";" (manual, EmailTomador).
QString Emails(const QString& valor)
{
    static const QRegularExpression separador(QStringLiteral("[;,\\s]+"));
    // Splits on semicolons, commas or whitespace and joins with ";", so "a, b" -> "a;b". No
    // address gives "-".
    const QStringList emails = valor.split(separador, Qt::SkipEmptyParts);
    return emails.isEmpty() ? QStringLiteral("-") : emails.join(QLatin1Char(';'));
}

// The phone groups: the city takes a DDD of up to 3 digits and a number of up
// to 8; both are optional in the manual, so a number that does not fit goes
// empty rather than refusing the note.
QString Digitos(const QString& valor, int maximo)
{
    const QString digitos = OnlyDigits(valor);
    // Non-digits go before the count, so "(19)" -> "19" fits a DDD, while a 9-digit number goes
    // empty.
    return digitos.size() > maximo ? QString() : digitos;
}

// An amount as the batch or the city writes it ("400.00", "98", "0") in whole
// cents, 15 digits.
QString Centavos(const QString& valor, const char* campo)
{
    // Splits at the first point. The integer part must be non-empty and every character a digit,
    // with at most two decimals, so signs, commas, ".5" and "1.234" all throw.
    const qsizetype ponto = valor.indexOf(QLatin1Char('.'));
    const QString inteiros = ponto < 0 ? valor : valor.left(ponto);
    const QString fracao = ponto < 0 ? QString() : valor.mid(ponto + 1);
    bool ok = !inteiros.isEmpty() && fracao.size() <= 2;
    for (QChar c : inteiros + fracao)
        ok = ok && c.isDigit();
    if (!ok)
        throw EKxError(QStringLiteral("-O valor \"%1\" (%2) do RPS não pode ser assinado.").arg(valor, QLatin1String(campo)));
    // Pads the fraction to two digits and drops leading zeros except the last: "400.00" ->
    // "40000", "98" -> "9800", "1.5" -> "150", "0" -> "000" -> "0".
    QString centavos = inteiros + fracao.leftJustified(2, QLatin1Char('0'));
    while (centavos.size() > 1 && centavos.startsWith(QLatin1Char('0')))
        centavos.remove(0, 1);
    // Checked after the zeros are removed, so only significant digits count against the 15.
    if (centavos.size() > 15)
        throw EKxError(QStringLiteral("-O valor \"%1\" (%2) do RPS não cabe nas 15 posições da assinatura.")
                           .arg(valor, QLatin1String(campo)));
    return centavos;
}

// ----- reading an RPS element for its Assinatura

using TDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

bool Nome(xmlNodePtr no, const char* nome)
{
    // Null-safe, and true only for an element of exactly that name, so text and comment nodes
    // never match.
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome));
}

xmlNodePtr Filho(xmlNodePtr pai, const char* nome)
{
    // Returns the first child element with that name. A null parent gives null, which lets calls
    // chain as Filho(Filho(...)).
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
    // Gives the node's whole text content, descendants' text included, trimmed. A null node or no
    // content gives an empty string.
    xmlChar* texto = xmlNodeGetContent(no);
    const QString valor = texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed() : QString();
    xmlFree(texto);
    return valor;
}

// Item 4.1, "Assinatura": registration (11, zeros left), RPS series (5,
// blanks right), RPS number (12, zeros left), emission date yyyyMMdd,
// taxation (2, blanks right), RPS status, "N" for a tax to collect ("A") else
// "S", service value less deductions (15, cents), deductions (15, cents),
// activity code (10, zeros left), taker's CPF/CNPJ (14, zeros left).
QByteArray Cadeia(xmlNodePtr rps)
{
    // Returns a required child's text, throwing and naming the element when it is absent or empty.
    const auto exige = [rps](const char* nome) {
        const QString valor = Texto(Filho(rps, nome));
        if (valor.isEmpty())
            throw EKxError(QStringLiteral("-Falta %1 no RPS: a assinatura do RPS não pode ser montada.").arg(QLatin1String(nome)));
        return valor;
    };
    // Sums every Item's ValorTotal in cents, e.g. 400.00 and 98 give 40000 + 9800 = 49800.
    // xmlNextElementSibling skips text nodes, and the name check skips siblings of other names.
    qint64 servicos = 0;
    for (xmlNodePtr item = Filho(Filho(rps, "Itens"), "Item"); item; item = xmlNextElementSibling(item)) {
        if (Nome(item, "Item"))
            servicos += Centavos(Texto(Filho(item, "ValorTotal")), "ValorTotal").toLongLong();
    }
    // Deducao elements are summed the same way. The XML that Lote writes has no Deducoes, so there
    // this stays 0.
    qint64 deducoes = 0;
    for (xmlNodePtr d = Filho(Filho(rps, "Deducoes"), "Deducao"); d; d = xmlNextElementSibling(d)) {
        if (Nome(d, "Deducao"))
            deducoes += Centavos(Texto(Filho(d, "ValorDeduzir")), "ValorDeduzir").toLongLong();
    }
    // Refused because the first amount, services less deductions, would be negative.
    if (deducoes > servicos)
        throw EKxError(QStringLiteral("-As deduções do RPS passam do valor dos serviços: a assinatura do RPS não pode ser "
                                      "montada."));
    // Only the first 10 characters are parsed, as an ISO date, so a time written after the date
    // does not matter.
    const QDate data = QDate::fromString(exige("DataEmissaoRPS").left(10), Qt::ISODate);
    if (!data.isValid())
        throw EKxError(QStringLiteral("-A data de emissão do RPS não é uma data: a assinatura não pode ser montada."));
    // Each piece is padded but never cut, so an oversized field lengthens the string and the size
    // check catches it. The widths add up to 94 with a one-character SituacaoRPS.
    QString cadeia = exige("InscricaoMunicipalPrestador").rightJustified(11, QLatin1Char('0'));
    cadeia += exige("SerieRPS").leftJustified(5, QLatin1Char(' '));
    cadeia += exige("NumeroRPS").rightJustified(12, QLatin1Char('0'));
    cadeia += data.toString(QStringLiteral("yyyyMMdd"));
    cadeia += exige("Tributacao").leftJustified(2, QLatin1Char(' '));
    cadeia += exige("SituacaoRPS");
    cadeia += exige("TipoRecolhimento") == QLatin1String("A") ? QLatin1Char('N') : QLatin1Char('S');
    // With 49800 cents of services and no deductions this writes "000000000049800", then fifteen
    // zeros.
    cadeia += QString::number(servicos - deducoes).rightJustified(15, QLatin1Char('0'));
    cadeia += QString::number(deducoes).rightJustified(15, QLatin1Char('0'));
    cadeia += exige("CodigoAtividade").rightJustified(10, QLatin1Char('0'));
    cadeia += exige("CPFCNPJTomador").rightJustified(14, QLatin1Char('0'));
    if (cadeia.size() != 94)
        throw EKxError(QStringLiteral("-Um campo do RPS passa do tamanho da assinatura do RPS (%1 posições em vez de 94).")
                           .arg(cadeia.size()));
    // Any character past ASCII throws, so the Latin-1 bytes returned are plain ASCII.
    for (QChar c : cadeia) {
        if (c.unicode() > 127)
            throw EKxError(QStringLiteral("-O RPS tem caracteres fora do ASCII nos campos da assinatura."));
    }
    return cadeia.toLatin1();
}

TDoc LeXml(const QByteArray& xml)
{
    // XML_PARSE_NONET keeps the parser off the network and the other two flags silence libxml2's
    // messages. A failure surfaces only through the exception below.
    TDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
             &xmlFreeDoc);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw EKxError(QStringLiteral("-O XML do lote está malformado."));
    return doc;
}

} // namespace nfsecampinaslote

QByteArray TNFSeCampinasLote::Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                                   const QList<QHash<QString, QString>>& servicos, const QString& cidade)
{
    using namespace nfsecampinaslote;
    // Every group is checked before anything is written, so one unknown key fails the whole lote.
    Confere(lote, kChavesLote, cidade);
    Confere(rps, kChavesRps, cidade);
    for (const TValores& s : servicos)
        Confere(s, kChavesServico, cidade);
    // An RPS group is required. The lote carries exactly one RPS, which is why QtdRPS is written
    // as 1 whatever the batch says.
    if (rps.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 não tem RPS.").arg(cidade));
    // Takes 1 to 25 items; 26 services throw with the count in the message.
    if (servicos.isEmpty() || servicos.size() > 25)
        throw EKxError(QStringLiteral("-O RPS do lote de %1 deve ter de 1 a 25 itens de serviço; tem %2.")
                           .arg(cidade)
                           .arg(servicos.size()));
    const QString versao = Valor(lote, "Versao");
    // Only an empty value or "1" is accepted, and the Versao written is always 1.
    if (!versao.isEmpty() && versao != QLatin1String("1"))
        throw EKxError(QStringLiteral("-O lote de %1 pede a versão %2 do padrão; o sistema escreve a versão 1.").arg(cidade, versao));

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    const auto elemento = [&w](const char* nome, const QString& valor) {
        w.writeTextElement(QLatin1String(nome), valor);
    };
    w.writeStartDocument(QStringLiteral("1.0"));
    // The root is in the model's namespace, its children are not (the schemas
    // leave elementFormDefault unqualified).
    w.writeNamespace(QString::fromLatin1(Namespace), QStringLiteral("ns1"));
    // The ns1 declaration goes on this root, the only element written in the namespace.
    w.writeStartElement(QString::fromLatin1(Namespace), QStringLiteral("ReqEnvioLoteRPS"));
    w.writeStartElement(QStringLiteral("Cabecalho"));
    elemento("CodCidade", Valor(lote, "CodCidade"));
    elemento("CPFCNPJRemetente", CpfCnpj(Valor(lote, "CPFCNPJRemetente"), "do remetente", cidade));
    elemento("RazaoSocialRemetente", Valor(lote, "RazaoSocialRemetente"));
    // Lower-cased, with "true" when the batch leaves it empty.
    const QString transacao = Valor(lote, "transacao").toLower();
    elemento("transacao", transacao.isEmpty() ? QStringLiteral("true") : transacao);
    elemento("dtInicio", Valor(lote, "dtInicio"));
    elemento("dtFim", Valor(lote, "dtFim"));
    elemento("QtdRPS", QStringLiteral("1"));
    elemento("ValorTotalServicos", Valor(lote, "ValorTotalServicos"));
    elemento("ValorTotalDeducoes", Valor(lote, "ValorTotalDeducoes"));
    elemento("Versao", QStringLiteral("1"));
    elemento("MetodoEnvio", Valor(lote, "MetodoEnvio").isEmpty() ? QStringLiteral("WS") : Valor(lote, "MetodoEnvio"));
    w.writeEndElement();

    // The signature references the lote by its Id, "lote:" and an identifier
    // as the manual's examples write it.
    const QString idLote = Valor(lote, "IdLote");
    w.writeStartElement(QStringLiteral("Lote"));
    // Without an IdLote the Id is "lote:1"; with IdLote=L1 it is "lote:L1".
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("lote:") + (idLote.isEmpty() ? QStringLiteral("1") : idLote));
    // The number as Numero returns it, without leading zeros, names the RPS ("rps:123") and fills
    // NumeroRPS, so the signature is built from this form.
    const QString numero = Numero(Valor(rps, "NumeroRPS"), "número do RPS", cidade);
    w.writeStartElement(QStringLiteral("RPS"));
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rps:") + numero);
    // An empty placeholder in its schema position, filled with the hash once the document is
    // complete.
    elemento("Assinatura", QString());
    elemento("InscricaoMunicipalPrestador", Inscricao(Valor(rps, "InscricaoMunicipalPrestador")));
    elemento("RazaoSocialPrestador", Valor(rps, "RazaoSocialPrestador"));
    elemento("TipoRPS", Valor(rps, "TipoRPS"));
    elemento("SerieRPS", Valor(rps, "SerieRPS"));
    elemento("NumeroRPS", numero);
    elemento("DataEmissaoRPS", Valor(rps, "DataEmissaoRPS"));
    elemento("SituacaoRPS", Valor(rps, "SituacaoRPS"));
    elemento("SeriePrestacao", Valor(rps, "SeriePrestacao"));
    // The taker's registration only for a taker of the city itself (manual,
    // InscricaoMunicipalTomador); the element stays, empty, otherwise.
    const QString cidadeTomador = Valor(rps, "CidadeTomador");
    // The city code is compared by its digits' value, so an empty, non-numeric or all-zero code
    // throws, naming the city's description.
    if (OnlyDigits(cidadeTomador).toLongLong() == 0)
        throw EKxError(QStringLiteral("-A cidade do tomador \"%1\" não tem o código SIAFI no cadastro de municípios: o "
                                      "padrão de %2 pede a cidade do tomador por esse código.")
                           .arg(Valor(rps, "CidadeTomadorDescricao"), cidade));
    // Comparing numbers rather than strings makes zero padding irrelevant. Only a taker of this
    // city gets its registration written.
    const bool tomadorDaCidade = OnlyDigits(cidadeTomador).toLongLong() == QByteArray(CodCidade).toLongLong();
    elemento("InscricaoMunicipalTomador", tomadorDaCidade ? Inscricao(Valor(rps, "InscricaoMunicipalTomador")) : QString());
    elemento("CPFCNPJTomador", CpfCnpj(Valor(rps, "CPFCNPJTomador"), "do tomador", cidade));
    elemento("RazaoSocialTomador", Valor(rps, "RazaoSocialTomador"));
    // These texts go as "-" when empty, while NumeroEnderecoTomador goes as read, even when empty.
    elemento("TipoLogradouroTomador", OuTraco(Valor(rps, "TipoLogradouroTomador")));
    elemento("LogradouroTomador", OuTraco(Valor(rps, "LogradouroTomador")));
    elemento("NumeroEnderecoTomador", Valor(rps, "NumeroEnderecoTomador"));
    if (!Valor(rps, "ComplementoEnderecoTomador").isEmpty())
        elemento("ComplementoEnderecoTomador", Valor(rps, "ComplementoEnderecoTomador"));
    elemento("TipoBairroTomador", OuTraco(Valor(rps, "TipoBairroTomador")));
    elemento("BairroTomador", OuTraco(Valor(rps, "BairroTomador")));
    elemento("CidadeTomador", cidadeTomador);
    elemento("CidadeTomadorDescricao", Valor(rps, "CidadeTomadorDescricao"));
    elemento("CEPTomador", OnlyDigits(Valor(rps, "CEPTomador")));
    elemento("EmailTomador", Emails(Valor(rps, "EmailTomador")));
    // These go in the listed order exactly as the batch gives them, unformatted and unchecked.
    // Those that Cadeia reads are checked when the signature is built.
    for (const char* chave : kRpsValores)
        elemento(chave, Valor(rps, chave));
    elemento("DDDPrestador", Digitos(Valor(rps, "DDDPrestador"), 3));
    elemento("TelefonePrestador", Digitos(Valor(rps, "TelefonePrestador"), 8));
    elemento("DDDTomador", Digitos(Valor(rps, "DDDTomador"), 3));
    elemento("TelefoneTomador", Digitos(Valor(rps, "TelefoneTomador"), 8));
    if (!Valor(rps, "MotCancelamento").isEmpty())
        elemento("MotCancelamento", Valor(rps, "MotCancelamento"));
    w.writeStartElement(QStringLiteral("Itens"));
    // Items keep the batch's order, and their quantity and values go unformatted. Each ValorTotal
    // must still pass Centavos when the signature is built.
    for (const TValores& s : servicos) {
        // The note's items carry the service's description in their short
        // description; the city refuses an item without one.
        if (Valor(s, "DiscriminacaoServico").isEmpty())
            throw EKxError(QStringLiteral("-O serviço do RPS %1 de %2 não tem discriminação: informe a descrição reduzida "
                                          "dos itens da nota.")
                               .arg(numero, cidade));
        w.writeStartElement(QStringLiteral("Item"));
        elemento("DiscriminacaoServico", Valor(s, "DiscriminacaoServico"));
        elemento("Quantidade", Valor(s, "Quantidade"));
        elemento("ValorUnitario", Valor(s, "ValorUnitario"));
        elemento("ValorTotal", Valor(s, "ValorTotal"));
        if (!Valor(s, "Tributavel").isEmpty())
            elemento("Tributavel", Valor(s, "Tributavel"));
        w.writeEndElement();
    }
    w.writeEndElement();  // Itens
    w.writeEndElement();  // RPS
    w.writeEndElement();  // Lote
    w.writeEndElement();  // ReqEnvioLoteRPS
    w.writeEndDocument();

    // The RPS's Assinatura from the values as written.
    const TDoc doc = LeXml(xml);
    xmlNodePtr rpsNo = Filho(Filho(xmlDocGetRootElement(doc.get()), "Lote"), "RPS");
    // The SHA-1 hex of the 94-character string fills the RPS's empty Assinatura.
    const QByteArray hash = HashAssinatura(Cadeia(rpsNo));
    xmlNodeSetContent(Filho(rpsNo, "Assinatura"), reinterpret_cast<const xmlChar*>(hash.constData()));
    xmlChar* memoria = nullptr;
    int tamanho = 0;
    // Dumps the document as UTF-8 into a libxml2 buffer, which is copied into the result and then
    // freed.
    xmlDocDumpMemoryEnc(doc.get(), &memoria, &tamanho, "UTF-8");
    if (!memoria)
        throw EKxError(QStringLiteral("Não foi possível escrever o lote de %1.").arg(cidade));
    QByteArray pronto(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return pronto;
}

QByteArray TNFSeCampinasLote::CadeiaAssinatura(const QByteArray& rps)
{
    // Expects XML whose root element is the RPS itself, whereas Lote reaches the RPS through the
    // Lote element.
    const nfsecampinaslote::TDoc doc = nfsecampinaslote::LeXml(rps);
    return nfsecampinaslote::Cadeia(xmlDocGetRootElement(doc.get()));
}

QByteArray TNFSeCampinasLote::HashAssinatura(const QByteArray& cadeia)
{
    // Lower-case hex of the SHA-1, 40 characters for any input.
    return QCryptographicHash::hash(cadeia, QCryptographicHash::Sha1).toHex();
}

QByteArray TNFSeCampinasLote::PedidoConsultaLote(const QString& cpfCnpjRemetente, const QString& numeroLote)
{
    const QString lote = OnlyDigits(numeroLote);
    // The protocol must be digits only once trimmed, at most 12. For example " 00456 " passes and
    // is sent as "456".
    if (lote.isEmpty() || lote != numeroLote.trimmed() || lote.size() > 12)
        throw EKxError(QStringLiteral("-O protocolo \"%1\" não é um número de lote da prefeitura de Campinas.").arg(numeroLote));
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeNamespace(QString::fromLatin1(Namespace), QStringLiteral("ns1"));
    // Same namespace layout as the lote, with only the root in ns1. The header carries the fixed
    // city code and version 1.
    w.writeStartElement(QString::fromLatin1(Namespace), QStringLiteral("ReqConsultaLote"));
    w.writeStartElement(QStringLiteral("Cabecalho"));
    w.writeTextElement(QStringLiteral("CodCidade"), QString::fromLatin1(CodCidade));
    w.writeTextElement(QStringLiteral("CPFCNPJRemetente"),
                       nfsecampinaslote::CpfCnpj(cpfCnpjRemetente, "do remetente", QStringLiteral("Campinas")));
    w.writeTextElement(QStringLiteral("Versao"), QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("NumeroLote"), QString::number(lote.toLongLong()));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}
