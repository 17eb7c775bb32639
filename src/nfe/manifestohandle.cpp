#include "manifestohandle.h"

#include "manifestonfe.h"
#include "nfespedhandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QDateTime>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace manifestohandle {

TEmpresa* Empresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

int ChaveEmpresa()
{
    return Empresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

QString Digitos(const QString& texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            digitos += c;
    return digitos;
}

// The fields of an NF-e summary (resNFe); empty key when the document is none.
struct TResumo {
    QString Chave, Cnpj, Nome, Ie, Emissao, Valor;
};

TResumo LeResumo(const QByteArray& xml)
{
    TResumo resumo;
    QXmlStreamReader leitor(xml);
    if (!leitor.readNextStartElement() || leitor.name() != QLatin1String("resNFe"))
        return resumo;
    while (leitor.readNextStartElement()) {
        const QString nome = leitor.name().toString();
        const QString texto = leitor.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (nome == QLatin1String("chNFe"))
            resumo.Chave = texto;
        else if (nome == QLatin1String("CNPJ") || nome == QLatin1String("CPF"))
            resumo.Cnpj = texto;
        else if (nome == QLatin1String("xNome"))
            resumo.Nome = texto;
        else if (nome == QLatin1String("IE"))
            resumo.Ie = texto;
        else if (nome == QLatin1String("dhEmi"))
            resumo.Emissao = texto;
        else if (nome == QLatin1String("vNF"))
            resumo.Valor = texto;
    }
    if (leitor.hasError())
        return {};
    return resumo;
}

struct TTipo {
    const char* Codigo;
    const char* Descricao;
};

TTipo Tipo(int evento)
{
    switch (evento) {
    case TManifestoHandle::Confirmacao:
        return {"210200", "Confirmacao da Operacao"};
    case TManifestoHandle::Ciencia:
        return {"210210", "Ciencia da Operacao"};
    case TManifestoHandle::Desconhecimento:
        return {"210220", "Desconhecimento da Operacao"};
    case TManifestoHandle::NaoRealizada:
        return {"210240", "Operacao nao Realizada"};
    default:
        throw EKxError(QStringLiteral("-Evento de manifesto desconhecido: %1.").arg(evento));
    }
}

void Verifica(const TNfeResposta& resposta)
{
    // 137: nothing new; 138: documents found.
    if (resposta.cStat != QLatin1String("137") && resposta.cStat != QLatin1String("138"))
        throw EKxError(QStringLiteral("-SEFAZ: %1 - %2").arg(resposta.cStat, resposta.xMotivo));
}

} // namespace manifestohandle

namespace mfh = manifestohandle;

const QString TManifestoHandle::MsgJustificativa = QStringLiteral("A justificativa deve conter mais de 15 caracteres.");
const QString TManifestoHandle::MsgNaoExclui = QStringLiteral("Manifesto não pode ser excluido.");

TManifestoHandle::TManifestoHandle(TNfeWebService* servico)
    : m_servico(servico)
{
    const QDate hoje = QDate::currentDate();
    Filtro.De = hoje.addDays(-30);
    Filtro.Ate = hoje;
}

TManifestoHandle::~TManifestoHandle() = default;

QString TManifestoHandle::DescricaoSituacao(int situacao)
{
    switch (situacao) {
    case 0:
        return QStringLiteral("Sem Manifestação do Destinatário");
    case 1:
        return QStringLiteral("Confirmada Operação");
    case 2:
        return QStringLiteral("Desconhecida");
    case 3:
        return QStringLiteral("Operação não Realizada");
    case 4:
        return QStringLiteral("Ciência");
    default:
        return QStringLiteral("Todos");
    }
}

TKxDataSet* TManifestoHandle::Lista()
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT m.*, CASE m.Situacao WHEN '0' THEN 'Sem Manifestação' WHEN '1' THEN 'Confirmada Operação' "
        "WHEN '2' THEN 'Desconhecida' WHEN '3' THEN 'Operação Não Realizada' WHEN '4' THEN 'Ciência' END AS Status, "
        "SUBSTRING(m.chavenfe FROM 26 FOR 9) AS Numero, SUBSTRING(m.chavenfe FROM 23 FOR 3) AS Ser "
        "FROM ManifestoNFe m WHERE m.Fk_Empresa = :EMPRESA AND m.DtEmiss >= :DE AND m.DtEmiss < :ATE");
    comando.Params = {{QStringLiteral("EMPRESA"), mfh::ChaveEmpresa()},
                      {QStringLiteral("DE"), QDateTime(Filtro.De, QTime())},
                      // The whole last day counts.
                      {QStringLiteral("ATE"), QDateTime(Filtro.Ate.addDays(1), QTime())}};
    if (Filtro.Situacao != Todos) {
        comando.Sql += QStringLiteral(" AND m.Situacao = :SITUACAO");
        comando.Params.insert(QStringLiteral("SITUACAO"), QString::number(Filtro.Situacao));
    }
    const QString numero = mfh::Digitos(Filtro.Numero);
    if (!numero.isEmpty()) {
        comando.Sql += QStringLiteral(" AND SUBSTRING(m.chavenfe FROM 26 FOR 9) = :NUMERO");
        comando.Params.insert(QStringLiteral("NUMERO"), numero.right(9).rightJustified(9, QLatin1Char('0')));
    }
    comando.Sql += QStringLiteral(" ORDER BY m.nsu");
    m_lista = comando.CriaQuery();
    m_lista->Open();
    return m_lista.get();
}

