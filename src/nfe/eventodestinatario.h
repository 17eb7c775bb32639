#pragma once

#include <QString>

#include <functional>

// The recipient's manifest event of one NF-e, sent by its access key: the
// event code ("210200"...) and justification in, the authority's answer as
// text out. The manifest screens install the sender (the national event
// service with the company's certificate); screens that send through it stay
// hidden while it is empty.
struct TEventoDestinatario {
    using TEnvio = std::function<QString(const QString& chave, const QString& evento, const QString& justificativa)>;
    static inline TEnvio Envia;
};
