#include "nfseipmlote.h"

#include "kxexception.h"
#include "kxtextutils.h"

#include <QStringList>
#include <QXmlStreamWriter>

namespace nfseipmlote {

using TValores = QHash<QString, QString>;

enum TForma { fTexto, fDigitos, fCpfCnpj };

struct TMapa {
    const char* chave;
    const char* grupo;
    const char* elemento;
    TForma forma;
};

// The note's header group of the batch, group by group in the layout's order.
const TMapa kNota[] = {
    {"numero", "nf", "numero", fTexto},
    {"situacao", "nf", "situacao", fTexto},
    {"valor_total", "nf", "valor_total", fTexto},
    {"valor_desconto", "nf", "valor_desconto", fTexto},
    {"valor_ir", "nf", "valor_ir", fTexto},
    {"valor_inss", "nf", "valor_inss", fTexto},
    {"valor_contribuicao_social", "nf", "valor_contribuicao_social", fTexto},
    {"valor_rps", "nf", "valor_rps", fTexto},
    {"valor_pis", "nf", "valor_pis", fTexto},
    {"valor_cofins", "nf", "valor_cofins", fTexto},
    {"observacao", "nf", "observacao", fTexto},
    {"cpfcnpj_prestador", "prestador", "cpfcnpj", fCpfCnpj},
    {"cidade_prestador", "prestador", "cidade", fDigitos},
    {"tipo_tomador", "tomador", "tipo", fTexto},
    {"cpfcnpj_tomador", "tomador", "cpfcnpj", fCpfCnpj},
    {"ie_tomador", "tomador", "ie", fTexto},
    {"nome_razao_social_tomador", "tomador", "nome_razao_social", fTexto},
    {"sobrenome_nome_fantasia_tomador", "tomador", "sobrenome_nome_fantasia", fTexto},
    {"logradouro_tomador", "tomador", "logradouro", fTexto},
    {"email_tomador", "tomador", "email", fTexto},
    {"numero_residencia_tomador", "tomador", "numero_residencia", fTexto},
    {"complemento_tomador", "tomador", "complemento", fTexto},
    {"ponto_referencia_tomador", "tomador", "ponto_referencia", fTexto},
    {"bairro_tomador", "tomador", "bairro", fTexto},
    {"cidade_tomador", "tomador", "cidade", fDigitos},
    {"cep_tomador", "tomador", "cep", fDigitos},
    {"ddd_fone_comercial_tomador", "tomador", "ddd_fone_comercial", fDigitos},
    {"fone_comercial_tomador", "tomador", "fone_comercial", fDigitos},
};

// One service of the list.
const TMapa kLista[] = {
    {"tributa_municipio_prestador", "lista", "tributa_municipio_prestador", fTexto},
    {"codigo_local_prestacao_servico", "lista", "codigo_local_prestacao_servico", fDigitos},
    {"unidade_codigo", "lista", "unidade_codigo", fTexto},
    {"unidade_quantidade", "lista", "unidade_quantidade", fTexto},
    {"unidade_valor_unitario", "lista", "unidade_valor_unitario", fTexto},
    {"codigo_item_lista_servico", "lista", "codigo_item_lista_servico", fTexto},
    {"descritivo", "lista", "descritivo", fTexto},
    {"aliquota_item_lista_servico", "lista", "aliquota_item_lista_servico", fTexto},
    {"situacao_tributaria", "lista", "situacao_tributaria", fTexto},
    {"valor_tributavel", "lista", "valor_tributavel", fTexto},
    {"valor_deducao", "lista", "valor_deducao", fTexto},
    {"valor_issrf", "lista", "valor_issrf", fTexto},
};

template <size_t N>
bool Mapeada(const TMapa (&mapa)[N], const QString& chave)
{
    for (const TMapa& m : mapa) {
        if (chave.compare(QLatin1String(m.chave), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

template <size_t N>
void Confere(const TValores& valores, const TMapa (&mapa)[N], const QString& cidade)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        if (!Mapeada(mapa, it.key()))
            throw EKxError(QStringLiteral("-A chave \"%1\" do lote não é conhecida no padrão de %2.").arg(it.key(), cidade));
    }
}

QString Valor(const TMapa& m, const QString& bruto, const QString& cidade)
{
    const QString valor = bruto.trimmed();
    if (valor.isEmpty() || m.forma == fTexto)
        return valor;
    const QString digitos = OnlyDigits(valor);
    if (m.forma == fCpfCnpj && digitos.size() != 11 && digitos.size() != 14)
        throw EKxError(QStringLiteral("-O CPF/CNPJ \"%1\" de %2 no lote de %3 não tem 11 nem 14 dígitos.")
                           .arg(valor, QString::fromLatin1(m.chave), cidade));
    return digitos;
}

// Each group opened once, in the table's order; an empty value leaves its
// element out.
template <size_t N>
void Escreve(QXmlStreamWriter& w, const TValores& valores, const TMapa (&mapa)[N], const QString& cidade)
{
    QString aberto;
    for (const TMapa& m : mapa) {
        const QString grupo = QString::fromLatin1(m.grupo);
        if (grupo != aberto) {
            if (!aberto.isEmpty())
                w.writeEndElement();
            w.writeStartElement(grupo);
            aberto = grupo;
        }
        const QString valor = Valor(m, valores.value(QString::fromLatin1(m.chave).toUpper()), cidade);
        if (!valor.isEmpty())
            w.writeTextElement(QString::fromLatin1(m.elemento), valor);
    }
    if (!aberto.isEmpty())
        w.writeEndElement();
}

} // namespace nfseipmlote

QByteArray TNFSeIpmLote::Lote(const QHash<QString, QString>& nota, const QHash<QString, QString>& lista,
                              const QString& cidade, bool teste)
{
    using namespace nfseipmlote;
    Confere(nota, kNota, cidade);
    Confere(lista, kLista, cidade);
    if (lista.isEmpty())
        throw EKxError(QStringLiteral("-O lote de %1 não tem a lista de serviços.").arg(cidade));
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("nfse"));
    if (teste)
        w.writeTextElement(QStringLiteral("nfse_teste"), QStringLiteral("1"));
    Escreve(w, nota, kNota, cidade);
    w.writeStartElement(QStringLiteral("itens"));
    Escreve(w, lista, kLista, cidade);
    w.writeEndElement();  // itens
    w.writeEndElement();  // nfse
    w.writeEndDocument();
    return xml;
}