QString TManifestoHandle::UltimoNSU()
{
    const QVariant valor = TSqlComando{QStringLiteral("SELECT MAX(m.nsu) FROM ManifestoNFe m WHERE m.fk_empresa = :E"),
                                       {{QStringLiteral("E"), mfh::ChaveEmpresa()}}}
                               .PrimeiroValor();
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

int TManifestoHandle::BuscaDocumentos()
{
    TEmpresa* empresa = mfh::Empresa();
    const QString uf = TNfeWebService::CodigoUf(empresa->GetFieldAsString(TEmpresa::fk_uf));
    const QString cnpj = mfh::Digitos(empresa->GetFieldAsString(TEmpresa::CNPJ));
    QString ultimo = UltimoNSU();
    // The company's first search asks from the start. The service hands out a
    // batch at a time: ask again after the batch's last NSU until it reaches
    // the greatest NSU the service holds, it has nothing more (137), or it
    // refuses for asking too often (656; the batches already read are kept).
    if (ultimo.isEmpty())
        ultimo = QStringLiteral("0");
    QSet<QString> nestaBusca;
    int novas = 0;
    m_descartados.clear();
    for (int pedido = 0; pedido < 1000; ++pedido) {
        const TNfeResposta resposta = m_servico->DistribuicaoPorNSU(uf, cnpj, ultimo);
        if (pedido > 0 && resposta.cStat == QLatin1String("656"))
            break;
        mfh::Verifica(resposta);
        TKxTransacao transacao;
        for (const TNfeDocumentoDistribuido& documento : resposta.Documentos) {
            const auto descarta = [this, &documento](const QString& motivo) {
                m_descartados << QStringLiteral("NSU %1: o documento %2.")
                                     .arg(documento.NSU.isEmpty() ? QStringLiteral("(sem número)") : documento.NSU.left(20),
                                          motivo);
            };
            if (!documento.Erro.isEmpty()) {
                descarta(documento.Erro);
                continue;
            }
            // Full documents and events are not listed: only the summaries.
            const mfh::TResumo resumo = mfh::LeResumo(documento.Xml);
            const bool ehResumo = documento.Schema.startsWith(QLatin1String("resNFe"));
            if (resumo.Chave.isEmpty()) {
                if (ehResumo)
                    descarta(QStringLiteral("é um resumo de NF-e ilegível"));
                continue;
            }
            if (resumo.Chave.size() != 44 || mfh::Digitos(resumo.Chave) != resumo.Chave) {
                descarta(QStringLiteral("traz uma chave de NF-e inválida (%1)").arg(resumo.Chave.left(60)));
                continue;
            }
            if (nestaBusca.contains(resumo.Chave))
                ExcluiPorChave(resumo.Chave);
            nestaBusca.insert(resumo.Chave);
            TManifestoNfe linha;
            linha.LoadByPk(-1);
            linha.Append();
            linha.SetFieldAsInteger(TManifestoNfe::Fk_empresa, mfh::ChaveEmpresa());
            linha.SetFieldAsString(TManifestoNfe::ChaveNFe, resumo.Chave);
            linha.SetFieldAsString(TManifestoNfe::NSU, documento.NSU);
            linha.SetFieldAsString(TManifestoNfe::CnpjEmit, resumo.Cnpj);
            linha.SetFieldAsString(TManifestoNfe::NomeEmit, resumo.Nome.left(100));
            linha.SetFieldAsString(TManifestoNfe::IeEmit, resumo.Ie);
            const QDateTime emissao = QDateTime::fromString(resumo.Emissao.left(19), Qt::ISODate);
            if (emissao.isValid())
                linha.SetFieldAsDateTime(TManifestoNfe::DtEmiss, emissao);
            TKxDecimal valor;
            if (TKxDecimal::TryParse(resumo.Valor, &valor))
                linha.SetFieldDecimal(TManifestoNfe::Valor, valor);
            linha.SetFieldAsString(TManifestoNfe::Situacao, QLatin1String(TManifestoNfe::SemManifesto));
            linha.Post();
            linha.ApplyUpdates(0);
            ++novas;
        }
        transacao.Commit();
        // An answer with more than it may inflate: the next query asks just
        // below the first document left out, so none of them is lost.
        if (!resposta.NSUPendente.isEmpty()) {
            if (resposta.NSUPendente.toLongLong() <= ultimo.toLongLong())
                break;
            ultimo = resposta.NSUPendente;
            continue;
        }
        const qint64 recebido = resposta.ultNSU.trimmed().toLongLong();
        if (resposta.cStat == QLatin1String("137") || recebido <= ultimo.toLongLong() ||
            recebido >= resposta.maxNSU.trimmed().toLongLong())
            break;
        ultimo = resposta.ultNSU.trimmed();
    }
    return novas;
}

void TManifestoHandle::ExcluiPorChave(const QString& chave)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("DELETE FROM ManifestoNFe WHERE CHAVENFE = :C AND FK_EMPRESA = :E"),
                {{QStringLiteral("C"), chave.trimmed()}, {QStringLiteral("E"), mfh::ChaveEmpresa()}});
}

