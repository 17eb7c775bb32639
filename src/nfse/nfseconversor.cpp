#include "nfseconversor.h"

#include "nfsecampinaslote.h"
#include "nfsecubataolote.h"
#include "nfseabrasf201lote.h"
#include "nfseesquema.h"
#include "nfseipmlote.h"
#include "nfsesaopaulolote.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxtextutils.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <libxml/xmlwriter.h>

#include <memory>
#include <vector>

// The namespace the cities take the lotes in; the schema check reads the
// published file's one-slash spelling of it as this one.
const char* const TNFSeConversor::NamespaceAbrasf = "http://www.abrasf.org.br/nfse.xsd";
const char* const TNFSeConversor::VersaoAbrasf100 = "1.00";

namespace {

// A key of the batch and where it goes: an element path under its group, or
// an attribute of the group ("@Id").
struct TMapa {
    const char* chave;
    const char* caminho;
};

// The lote, under EnviarLoteRpsEnvio/LoteRps, in the schema's order.
const TMapa kLoteAbrasf100[] = {
    {"IdLote", "@Id"},
    {"Versao", "@versao"},
    {"NumeroLote", "NumeroLote"},
    {"Cnpj", "Cnpj"},
    {"InscricaoMunicipal", "InscricaoMunicipal"},
    {"QuantidadeRps", "QuantidadeRps"},
};

// One RPS, under ListaRps/Rps/InfRps, in the schema's order.
const TMapa kRpsAbrasf100[] = {
    {"IdRps", "@Id"},
    {"NumeroRps", "IdentificacaoRps/Numero"},
    {"SerieRps", "IdentificacaoRps/Serie"},
    {"TipoRps", "IdentificacaoRps/Tipo"},
    {"DataEmissao", "DataEmissao"},
    {"NaturezaOperacao", "NaturezaOperacao"},
    {"RegimeEspecialTributacao", "RegimeEspecialTributacao"},
    {"OptanteSimplesNacional", "OptanteSimplesNacional"},
    {"IncentivadorCultural", "IncentivadorCultural"},
    {"Status", "Status"},
    {"ValorServicos", "Servico/Valores/ValorServicos"},
    {"ValorDeducoes", "Servico/Valores/ValorDeducoes"},
    {"ValorPis", "Servico/Valores/ValorPis"},
    {"ValorCofins", "Servico/Valores/ValorCofins"},
    {"ValorInss", "Servico/Valores/ValorInss"},
    {"ValorIr", "Servico/Valores/ValorIr"},
    {"ValorCsll", "Servico/Valores/ValorCsll"},
    {"IssRetido", "Servico/Valores/IssRetido"},
    {"ValorIss", "Servico/Valores/ValorIss"},
    {"ValorIssRetido", "Servico/Valores/ValorIssRetido"},
    {"OutrasRetencoes", "Servico/Valores/OutrasRetencoes"},
    {"BaseCalculo", "Servico/Valores/BaseCalculo"},
    {"Aliquota", "Servico/Valores/Aliquota"},
    {"ValorLiquidoNfse", "Servico/Valores/ValorLiquidoNfse"},
    {"DescontoIncondicionado", "Servico/Valores/DescontoIncondicionado"},
    {"DescontoCondicionado", "Servico/Valores/DescontoCondicionado"},
    {"ItemListaServico", "Servico/ItemListaServico"},
    {"CodigoCnae", "Servico/CodigoCnae"},
    {"CodigoTributacaoMunicipio", "Servico/CodigoTributacaoMunicipio"},
    {"Discriminacao", "Servico/Discriminacao"},
    {"CodigoMunicipio", "Servico/CodigoMunicipio"},
    {"CnpjPrestador", "Prestador/Cnpj"},
    {"InscricaoMunicipalPrestador", "Prestador/InscricaoMunicipal"},
    {"CpfTomador", "Tomador/IdentificacaoTomador/CpfCnpj/Cpf"},
    {"CnpjTomador", "Tomador/IdentificacaoTomador/CpfCnpj/Cnpj"},
    {"InscricaoMunicipalTomador", "Tomador/IdentificacaoTomador/InscricaoMunicipal"},
    {"RazaoSocialTomador", "Tomador/RazaoSocial"},
    {"EnderecoTomador", "Tomador/Endereco/Endereco"},
    {"NumeroTomador", "Tomador/Endereco/Numero"},
    {"ComplementoTomador", "Tomador/Endereco/Complemento"},
    {"BairroTomador", "Tomador/Endereco/Bairro"},
    {"CodigoMunicipioTomador", "Tomador/Endereco/CodigoMunicipio"},
    {"UfTomador", "Tomador/Endereco/Uf"},
    {"CepTomador", "Tomador/Endereco/Cep"},
    {"TelefoneTomador", "Tomador/Contato/Telefone"},
    {"EmailTomador", "Tomador/Contato/Email"},
    // The schema spells the group so.
    {"CodigoObra", "ContrucaoCivil/CodigoObra"},
    {"Art", "ContrucaoCivil/Art"},
};

using TValores = QHash<QString, QString>;  // by key in upper case

struct TLote {
    TValores lote;
    TValores rps;
    // One group per service item (Campinas, Cubatão) and per receivable
    // title (Cubatão).
    QList<TValores> servicos;
    QList<TValores> faturas;
};

TLote LeLote(const QString& caminho, const QString& cidade)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível ler o lote %1: %2").arg(caminho, arquivo.errorString()));
    const QString texto = KxCp1252Decode(arquivo.readAll());
    TLote lote;
    TValores* grupo = nullptr;
    bool iniciado = false;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        linha.remove(QLatin1Char('\r'));
        const QString comando = linha.trimmed().toUpper();
        if (comando.isEmpty() || comando == QStringLiteral("FORMATO=TX2"))
            continue;
        if (comando == QStringLiteral("INCLUIR")) {
            iniciado = true;
            grupo = &lote.lote;
            continue;
        }
        // The lote/item batch names its RPS group "ITEM", the RPS-block
        // batch "RPS", Araucária's its service list "lista".
        if (comando == QStringLiteral("INCLUIRITEM") || comando == QStringLiteral("INCLUIRRPS")
            || comando == QStringLiteral("INCLUIRLISTA")) {
            grupo = &lote.rps;
            continue;
        }
        if (comando == QStringLiteral("INCLUIRSERVICO") || comando == QStringLiteral("INCLUIRFATURA")) {
            QList<TValores>& lista = comando == QStringLiteral("INCLUIRSERVICO") ? lote.servicos : lote.faturas;
            lista.append(TValores());
            grupo = &lista.last();
            continue;
        }
        if (comando == QStringLiteral("SALVAR") || comando == QStringLiteral("SALVARITEM")
            || comando == QStringLiteral("SALVARRPS") || comando == QStringLiteral("SALVARSERVICO")
            || comando == QStringLiteral("SALVARFATURA") || comando == QStringLiteral("SALVARLISTA")) {
            grupo = nullptr;
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // The batch's own settings before its first group (the component's
        // pattern and city names) say nothing of the lote.
        if (igual > 0 && !grupo && !iniciado
            && (comando.startsWith(QStringLiteral("PADRAO=")) || comando.startsWith(QStringLiteral("NOMECIDADE="))))
            continue;
        if (igual <= 0 || !grupo)
            throw EKxError(QStringLiteral("-Linha \"%1\" fora de um grupo do lote de %2.").arg(linha, cidade));
        const QString chave = linha.left(igual).trimmed().toUpper();
        // A key given twice would leave the first value unsent, unnoticed.
        if (grupo->contains(chave))
            throw EKxError(QStringLiteral("-A chave \"%1\" aparece duas vezes no lote de %2.").arg(linha.left(igual).trimmed(), cidade));
        grupo->insert(chave, linha.mid(igual + 1).trimmed());
    }
    return lote;
}

