/*
 * Builds the two ABRASF 2.01 messages for Maringá's service as XML text: the synchronous lote of
 * one RPS and the lote query. Lote first checks every batch key against a table that maps it to a
 * schema path and a way of writing it, or against a list of keys left out. It then walks the
 * tables in order; Valor normalises each value and a TEscritor writes it, opening and closing
 * parent elements as consecutive paths share or leave them. The tables' order is therefore the
 * XML's order, and a value that ends up empty omits its element.
 */
#include "nfseabrasf201lote.h"

#include "kxexception.h"
#include "kxtextutils.h"

#include <QDate>
#include <QStringList>
#include <QXmlStreamWriter>

const char* const TNFSeAbrasf201Lote::Versao = "2.01";

namespace nfseabrasf201lote {

using TValores = QHash<QString, QString>;

constexpr const char kNamespace[] = "http://www.abrasf.org.br/nfse.xsd";

// How a value is written.
enum TForma {
    fTexto,
    fDigitos,    // CEP, phone, codes: digits only, as the schema's types ask
    fCpfCnpj,    // "Cpf" or "Cnpj" by its digits
    fData,       // the date part of a date and time
    fNumero,     // refused when not made of digits
    fSemZero,    // left out when "0" (no special regime)
};

// One batch key, its slash-separated path below the table's base element, and how its value is
// written. Keys match case-insensitively when checked but are looked up upper-cased when written.
struct TMapa {
    const char* chave;
    const char* caminho;
    TForma forma;
};

// The lote, under LoteRps, in the schema's order (tcLoteRps).
const TMapa kLote[] = {
    {"NumeroLote", "NumeroLote", fNumero},
    {"CPFCNPJRemetente", "CpfCnpj", fCpfCnpj},
    {"InscricaoMunicipalRemetente", "InscricaoMunicipal", fTexto},
};

// One RPS, under InfDeclaracaoPrestacaoServico, in the schema's order
// (tcInfDeclaracaoPrestacaoServico and the types it holds).
const TMapa kRps[] = {
    {"NumeroRps", "Rps/IdentificacaoRps/Numero", fNumero},
    {"SerieRps", "Rps/IdentificacaoRps/Serie", fTexto},
    {"TipoRps", "Rps/IdentificacaoRps/Tipo", fTexto},
    {"DataEmissao", "Rps/DataEmissao", fData},
    {"SituacaoNota", "Rps/Status", fTexto},
    {"Competencia", "Competencia", fData},
    {"ValorServicos", "Servico/Valores/ValorServicos", fTexto},
    {"ValorPis", "Servico/Valores/ValorPis", fTexto},
    {"ValorCofins", "Servico/Valores/ValorCofins", fTexto},
    {"ValorInss", "Servico/Valores/ValorInss", fTexto},
    {"ValorIr", "Servico/Valores/ValorIr", fTexto},
    {"ValorCsll", "Servico/Valores/ValorCsll", fTexto},
    {"ValorIss", "Servico/Valores/ValorIss", fTexto},
    {"AliquotaISS", "Servico/Valores/Aliquota", fTexto},
    {"IssRetido", "Servico/IssRetido", fTexto},
    {"CodigoItemListaServico", "Servico/ItemListaServico", fTexto},
    {"CodigoCnae", "Servico/CodigoCnae", fDigitos},
    {"DiscriminacaoServico", "Servico/Discriminacao", fTexto},
    {"CodigoCidadePrestacao", "Servico/CodigoMunicipio", fDigitos},
    {"ExigibilidadeISS", "Servico/ExigibilidadeISS", fTexto},
    {"MunicipioIncidencia", "Servico/MunicipioIncidencia", fDigitos},
    {"CpfCnpjPrestador", "Prestador/CpfCnpj", fCpfCnpj},
    {"InscricaoMunicipalPrestador", "Prestador/InscricaoMunicipal", fTexto},
    {"CpfCnpjTomador", "Tomador/IdentificacaoTomador/CpfCnpj", fCpfCnpj},
    {"InscricaoMunicipalTomador", "Tomador/IdentificacaoTomador/InscricaoMunicipal", fTexto},
    {"RazaoSocialTomador", "Tomador/RazaoSocial", fTexto},
    {"EnderecoTomador", "Tomador/Endereco/Endereco", fTexto},
    {"NumeroTomador", "Tomador/Endereco/Numero", fTexto},
    {"ComplementoTomador", "Tomador/Endereco/Complemento", fTexto},
    {"BairroTomador", "Tomador/Endereco/Bairro", fTexto},
    {"CodigoCidadeTomador", "Tomador/Endereco/CodigoMunicipio", fDigitos},
    {"UfTomador", "Tomador/Endereco/Uf", fTexto},
    {"CepTomador", "Tomador/Endereco/Cep", fDigitos},
    {"TelefoneTomador", "Tomador/Contato/Telefone", fDigitos},
    {"EmailTomador", "Tomador/Contato/Email", fTexto},
    {"RegimeEspecialTributacao", "RegimeEspecialTributacao", fSemZero},
    {"OptanteSimplesNacional", "OptanteSimplesNacional", fTexto},
    {"IncentivoFiscal", "IncentivoFiscal", fTexto},
};

// Keys of Maringá's batch the model has no element for, kept in the batch
// and left out of the message: the lote's totals (the model counts the RPS
// only), the provider's name, address and phone (the model identifies the
// provider by CPF/CNPJ and registration), the taker's state registration and
// country (Brazil is the model's default), the federal rates, the withheld
// ISS (the model carries it in ValorIss with IssRetido 1), the base and the
// net value (the city computes them), and the component's own tax codes.
const char* const kIgnoradasLote[] = {"ValorTotalServicos", "ValorTotalBaseCalculo", "ValorTotalIssRetido"};
const char* const kIgnoradasRps[] = {
    "RazaoSocialPrestador", "InscricaoEstadualPrestador", "EnderecoPrestador", "NumeroPrestador",
    "ComplementoPrestador", "TipoBairroPrestador", "BairroPrestador", "CodigoCidadePrestador",
    "DescricaoCidadePrestador", "TelefonePrestador", "CepPrestador", "IncentivadorCultural", "NaturezaTributacao",
    "TipoTributacao", "Operacao", "DescricaoCidadePrestacao", "InscricaoEstadualTomador", "PaisTomador",
    "AliquotaPIS", "AliquotaCofins", "AliquotaCsll", "AliquotaInss", "AliquotaIR", "ValorIssRetido", "BaseCalculo",
    "ValorLiquidoNfse"};

// Case-insensitive membership in a list of key names, by a linear scan.
template <size_t N>
bool Contem(const char* const (&chaves)[N], const QString& chave)
{
    for (const char* c : chaves) {
        if (chave.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Same test as Contem, over the keys of a mapping table.
template <size_t N>
bool Mapeada(const TMapa (&mapa)[N], const QString& chave)
{
    for (const TMapa& m : mapa) {
        if (chave.compare(QLatin1String(m.chave), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Each key must be mapped or ignored. The first unknown key throws with its name and the city,
// before anything is written, and an empty hash passes. Because hash order is not fixed, which of
// several unknown keys is named may vary.
template <size_t N, size_t M>
void Confere(const TValores& valores, const TMapa (&mapa)[N], const char* const (&ignoradas)[M], const QString& cidade)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        if (!Mapeada(mapa, it.key()) && !Contem(ignoradas, it.key()))
            throw EKxError(QStringLiteral("-A chave \"%1\" do lote não é conhecida no padrão de %2.").arg(it.key(), cidade));
    }
}

// Opens and closes elements as the paths of consecutive values go; the
// elements that carry an Id get it when they open.
class TEscritor {
public:
    // The ids map an element name to the value of its Id attribute, written only when that element
    // is opened.
    TEscritor(QXmlStreamWriter& w, QHash<QString, QString> ids) : m_w(w), m_ids(std::move(ids)) {}

    // Keeps the open elements that the new path shares and reopens the rest. With
    // InfDeclaracaoPrestacaoServico/Rps/IdentificacaoRps open and the path
    // InfDeclaracaoPrestacaoServico/Rps/DataEmissao, the parents are the first two, comum is 2,
    // IdentificacaoRps is closed and DataEmissao is written.
    void Valor(const QStringList& caminho, const QString& valor)
    {
        const QStringList pais = caminho.mid(0, caminho.size() - 1);
        qsizetype comum = 0;
        while (comum < m_abertos.size() && comum < pais.size() && m_abertos.at(comum) == pais.at(comum))
            ++comum;
        Fecha(comum);
        for (qsizetype i = comum; i < pais.size(); ++i)
            Abre(pais.at(i));
        m_w.writeTextElement(caminho.last(), valor);
    }
    void Abre(const QString& nome)
    {
        m_w.writeStartElement(nome);
        if (m_ids.contains(nome))
            m_w.writeAttribute(QStringLiteral("Id"), m_ids.value(nome));
        m_abertos << nome;
    }
    // Closes elements until only ate remain open. The default 0 closes everything this writer
    // opened, leaving elements written directly on the stream untouched.
    void Fecha(qsizetype ate = 0)
    {
        while (m_abertos.size() > ate) {
            m_w.writeEndElement();
            m_abertos.removeLast();
        }
    }

private:
    QXmlStreamWriter& m_w;
    QHash<QString, QString> m_ids;
    // Stack of element names this writer has opened, outermost first.
    QStringList m_abertos;
};

// Returns the text to write, or empty to omit the element. Blank values are always omitted,
// whatever the form. For fCpfCnpj it also appends Cpf or Cnpj to caminho, so the caller's path
// changes.
QString Valor(const TMapa& m, const QString& bruto, const QString& cidade, QStringList& caminho)
{
    const QString valor = bruto.trimmed();
    if (valor.isEmpty())
        return {};
    switch (m.forma) {
    case fTexto:
        return valor;
    case fDigitos:
        return OnlyDigits(valor);
    case fSemZero:
        return valor == QLatin1String("0") ? QString() : valor;
    case fNumero:
        if (OnlyDigits(valor) != valor)
            throw EKxError(QStringLiteral("-O valor \"%1\" de %2 no lote de %3 não é um número.")
                               .arg(valor, QString::fromLatin1(m.chave), cidade));
        return valor;
    case fData: {
        // Only the first ten characters are parsed, so "yyyy-MM-dd" followed by a time keeps its
        // date. A date in any other layout throws.
        const QDate data = QDate::fromString(valor.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!data.isValid())
            throw EKxError(QStringLiteral("-A data \"%1\" de %2 no lote de %3 não é uma data.")
                               .arg(valor, QString::fromLatin1(m.chave), cidade));
        return data.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case fCpfCnpj: {
        const QString digitos = OnlyDigits(valor);
        // The digit count picks the element: 11 digits go under Cpf and 14 under Cnpj, whatever
        // punctuation the raw value had.
        if (digitos.size() == 11)
            caminho << QStringLiteral("Cpf");
        else if (digitos.size() == 14)
            caminho << QStringLiteral("Cnpj");
        else
            throw EKxError(QStringLiteral("-O CPF/CNPJ \"%1\" de %2 no lote de %3 não tem 11 nem 14 dígitos.")
                               .arg(valor, QString::fromLatin1(m.chave), cidade));
        return digitos;
    }
    }
    // Reached only for a forma outside the enum; the value goes out trimmed and unchanged.
    return valor;
}

template <size_t N>
void Escreve(TEscritor& e, const TValores& valores, const TMapa (&mapa)[N], const QStringList& base, const QString& cidade)
{
    for (const TMapa& m : mapa) {
        // The table's base, such as InfDeclaracaoPrestacaoServico, is prefixed, so every RPS path
        // starts with the element opened before Escreve.
        QStringList caminho = base + QString::fromLatin1(m.caminho).split(QLatin1Char('/'));
        // A missing key yields an empty string, which Valor turns into an omitted element.
        const QString valor = Valor(m, valores.value(QString::fromLatin1(m.chave).toUpper()), cidade, caminho);
        if (!valor.isEmpty())
            e.Valor(caminho, valor);
    }
}

} // namespace nfseabrasf201lote

QByteArray TNFSeAbrasf201Lote::Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                                    const QString& cidade)
{
    using namespace nfseabrasf201lote;
    // Both checks run before the writer starts, so an unknown key never leaves a half-built
    // message.
    Confere(lote, kLote, kIgnoradasLote, cidade);
    Confere(rps, kRps, kIgnoradasRps, cidade);
    // The Ids the signatures refer to, from the lote's and the RPS's numbers.
    const QString numeroLote = lote.value(QStringLiteral("NUMEROLOTE")).trimmed();
    const QString numeroRps = rps.value(QStringLiteral("NUMERORPS")).trimmed();
    if (numeroLote.isEmpty() || numeroRps.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 não tem o número do lote ou o do RPS.").arg(cidade));

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("EnviarLoteRpsSincronoEnvio"));
    w.writeDefaultNamespace(QString::fromLatin1(kNamespace));
    w.writeStartElement(QStringLiteral("LoteRps"));
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("L") + numeroLote);
    w.writeAttribute(QStringLiteral("versao"), QString::fromLatin1(Versao));
    {
        // The lote's own values carry no Id. Fecha closes a pending CpfCnpj before QuantidadeRps
        // is written beside it.
        TEscritor e(w, {});
        Escreve(e, lote, kLote, {}, cidade);
        e.Fecha();
    }
    // Always 1, since a lote built here holds a single RPS.
    w.writeTextElement(QStringLiteral("QuantidadeRps"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("ListaRps"));
    w.writeStartElement(QStringLiteral("Rps"));
    {
        TEscritor e(w, {{QStringLiteral("InfDeclaracaoPrestacaoServico"), QStringLiteral("R") + numeroRps}});
        // InfDeclaracaoPrestacaoServico is opened up front so it carries the RPS Id and stays open
        // across every value, since every path in kRps shares it as the first parent.
        e.Abre(QStringLiteral("InfDeclaracaoPrestacaoServico"));
        Escreve(e, rps, kRps, {QStringLiteral("InfDeclaracaoPrestacaoServico")}, cidade);
        // Closes everything down to InfDeclaracaoPrestacaoServico inclusive; the four elements
        // opened directly on the stream are closed by hand below.
        e.Fecha();
    }
    w.writeEndElement();  // Rps
    w.writeEndElement();  // ListaRps
    w.writeEndElement();  // LoteRps
    w.writeEndElement();  // EnviarLoteRpsSincronoEnvio
    w.writeEndDocument();
    return xml;
}

// Eleven digits are sent as Cpf and any other count as Cnpj, with no length check. A blank
// municipal registration is left out, and the protocol goes in trimmed even when empty.
QByteArray TNFSeAbrasf201Lote::PedidoConsultaLote(const QString& cpfCnpj, const QString& inscricaoMunicipal,
                                                  const QString& protocolo)
{
    const QString digitos = OnlyDigits(cpfCnpj);
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("ConsultarLoteRpsEnvio"));
    w.writeDefaultNamespace(QString::fromLatin1(nfseabrasf201lote::kNamespace));
    w.writeStartElement(QStringLiteral("Prestador"));
    w.writeStartElement(QStringLiteral("CpfCnpj"));
    w.writeTextElement(digitos.size() == 11 ? QStringLiteral("Cpf") : QStringLiteral("Cnpj"), digitos);
    w.writeEndElement();
    if (!inscricaoMunicipal.trimmed().isEmpty())
        w.writeTextElement(QStringLiteral("InscricaoMunicipal"), inscricaoMunicipal.trimmed());
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("Protocolo"), protocolo.trimmed());
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}
