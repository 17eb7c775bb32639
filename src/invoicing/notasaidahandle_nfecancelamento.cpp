// The cancelling event of a note's NF-e: built here, signed, checked against
// the event schema and sent by the NF-e layer's event sender, and the answer
// read for the caller, who stores it and cancels the note locally in one
// transaction.
#include "notasaidahandle.h"

#include "nota.h"

#include "certificadoa1.h"
#include "empresa.h"
#include "kxexception.h"
#include "nfe.h"
#include "nfespedhandle.h"
#include "nfewebservice.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace notasaidanfecancelamento {

const char* const EsquemaLote = "envEventoCancNFe_v1.00.xsd";
const char* const Namespace = "http://www.portalfiscal.inf.br/nfe";

QString SoDigitos(const QString& texto)
{
    QString resultado;
    for (const QChar c : texto.toUpper())
        if (c.isDigit() || (c >= u'A' && c <= u'Z'))
            resultado += c;
    return resultado;
}

// The justification as the event's schema takes it: one line, no blanks at
// the ends or doubled inside.
QString Justificativa(const QString& texto)
{
    return texto.simplified();
}

// The first procEventoNFe of a cancelling inside a situation answer gives the
// cancelling protocol when the event itself was sent before.
QString ProtocoloNaConsulta(const QByteArray& xml)
{
    QXmlStreamReader leitor(xml);
    bool emEventoCancelamento = false;
    QString tpEvento;
    QString nProt;
    int nivelRetEvento = 0;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement()) {
            const auto nome = leitor.name();
            if (nome == QLatin1String("retEvento")) {
                nivelRetEvento = 1;
                tpEvento.clear();
                nProt.clear();
            } else if (nivelRetEvento && nome == QLatin1String("tpEvento")) {
                tpEvento = leitor.readElementText();
            } else if (nivelRetEvento && nome == QLatin1String("nProt")) {
                nProt = leitor.readElementText();
            }
        } else if (leitor.isEndElement() && leitor.name() == QLatin1String("retEvento")) {
            nivelRetEvento = 0;
            if (tpEvento == QLatin1String("110111") && !nProt.isEmpty()) {
                emEventoCancelamento = true;
                break;
            }
        }
    }
    return emEventoCancelamento ? nProt : QString();
}

TNotaSaidaHandle::TRetornoCancelamentoNFe JaRegistrado(TNfe& nfe)
{
    TNotaSaidaHandle::TRetornoCancelamentoNFe retorno;
    retorno.Cancelada = true;
    retorno.JaCancelada = true;
    retorno.Protocolo = nfe.GetFieldAsString(TNfe::Protocolocancelamento).trimmed();
    retorno.Motivo = nfe.GetFieldAsString(TNfe::Textoretorno);
    retorno.Resposta = nfe.GetFieldAsString(TNfe::Xml_Cancelamento).toUtf8();
    retorno.DataHrCancel = nfe.GetFieldAsDateTime(TNfe::DataHrCancel);
    return retorno;
}

} // namespace notasaidanfecancelamento

