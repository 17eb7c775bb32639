#include "nfeemail.h"

#include "danfelotehandle.h"

#include "kxsendmail.h"

namespace nfeemail {

std::function<void(TKxSendMail&)> Envia = [](TKxSendMail& mail) { mail.Send(); };

void ConfereConta()
{
    const TKxMailUserSettings usuario = TKxSendMail::UserSettings();
    if (!usuario.MailHost.trimmed().isEmpty())
        TDanfeLoteHandle::PortaEmail(usuario.MailPort);
}

QString EmailRemetente()
{
    return TKxSendMail::UserSettings().Email.trimmed();
}

}  // namespace nfeemail
