#include "receivablesscreens.h"

#include "frmaprovacaotitulos.h"
#include "frmcontrolechequeterceiro.h"
#include "frmgestaoorcamento.h"
#include "frmcpagchequeterceiro.h"
#include "frmcrecchequeterceiro.h"
#include "frmrelatoriotitulosporconsultora.h"
#include "frmregistroonlineboletos.h"
#include "frmenviacobrancalis.h"
#include "frmenviarboleto.h"
#include "frmcobrancaemail.h"
#include "mancrec.h"
#include "envioboletoemail.h"
#include "kxsendmail.h"
#include "manconsdesprecfixas.h"
#include "mancrecauto.h"
#include "mancrecautolote.h"
#include "screenregistry.h"

namespace receivablesscreens {

// Slip e-mails through the program's mail client, from the logged user's account.
class TEnvioBoletoKxSendMail final : public TEnvioBoletoEmail {
public:
    void Envia(const TMensagemBoleto& mensagem) override
    {
        TKxSendMail mail;
        mail.Html = true;
        mail.SetEmailDestinatario(mensagem.Destinatario);
        mail.SetAssunto(mensagem.Assunto);
        mail.SetCorpo(mensagem.CorpoHtml);
        if (mensagem.CopiaUsuario)
            mail.CC = TKxSendMail::UserSettings().Email;
        for (const QString& anexo : mensagem.Anexos)
            mail.AddAnexo(anexo);
        mail.Send();
    }
};

} // namespace receivablesscreens

void RegisterReceivablesScreens()
{
    TEnvioBoletoEmail::Instala(std::make_shared<receivablesscreens::TEnvioBoletoKxSendMail>());
    TScreenRegistry::Register<TmanCRec>();
    TScreenRegistry::Register<TFrmCRecChequeTerceiro>();
    TScreenRegistry::Register<TFrmCPagChequeTerceiro>();
    TScreenRegistry::Register<TFrmControleChequeTerceiro>();
    TScreenRegistry::Register<TFrmRelatorioTitulosPorConsultora>();
    TScreenRegistry::Register<TFrmRegistroOnLineBoletos>();
    TScreenRegistry::Register<TFrmEnviaCobrancaLis>();
    TScreenRegistry::Register<TFrmCobrancaEmail>();
    TScreenRegistry::Register<TFrmAprovacaoTitulos>();
    TScreenRegistry::Register<TFrmGestaoOrcamento>();
    TScreenRegistry::Register<TfrmEnviarBoleto>();
    TScreenRegistry::Register<TmanConsDespRecFixas>();
    TScreenRegistry::Register<TmanCRecAuto>();
    TScreenRegistry::Register<TmanCRecAutoLote>();
}
