/*
 * Sends a list of NF-e to the authority one note at a time, keeping a per-note result that Resumo
 * turns into text. For each note EnviaNotas first gets its number from the installed billing,
 * skips a note with a stored protocol and, when a key is stored, asks the authority about it, so
 * an authorisation whose answer was lost is stored instead of sent again. A signed XML with no
 * recorded answer is sent unchanged; any other note is built, signed and committed before the
 * send. The receipt or refusal is then written to the note's NFE row. The Log, Batimento and Monta
 * callbacks are the caller's hooks, and m_resultado is reset at each call.
 */
#include "envionfehandle.h"

#include "faturamentonfe.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "nfeassinatura.h"
#include "nfedocumento.h"
#include "nfespedhandle.h"
#include "nfewebservice.h"
#include "retornonfehandle.h"

#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

namespace envionfe {

// Existe stays false and every field empty when the note has no NFE row.
struct TRegistro {
    bool Existe = false;
    QString Chave;
    QString Recibo;
    QString Protocolo;
    QString Texto;
    QByteArray Xml;
};

TRegistro LeRegistro(qint64 pkNota)
{
    TRegistro registro;
    TKxConnection* conexao = GetDefaultConnection();
    conexao->RunInTransaction(
        [&](TFbTransaction& t) {
            TFbStatement consulta(conexao->Database(), t);
            consulta.Prepare(QStringLiteral("Select Id_nfe, Numerorecibo, Numprotocolorec, Textoretorno, Xmlnfe "
                                            "From NFE Where Pk_pedidonota = ?"));
            consulta.SetParam(0, pkNota);
            consulta.Execute();
            if (!consulta.Fetch())
                return;
            registro.Existe = true;
            registro.Chave = consulta.Value(0).toString().trimmed();
            registro.Recibo = consulta.Value(1).toString().trimmed();
            registro.Protocolo = consulta.Value(2).toString().trimmed();
            registro.Texto = consulta.Value(3).toString().trimmed();
            // The XML column is read as text and kept as UTF-8 bytes, the form the signer and
            // sender use.
            registro.Xml = consulta.Value(4).toString().toUtf8();
        },
        true);
    return registro;
}

// The signed note and its key, committed before the batch leaves: whatever
// becomes of the answer, the document the authority may authorise is kept.
// A receipt or reasons of an earlier, rebuilt XML no longer apply.
void GravaAssinada(qint64 pkNota, const QString& chave, const QByteArray& assinada)
{
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement grava(conexao->Database(), t);
        grava.Prepare(QStringLiteral(
            "Update Or Insert Into NFE (Pk_pedidonota, Id_nfe, Xmlnfe, Contingencia, Numerorecibo, Textoretorno) "
            "Values (?, ?, ?, '0', Null, Null) Matching (Pk_pedidonota)"));
        grava.SetParam(0, pkNota);
        grava.SetParam(1, chave);
        grava.SetParam(2, QString::fromUtf8(assinada));
        grava.Execute();
    });
    transacao.Commit();
}

void GravaResposta(qint64 pkNota, const QString& recibo, const QString& texto)
{
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement grava(conexao->Database(), t);
        // Only one column is written: the receipt when there is one, otherwise the return text,
        // cut to 1000 characters. Being an Update, it changes nothing if the note has no NFE row.
        if (!recibo.isEmpty()) {
            grava.Prepare(QStringLiteral("Update NFE Set Numerorecibo = ? Where Pk_pedidonota = ?"));
            grava.SetParam(0, recibo);
        } else {
            grava.Prepare(QStringLiteral("Update NFE Set Textoretorno = ? Where Pk_pedidonota = ?"));
            grava.SetParam(0, texto.left(1000));
        }
        grava.SetParam(1, pkNota);
        grava.Execute();
    });
    transacao.Commit();
}

// The reason a note was not sent, as its NF-e return: the list of notes to
// send and the note's own screen show it instead of nothing.
void GravaFalha(qint64 pkNota, const QString& texto)
{
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement grava(conexao->Database(), t);
        // Inserts the row when missing and touches only the return text. A stored text makes the
        // next run rebuild and re-sign the note instead of resending a stored XML.
        grava.Prepare(QStringLiteral("Update Or Insert Into NFE (Pk_pedidonota, Textoretorno) Values (?, ?) "
                                     "Matching (Pk_pedidonota)"));
        grava.SetParam(0, pkNota);
        grava.SetParam(1, texto.left(1000));
        grava.Execute();
    });
    transacao.Commit();
}

