#include "nfsedataset.h"

#include "nfseconversor.h"

#include "kxexception.h"

const QString TNFSeDataSet::MsgDataSetAberto =
    QStringLiteral("Inclusão não permitida. O Dataset está aberto, salve-o antes de continuar.");

TNFSeDataSet::TNFSeDataSet(const QString& cidade) : m_cidade(cidade) {}

void TNFSeDataSet::Prepara()
{
    m_lote.clear();
    m_rps.clear();
    m_aberto = false;
    m_parteAberta = false;
}

void TNFSeDataSet::Incluir()
{
    if (m_aberto)
        throw EKxError(MsgDataSetAberto);
    m_lote.clear();
    m_rps.clear();
    m_aberto = true;
}

void TNFSeDataSet::IncluirParte(const QString& parte)
{
    if (!m_aberto || parte.compare(QStringLiteral("RPS"), Qt::CaseInsensitive) != 0)
        throw EKxError(QStringLiteral("-Parte \"%1\" não pode ser incluída no lote de %2.").arg(parte, m_cidade));
    m_parteAberta = true;
}

void TNFSeDataSet::SalvarParte(const QString& parte)
{
    if (!m_parteAberta)
        throw EKxError(QStringLiteral("-A parte \"%1\" do lote de %2 não está aberta.").arg(parte, m_cidade));
    m_parteAberta = false;
}

void TNFSeDataSet::Salvar()
{
    m_parteAberta = false;
    m_aberto = false;
}

void TNFSeDataSet::SetCampo(const QString& nome, const QString& valor)
{
    if (!m_aberto || !TNFSeConversor::ChaveAbrasf100(nome, m_parteAberta))
        throw EKxError(QStringLiteral("-Campo \"%1\" não encontrado no lote de %2.").arg(nome, m_cidade));
    (m_parteAberta ? m_rps : m_lote).insert(nome.toUpper(), valor);
}

QString TNFSeDataSet::Campo(const QString& nome) const
{
    const QString chave = nome.toUpper();
    return m_rps.contains(chave) ? m_rps.value(chave) : m_lote.value(chave);
}

QByteArray TNFSeDataSet::LoteXml() const
{
    return TNFSeConversor::Abrasf100(m_lote, m_rps, m_cidade);
}
