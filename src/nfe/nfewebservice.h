#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>

class TCertificadoA1;

// How the program reaches the authority: state, environment, the authorities
// the server certificate must chain to, and time-outs.
struct TNfeConfiguracaoWs {
    QString Uf;                 // state abbreviation of the issuer ("SP")
    bool Homologacao = true;
    QString ArquivoCa;          // PEM bundle the server's certificate is checked against; required
    QString ArquivoServidores;  // INI of addresses; empty = the one shipped with the program
    QString PastaXml;           // where registered events are left (<key>-caneve.xml, <key>-cce.xml)
    int SegundosConexao = 15;
    int SegundosTotal = 60;
};

// One note's protocol (protNFe/infProt) in an answer.
struct TNfeProtocolo {
    QString chNFe;
    QString cStat;
    QString xMotivo;
    QString nProt;
    QString dhRecbto;
    QByteArray Xml;             // the protNFe element, to file with the note
    // Only these two statuses mean the note may be used; a denied note also
    // carries a protocol number.
    bool Autorizado() const { return cStat == QLatin1String("100") || cStat == QLatin1String("150"); }
};

// One event's result (retEvento/infEvento) in an answer.
struct TNfeEventoRetorno {
    QString chNFe;
    QString tpEvento;
    QString xEvento;
    QString nSeqEvento;
    QString cStat;
    QString xMotivo;
    QString nProt;
    QString dhRegEvento;
    QByteArray ProcEvento;      // procEventoNFe assembled when the event was registered
    bool Registrado() const;
};

// One document of the national distribution (docZip), inflated.
struct TNfeDocumentoDistribuido {
    QString NSU;
    QString Schema;             // "resNFe_v1.01.xsd", "procNFe_v4.00.xsd", "resEvento_v1.01.xsd"...
    QByteArray Xml;
    // Why the document could not be read (corrupt, past the size accepted,
    // no NSU); its Xml is then empty. One bad document never costs the
    // others of its answer.
    QString Erro;
};

// An answer of the authority, read with an XML parser. cStat, xMotivo,
// dhRecbto and nRec are the answer's own (the batch's, in a receipt query);
// nProt and chNFe come from the first protocol (or from a voiding's answer).
struct TNfeResposta {
    QString cStat;
    QString xMotivo;
    QString nRec;
    QString nProt;
    QString dhRecbto;
    QString chNFe;
    QByteArray Xml;             // the answer element as received
    QList<TNfeProtocolo> Protocolos;
    QList<TNfeEventoRetorno> Eventos;
    // The national distribution's answer: its sequence numbers and documents.
    QString ultNSU;
    QString maxNSU;
    QList<TNfeDocumentoDistribuido> Documentos;
    // Set when the answer held more than one answer may inflate: the
    // documents after those in Documentos were left out, and asking again
    // after this NSU (just below the first one left out) brings them.
    QString NSUPendente;
};

// A voiding request: the numbers of one series that will never be used.
struct TNfeInutilizacao {
    QString Ano;                // two digits
    QString Cnpj;
    QString Modelo;
    QString Serie;
    qint64 NumeroInicial = 0;
    qint64 NumeroFinal = 0;
    QString Justificativa;
};

// The authority's web services, SOAP 1.2 over HTTPS with the company's A1 as
// client certificate. Transport failures and refused certificates raise; an
// answer, whatever its status, comes back parsed for the caller to judge.
class TNfeWebService final {
public:
    enum TServico {
        Status,
        Autorizacao,
        RetAutorizacao,
        ConsultaProtocolo,
        Inutilizacao,
        RecepcaoEvento,
        // The MDF-e's own services, one authority for every state.
        MdfeRecepcao,
        MdfeRetRecepcao,
        MdfeConsulta,
        MdfeRecepcaoEvento,
        // The national environment's: the distribution of documents to the
        // parties of a note, and the events it receives (the recipient's manifest).
        DistribuicaoDFe,
        RecepcaoEventoNacional,
    };

    // The largest answer read: a batch of 50 notes answers in a few dozen
    // kilobytes, so anything near this is not a real answer.
    static constexpr qint64 TamanhoMaximoResposta = 4 * 1024 * 1024;
    // A batch holds at most 50 notes, so an answer never carries more protocols.
    static constexpr int MaximoProtocolos = 50;