// Opens and closes elements as the paths of consecutive values go.
class TEscritor {
public:
    explicit TEscritor(xmlTextWriterPtr w) : m_w(w) {}

    void Valor(const QStringList& caminho, const QString& valor)
    {
        const QStringList pais = caminho.mid(0, caminho.size() - 1);
        qsizetype comum = 0;
        while (comum < m_abertos.size() && comum < pais.size() && m_abertos.at(comum) == pais.at(comum))
            ++comum;
        Fecha(comum);
        for (qsizetype i = comum; i < pais.size(); ++i)
            Abre(pais.at(i));
        const QByteArray nome = caminho.last().toUtf8();
        if (nome.startsWith('@')) {
            xmlTextWriterWriteAttribute(m_w, reinterpret_cast<const xmlChar*>(nome.constData() + 1),
                                        reinterpret_cast<const xmlChar*>(valor.toUtf8().constData()));
        } else {
            xmlTextWriterWriteElement(m_w, reinterpret_cast<const xmlChar*>(nome.constData()),
                                      reinterpret_cast<const xmlChar*>(valor.toUtf8().constData()));
        }
    }
    void Fecha(qsizetype ate = 0)
    {
        while (m_abertos.size() > ate) {
            xmlTextWriterEndElement(m_w);
            m_abertos.removeLast();
        }
    }

private:
    void Abre(const QString& nome)
    {
        xmlTextWriterStartElement(m_w, reinterpret_cast<const xmlChar*>(nome.toUtf8().constData()));
        m_abertos << nome;
    }

