/*
 * Builds and sends the correction-letter event (type 110110) of an NF-e and stores the authority's
 * answer on the letter. Envia loads the saved TCCe and its note's TNfe, fills a TEvento from the
 * letter, the company register and the settings, and hands it to MontaEvento. MontaEvento cleans
 * the text, checks the key, the sequence and the length, and writes the envEvento XML. The XML
 * goes out through TNfeWebService::EnviaEvento, and the matching event return is written back to
 * the letter in one transaction. DadosNota and CondicaoUso stand apart: they give the note's
 * number, key and customer e-mail, and the fixed conditions-of-use text.
 */
#include "ccehandle.h"

#include "cce.h"
#include "nfe.h"
#include "nfespedhandle.h"
#include "nfewebservice.h"

#include "certificadoa1.h"
#include "config.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "sqlcomando.h"
#include "runtimesession.h"
#include "session.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace ccehandle {

// Schema name passed with every send of the event.
const char* const EsquemaLote = "envCCe_v1.00.xsd";

// Keeps only the characters QChar::isDigit accepts, so "12.345.678/0001-90" becomes
// "12345678000190".
QString SoDigitos(const QString& texto)
{
    QString resultado;
    for (const QChar c : texto)
        if (c.isDigit())
            resultado += c;
    return resultado;
}

}  // namespace ccehandle

QString TCCeHandle::CondicaoUso()
{
    // Sent unchanged as xCondUso in every letter. It is written without accents, like the cleaned
    // correction text.
    return QStringLiteral(
        "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
        "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
        "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
        "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
        "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");
}

