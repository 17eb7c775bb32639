/*
 * Wires the contract module into the program. The contract screens go into the screen registry,
 * and the cancellation-reason dialog is plugged into the hooks of the contract, outgoing-note and
 * sales-order facades, which call the dialog only through these lambdas. The sender for adjustment
 * notices is then installed through TContratoEnvioEmail::Instala.
 */
#include "contractsscreens.h"

#include "frmcontrato.h"
#include "frmcontratogerarnotafiscal.h"
#include "frmcontratocancelarreajuste.h"
#include "frmcontratofechamento.h"
#include "frmcontratofretes.h"
#include "frmcontratoreajustecalcular.h"
#include "frmcontratotipo.h"
#include "frmdesativarcobrancaitens.h"
#include "frmrelatoriofaturamentocontrato.h"
#include "frmlicencabuscacontrato.h"
#include "frmobservacaomotivocancelamento.h"
#include "frmquadrohorario.h"
#include "frmreajustacomissaonnf.h"

#include "contratoenvioemail.h"
#include "contratomanutencaofacade.h"
#include "kxsendmail.h"
#include "notasaidafacade.h"
#include "pedidosaidafacade.h"
#include "screenregistry.h"

namespace contractsscreens {

// The adjustment notices through the program's mail client, with the
// logged user's settings.
class TContratoEnvioKxSendMail final : public TContratoEnvioEmail {
public:
    // Builds a message for the program's mail client and sends it at once: the attachment is added
    // only when one is named, and the logged user is copied only when the message asks for it.
    void Envia(const TMensagemContrato& mensagem) override
    {
        TKxSendMail mail;
        mail.SetEmailDestinatario(mensagem.Destinatario);
        mail.SetAssunto(mensagem.Assunto);
        mail.SetCorpo(mensagem.Corpo);
        if (!mensagem.Anexo.isEmpty())
            mail.AddAnexo(mensagem.Anexo);
        if (mensagem.CopiaUsuario)
            mail.CC = TKxSendMail::UserSettings().Email;
        mail.Send();
    }
};

} // namespace contractsscreens

void RegisterContractsScreens()
{
    TScreenRegistry::Register<TFrmContrato>();
    TScreenRegistry::Register<TfrmContratoTipo>();
    TScreenRegistry::Register<TfrmContratoGerarNotaFiscal>();
    TScreenRegistry::Register<TfrmDesativarCobrancaItens>();
    TScreenRegistry::Register<TFrmRelatorioFaturamentoContrato>();
    TScreenRegistry::Register<TFrmLicencaBuscaContrato>();
    // Closing by hours and the working-hour tables.
    TScreenRegistry::Register<TFrmContratoFechamento>();
    TScreenRegistry::Register<TFrmQuadroHorario>();
    // Index adjustment and its cancelling.
    TScreenRegistry::Register<TFrmContratoReajusteCalcular>();
    TScreenRegistry::Register<TFrmContratoCancelarReajuste>();
    TScreenRegistry::Register<TFrmReajustaComissaoNNF>();
    TScreenRegistry::Register<TFrmContratoFretes>();
    // The contract facade passes its own mode string through to the dialog.
    TContratoManutencaoFacade::Hooks.ObterMotivo = [](QString& observacao, int& motivo, const QString& modo) {
        return TFrmObservacaoMotivoCancelamento::ObterMotivo(observacao, motivo, modo);
    };
    // A note is cancelled with the typed observation as its reason.
    TNotaSaidaFacade::Hooks.ObterMotivo = [](QString& texto) {
        // The note hook has no reason code, so the code chosen in the dialog is dropped.
        int motivo = 0;
        return TFrmObservacaoMotivoCancelamento::ObterMotivo(texto, motivo, QStringLiteral("0"));
    };
    // Sales orders return both the observation and the chosen reason code, with the dialog in mode
    // "0".
    TPedidoSaidaFacade::Hooks.ObterMotivo = [](QString& observacao, int& motivo) {
        return TFrmObservacaoMotivoCancelamento::ObterMotivo(observacao, motivo, QStringLiteral("0"));
    };
    TContratoEnvioEmail::Instala(std::make_shared<contractsscreens::TContratoEnvioKxSendMail>());
}