    xmlTextWriterPtr m_w;
    QStringList m_abertos;
};

void Confere(const TValores& valores, const TMapa* mapa, size_t n, const QString& cidade)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        bool mapeada = false;
        for (size_t i = 0; i < n && !mapeada; ++i)
            mapeada = it.key() == QString::fromLatin1(mapa[i].chave).toUpper();
        if (!mapeada)
            throw EKxError(QStringLiteral("-A chave \"%1\" do lote não é conhecida no padrão de %2.").arg(it.key(), cidade));
    }
}

void Escreve(TEscritor& e, const TValores& valores, const TMapa* mapa, size_t n, const QStringList& base)
{
    for (size_t i = 0; i < n; ++i) {
        QString valor = valores.value(QString::fromLatin1(mapa[i].chave).toUpper());
        const QStringList caminho = base + QString::fromLatin1(mapa[i].caminho).split(QLatin1Char('/'));
        // CPF, CNPJ, phone and postal code travel as digits, however the
        // registers store them.
        static const QStringList digitos{QStringLiteral("Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Telefone"),
                                         QStringLiteral("Cep")};
        if (digitos.contains(caminho.last()))
            valor = OnlyDigits(valor);
        if (valor.isEmpty())
            continue;
        e.Valor(caminho, valor);
    }
}

QByteArray EscreveAbrasf100(const TLote& lote)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "EnviarLoteRpsEnvio");
    xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns", BAD_CAST TNFSeConversor::NamespaceAbrasf);
    TEscritor e(w);
    const QStringList loteRps{QStringLiteral("LoteRps")};
    // Attributes first, then the lote's elements, then its one RPS.
    Escreve(e, lote.lote, kLoteAbrasf100, std::size(kLoteAbrasf100), loteRps);
    Escreve(e, lote.rps, kRpsAbrasf100, std::size(kRpsAbrasf100),
            loteRps + QStringList{QStringLiteral("ListaRps"), QStringLiteral("Rps"), QStringLiteral("InfRps")});
    e.Fecha();
    xmlTextWriterEndElement(w);
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    QByteArray xml(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return xml;
}