QByteArray TNotaSaidaHandle::MontaEventoCancelamento(const QString& chave, const QString& protocolo,
                                                     const QString& justificativa, const QDateTime& momento,
                                                     const QString& uf, const QString& cnpj, bool homologacao)
{
    using namespace notasaidanfecancelamento;
    static const QRegularExpression formatoChave(QStringLiteral("^[0-9]{44}$"));
    const QString chaveLimpa = chave.trimmed();
    if (!formatoChave.match(chaveLimpa).hasMatch())
        throw EKxError(QStringLiteral("-A chave de acesso da NF-e não é válida: %1").arg(chaveLimpa));
    if (protocolo.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-A NF-e não tem protocolo de autorização: só uma nota autorizada pode ser "
                                      "cancelada."));
    const QString just = Justificativa(justificativa);
    if (just.size() < 15)
        throw EKxError(QStringLiteral("-Justificativa não pode ser menor que 15 caracteres."));
    if (just.size() > 255)
        throw EKxError(QStringLiteral("-Justificativa não pode passar de 255 caracteres."));

    // The event is stamped in the issuer state's own zone: a moment read as
    // Brasília time in a western state would fall before the authorisation
    // or in the future, and the authority refuses both. Brazil keeps no
    // summer time since 2019.
    const QString deslocamento = TNfeSpedHandle::DeslocamentoUtc(uf, false);
    const int horas = deslocamento.mid(1, 2).toInt();
    const QDateTime naZona = momento.toUTC().toOffsetFromUtc(-horas * 3600);
    const QString dhEvento =
        TNfeSpedHandle::DataHora(naZona.date(), naZona.time(), deslocamento);

    const QString sequencia = QStringLiteral("01");
    const QString id = QStringLiteral("ID110111") + chaveLimpa + sequencia;
    const QString digitos = SoDigitos(cnpj);

    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    escritor.writeStartElement(QStringLiteral("envEvento"));
    escritor.writeDefaultNamespace(QString::fromLatin1(Namespace));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    // One event per batch: the batch number only has to be unique per
    // sender, and the moment in milliseconds is.
    escritor.writeTextElement(QStringLiteral("idLote"),
                              QString::number(QDateTime::currentMSecsSinceEpoch() % 1000000000000000LL));
    escritor.writeStartElement(QStringLiteral("evento"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    escritor.writeStartElement(QStringLiteral("infEvento"));
    escritor.writeAttribute(QStringLiteral("Id"), id);
    // The note's own authority: the state in its key.
    escritor.writeTextElement(QStringLiteral("cOrgao"), chaveLimpa.left(2));
    escritor.writeTextElement(QStringLiteral("tpAmb"), homologacao ? QStringLiteral("2") : QStringLiteral("1"));
    escritor.writeTextElement(digitos.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), digitos);
    escritor.writeTextElement(QStringLiteral("chNFe"), chaveLimpa);
    escritor.writeTextElement(QStringLiteral("dhEvento"), dhEvento);
    escritor.writeTextElement(QStringLiteral("tpEvento"), QStringLiteral("110111"));
    escritor.writeTextElement(QStringLiteral("nSeqEvento"), QStringLiteral("1"));
    escritor.writeTextElement(QStringLiteral("verEvento"), QStringLiteral("1.00"));
    escritor.writeStartElement(QStringLiteral("detEvento"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    escritor.writeTextElement(QStringLiteral("descEvento"), QStringLiteral("Cancelamento"));
    escritor.writeTextElement(QStringLiteral("nProt"), protocolo.trimmed());
    escritor.writeTextElement(QStringLiteral("xJust"), just);
    escritor.writeEndElement();  // detEvento
    escritor.writeEndElement();  // infEvento
    escritor.writeEndElement();  // evento
    escritor.writeEndElement();  // envEvento
    return xml;
}

TNotaSaidaHandle::TRetornoCancelamentoNFe TNotaSaidaHandle::TransmiteCancelamentoNFe(TNota* nota,
                                                                                   const QString& justificativa)
{
    TCertificadoA1 certificado;
    TNfeWebService::AbreCertificadoDaSessao(certificado);
    return TransmiteCancelamentoNFe(certificado, TNfeWebService::ConfiguracaoDaSessao(), nota, justificativa);
}

TNotaSaidaHandle::TRetornoCancelamentoNFe TNotaSaidaHandle::TransmiteCancelamentoNFe(
    const TCertificadoA1& certificado, const TNfeConfiguracaoWs& configuracao, TNota* nota,
    const QString& justificativa)
{
    using namespace notasaidanfecancelamento;
    TNfe nfe;
    if (!nfe.LoadByPk(nota->PKValue()) || nfe.IsEmpty()
        || nfe.GetFieldAsString(TNfe::Id_nfe).trimmed().isEmpty())
        throw EKxError(QStringLiteral("-A nota não tem NF-e registrada para cancelar."));
    // A cancelling already registered is never sent again: the caller only
    // finishes what a failed local save left undone.
    if (!nfe.GetFieldAsString(TNfe::Protocolocancelamento).trimmed().isEmpty())
        return JaRegistrado(nfe);

    const QString chave = nfe.GetFieldAsString(TNfe::Id_nfe).trimmed();
    TRetornoCancelamentoNFe retorno;
    retorno.DataHrCancel = QDateTime::currentDateTimeUtc();
    QString cnpj = certificado.Cnpj();
    if (nota->GetEmpresa() && !nota->GetEmpresa()->IsEmpty()) {
        const QString daEmpresa = SoDigitos(nota->GetEmpresa()->GetFieldAsString(TEmpresa::CNPJ));
        if (!daEmpresa.isEmpty())
            cnpj = daEmpresa;
    }
    const QByteArray evento =
        MontaEventoCancelamento(chave, nfe.GetFieldAsString(TNfe::Numprotocolorec), justificativa,
                                retorno.DataHrCancel, configuracao.Uf, cnpj, configuracao.Homologacao);
    const QString deslocamento = TNfeSpedHandle::DeslocamentoUtc(configuracao.Uf, false);
    retorno.DataHrCancel = retorno.DataHrCancel.toOffsetFromUtc(-deslocamento.mid(1, 2).toInt() * 3600);

    TNfeWebService servico(certificado, configuracao);
    const TNfeResposta resposta = servico.EnviaEvento(evento, EsquemaLote);
    const TNfeEventoRetorno* doEvento = nullptr;
    for (const TNfeEventoRetorno& e : resposta.Eventos)
        if (e.chNFe == chave && e.tpEvento == QLatin1String("110111"))
            doEvento = &e;
    if (!doEvento && resposta.Eventos.size() == 1)
        doEvento = &resposta.Eventos.first();

    if (doEvento && doEvento->Registrado()) {
        retorno.Cancelada = true;
        retorno.cStat = doEvento->cStat;
        retorno.Protocolo = doEvento->nProt;
        retorno.Motivo = resposta.xMotivo + QStringLiteral(" , ") + doEvento->xMotivo;
        retorno.Resposta = doEvento->ProcEvento.isEmpty() ? resposta.Xml : doEvento->ProcEvento;
        return retorno;
    }

    // Not registered now: the note may have been cancelled by an earlier
    // attempt whose answer never arrived. The authority's word on the note
    // decides.
    const TNfeResposta situacao = servico.ConsultaChave(chave);
    if (situacao.cStat == QLatin1String("101") || situacao.cStat == QLatin1String("151")) {
        retorno.Cancelada = true;
        retorno.cStat = situacao.cStat;
        retorno.Protocolo = ProtocoloNaConsulta(situacao.Xml);
        retorno.Motivo = situacao.xMotivo;
        retorno.Resposta = situacao.Xml;
        return retorno;
    }
    retorno.cStat = doEvento ? doEvento->cStat : resposta.cStat;
    retorno.Motivo = doEvento ? resposta.xMotivo + QStringLiteral(" , ") + doEvento->xMotivo : resposta.xMotivo;
    retorno.Resposta = resposta.Xml;
    return retorno;
}
