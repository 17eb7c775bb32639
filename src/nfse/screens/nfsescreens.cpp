#include "nfsescreens.h"

#include "frmnfeeletronicaconsultannf.h"
#include "frmnfeeletronicaimportnnf.h"
#include "frmnfeeletronicannf.h"
#include "frmimprimenfseabrasf.h"
#include "frmnfseabrasf.h"
#include "frmretornonfseabrasf.h"
#include "dmimpressaofiscalprint.h"
#include "frmnotificacaonfeletronica.h"
#include "kxsendmail.h"
#include "nfeeletronicahandle.h"
#include "nfseemail.h"
#include "notasaidafacade.h"
#include "frmnfsecubataonnf.h"
#include "frmnotaeletronicabarueri.h"
#include "frmretornonotaeletronicabarueri.h"
#include "screenregistry.h"

#include <QStringList>

std::function<void(TKxSendMail&)> NfseEnviaEmail = [](TKxSendMail& mail) { mail.Send(); };

void RegisterNfseScreens()
{
    TScreenRegistry::Register<TfrmNFEEletronicaNNF>();
    TScreenRegistry::Register<TfrmNFEEletronicaImportNNF>();
    TScreenRegistry::Register<TfrmNFEEletronicaConsultaNNF>();
    TScreenRegistry::Register<TFrmNFSeAbrasf>();
    TScreenRegistry::Register<TFrmRetornoNFSeAbrasf>();
    TScreenRegistry::Register<TFrmImprimeNFSeAbrasf>();
    // The NFS-e e-mails leave through the program's mailer with the logged
    // user's account; a port that is not a number is 25.
    TNFSeEmail::Remetente = [](const TNFSeEmail::TMensagem& m) {
        const TKxMailUserSettings usuario = TKxSendMail::UserSettings();
        TKxSendMail mail;
        mail.SetEmailRemetente(usuario.Email);
        mail.SetNomeRemetente(usuario.Nome);
        mail.SetHost(usuario.MailHost);
        bool numero = false;
        const int porta = usuario.MailPort.trimmed().toInt(&numero);
        mail.SetPorta(QString::number(numero ? porta : 25));
        mail.SetUsuario(usuario.MailUserName);
        mail.SetSenha(usuario.MailPassword);
        mail.SetAutenticacao(usuario.MailAutentic);
        mail.SetEmailDestinatario(m.Para);
        mail.SetAssunto(m.Assunto);
        mail.SetCorpo(m.Corpo);
        QStringList copias;
        if (!m.Copia.trimmed().isEmpty())
            copias << m.Copia.trimmed();
        if (m.CopiaUsuario && !usuario.Email.trimmed().isEmpty())
            copias << usuario.Email.trimmed();
        mail.CC = copias.join(QLatin1Char(';'));
        mail.Html = m.Formatada;
        if (!m.Anexo.isEmpty())
            mail.AddAnexo(m.Anexo);
        NfseEnviaEmail(mail);
    };
    // The RPS print of a note, for the host's "RPS" report and the
    // notification e-mail, unless the billing installed its own.
    if (!TDMImpressaoFiscalPrint::CarregaNota)
        TDMImpressaoFiscalPrint::CarregaNota = &TNFEEletronicaHandle::CarregaRPS;
    TScreenRegistry::Register<TFrmNotificacaoNFEletronica>();
    TNotaSaidaFacade::Hooks.EnviaNFSe = &TFrmNFSeAbrasf::EnviaAutomatico;
    TScreenRegistry::Register<TFrmNotaEletronicaBarueri>();
    TScreenRegistry::Register<TFrmRetornoNotaEletronicaBarueri>();
    TScreenRegistry::Register<TFrmNFSeCubataoNNF>();
}