// Campinas' lote, its RPS Assinatura made, checked against the city's schema
// now and again once signed; Cubatão's RPS, checked for its batch's layout.
QByteArray ConverteComGrupos(const TLote& lote, TNFSeCidades::TFamilia familia, const QString& cidade, bool confereEsquema)
{
    if (familia == TNFSeCidades::fmCubatao)
        return TNFSeCubataoLote::Lote(lote.lote, lote.rps, lote.faturas, lote.servicos, cidade);
    if (!lote.faturas.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 traz faturas, que o padrão da cidade não tem.").arg(cidade));
    const QByteArray xml = TNFSeCampinasLote::Lote(lote.lote, lote.rps, lote.servicos, cidade);
    if (confereEsquema)
        TNFSeEsquema::Valida(xml, familia, cidade);
    return xml;
}

} // namespace

QByteArray TNFSeConversor::Converte(const QString& caminhoLote, TNFSeCidades::TFamilia familia, const QString& cidade,
                                    bool confereEsquema, bool homologacao)
{
    // Campinas and Cubatão: batches with service groups (and Cubatão's
    // invoice groups), in models of their own.
    if (familia == TNFSeCidades::fmCampinas || familia == TNFSeCidades::fmCubatao)
        return ConverteComGrupos(LeLote(caminhoLote, cidade), familia, cidade, confereEsquema);
    if (familia != TNFSeCidades::fmAbrasf100 && familia != TNFSeCidades::fmSaoPaulo
        && familia != TNFSeCidades::fmAbrasf20 && familia != TNFSeCidades::fmAraucaria)
        throw EKxError(QStringLiteral("-O padrão de NFS-e de %1 ainda não é convertido pelo sistema.").arg(cidade));
    const TLote lote = LeLote(caminhoLote, cidade);
    if (!lote.servicos.isEmpty() || !lote.faturas.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 traz grupos de serviço ou de fatura, que o padrão da cidade não tem.")
                           .arg(cidade));
    // The São Paulo model's schema asks for the RPS and message signatures:
    // its lote is checked once signed, before it is sent.
    if (familia == TNFSeCidades::fmSaoPaulo)
        return TNFSeSaoPauloLote::Lote(lote.lote, lote.rps, cidade);
    // Maringá's ABRASF 2.01 lote asks for its signatures too: checked once signed.
    if (familia == TNFSeCidades::fmAbrasf20)
        return TNFSeAbrasf201Lote::Lote(lote.lote, lote.rps, cidade);
    // Araucária's layout has no published schema.
    if (familia == TNFSeCidades::fmAraucaria)
        return TNFSeIpmLote::Lote(lote.lote, lote.rps, cidade, homologacao);
    return Abrasf100(lote.lote, lote.rps, cidade, confereEsquema);
}

QByteArray TNFSeConversor::Abrasf100(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                                     const QString& cidade, bool confereEsquema)
{
    Confere(lote, kLoteAbrasf100, std::size(kLoteAbrasf100), cidade);
    Confere(rps, kRpsAbrasf100, std::size(kRpsAbrasf100), cidade);
    // The schema requires the lote's version; a city whose batch does not
    // give one sends the family's.
    QHash<QString, QString> loteVersao = lote;
    if (loteVersao.value(QStringLiteral("VERSAO")).isEmpty())
        loteVersao.insert(QStringLiteral("VERSAO"), QString::fromLatin1(VersaoAbrasf100));
    const QByteArray xml = EscreveAbrasf100({loteVersao, rps, {}, {}});
    if (confereEsquema)
        TNFSeEsquema::Valida(xml, TNFSeCidades::fmAbrasf100, cidade);
    return xml;
}

bool TNFSeConversor::ChaveAbrasf100(const QString& chave, bool rps)
{
    const TMapa* mapa = rps ? kRpsAbrasf100 : kLoteAbrasf100;
    const size_t n = rps ? std::size(kRpsAbrasf100) : std::size(kLoteAbrasf100);
    for (size_t i = 0; i < n; ++i) {
        if (chave.compare(QString::fromLatin1(mapa[i].chave), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