const QString Tracos = QString(81, QLatin1Char('-'));
const QString Asteriscos = QString(81, QLatin1Char('*'));

} // namespace envionfe

TEnvioNfeHandle::TEnvioNfeHandle(TNfeWebService& servico, const TCertificadoA1& certificado)
    : m_servico(servico), m_certificado(certificado)
{
    // Builds the XML with TipoEmissao "1", the value the DANFE treats as no contingency. Callers
    // may replace Monta before sending.
    Monta = [](qint64 pkNota) {
        TNfeSpedHandle construtor;
        construtor.TipoEmissao = QStringLiteral("1");
        TNfeDocumento documento;
        return construtor.MontaNFe(documento, pkNota);
    };
}

void TEnvioNfeHandle::Escreve(const QString& linha) const
{
    // Without a Log callback every line is dropped.
    if (Log)
        Log(linha);
}

QString TEnvioNfeHandle::LoteDaNota(const QString& numero)
{
    // Characters 2 to 6 of the trimmed number: " 765432" gives "65432". A number of one character
    // gives "", replaced by "1" so the batch always has a number.
    const QString lote = numero.trimmed().mid(1, 5);
    return lote.isEmpty() ? QStringLiteral("1") : lote;
}

QString TEnvioNfeHandle::ExtraiIdNFe(const QByteArray& xml)
{
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == QLatin1String("infNFe")) {
            const QString id = leitor.attributes().value(QLatin1String("Id")).toString();
            // An Id "NFe" followed by 44 digits yields the digits; an Id without that prefix, or
            // no infNFe element, gives "".
            return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : QString();
        }
    }
    return {};
}

void TEnvioNfeHandle::ValidaEnderecoFaturamento(qint64 pkCliFor)
{
    bool tem = false;
    TKxConnection* conexao = GetDefaultConnection();
    conexao->RunInTransaction(
        [&](TFbTransaction& t) {
            TFbStatement consulta(conexao->Database(), t);
            consulta.Prepare(
                QStringLiteral("Select First 1 1 From AllEndCliFor Where Fk_CliFor = ? And Faturamento = '1'"));
            consulta.SetParam(0, pkCliFor);
            consulta.Execute();
            // Any one address marked for billing is enough; the query reads no more than one row.
            tem = consulta.Fetch();
        },
        true);
    // Raised outside the per-note handling, so a client without a billing address ends the whole
    // run; notes handled before it keep what was stored for them.
    if (!tem)
        throw EKxError(
            QStringLiteral("-Atenção, Endereço de faturamento não definido no Cad. de Clientes/Fornecedores."));
}

void TEnvioNfeHandle::Anota(const QString& numero, TSituacao situacao, const QString& motivo)
{
    // Notes are kept in the order handled, which is the order Resumo lists their reasons.
    m_resultado.Notas << TNotaResumo{numero, situacao, motivo};
}

void TEnvioNfeHandle::FalhaNaNota(qint64 pkNota, const QString& numero, const QString& titulo, const QString& erro,
                                  bool registra)
{
    m_resultado.Falhou = true;
    Escreve(titulo);
    Escreve(envionfe::Tracos);
    Escreve(erro);
    Escreve(envionfe::Tracos);
    // The leading '-' of a refusal message is dropped. When the error is blank, the first line of
    // the title is used: "Falha na geração do XML.\n---" with no error gives "Falha na geração do
    // XML.".
    QString motivo = erro.trimmed();
    if (motivo.startsWith(QLatin1Char('-')))
        motivo.remove(0, 1);
    if (motivo.isEmpty())
        motivo = titulo.section(QLatin1Char('\n'), 0, 0).trimmed();
    Anota(numero, TSituacao::Falhou, motivo);
    // With registra false the note's NFE row is left as it is.
    if (registra)
        envionfe::GravaFalha(pkNota, QStringLiteral("Não enviada: ") + motivo);
}