bool TManifestoHandle::JustificativaValida(const QString& justificativa)
{
    return justificativa.trimmed().size() > 15;
}

QString TManifestoHandle::TipoEvento(int evento)
{
    return QString::fromLatin1(mfh::Tipo(evento).Codigo);
}

QByteArray TManifestoHandle::MontaEvento(const QString& chave, const QString& cnpj, int evento,
                                         const QString& justificativa, bool homologacao, const QString& dhEvento,
                                         qint64 lote)
{
    const mfh::TTipo tipo = mfh::Tipo(evento);
    if (evento == NaoRealizada && !JustificativaValida(justificativa))
        throw EKxError(QLatin1Char('-') + MsgJustificativa);
    const QString digitos = mfh::Digitos(cnpj);
    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    escritor.writeStartElement(QStringLiteral("envEvento"));
    escritor.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    escritor.writeTextElement(QStringLiteral("idLote"), QString::number(lote > 0 ? lote : 1));
    escritor.writeStartElement(QStringLiteral("evento"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    escritor.writeStartElement(QStringLiteral("infEvento"));
    escritor.writeAttribute(QStringLiteral("Id"), QStringLiteral("ID") + QLatin1String(tipo.Codigo) + chave.trimmed() +
                                                      QStringLiteral("01"));
    // The national environment receives the recipient's manifest.
    escritor.writeTextElement(QStringLiteral("cOrgao"), QStringLiteral("91"));
    escritor.writeTextElement(QStringLiteral("tpAmb"), homologacao ? QStringLiteral("2") : QStringLiteral("1"));
    escritor.writeTextElement(digitos.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), digitos);
    escritor.writeTextElement(QStringLiteral("chNFe"), chave.trimmed());
    escritor.writeTextElement(QStringLiteral("dhEvento"), dhEvento);
    escritor.writeTextElement(QStringLiteral("tpEvento"), QLatin1String(tipo.Codigo));
    escritor.writeTextElement(QStringLiteral("nSeqEvento"), QStringLiteral("1"));
    escritor.writeTextElement(QStringLiteral("verEvento"), QStringLiteral("1.00"));
    escritor.writeStartElement(QStringLiteral("detEvento"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    escritor.writeTextElement(QStringLiteral("descEvento"), QLatin1String(tipo.Descricao));
    if (evento == NaoRealizada)
        escritor.writeTextElement(QStringLiteral("xJust"), justificativa.simplified().left(255));
    escritor.writeEndElement();  // detEvento
    escritor.writeEndElement();  // infEvento
    escritor.writeEndElement();  // evento
    escritor.writeEndElement();  // envEvento
    return xml;
}

TNfeResposta TManifestoHandle::EnviaManifesto(TNfeWebService& servico, const QString& chave, int evento,
                                              const QString& justificativa, qint64 lote)
{
    TEmpresa* empresa = mfh::Empresa();
    // Stamped in the company state's own zone, as its notes are.
    const QString deslocamento = TNfeSpedHandle::DeslocamentoUtcEmpresa();
    const int horas = deslocamento.mid(1, 2).toInt();
    const QDateTime naZona = QDateTime::currentDateTimeUtc().toOffsetFromUtc(-horas * 3600);
    const QByteArray xml =
        MontaEvento(chave, empresa->GetFieldAsString(TEmpresa::CNPJ), evento, justificativa,
                    servico.Configuracao().Homologacao,
                    TNfeSpedHandle::DataHora(naZona.date(), naZona.time(), deslocamento), lote);
    return servico.EnviaEventoNacional(xml, "envConfRecebto_v1.00.xsd");
}

QString TManifestoHandle::Manifesta(qint64 manifesto, int evento, const QString& justificativa)
{
    TManifestoNfe linha;
    if (!linha.LoadByPk(manifesto) || linha.IsEmpty() ||
        linha.GetFieldAsInteger(TManifestoNfe::Fk_empresa) != mfh::ChaveEmpresa())
        throw EKxError(QStringLiteral("-Manifesto %1 não encontrado.").arg(manifesto));
    const TNfeResposta resposta = EnviaManifesto(*m_servico, linha.GetFieldAsString(TManifestoNfe::ChaveNFe), evento,
                                                 justificativa, manifesto);
    TNfeEventoRetorno retorno;
    if (!resposta.Eventos.isEmpty())
        retorno = resposta.Eventos.first();
    else {
        retorno.cStat = resposta.cStat;
        retorno.xMotivo = resposta.xMotivo;
    }
    if (retorno.cStat == QLatin1String("135")) {
        TKxTransacao transacao;
        linha.Edit();
        linha.SetFieldAsString(TManifestoNfe::Situacao, QString::number(evento));
        linha.Post();
        linha.ApplyUpdates(0);
        transacao.Commit();
        return QString();
    }
    return QStringLiteral("cStat: ") + retorno.cStat + QStringLiteral("\r") + QStringLiteral("xMotivo: ") +
           retorno.xMotivo + QStringLiteral("\r") + QStringLiteral("chNFe: ") + retorno.chNFe + QStringLiteral("\r") +
           QStringLiteral("tpEvento: ") + retorno.tpEvento + QStringLiteral("\r") + QStringLiteral("xEvento: ") +
           retorno.xEvento + QStringLiteral("\r") + QStringLiteral("nSeqEvento: ") + retorno.nSeqEvento +
           QStringLiteral("\r") + QStringLiteral("dhRegEvento: ") + retorno.dhRegEvento + QStringLiteral("\r") +
           QStringLiteral("nProt: ") + retorno.nProt + QStringLiteral("\r");
}

void TManifestoHandle::BaixaXML(qint64 manifesto)
{
    TManifestoNfe linha;
    if (!linha.LoadByPk(manifesto) || linha.IsEmpty() ||
        linha.GetFieldAsInteger(TManifestoNfe::Fk_empresa) != mfh::ChaveEmpresa())
        throw EKxError(QStringLiteral("-Manifesto %1 não encontrado.").arg(manifesto));
    TEmpresa* empresa = mfh::Empresa();
    const TNfeResposta resposta =
        m_servico->DistribuicaoPorChave(TNfeWebService::CodigoUf(empresa->GetFieldAsString(TEmpresa::fk_uf)),
                                        mfh::Digitos(empresa->GetFieldAsString(TEmpresa::CNPJ)),
                                        linha.GetFieldAsString(TManifestoNfe::ChaveNFe));
    mfh::Verifica(resposta);
    if (resposta.Documentos.isEmpty())
        throw EKxError(QStringLiteral("-SEFAZ: %1 - %2").arg(resposta.cStat, resposta.xMotivo));
    const TNfeDocumentoDistribuido& documento = resposta.Documentos.first();
    if (!documento.Erro.isEmpty())
        throw EKxError(QStringLiteral("-O XML da NF-e (NSU %1) não pôde ser lido: o documento %2.")
                           .arg(documento.NSU, documento.Erro));
    TKxTransacao transacao;
    linha.Edit();
    linha.SetFieldAsString(TManifestoNfe::Xml, QString::fromUtf8(documento.Xml));
    linha.Post();
    linha.ApplyUpdates(0);
    transacao.Commit();
}

bool TManifestoHandle::Exclui(qint64 manifesto)
{
    TManifestoNfe linha;
    if (!linha.LoadByPk(manifesto) || linha.IsEmpty() ||
        linha.GetFieldAsInteger(TManifestoNfe::Fk_empresa) != mfh::ChaveEmpresa())
        return false;
    const QString situacao = linha.GetFieldAsString(TManifestoNfe::Situacao).trimmed();
    if (!situacao.isEmpty() && situacao != QLatin1String(TManifestoNfe::SemManifesto))
        return false;
    TKxTransacao transacao;
    linha.Delete();
    linha.ApplyUpdates(0);
    transacao.Commit();
    return true;
}
