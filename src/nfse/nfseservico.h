#pragma once

#include "nfsecidades.h"
#include "nfseresposta.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TCertificadoA1;

// How the program reaches the session company's city.
struct TNFSeConfiguracao {
    const TNFSeCidades::TCidade* Cidade = nullptr;
    bool Homologacao = false;
    QString Cnpj;                   // digits
    QString InscricaoMunicipal;
    // The city's web-service password (Araucária's login), decoded in memory
    // only: never logged, shown or written out.
    QString Senha;
    // A password is stored, but the installation's key cannot open it: the
    // cities that log in refuse to send until it is typed again.
    bool SenhaIlegivel = false;
    QString ArquivoCa;              // PEM bundle the city's server is checked against
    // INI of addresses: the data folder's "NFSe/nfseServidores.ini" when the
    // installation wrote one; empty = the one shipped.
    QString ArquivoServidores;
    QString PastaLog;               // where each note's sent XML and answer are kept
    int SegundosConexao = 15;
    int SegundosTotal = 60;
};

// Signs one city lote and sends it to the city's web service over HTTPS with
// the company's A1 as client certificate; the answer comes back read.
class TNFSeServico final {
public:
    // The address of the city's sending service in the chosen environment.
    struct TEndereco {
        QString Url;
        QString Soap;       // "1.1", "1.2", "form" or "multipart" (the lote as the file Parametro)
        QString Acao;
        QString Operacao;
        QString Namespace;
        QString Parametro;
        // The schema version some services take beside the message (São
        // Paulo's VersaoSchema); empty: none.
        QString VersaoSchema;
        // "rpc": the operation's parameter is unqualified (an RPC-style
        // service, as Maringá's); empty: it is in the operation's namespace.
        QString Estilo;
    };

    // The session company's city, environment (AmbienteNFse 1: homologation),
    // CNPJ, municipal registration and web-service password, and the CA
    // bundle of the general configuration (ArquivoCaNFe).
    static TNFSeConfiguracao ConfiguracaoDaSessao();
    // Applied to the session's settings (tests point them at the loopback city).
    static std::function<void(TNFSeConfiguracao&)> AjusteSessao;
    // The company's CertificadoNFse from the user's store; a smart card
    // (TpCertificado not 0) is refused.
    static void AbreCertificadoDaSessao(TCertificadoA1& certificado);

    // The certificate must outlive the service. Refuses a city outside the
    // table, a family whose sending is not built (Cubatão's, whose message
    // the city does not publish) and Araucária without its password.
    TNFSeServico(const TCertificadoA1& certificado, const TNFSeConfiguracao& configuracao);

    // Signs as the family asks: ABRASF 1.00 each InfRps, then the LoteRps;
    // ABRASF 2.01 each InfDeclaracaoPrestacaoServico, then the LoteRps; the
    // São Paulo model each RPS's string, then the whole message; Campinas'
    // model the Lote; Araucária's note as a whole document.
    QByteArray Assina(const QByteArray& lote) const;
    // Checks the signed lote against the family's schema where it ships (an
    // invalid lote is not sent), sends it and reads the answer.
    TNFSeResposta Envia(const QByteArray& loteAssinado) const;
    // Asks the city for the lote of that protocol and reads the answer: the
    // notes issued from it, or the messages of a lote refused or not yet
    // processed.
    TNFSeResposta ConsultaLote(const QString& protocolo) const;
    // The sending service's address, or the lote query's ("Consulta").
    TEndereco Endereco(bool consulta = false) const;
    // Keeps the sent XML and the answer of a note in the log folder.
    void GravaLog(const QString& nota, const QByteArray& enviado, const QByteArray& resposta) const;

    const TNFSeConfiguracao& Configuracao() const { return m_configuracao; }

private:
    TNFSeResposta Posta(const TEndereco& endereco, const QByteArray& xml) const;

    const TCertificadoA1& m_certificado;
    TNFSeConfiguracao m_configuracao;
};
