#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class TCertificadoA1;

// The user's own store of A1 certificates, standing in for the operating
// system's: each PKCS#12 file is copied into a folder only its owner can
// enter, named by the certificate's serial number, beside its password kept
// encrypted under the installation's key (TCofreSegredos) in a file only the
// owner can read; a password file of the older encoded form is rewritten the
// first time it is read. The password is checked when the certificate is
// installed and never goes to the database, a log or a message.
class TRepositorioCertificados final {
public:
    struct TInfo {
        QString Nome;   // holder's common name, as CERTIFICADONFE keeps it
        QString Cnpj;
        QString Serie;  // hexadecimal, as SerialCert keeps it
        QDateTime ValidoDe;
        QDateTime ValidoAte;
    };

    // The store in the user's data folder.
    TRepositorioCertificados();
    // A store in another folder (tests).
    explicit TRepositorioCertificados(const QString& pasta);

    QString Pasta() const { return m_pasta; }
    static QString PastaPadrao();

    // Imports an A1 file (.pfx/.p12): opens it with the password, then keeps
    // both in the store, where the NF-e signing looks for them; a certificate
    // already there is replaced. A wrong password, a file that is no PKCS#12,
    // one without the private key or a certificate already expired at `agora`
    // is refused and nothing is copied. Answers what was installed.
    TInfo Instala(const QString& arquivoPfx, const QString& senha,
                  const QDateTime& agora = QDateTime::currentDateTimeUtc());
    // The certificates of the store, by holder's name; one that cannot be
    // opened any more (file damaged) is left out.
    QVector<TInfo> Lista() const;
    // Removes the certificate with that serial; false when there is none.
    bool Remove(const QString& serie);
    // Opens the certificate named as CERTIFICADONFE keeps it (holder's name)
    // or by its serial; raises a refusal when the store has none such.
    void Abre(const QString& nomeOuSerie, TCertificadoA1& certificado) const;
    // The refusal of Abre for a certificate whose password this installation's
    // key cannot open: it is to be installed again, with its password.
    static QString MensagemSenhaIlegivel(const QString& certificado);

private:
    void PreparaPasta() const;
    QString ArquivoPfx(const QString& serie) const;
    QString ArquivoSenha(const QString& serie) const;
    // Nothing when the installation's key cannot open it.
    std::optional<QString> SenhaGuardada(const QString& serie) const;

    QString m_pasta;
};
