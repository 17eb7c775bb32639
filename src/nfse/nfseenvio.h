#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TNFSeServico;

// The sending of the marked service notes, one at a time, as the sending
// screen runs it: each note's RPS built by its city's handle, signed, sent
// and its answer stored in NOTAELETRONICA. Each note is one transaction that
// first creates the note's NOTAELETRONICA row, or locks the one there is, and
// checks it again: a note another workstation is sending waits for it and is
// then found sent. The transaction ends committed with the answer stored, or
// rolled back when nothing is stored.
class TNFSeEnvio final {
public:
    enum TResultado { erJaEnviada, erSemXml, erProtocolo, erEmitida, erRecusada };

    using TLog = std::function<void(const QString& linha)>;
    // Builds the lote XML of a note (empty: nothing to send); by default the
    // city handle of the service's city.
    using TGerador = std::function<QByteArray(int pedidoNota)>;

    TNFSeEnvio(const TNFSeServico& servico, TLog log, TGerador gerador = {});

    TResultado EnviaNota(int pedidoNota, const QString& numero);

    // The lote XML of a note by its city's handle; empty when the city has none.
    static QByteArray GeraXml(const char* ibge, bool homologacao, int pedidoNota);

    static const QString MsgJaEnviada;   // "Já enviada a Rps Núm: "

private:
    const TNFSeServico& m_servico;
    TLog m_log;
    TGerador m_gerador;
};
