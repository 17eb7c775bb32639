#include "nfsedocumento.h"

#include "nfseretorno.h"

#include "kxexception.h"
#include "kxrounding.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QRegularExpression>

#include <initializer_list>
#include <memory>

namespace nfsedocumento {

using TDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

bool Nome(xmlNodePtr no, const char* nome)
{
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome));
}

// The first element, in document order, under `no` whose local name is one
// of `nomes` (the earlier name wins when both are there).
xmlNodePtr Busca(xmlNodePtr no, std::initializer_list<const char*> nomes)
{
    for (const char* nome : nomes) {
        QList<xmlNodePtr> fila{no};
        while (!fila.isEmpty()) {
            xmlNodePtr atual = fila.takeFirst();
            for (xmlNodePtr f = atual ? atual->children : nullptr; f; f = f->next) {
                if (f->type != XML_ELEMENT_NODE)
                    continue;
                if (Nome(f, nome))
                    return f;
                fila << f;
            }
        }
    }
    return nullptr;
}

// A child of `no` by one of the names, without going deeper.
xmlNodePtr Filho(xmlNodePtr no, std::initializer_list<const char*> nomes)
{
    for (const char* nome : nomes) {
        for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next) {
            if (Nome(f, nome))
                return f;
        }
    }
    return nullptr;
}

QString Conteudo(xmlNodePtr no)
{
    if (!no)
        return {};
    xmlChar* texto = xmlNodeGetContent(no);
    const QString valor = texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed() : QString();
    xmlFree(texto);
    return valor;
}

QString Texto(xmlNodePtr no, std::initializer_list<const char*> nomes)
{
    return Conteudo(Busca(no, nomes));
}

QString Digitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c.isDigit())
            d += c;
    }
    return d;
}

QString Junta(const QStringList& partes, const QString& separador)
{
    QStringList cheias;
    for (const QString& p : partes) {
        if (!p.trimmed().isEmpty())
            cheias << p.trimmed();
    }
    return cheias.join(separador);
}

// A provider or taker: inside its own element (ABRASF), else in the flat
// names that end with the part's name (São Paulo, Campinas).
TNFSeDocumento::TParte LeParte(xmlNodePtr raiz, std::initializer_list<const char*> grupos, const QString& sufixo)
{
    TNFSeDocumento::TParte p;
    if (xmlNodePtr g = Busca(raiz, grupos)) {
        p.Nome = Texto(g, {"RazaoSocial", "NomeFantasia", "Nome"});
        p.CpfCnpj = Digitos(Texto(g, {"Cnpj", "Cpf", "CNPJ", "CPF"}));
        p.InscricaoMunicipal = Texto(g, {"InscricaoMunicipal"});
        xmlNodePtr e = Busca(g, {"Endereco"});
        if (e && Busca(e, {"Endereco", "Logradouro"})) {
            p.Endereco = Junta({Texto(e, {"Endereco", "Logradouro"}), Texto(e, {"Numero"}), Texto(e, {"Complemento"}),
                                Texto(e, {"Bairro"})},
                               QStringLiteral(", "));
            p.Cep = Texto(e, {"Cep", "CEP"});
        } else {
            p.Endereco = Conteudo(e);
        }
        p.Email = Texto(g, {"Email"});
        return p;
    }
    const auto nome = [&sufixo](const char* base) { return (QLatin1String(base) + sufixo).toUtf8(); };
    const QByteArray razao = nome("RazaoSocial"), cpfCnpj = nome("CPFCNPJ"), inscricao = nome("Inscricao"),
                     inscricaoMunicipal = nome("InscricaoMunicipal"), endereco = nome("Endereco"), email = nome("Email");
    p.Nome = Texto(raiz, {razao.constData()});
    p.CpfCnpj = Digitos(Texto(raiz, {cpfCnpj.constData()}));
    p.InscricaoMunicipal = Texto(raiz, {inscricaoMunicipal.constData(), inscricao.constData()});
    if (xmlNodePtr e = Busca(raiz, {endereco.constData()})) {
        p.Endereco = Filho(e, {"Logradouro"})
                         ? Junta({Texto(e, {"TipoLogradouro"}) + QLatin1Char(' ') + Texto(e, {"Logradouro"}),
                                  Texto(e, {"NumeroEndereco"}), Texto(e, {"ComplementoEndereco"}), Texto(e, {"Bairro"})},
                                 QStringLiteral(", "))
                         : Conteudo(e);
        p.Cep = Texto(e, {"CEP", "Cep"});
    } else {
        // Campinas: the address in flat names too.
        const QByteArray tipo = nome("TipoLogradouro"), logradouro = nome("Logradouro"), numero = nome("NumeroEndereco"),
                         complemento = nome("ComplementoEndereco"), bairro = nome("Bairro"), cep = nome("CEP");
        const QString rua = Texto(raiz, {logradouro.constData()});
        if (!rua.isEmpty())
            p.Endereco = Junta({Junta({Texto(raiz, {tipo.constData()}), rua}, QStringLiteral(" ")),
                                Texto(raiz, {numero.constData()}), Texto(raiz, {complemento.constData()}),
                                Texto(raiz, {bairro.constData()})},
                               QStringLiteral(", "));
        p.Cep = Texto(raiz, {cep.constData()});
    }
    p.Email = Texto(raiz, {email.constData()});
    return p;
}

} // namespace nfsedocumento

