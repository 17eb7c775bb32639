// Cancelling the NF-e of an incoming note of the company's own issue: the
// authority first, then, in one transaction, its answer and the undoing of the
// note's receipts. A failure of the local part leaves the note as stored and a
// new attempt asks the authority again, which answers that the NF-e is
// already cancelled.
#include "notaentradahandle.h"

#include "notasaidafacade.h"
#include "notasaidahandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "nfe.h"
#include "notaentrada.h"

#include <functional>

namespace notaentradanfecancelamento {

using TEnvio = std::function<TNotaSaidaHandle::TRetornoCancelamentoNFe(const QString& justificativa)>;

bool FiscalRecebido(int status)
{
    return status == TNotaEntradaHandle::StRecebidaFiscal || status == TNotaEntradaHandle::StRecebida;
}

void Cancela(TNotaEntrada* nota, const TEnvio& envia)
{
    if (!nota || !nota->Active() || nota->IsEmpty())
        throw EKxError(QString::fromUtf8("-Nenhuma nota selecionada."));
    const int status = nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus);
    if (status == TNotaEntradaHandle::StCancelada || status == TNotaEntradaHandle::StCanceladaSemNumero)
        throw EKxError(QString::fromUtf8("-Nota de entrada já está cancelada!"));
    if (Pergunta(QStringLiteral("Deseja Cancelar a nota?")) != IDYES)
        return;
    QString justificativa;
    const auto& hooks = TNotaSaidaFacade::Hooks;
    if (!hooks.PedeTexto
        || !hooks.PedeTexto(QStringLiteral("Cancelamento de NF-e"),
                            QStringLiteral("Insira a justificativa (min. 15 caracteres)"), justificativa))
        return;
    justificativa = justificativa.trimmed();
    if (justificativa.size() < 15) {
        Mensagem(QString::fromUtf8("Justificativa não pode ser menor que 15 caracteres."), 0);
        return;
    }

    const QVariant chave = nota->PKValue();
    TNfe nfe;
    if (!nfe.LoadByPk(chave) || nfe.IsEmpty())
        throw EKxError(QString::fromUtf8("-A nota não tem NF-e registrada."));

    const TNotaSaidaHandle::TRetornoCancelamentoNFe retorno = envia(justificativa);
    if (!retorno.Cancelada) {
        Mensagem(QString::fromUtf8("NF-e não cancelada.\r\n") + retorno.Motivo, 0);
        return;
    }

    // What the authority registered cannot be undone: the answer and the
    // undoing of both receipts are kept together or not at all.
    const QString resposta = QString::fromUtf8(retorno.Resposta);
    try {
        TKxTransacao transacao;
        nota->DisableValidation();
        if (!nota->IsEditing())
            nota->Edit();
        nota->SetFieldAsString(TPedidoNota::motivoCancelamento, justificativa.left(255));
        nota->Post();
        if (FiscalRecebido(status))
            TNotaEntradaHandle::CancelaRecebimentoFiscal(nota);
        nfe.SetFieldAsString(TNfe::Protocolocancelamento,
                             retorno.Protocolo.isEmpty() ? TNotaSaidaHandle::ExtraiProtocolo(resposta)
                                                         : retorno.Protocolo);
        nfe.SetFieldAsString(TNfe::Textoretorno, retorno.Motivo.left(1000));
        nfe.SetFieldAsDateTime(TNfe::DataHrCancel, retorno.DataHrCancel);
        nfe.SetFieldAsString(TNfe::Xml_Cancelamento, resposta);
        nfe.Post();
        nfe.ApplyUpdates(0);
        TNotaEntradaHandle::CancelaRecebimentoFisico(nota);
        transacao.Commit();
        nota->EnableValidation();
    } catch (...) {
        nota->EnableValidation();
        try {
            if (nota->IsEditing())
                nota->Cancel();
            nota->LoadByPk(chave);
        } catch (...) {
        }
        throw;
    }
    Mensagem(QStringLiteral("NF-e Cancelada com sucesso."), 0);
}

} // namespace notaentradanfecancelamento

void TNotaEntradaHandle::TransmiteCancelamentoNFe(TNotaEntrada* nota)
{
    notaentradanfecancelamento::Cancela(nota, [nota](const QString& justificativa) {
        return TNotaSaidaHandle::TransmiteCancelamentoNFe(nota, justificativa);
    });
}

void TNotaEntradaHandle::TransmiteCancelamentoNFe(const TCertificadoA1& certificado,
                                                  const TNfeConfiguracaoWs& configuracao, TNotaEntrada* nota)
{
    notaentradanfecancelamento::Cancela(nota, [&](const QString& justificativa) {
        return TNotaSaidaHandle::TransmiteCancelamentoNFe(certificado, configuracao, nota, justificativa);
    });
}
