#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <memory>

// Where the NF-e XML backup goes: an FTP server reached over TLS (explicit
// FTPS) with its certificate verified, passive and binary. Every value is a
// setting of the general configuration; nothing is built in.
struct TBackupXmlConfiguracao {
    QString Host;
    int Porta = 21;
    QString Usuario;
    QString Senha;          // clear text, decoded from the setting
    QString Pasta;          // folder under which the month folders go; empty = the server's root
    QString ArquivoCa;      // PEM bundle the server must chain to; empty = the system's authorities
    QString PastaTemporaria;  // where the local copy is written; empty = the system's temporary folder
    int Tentativas = 3;
    int SegundosConexao = 15;
    int SegundosTotal = 120;

    // The general configuration's TRESVEL* columns and the NF-e authorities'
    // bundle; raises a refusal when no host is set.
    static TBackupXmlConfiguracao DaSessao();
};

// Uploads the XML of issued NF-e to the backup server, one folder per month
// of emission ("JAN2024"), file "NFe_" + number + ".xml". A file already
// there with the same size is taken as present; one of another size is a
// failure (it is another note's, or a broken copy), never overwritten.
class TBackupXmlNfeHandle final {
public:
    enum class TSituacao { Enviada, JaConsta, Falha };

    explicit TBackupXmlNfeHandle(const TBackupXmlConfiguracao& configuracao);
    ~TBackupXmlNfeHandle();
    TBackupXmlNfeHandle(const TBackupXmlNfeHandle&) = delete;
    TBackupXmlNfeHandle& operator=(const TBackupXmlNfeHandle&) = delete;

    // The month folder of a date, with the fixed Portuguese abbreviations.
    static QString PastaMes(const QDate& emissao);
    static QString NomeArquivo(const QString& numero);

    // One line of the run's log.
    std::function<void(const QString&)> Log;

    // At most Tentativas tries; a failure is logged and returned, never raised.
    TSituacao EnviaNota(const QString& numero, const QDate& emissao, const QByteArray& xml);

    // Tries made for the last note.
    int TentativasFeitas() const { return m_tentativas; }

private:
    struct TCurl;
    void Escreve(const QString& linha) const;
    QString Url(const QString& pasta, const QString& arquivo) const;

    TBackupXmlConfiguracao m_configuracao;
    std::unique_ptr<TCurl> m_curl;
    int m_tentativas = 0;
};
