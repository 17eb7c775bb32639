#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TCertificadoA1;
class TNfeWebService;

// A ticked row of the list of notes to send.
struct TNotaEnvioNfe {
    qint64 PkPedidoNota = 0;
    qint64 PkCliFor = 0;
    QString TipoDocumento;  // "4" = outgoing note; else incoming of own emission
    QString Numero;
};

// The sending run: each note billed when still open, built, signed, its signed
// XML and key committed, and only then sent; the receipt the authority gives
// is stored for the return run. A note that cannot be built or signed is a
// failed note and the run goes on; a refusal of the billing, a missing billing
// address, a database error or a transport failure ends the run with its
// error, with no transaction left open.
class TEnvioNfeHandle final {
public:
    // The service and the certificate must outlive the handle.
    TEnvioNfeHandle(TNfeWebService& servico, const TCertificadoA1& certificado);

    std::function<void(const QString&)> Log;
    // The NF-e XML of a note, unsigned; the default asks the builder.
    std::function<QByteArray(qint64 pkNota)> Monta;
    // Called after each note, so that a long run keeps its sending lock alive.
    std::function<void()> Batimento;

    // What became of one note of the run.
    enum class TSituacao {
        Autorizada,  // found authorised at the authority (its answer had been lost)
        JaEnviada,   // a protocol was stored before this run
        Enviada,     // the authority gave a receipt: its return is still to be read
        Recusada,    // the authority answered without a receipt
        Falhou,      // not sent: no XML, refused by the schema or the signature, or unnumbered
    };
    struct TNotaResumo {
        QString Numero;
        TSituacao Situacao = TSituacao::Falhou;
        QString Motivo;
    };
    struct TResultado {
        bool Enviou = false;      // at least one receipt in this run
        bool Falhou = false;      // at least one note failed
        qint64 UltimaNota = 0;    // the last note sent
        bool Interrompido = false;  // a note without number stopped the run
        QList<TNotaResumo> Notas;   // every note the run reached, in order
    };
    TResultado EnviaNotas(const QList<TNotaEnvioNfe>& notas);
    // The closing summary: how many notes authorised, sent, refused and failed,
    // then each refused or failed note with its reason.
    static QString Resumo(const TResultado& resultado);

    // Characters 2 to 6 of the note number: 000123 gives 00123.
    static QString LoteDaNota(const QString& numero);
    // The access key of a signed note (its infNFe Id without "NFe"); empty when none.
    static QString ExtraiIdNFe(const QByteArray& xml);
    // Raises when the client has no billing address.
    static void ValidaEnderecoFaturamento(qint64 pkCliFor);

private:
    void Escreve(const QString& linha) const;
    // A note not sent: logged, counted, and its reason stored as the note's NF-e return.
    void FalhaNaNota(qint64 pkNota, const QString& numero, const QString& titulo, const QString& erro,
                     bool registra = true);
    void Anota(const QString& numero, TSituacao situacao, const QString& motivo = QString());

    TNfeWebService& m_servico;
    const TCertificadoA1& m_certificado;
    TResultado m_resultado;
};