QString TEnvioNfeHandle::Resumo(const TResultado& resultado)
{
    int autorizadas = 0;
    int jaEnviadas = 0;
    int enviadas = 0;
    int recusadas = 0;
    int falhas = 0;
    QStringList motivos;
    // A note contributes to exactly one count; only refused and failed notes add a line with their
    // reason.
    for (const TNotaResumo& nota : resultado.Notas) {
        switch (nota.Situacao) {
        case TSituacao::Autorizada: ++autorizadas; break;
        case TSituacao::JaEnviada: ++jaEnviadas; break;
        case TSituacao::Enviada: ++enviadas; break;
        case TSituacao::Recusada:
            ++recusadas;
            motivos << QStringLiteral("Nota %1 recusada: %2").arg(nota.Numero, nota.Motivo);
            break;
        case TSituacao::Falhou:
            ++falhas;
            motivos << QStringLiteral("Nota %1 não enviada: %2").arg(nota.Numero, nota.Motivo);
            break;
        }
    }
    QStringList linhas;
    linhas << QStringLiteral("Resumo do envio de NF-e:")
           << QStringLiteral("Autorizadas: %1").arg(autorizadas)
           << QStringLiteral("Enviadas, aguardando o retorno: %1").arg(enviadas)
           << QStringLiteral("Recusadas pela SEFAZ: %1").arg(recusadas)
           << QStringLiteral("Com falha, não enviadas: %1").arg(falhas);
    // The line of notes already sent appears only when there is at least one. The reasons follow
    // after one blank line, and all lines are joined with CR LF. Two authorised notes and one
    // refused give five count lines, a blank line and "Nota N recusada: ...".
    if (jaEnviadas > 0)
        linhas << QStringLiteral("Já enviadas antes: %1").arg(jaEnviadas);
    if (!motivos.isEmpty())
        linhas << QString() << motivos;
    return linhas.join(QStringLiteral("\r\n"));
}