    // The session company's state and environment, the authorities named in
    // the general configuration (ArquivoCaNFe) and the NF-e XML folder.
    // With no file named there, the system's bundle of authorities (ArquivoCaDoSistema).
    static TNfeConfiguracaoWs ConfiguracaoDaSessao();
    // The first bundle of the list that exists and can be read; empty when none.
    // Without a list, the places Linux distributions keep theirs (Debian and
    // Ubuntu first: /etc/ssl/certs/ca-certificates.crt).
    static QString ArquivoCaDoSistema(const QStringList& candidatos = {});
    // Applied to the session's settings before every caller gets them, so
    // the screens and the note's processes reach one same authority (tests
    // point it at the loopback one); none by default.
    static std::function<void(TNfeConfiguracaoWs& configuracao)> AjusteSessao;
    // Opens the session company's chosen certificate from the user's store.
    static void AbreCertificadoDaSessao(TCertificadoA1& certificado);

    // The certificate must outlive the service.
    TNfeWebService(const TCertificadoA1& certificado, const TNfeConfiguracaoWs& configuracao);
    const TNfeConfiguracaoWs& Configuracao() const { return m_configuracao; }

    TNfeResposta StatusServico();
    // Sends one signed note (root NFe) or a ready batch (root enviNFe) for
    // asynchronous authorisation; the batch is schema-checked first and an
    // invalid one is not sent.
    TNfeResposta EnviaLote(const QByteArray& xmlAssinado, const QString& idLote);
    TNfeResposta ConsultaRecibo(const QString& nRec);
    TNfeResposta ConsultaChave(const QString& chave);
    // Builds, signs and sends inutNFe.
    TNfeResposta Inutiliza(const TNfeInutilizacao& pedido);
    // Signs every infEvento of an envEvento batch, checks it against `esquema`
    // (the event's own batch schema) and sends it. A registered cancellation
    // or correction letter is left in the XML folder as procEventoNFe.
    TNfeResposta EnviaEvento(const QByteArray& envEvento, const char* esquema);
    // The same, to the national environment's event service (cOrgao 91).
    TNfeResposta EnviaEventoNacional(const QByteArray& envEvento, const char* esquema);
    // The national distribution of the documents addressed to the CNPJ: those
    // after the sequence number (from the start when it is empty or 0), or
    // the one of an access key. `cUFAutor` is the IBGE code of the state.
    TNfeResposta DistribuicaoPorNSU(const QString& cUFAutor, const QString& cnpj, const QString& ultNSU);
    TNfeResposta DistribuicaoPorChave(const QString& cUFAutor, const QString& cnpj, const QString& chave);
    // The largest inflated document taken from a distribution answer.
    static constexpr qint64 TamanhoMaximoDocumento = 8 * 1024 * 1024;
    // The documents of one distribution answer, inflated, all together: an
    // answer within TamanhoMaximoResposta may still claim gigabytes.
    static constexpr qint64 TamanhoMaximoDistribuicao = 64 * 1024 * 1024;
    static_assert(TamanhoMaximoDistribuicao >= TamanhoMaximoDocumento,
                  "the first document of an answer must always fit, or the search would never move on");

    // MDF-e 3.00: a signed MDFe sent in a batch of its own (enviMDFe, checked
    // against its schema first), the batch's receipt, the situation by key,
    // and an event (eventoMDFe) whose infEvento is signed here and checked
    // against the event schema. Protocols come back in Protocolos (chNFe
    // holding chMDFe), an event's result in Eventos.
    TNfeResposta EnviaLoteMdfe(const QByteArray& mdfeAssinado, const QString& idLote);
    TNfeResposta ConsultaReciboMdfe(const QString& nRec);
    TNfeResposta ConsultaChaveMdfe(const QString& chave);
    TNfeResposta EnviaEventoMdfe(const QByteArray& eventoMDFe);
    // The address the MDF-e's QR code points to, from the address file
    // beside the MDF-e services ("QRCode").
    QString EnderecoQrCodeMdfe() const;
    // The authorised manifest as filed: mdfeProc, checked against its schema.
    static QByteArray MontaMdfeProc(const QByteArray& mdfeAssinado, const QByteArray& protMDFe);

    // The authorised note as filed: nfeProc with the signed NFe and its protNFe.
    static QByteArray MontaNfeProc(const QByteArray& nfeAssinada, const QByteArray& protNFe);
    // Reads an answer envelope (public for the tests of answers that the loopback server cannot give).
    static TNfeResposta LeResposta(const QByteArray& envelope);
    // The address of a service from the address file; raises when missing.
    QString Endereco(TServico servico) const;
    // The IBGE code of a state abbreviation; empty when unknown.
    static QString CodigoUf(const QString& uf);

private:
    TNfeResposta Chama(TServico servico, const QByteArray& mensagem);
    TNfeResposta EnviaEvento(TServico servico, const QByteArray& envEvento, const char* esquema);
    TNfeResposta Distribuicao(const QString& cUFAutor, const QString& cnpj, const char* grupo, const char* campo,
                              const QString& valor);
    void GravaEventos(const TNfeResposta& resposta) const;

    const TCertificadoA1& m_certificado;
    TNfeConfiguracaoWs m_configuracao;
};
