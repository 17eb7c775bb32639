#pragma once

#include "nfewebservice.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class TCertificadoA1;
class TKxConnection;
class TMdfeTransp;

// The life of one MDF-e record with the authority: it numbers the manifest
// under its series' lock, writes the MDF-e 3.00 document, signs and checks it
// against the official schemas, sends it and reads the answers, and queries,
// cancels and closes it. Each operation returns the text the screen shows in
// its log. The handle owns neither the record nor the certificate.
class TMDFeHandle final {
public:
    TMDFeHandle() = default;

    void SetMDFe(TMdfeTransp* mdfe) { m_mdfe = mdfe; }
    TMdfeTransp* GetMDFe() const { return m_mdfe; }
    void SetCertificado(const TCertificadoA1* certificado) { m_certificado = certificado; }
    void SetConfiguracao(const TNfeConfiguracaoWs& configuracao) { m_configuracao = configuracao; }
    const TNfeConfiguracaoWs& Configuracao() const { return m_configuracao; }

    // A transport failure raises and leaves status, receipt and key as they were.
    QString EnviarMDFe();
    // Records a late authorisation (protocol, status and mdfeProc).
    QString ConsultarMDFe();
    // Refuses a reason under 15 characters.
    QString CancelarMDFe(const QString& motivo);
    // Closes at the city of the last NF-e carried.
    QString EncerrarMDFe();
    static QString FormatarXML(const QString& xml);

    // The manifest that already carries the note, or a new one filled from
    // it and left unsaved; the caller owns it.
    static TMdfeTransp* GerarDaNota(qint64 pkNota, QObject* owner = nullptr);

    // Numbers the manifest if it has no number yet, then writes, signs and
    // checks it; the signed MDFe.
    QByteArray GerarXML();

    // Where the NF-e carried are unloaded: one entry per city, in the order the
    // cities first occur among the items, each with its keys in item order.
    struct TDescarga {
        QString Ibge;
        QString Municipio;
        QStringList Chaves;
    };
    static QList<TDescarga> GetDescargas(qint64 pkMdfe);

    // Takes the series' next free number under its lock and moves the
    // counter past it, in the caller's transaction (of `conexao`, null for the
    // default connection).
    static int TomaNumero(int empresa, const QString& serie, TKxConnection* conexao = nullptr);

    static constexpr int TamanhoMinimoMotivo = 15;
    // The receipt is asked again while the batch is still being processed.
    static constexpr int TentativasRecibo = 3;
    static inline int MilissegundosEntreTentativas = 2000;

private:
    void Numera();
    QByteArray MontaXML(const QString& chave, const QString& cMDF, const QString& dhEmi, bool homologacao);
    QString Chave(QString* cMDF, const QDateTime& emissao) const;
    void Grava();
    QByteArray MontaEvento(const QString& tpEvento, const QByteArray& detalhe, const char* esquemaDetalhe) const;
    const TCertificadoA1& Certificado() const;
    bool Homologacao() const;

    TMdfeTransp* m_mdfe = nullptr;
    const TCertificadoA1* m_certificado = nullptr;
    TNfeConfiguracaoWs m_configuracao;
    QString m_chave;  // of the document last written
};