TEnvioNfeHandle::TResultado TEnvioNfeHandle::EnviaNotas(const QList<TNotaEnvioNfe>& notas)
{
    m_resultado = TResultado();
    for (const TNotaEnvioNfe& nota : notas) {
        ValidaEnderecoFaturamento(nota.PkCliFor);
        // Document type "4" is invoiced; any other type goes through the entry note validation,
        // which may write to Log.
        QString numero = nota.TipoDocumento.trimmed() == QLatin1String("4")
                             ? TFaturamentoNfe::Instalado().FaturaNota(nota.PkPedidoNota)
                             : TFaturamentoNfe::Instalado().ValidaNotaEntrada(nota.PkPedidoNota, Log);
        // When billing returns a blank number, the number from the list is used.
        if (numero.trimmed().isEmpty())
            numero = nota.Numero;
        // A number with "####" or the text "false" stops the run: the notes after this one are
        // neither sent nor listed in the result.
        if (numero.contains(QLatin1String("####")) || numero == QLatin1String("false")) {
            m_resultado.Interrompido = true;
            m_resultado.Falhou = true;
            Anota(nota.Numero.trimmed(), TSituacao::Falhou,
                  QStringLiteral("a nota não recebeu número; o envio foi interrompido."));
            break;
        }

        envionfe::TRegistro registro = envionfe::LeRegistro(nota.PkPedidoNota);
        // A protocol already stored (authorised or denied) is final.
        if (!registro.Protocolo.isEmpty()) {
            Escreve(QStringLiteral("Nota número ") + numero + QStringLiteral(" já enviada"));
            Anota(numero, TSituacao::JaEnviada);
            continue;
        }
        if (!registro.Chave.isEmpty()) {
            TNfeResposta consulta;
            bool consultou = false;
            // A failed query leaves consultou false and the note goes on to be sent, as if no
            // answer had come.
            try {
                consulta = m_servico.ConsultaChave(registro.Chave);
                consultou = true;
            } catch (const EKxError&) {
                // Only a shortcut: the authority refuses a duplicate anyway.
            }
            // When the answer is of another note the failure is not recorded on the note (registra
            // is false), so the stored key, XML and receipt stay as they were.
            if (consultou && TRetornoNfeHandle::RespostaDeOutraNota(consulta, registro.Chave)) {
                // The authority's word on the key is of another note: the note
                // is left as it is, neither marked nor sent again blindly.
                FalhaNaNota(nota.PkPedidoNota, numero, QStringLiteral("Falha na consulta da Nota número ") + numero,
                            TRetornoNfeHandle::MensagemOutraNota(numero, registro.Chave), false);
                continue;
            }
            const TNfeProtocolo* protocolo =
                consultou ? TRetornoNfeHandle::ProtocoloDaNota(consulta, registro.Chave) : nullptr;
            // The protocol is stored only with an XML already kept for the note; an authorised key
            // with no stored XML falls through to the send below.
            if (protocolo && protocolo->Autorizado() && !registro.Xml.isEmpty()) {
                // Authorised although its answer was lost: the protocol is
                // stored now, with the XML that was signed for it.
                TKxTransacao transacao(GetDefaultConnection());
                TRetornoNfeHandle::GravaProtocolo(nota.PkPedidoNota, registro.Xml, *protocolo,
                                                  TRetornoNfeHandle::Motivos(consulta, protocolo));
                // The protocol is committed before the commissions, so a commission error below
                // cannot undo it.
                transacao.Commit();
                Escreve(QStringLiteral("Nota número ") + numero + QStringLiteral(" já enviada"));
                Anota(numero, TSituacao::Autorizada);
                // The note stays authorised whatever happens to its commissions.
                try {
                    TFaturamentoNfe::Instalado().GeraComissoesNota(nota.PkPedidoNota);
                } catch (const EKxError& erro) {
                    Escreve(QStringLiteral("Erro ao gerar as comissões da Nota número %1: %2")
                                .arg(numero, erro.Message()));
                }
                continue;
            }
        }

        // A signed note whose send got no answer at all is sent again as it
        // was signed: the authority may hold it already, under that key.
        const bool semResposta = !registro.Xml.isEmpty() && !registro.Chave.isEmpty() && registro.Recibo.isEmpty()
                                 && registro.Texto.isEmpty();
        QByteArray assinada;
        QString chave;
        if (semResposta) {
            assinada = registro.Xml;
            chave = registro.Chave;
            Escreve(QStringLiteral("Nota número ") + numero
                    + QStringLiteral(" já assinada em envio sem resposta; reenviando o mesmo XML."));
        } else {
            Escreve(QStringLiteral("Criando XML da Nota número ") + numero);
            QByteArray xml;
            try {
                // Any error while building is recorded as this note's failure and the run goes on
                // with the next note.
                xml = Monta(nota.PkPedidoNota);
            } catch (const EKxError& erro) {
                FalhaNaNota(nota.PkPedidoNota, numero,
                            QStringLiteral("Falha na geração do XML.") + QLatin1Char('\n') + envionfe::Tracos,
                            erro.Message());
                continue;
            }
            if (xml.trimmed().isEmpty()) {
                FalhaNaNota(nota.PkPedidoNota, numero, QStringLiteral("Falha na geração do XML."),
                            QStringLiteral("A Nota número %1 não gerou XML.").arg(numero));
                continue;
            }
            Escreve(QStringLiteral("Assinando digitalmente a Nota..."));
            try {
                // Signing checks the note against the schema: an invalid note is not sent.
                assinada = TNfeAssinatura(m_certificado).AssinarNota(xml);
            } catch (const EKxError& erro) {
                FalhaNaNota(nota.PkPedidoNota, numero, QStringLiteral("Falha no envio."), erro.Message());
                continue;
            }
            // The key is read from the Id of the signed XML and stored with it before sending, so
            // a lost answer can be recovered by querying that key in a later run.
            chave = ExtraiIdNFe(assinada);
            Escreve(envionfe::Asteriscos);
            Escreve(QString::fromUtf8(assinada));
            Escreve(envionfe::Asteriscos);
            envionfe::GravaAssinada(nota.PkPedidoNota, chave, assinada);
        }

        Escreve(QStringLiteral("Enviando a Nota ") + numero);
        // No transaction is open here: a transport failure ends the run with
        // its own error, and the signed note stays stored.
        const TNfeResposta resposta = m_servico.EnviaLote(assinada, LoteDaNota(numero));
        // A receipt means the batch was accepted for processing; the note counts as sent, not
        // authorised, and becomes UltimaNota.
        if (!resposta.nRec.trimmed().isEmpty()) {
            envionfe::GravaResposta(nota.PkPedidoNota, resposta.nRec.trimmed(), QString());
            Escreve(QStringLiteral("Nota ") + numero + QStringLiteral(" enviada, recibo nº: ") + resposta.nRec.trimmed());
            m_resultado.UltimaNota = nota.PkPedidoNota;
            m_resultado.Enviou = true;
            Anota(numero, TSituacao::Enviada);
        } else {
            // The refusal is stored as "cStat - xMotivo" in the return text, so the next run
            // builds and signs the note again.
            const QString motivo = resposta.cStat + QStringLiteral(" - ") + resposta.xMotivo;
            envionfe::GravaResposta(nota.PkPedidoNota, QString(), motivo);
            m_resultado.Falhou = true;
            Anota(numero, TSituacao::Recusada, motivo);
            Escreve(QStringLiteral("Falha no envio. Aguarde alguns instantes e tente novamente."));
            Escreve(QStringLiteral("SEFAZ: ") + motivo);
        }
        // Batimento runs once per note that reached the send; notes skipped with continue do not
        // trigger it.
        if (Batimento)
            Batimento();
    }
    Escreve(QStringLiteral("Processo Finalizado."));
    return m_resultado;
}
