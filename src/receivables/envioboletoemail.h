#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// One slip's e-mail as the slip run hands it over.
struct TMensagemBoleto {
    QString Destinatario;
    QString Assunto;
    QString CorpoHtml;
    QStringList Anexos;
    // A copy to the logged user's own address.
    bool CopiaUsuario = false;
};

// How slip e-mails leave the program. The receivables are headless: the
// screens install the real sender (the program's mail client) at start.
class TEnvioBoletoEmail {
public:
    virtual ~TEnvioBoletoEmail() = default;
    // Sends or raises with the reason.
    virtual void Envia(const TMensagemBoleto& mensagem) = 0;

    static void Instala(std::shared_ptr<TEnvioBoletoEmail> envio);
    // Null when nothing was installed.
    static std::shared_ptr<TEnvioBoletoEmail> Instalado();
};