QString TCCeHandle::TextoCorrecao(const QString& mensagem)
{
    QString texto = mensagem;
    // "\r\n" is replaced first, so a Windows line break turns into one space and not two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Accents come off letter by letter (the authority's older readers
    // refuse them); the letters keep their case.
    QString semAcentos;
    // Form D splits each accented letter into its base and a combining mark. Dropping the
    // non-spacing marks keeps the base, so "Correção" becomes "Correcao".
    for (const QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            semAcentos += c;
    // The ordinal signs º and ª pass form D unchanged, so they are mapped to plain o and a here.
    semAcentos.replace(QChar(0x00BA), QLatin1Char('o'));
    semAcentos.replace(QChar(0x00AA), QLatin1Char('a'));
    // MontaEvento's length limits apply to this trimmed result.
    return semAcentos.trimmed();
}

QByteArray TCCeHandle::MontaEvento(const TEvento& evento)
{
    using namespace ccehandle;
    // After trimming, the key must be exactly 44 digits.
    static const QRegularExpression formatoChave(QStringLiteral("^[0-9]{44}$"));
    const QString chave = evento.Chave.trimmed();
    if (!formatoChave.match(chave).hasMatch())
        throw EKxError(QStringLiteral("-A nota não tem uma chave de acesso de NF-e válida: \"%1\".").arg(chave));
    // A letter with Seq 0, one never numbered at save, is refused here.
    if (evento.Seq < 1 || evento.Seq > 20)
        throw EKxError(QStringLiteral("-A sequência da carta de correção deve estar entre 1 e 20 (%1).").arg(evento.Seq));
    const QString texto = TextoCorrecao(evento.Mensagem);
    // The limits count the cleaned text. A message of 15 characters that is mostly spaces and line
    // breaks trims down and is refused.
    if (texto.size() < 15)
        throw EKxError(QStringLiteral("-A correção deve ter ao menos 15 caracteres."));
    if (texto.size() > 1000)
        throw EKxError(QStringLiteral("-A correção não pode passar de 1000 caracteres."));

    // Stamped in the issuer state's own zone, as every date-time of its notes:
    // a moment read as Brasília time in a western state would fall in the
    // future and be refused.
    const QString deslocamento = TNfeSpedHandle::DeslocamentoUtc(evento.Uf, evento.HorarioVerao);
    // Takes the two hour digits after the sign of an offset such as "-04:00", then shows the
    // moment in that zone. Example: 15:00 UTC becomes 11:00, stamped with "-04:00".
    const int horas = deslocamento.mid(1, 2).toInt();
    // A letter with no stored moment is stamped with the current time.
    const QDateTime momento = evento.Momento.isValid() ? evento.Momento : QDateTime::currentDateTime();
    const QDateTime naZona = momento.toUTC().toOffsetFromUtc(-horas * 3600);
    const QString dhEvento = TNfeSpedHandle::DataHora(naZona.date(), naZona.time(), deslocamento);

    // Uses the issuer state's code. When the Uf gives none, it falls back to the key's first two
    // digits, where an NF-e key holds the state code.
    QString orgao = TNfeWebService::CodigoUf(evento.Uf);
    if (orgao.isEmpty())
        orgao = chave.left(2);
    const QString digitos = SoDigitos(evento.Cnpj);
    // Zero-padded to two digits: Seq 3 gives "03", so the Id is "ID110110", then the 44-digit key,
    // then "03".
    const QString sequencia = QStringLiteral("%1").arg(evento.Seq, 2, 10, QLatin1Char('0'));

    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    escritor.writeStartElement(QStringLiteral("envEvento"));
    escritor.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    // A lot number of zero or less is sent as 1.
    escritor.writeTextElement(QStringLiteral("idLote"), QString::number(evento.IdLote > 0 ? evento.IdLote : 1));
    escritor.writeStartElement(QStringLiteral("evento"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    escritor.writeStartElement(QStringLiteral("infEvento"));
    escritor.writeAttribute(QStringLiteral("Id"), QStringLiteral("ID110110") + chave + sequencia);
    escritor.writeTextElement(QStringLiteral("cOrgao"), orgao);
    escritor.writeTextElement(QStringLiteral("tpAmb"), evento.Homologacao ? QStringLiteral("2") : QStringLiteral("1"));
    // Eleven digits are sent as a CPF, any other count as a CNPJ.
    escritor.writeTextElement(digitos.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), digitos);
    escritor.writeTextElement(QStringLiteral("chNFe"), chave);
    escritor.writeTextElement(QStringLiteral("dhEvento"), dhEvento);
    escritor.writeTextElement(QStringLiteral("tpEvento"), QStringLiteral("110110"));
    escritor.writeTextElement(QStringLiteral("nSeqEvento"), QString::number(evento.Seq));
    escritor.writeTextElement(QStringLiteral("verEvento"), QStringLiteral("1.00"));
    escritor.writeStartElement(QStringLiteral("detEvento"));
    escritor.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    escritor.writeTextElement(QStringLiteral("descEvento"), QStringLiteral("Carta de Correcao"));
    escritor.writeTextElement(QStringLiteral("xCorrecao"), texto);
    escritor.writeTextElement(QStringLiteral("xCondUso"), CondicaoUso());
    escritor.writeEndElement();  // detEvento
    escritor.writeEndElement();  // infEvento
    escritor.writeEndElement();  // evento
    escritor.writeEndElement();  // envEvento
    return xml;
}

TCCeHandle::TDadosNota TCCeHandle::DadosNota(qint64 pkNota)
{
    // The LEFT JOINs keep the note's row when it has no NFE row or no customer row; those columns
    // then come back null.
    std::unique_ptr<TKxDataSet> consulta =
        TSqlComando{QStringLiteral("SELECT PN.NUMERO, NF.ID_NFE, C.EMAIL FROM PEDIDONOTA PN "
                                   "LEFT JOIN NFE NF ON NF.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                   "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
                                   "WHERE PN.PK_PEDIDONOTA = :PK"),
                    {{QStringLiteral("PK"), pkNota}}}
            .CriaQuery();
    consulta->Open();
    // Only a key that matches no note raises an error here.
    if (consulta->IsEmpty())
        throw EKxError(QStringLiteral("-Nota não encontrada."));
    TDadosNota dados;
    dados.Numero = consulta->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
    dados.Chave = consulta->FieldByName(QStringLiteral("ID_NFE"))->AsString().trimmed();
    dados.EmailCliente = consulta->FieldByName(QStringLiteral("EMAIL"))->AsString().trimmed();
    return dados;
}

TCCeHandle::TResultado TCCeHandle::Envia(qint64 pkCCe, const TCertificadoA1& certificado,
                                         const TNfeConfiguracaoWs& configuracao)
{
    // Reloads the letter from the database, so only a saved letter can be sent, with the Seq it
    // was given when saved.
    TCCe carta;
    if (!carta.LoadByPk(pkCCe) || carta.IsEmpty())
        throw EKxError(QStringLiteral("-Grave a carta de correção antes de enviá-la."));
    if (carta.Registrada())
        throw EKxError(QStringLiteral("-Esta carta de correção já foi registrada pela SEFAZ."));
    const qint64 pkNota = carta.GetFieldAsLargeInt(TCCe::Fk_PedidoNota);
    TNfe nfe;
    if (!nfe.LoadByPk(pkNota) || nfe.IsEmpty())
        throw EKxError(QStringLiteral("-A nota não tem NF-e registrada."));

    TSession* sessao = RunTimeSession()->GetSession();
    TEmpresa* empresa = sessao->GetEmpresa();
    TEvento evento;
    evento.Chave = nfe.GetFieldAsString(TNfe::Id_nfe);
    evento.Seq = carta.GetFieldAsInteger(TCCe::Seq);
    evento.Mensagem = carta.GetFieldAsString(TCCe::Mensagem);
    evento.Momento = carta.GetFieldAsDateTime(TCCe::DataHora);
    // The configuration's Uf wins; the company's fk_uf is used when it is empty.
    evento.Uf = configuracao.Uf.isEmpty() ? empresa->GetFieldAsString(TEmpresa::fk_uf) : configuracao.Uf;
    evento.Cnpj = ccehandle::SoDigitos(empresa->GetFieldAsString(TEmpresa::CNPJ));
    // A company register without a whole CNPJ signs as the certificate's holder.
    if (evento.Cnpj.size() != 14 && evento.Cnpj.size() != 11)
        evento.Cnpj = certificado.Cnpj();
    evento.Homologacao = configuracao.Homologacao;
    // The HorarioVerao setting counts as on only when it is exactly "1".
    evento.HorarioVerao =
        sessao->GetConfig()->GetValue(QStringLiteral("HorarioVerao")).toString().trimmed() == QLatin1String("1");
    // The note's key doubles as the lot number.
    evento.IdLote = pkNota;

    TNfeWebService servico(certificado, configuracao);
    const TNfeResposta resposta = servico.EnviaEvento(MontaEvento(evento), ccehandle::EsquemaLote);
    const TNfeEventoRetorno* doEvento = nullptr;
    // Takes the last return with type 110110, or with no type. When there is none, the lot's own
    // status and reason fill the result, with no protocol.
    for (const TNfeEventoRetorno& e : resposta.Eventos)
        if (e.tpEvento.isEmpty() || e.tpEvento == QLatin1String("110110"))
            doEvento = &e;

    TResultado resultado;
    resultado.cStat = doEvento ? doEvento->cStat : resposta.cStat;
    resultado.Situacao = doEvento ? doEvento->xMotivo : resposta.xMotivo;
    resultado.Protocolo = doEvento ? doEvento->nProt : QString();
    resultado.Registrada = doEvento && doEvento->Registrado();

    // The answer is saved even when the event is refused, so the reason shows on the letter.
    // IdEvento is cleared on refusal, so Registrada stays false and the letter can be sent again.
    TKxTransacao transacao(GetDefaultConnection());
    carta.Edit();
    // The reason is cut to 255 characters.
    carta.SetFieldAsString(TCCe::Situacao, resultado.Situacao.left(255));
    carta.SetFieldAsString(TCCe::IdEvento, resultado.Registrada ? resultado.Protocolo : QString());
    // Keeps the event's processed XML when the return has one, otherwise the whole response.
    if (resultado.Registrada)
        carta.SetFieldAsString(TCCe::Xml, QString::fromUtf8(doEvento->ProcEvento.isEmpty() ? resposta.Xml
                                                                                           : doEvento->ProcEvento));
    carta.Post();
    carta.ApplyUpdates(0);
    transacao.Commit();
    return resultado;
}
