#pragma once

#include <functional>

// The service e-invoice screens put into the screen registry: the RPS file,
// its return and the consultation. Called at start-up, before the shell builds
// its actions. Safe to call more than once.
void RegisterNfseScreens();

class TKxSendMail;

// The last step of every NFS-e e-mail (tests reach a loopback server).
extern std::function<void(TKxSendMail& mail)> NfseEnviaEmail;