bool TNFSeDocumento::LeDecimal(const QString& texto, TKxDecimal* valor)
{
    static const QRegularExpression numero(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,10}))?$"));
    const QRegularExpressionMatch m = numero.match(texto.trimmed());
    if (!m.hasMatch() || m.captured(2).size() > 14)
        return false;
    const QString fracao = m.captured(3);
    qint64 unidades = (m.captured(2) + fracao).toLongLong();
    if (!m.captured(1).isEmpty())
        unidades = -unidades;
    *valor = TKxDecimal(unidades, int(fracao.size()));
    return true;
}

TNFSeDocumento TNFSeDocumento::Le(const QByteArray& xml)
{
    using namespace nfsedocumento;
    if (xml.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Xml não possui valor"));
    TDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOWARNING | XML_PARSE_NOERROR),
             &xmlFreeDoc);
    if (!doc)
        throw EKxError(QStringLiteral("-O XML guardado da NFS-e não é um XML válido."));
    // A search from a node above the root, so that the root itself is found.
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    xmlNode topo{};
    topo.children = raiz;

    TNFSeDocumento d;
    // ABRASF: the note's own data under InfNfse (the RPS has a Numero too).
    xmlNodePtr inf = Busca(&topo, {"InfNfse"});
    xmlNodePtr base = inf ? inf : &topo;
    d.Numero = inf ? Conteudo(Filho(inf, {"Numero"})) : Texto(base, {"NumeroNFe", "NumeroNFSe", "NumeroNfse", "NumeroNota"});
    d.CodigoVerificacao = inf ? Conteudo(Filho(inf, {"CodigoVerificacao"})) : Texto(base, {"CodigoVerificacao"});
    d.DataEmissaoTexto = inf ? Conteudo(Filho(inf, {"DataEmissao"}))
                             : Texto(base, {"DataEmissaoNFe", "DataEmissaoNFSe", "DataEmissao", "DataProcessamento",
                                            "DataEmissaoRPS"});
    d.DataEmissao = TNFSeRetorno::LeData(d.DataEmissaoTexto);
    if (d.Numero.isEmpty())
        throw EKxError(QStringLiteral("-O XML guardado não traz o número da NFS-e."));

    d.Prestador = LeParte(base, {"PrestadorServico", "Prestador"}, QStringLiteral("Prestador"));
    d.Tomador = LeParte(base, {"TomadorServico", "Tomador"}, QStringLiteral("Tomador"));
    d.Discriminacao = Texto(base, {"Discriminacao", "DescricaoServico", "DiscriminacaoServico", "DescricaoRPS"});

    const auto valor = [base](std::initializer_list<const char*> nomes, TKxDecimal* destino) {
        const QString texto = Texto(base, nomes);
        if (!texto.isEmpty() && !LeDecimal(texto, destino))
            throw EKxError(QStringLiteral("-Valor inválido no XML da NFS-e: \"%1\".").arg(texto));
        return !texto.isEmpty();
    };
    valor({"ValorServicos", "ValorServico", "ValorTotalServicos"}, &d.ValorServicos);
    valor({"ValorDeducoes", "ValorDeducao", "ValorTotalDeducoes"}, &d.ValorDeducoes);
    if (!valor({"BaseCalculo", "ValorBaseCalculo"}, &d.BaseCalculo))
        d.BaseCalculo = d.ValorServicos - d.ValorDeducoes;
    valor({"Aliquota", "AliquotaServicos", "AliquotaAtividade"}, &d.Aliquota);
    valor({"ValorIss", "ValorISS"}, &d.ValorIss);
    const QString retido = Texto(base, {"IssRetido", "ISSRetido"}).toLower();
    d.IssRetido = retido == QLatin1String("1") || retido == QLatin1String("true") || retido == QLatin1String("s")
                  || Texto(base, {"TipoRecolhimento"}).compare(QLatin1String("R"), Qt::CaseInsensitive) == 0;
    if (!valor({"ValorLiquidoNfse", "ValorLiquido"}, &d.ValorLiquido))
        d.ValorLiquido = d.IssRetido ? d.ValorServicos - d.ValorIss : d.ValorServicos;
    return d;
}

