#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TCCe;
class TCertificadoA1;
struct TNfeConfiguracaoWs;

// The correction-letter event (110110) of an authorised NF-e: built from the
// letter, signed, checked against the event schema and sent by the NF-e
// layer's event sender; the authority's answer is read with the XML parser
// and stored with the letter in one transaction.
class TCCeHandle final {
public:
    TCCeHandle() = delete;

    // The legal conditions of use, exactly as the event schema lists them.
    static QString CondicaoUso();
    // The typed text as one line: every line break becomes one blank, the
    // ends trimmed, accents taken out.
    static QString TextoCorrecao(const QString& mensagem);

    struct TEvento {
        QString Chave;        // the NF-e access key, 44 digits
        int Seq = 1;
        QString Mensagem;     // as typed
        QDateTime Momento;    // when the letter was made
        QString Uf;           // the issuer's state, for its time zone and authority
        QString Cnpj;
        bool Homologacao = true;
        bool HorarioVerao = false;
        qint64 IdLote = 0;
    };
    // envEvento with one correction letter; raises a refusal for a key that
    // is not one, a sequence out of 1..20 or a text shorter than 15 characters.
    static QByteArray MontaEvento(const TEvento& evento);

    struct TResultado {
        bool Registrada = false;
        QString cStat;
        QString Situacao;   // the authority's reason
        QString Protocolo;  // nProt; empty when the letter was refused
    };
    // Sends the saved letter with key `pkCCe` for the note's NF-e and stores
    // reason, protocol and, when registered, the registered event
    // (procEventoNFe) with the letter, in one transaction. A transport or
    // certificate failure raises and changes nothing.
    // What the letters' screen shows and mails of the note.
    struct TDadosNota {
        QString Numero;
        QString Chave;
        QString EmailCliente;
    };
    static TDadosNota DadosNota(qint64 pkNota);

    static TResultado Envia(qint64 pkCCe, const TCertificadoA1& certificado, const TNfeConfiguracaoWs& configuracao);
};
