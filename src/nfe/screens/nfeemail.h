#pragma once

#include <QString>

#include <functional>

class TKxSendMail;
struct TDanfeOpcoes;

// How the NF-e screens hand their e-mails over (DANFE, XML, correction
// letters): the logged user's account, its port checked before anything is
// built, a copy to the sender when the preferences ask for it.
namespace nfeemail {

// Refuses a user whose mail port is not 1 to 65535 (the account of the
// general configuration is the sender's when the user has no server).
void ConfereConta();
// The user's address, for the sender's copy.
QString EmailRemetente();
// Delivers the mail; the default sends it. Tests put a capture or a loopback server here.
extern std::function<void(TKxSendMail& mail)> Envia;

}  // namespace nfeemail
