#include "nfsecubataolote.h"

#include "kxexception.h"
#include "kxtextutils.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace nfsecubataolote {

using TValores = QHash<QString, QString>;

// The layout of the city's batch, key by key in the order it is written.
enum TTipo { tTexto, tObrigatorio, tValor, tData, tDataHora, tCpfCnpj, tInteiro };
struct TCampo {
    const char* chave;
    TTipo tipo;
};

const TCampo kRps[] = {
    {"NumeroRt", tInteiro},          {"CodigoSerieRt", tTexto},        {"DataEmissaoRt", tData},
    {"CodNaturezaOperacao", tInteiro}, {"CodigoCidade", tInteiro},      {"InscricaoMunicipalEmissor", tObrigatorio},
    {"DataEmissao", tDataHora},      {"CpfCnpjTomador", tCpfCnpj},     {"InscricaoMunicipalTomador", tTexto},
    {"RazaoTomador", tObrigatorio},  {"NomeFantasiaTomador", tTexto},  {"EnderecoTomador", tTexto},
    {"NumeroEnderecoTomador", tTexto}, {"BairroTomador", tTexto},      {"CidadeTomador", tTexto},
    {"EstadoTomador", tTexto},       {"CepTomador", tTexto},           {"FoneTomador", tTexto},
    {"EmailTomador", tTexto},        {"tppessoa", tTexto},             {"Pis", tValor},
    {"Cofins", tValor},              {"Csll", tValor},                 {"Inss", tValor},
    {"Irrf", tValor},                {"TributadoNoMunicipio", tInteiro},
};
const TCampo kFatura[] = {{"NumFatura", tObrigatorio}, {"VencimentoFatura", tData}, {"ValorFatura", tValor}};
const TCampo kServico[] = {{"Quantidade", tValor},    {"Descricao", tObrigatorio}, {"CodAtividade", tObrigatorio},
                           {"ValorUnitario", tValor}, {"Aliquota", tValor},        {"ImpostoRetido", tObrigatorio}};

template <size_t N>
void Escreve(QXmlStreamWriter& w, const char* grupo, const TValores& valores, const TCampo (&campos)[N],
             const QString& cidade)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        bool conhecida = false;
        for (const TCampo& c : campos)
            conhecida = conhecida || it.key().compare(QLatin1String(c.chave), Qt::CaseInsensitive) == 0;
        if (!conhecida)
            throw EKxError(QStringLiteral("-A chave \"%1\" do lote não é conhecida no padrão de %2.").arg(it.key(), cidade));
    }
    static const QRegularExpression valor(QStringLiteral("^[0-9]{1,13}(\\.[0-9]{1,4})?$"));
    w.writeStartElement(QLatin1String(grupo));
    for (const TCampo& c : campos) {
        const QString texto = valores.value(QString::fromLatin1(c.chave).toUpper()).trimmed();
        const auto recusa = [&](const char* motivo) {
            throw EKxError(QStringLiteral("-O campo %1 \"%2\" do RPS de %3 %4.")
                               .arg(QLatin1String(c.chave), texto, cidade, QString::fromUtf8(motivo)));
        };
        bool ok = true;
        switch (c.tipo) {
        case tTexto:
            break;
        case tObrigatorio:
            ok = !texto.isEmpty();
            break;
        case tValor:
            ok = valor.match(texto).hasMatch();
            break;
        case tData:
            ok = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid();
            break;
        case tDataHora:
            ok = QDateTime::fromString(texto, Qt::ISODate).isValid();
            break;
        case tCpfCnpj:
            ok = OnlyDigits(texto).size() == 11 || OnlyDigits(texto).size() == 14;
            break;
        case tInteiro:
            ok = !texto.isEmpty() && OnlyDigits(texto) == texto;
            break;
        }
        if (!ok)
            recusa(c.tipo == tObrigatorio ? "está vazio" : "não está no formato do lote");
        w.writeTextElement(QLatin1String(c.chave), c.tipo == tCpfCnpj ? OnlyDigits(texto) : texto);
    }
    w.writeEndElement();
}

} // namespace nfsecubataolote

QByteArray TNFSeCubataoLote::Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                                  const QList<QHash<QString, QString>>& faturas,
                                  const QList<QHash<QString, QString>>& servicos, const QString& cidade)
{
    using namespace nfsecubataolote;
    if (!lote.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 traz um grupo de lote, que o padrão da cidade não tem.").arg(cidade));
    if (rps.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 não tem RPS.").arg(cidade));
    if (servicos.size() != 1)
        throw EKxError(QStringLiteral("-O RPS do lote de %1 deve ter um grupo de serviço; tem %2.").arg(cidade).arg(servicos.size()));
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("RPS"));
    Escreve(w, "Rps", rps, kRps, cidade);
    w.writeStartElement(QStringLiteral("Faturas"));
    for (const TValores& fatura : faturas)
        Escreve(w, "Fatura", fatura, kFatura, cidade);
    w.writeEndElement();
    Escreve(w, "Servico", servicos.first(), kServico, cidade);
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}
