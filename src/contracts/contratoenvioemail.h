#pragma once

#include <QString>

#include <memory>

// One adjustment notice as the contract engine hands it over.
struct TMensagemContrato {
    QString Destinatario;
    QString Assunto;
    QString Corpo;
    // A copy to the logged user's own address.
    bool CopiaUsuario = false;
    // A file sent along; none when empty.
    QString Anexo;
};

// How the adjustment notices leave the program. The contracts are headless:
// the screens install the real sender (the program's mail client) at start.
class TContratoEnvioEmail {
public:
    virtual ~TContratoEnvioEmail() = default;
    // Sends or raises with the reason.
    virtual void Envia(const TMensagemContrato& mensagem) = 0;

    static void Instala(std::shared_ptr<TContratoEnvioEmail> envio);
    // Null when nothing was installed.
    static std::shared_ptr<TContratoEnvioEmail> Instalado();
};