namespace nfsedocumento {

QString Documento(const QString& digitos)
{
    if (digitos.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4), digitos.mid(12, 2));
    if (digitos.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(digitos.mid(0, 3), digitos.mid(3, 3), digitos.mid(6, 3), digitos.mid(9, 2));
    return digitos;
}

QString Dinheiro(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,##0.00"), valor.ToDouble());
}

} // namespace nfsedocumento

QHash<QString, QString> TNFSeDocumento::Valores() const
{
    using namespace nfsedocumento;
    QHash<QString, QString> v;
    v.insert(QStringLiteral("numero"), Numero);
    v.insert(QStringLiteral("codigo_verificacao"), CodigoVerificacao);
    QDateTime quando = QDateTime::fromString(DataEmissaoTexto.left(19), Qt::ISODate);
    v.insert(QStringLiteral("data_emissao"),
             quando.isValid() && DataEmissaoTexto.size() > 10 ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
             : DataEmissao.isValid()                          ? DataEmissao.toString(QStringLiteral("dd/MM/yyyy"))
                                                              : DataEmissaoTexto);
    const auto parte = [&v](const QString& prefixo, const TParte& p) {
        v.insert(prefixo + QStringLiteral("nome"), p.Nome);
        v.insert(prefixo + QStringLiteral("cpfcnpj"), Documento(p.CpfCnpj));
        v.insert(prefixo + QStringLiteral("im"), p.InscricaoMunicipal);
        v.insert(prefixo + QStringLiteral("endereco"), p.Endereco);
        v.insert(prefixo + QStringLiteral("cep"), p.Cep);
        v.insert(prefixo + QStringLiteral("email"), p.Email);
    };
    parte(QStringLiteral("prestador_"), Prestador);
    parte(QStringLiteral("tomador_"), Tomador);
    v.insert(QStringLiteral("discriminacao"), Discriminacao);
    v.insert(QStringLiteral("valor_servicos"), Dinheiro(ValorServicos));
    v.insert(QStringLiteral("valor_deducoes"), Dinheiro(ValorDeducoes));
    v.insert(QStringLiteral("base_calculo"), Dinheiro(BaseCalculo));
    // Some families write the rate as a fraction (0.05), others in percent
    // (5.00); no municipal ISS rate is under 2 %, so a rate under 1 is a fraction.
    const double aliquota = Aliquota.ToDouble();
    v.insert(QStringLiteral("aliquota"),
             FormatByMask(QStringLiteral("##0.00"), aliquota > 0 && aliquota < 1 ? aliquota * 100 : aliquota));
    v.insert(QStringLiteral("valor_iss"), Dinheiro(ValorIss));
    v.insert(QStringLiteral("iss_retido"), IssRetido ? QStringLiteral("Sim") : QStringLiteral("Não"));
    v.insert(QStringLiteral("valor_liquido"), Dinheiro(ValorLiquido));
    return v;
}
