#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TNfeWebService;
struct TNfeProtocolo;
struct TNfeResposta;

// A ticked row of the list of notes awaiting return.
struct TNotaRetornoNfe {
    qint64 PkPedidoNota = 0;
    QString Numero;
};

// The return run: each note's receipt is queried and the authority's reasons
// stored. Only status 100 or 150 authorises: the protocol and the nfeProc are
// stored, filed in the repository and the note registered with the client
// firm. A denied note keeps its protocol and reason and is cancelled, nothing
// more. A rejection keeps the note awaiting return with its reasons. Any
// error rolls the note back and ends the run with the error itself.
class TRetornoNfeHandle final {
public:
    // The service must outlive the handle.
    explicit TRetornoNfeHandle(TNfeWebService& servico);

    std::function<void(const QString&)> Log;

    struct TResultado {
        QList<qint64> Autorizadas;  // the notes to e-mail
        QList<qint64> Denegadas;
        QList<qint64> Rejeitadas;
        QList<qint64> NaoConferem;  // answers about other notes, ignored
    };
    TResultado VerificaRetorno(const QList<TNotaRetornoNfe>& notas);

    // The batch's reason and the note's, as stored: "A , B" ("A , " with one).
    static QString Motivos(const TNfeResposta& resposta, const TNfeProtocolo* protocolo);
    // The protocol whose chNFe is the note's stored 44-digit key; none when
    // the key is not one or no protocol carries it.
    static const TNfeProtocolo* ProtocoloDaNota(const TNfeResposta& resposta, const QString& chave);
    // Whether the answer brings protocols, none of them the note's: it
    // changes nothing of the note.
    static bool RespostaDeOutraNota(const TNfeResposta& resposta, const QString& chave);
    static QString MensagemOutraNota(const QString& numero, const QString& chave);
    // Stores an authorised or denied protocol in the note's NF-e record (in
    // the caller's transaction): nProt, the nfeProc, the key, the reasons; an
    // authorised note is filed and registered with the client firm too.
    static void GravaProtocolo(qint64 pkNota, const QByteArray& nfeAssinada, const TNfeProtocolo& protocolo,
                               const QString& textoRetorno);
    // Whether a status with a protocol number is a denial (the note may never be used).
    static bool Denegada(const TNfeProtocolo& protocolo);

private:
    void Escreve(const QString& linha) const;

    TNfeWebService& m_servico;
};
