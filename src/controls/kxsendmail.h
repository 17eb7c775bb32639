#pragma once

#include "kxmimemessage.h"
#include "kxsmtpclient.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The logged user's mail account (the user register's e-mail settings).
struct TKxMailUserSettings {
    QString Nome;          // the user's name
    QString Email;         // EMAIL: the sender address
    QString MailHost;      // MAILHOST
    QString MailPort;      // MAILPort, as text
    QString MailUserName;  // MAILUSERNAME
    QString MailPassword;  // MAILPASSWORD
    // A password is kept, but the installation's key cannot open it: it must be
    // typed again, and nothing is sent with the account meanwhile.
    bool MailPasswordIlegivel = false;
    bool MailAutentic = false;  // MAILAutentic = "1"
};

// The one way the program sends e-mail. The caller sets the message, adds the
// files and calls Send; what the caller leaves empty comes from the logged
// user's account, then from the default account of the general configuration
// (INTERCHANGESERVIDOR, INTERCHANGEUSUARIO, INTERCHANGEBANCO = port,
// INTERCHANGESENHA). The mail goes over TLS with the server's certificate
// verified; a mail that cannot be delivered raises an EKxError.
class TKxSendMail : public QObject {
    Q_OBJECT
public:
    explicit TKxSendMail(QObject* owner = nullptr);
    ~TKxSendMail() override;

    // Where the logged user's account comes from; the session sets it at login.
    // Unset, the user has no account.
    static std::function<TKxMailUserSettings()> UserSource;
    static TKxMailUserSettings UserSettings();

    QString Host() const { return m_host; }
    void SetHost(const QString& value) { m_host = value; }
    QString Porta() const { return m_porta; }
    void SetPorta(const QString& value) { m_porta = value; }
    QString Usuario() const { return m_usuario; }
    void SetUsuario(const QString& value) { m_usuario = value; }
    QString Senha() const { return m_senha; }
    void SetSenha(const QString& value) { m_senha = value; }
    QString EmailRemetente() const { return m_emailRemetente; }
    void SetEmailRemetente(const QString& value) { m_emailRemetente = value; }
    QString NomeRemetente() const { return m_nomeRemetente; }
    void SetNomeRemetente(const QString& value) { m_nomeRemetente = value; }
    // One address or a list separated by ";" or ",".
    QString EmailDestinatario() const { return m_emailDestinatario; }
    void SetEmailDestinatario(const QString& value) { m_emailDestinatario = value; }
    QString Assunto() const { return m_assunto; }
    void SetAssunto(const QString& value) { m_assunto = value; }
    QString Corpo() const { return m_corpo; }
    void SetCorpo(const QString& value) { m_corpo = value; }
    // Extra text that only the plain-text sending appends to the body.
    QString CorpoAux() const { return m_corpoAux; }
    void SetCorpoAux(const QString& value) { m_corpoAux = value; }
    bool Autenticacao() const { return m_autenticacao; }
    void SetAutenticacao(bool value) { m_autenticacao = value; }

    QString CC;
    QString CCO;
    // An HTML message wrapped in the signature template, with a read receipt
    // and the highest priority.
    bool Html = false;
    // A template to use instead of the file beside the program.
    QString ModeloHtml;
    // Off only for a test server on the loopback that offers no STARTTLS;
    // see TKxSmtpSettings::RequireTls.
    bool RequireTls = true;

    void AddAnexo(const QString& fileName) { m_anexos.append(fileName); }
    // Kept until the mail is delivered or every way of sending it has failed;
    // a failure before anything was sent (settings, an unreadable file) keeps them.
    const QStringList& Anexos() const { return m_anexos; }

    bool Valida() const;
    // Completes the settings and sends. Missing settings raise "Antes de enviar
    // o e-mail informe as propriedades"; any other failure raises an EKxError
    // whose text ends with the step that failed (1 to 6).
    void Send();
    // The plain-text sending: settings from the logged user when empty, the
    // body followed by CorpoAux, a short time-out.
    void SendAlternativo();

    // The signature template beside the program.
    static QString ArquivoModelo();
    // The template with its placeholder lines filled, every line break as "<Br>".
    static QString AplicaModelo(const QString& modelo, const QString& corpo, const TKxMailUserSettings& user);

private:
    void CompletaDoUsuario(const TKxMailUserSettings& user);
    void CompletaConfiguracoes();
    TKxSmtpSettings Configuracao(int timeoutMs) const;
    TKxMimeMessage MontaMensagem(bool html, const QString& corpo) const;

    QString m_host;
    QString m_porta;
    QString m_usuario;
    QString m_senha;
    QString m_emailRemetente;
    QString m_nomeRemetente;
    QString m_emailDestinatario;
    QString m_assunto;
    QString m_corpo;
    QString m_corpoAux;
    bool m_autenticacao = false;
    QStringList m_anexos;
};
