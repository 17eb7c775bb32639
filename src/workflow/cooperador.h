#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TKxConnection;

// A user of the program, a row of WFCOOPERADOR. One program-wide instance
// (GetCooperador) is the logged user; throwaway instances check logins and
// maintain users. Works on the default connection.
//
// The typed password is kept encoded in memory (Senha) only to check it and
// to derive a server login's password; WFCOOPERADOR.SENHA holds a salted
// PBKDF2-SHA256 hash of the upper-cased password, so passwords still compare
// without regard to case. With the embedded engine the connection stays on the
// database owner and this class checks every password itself; database logins
// per user exist only on a server, with a password derived from the whole
// password and a salt of the user's own (SALBANCO), so that it cannot be told
// from another user's and follows every change of the password.
//
// "ADMIN" is no row: on a server it is the server's administrator; with the
// embedded engine it has a password of its own, kept only as a hash, and
// cannot log in before an administrator has set it.
class TCooperador : public QObject {
    Q_OBJECT
public:
    explicit TCooperador(QObject* owner = nullptr);
    ~TCooperador() override;

    QDateTime Nascimento() const { return m_nascimento; }
    void SetNascimento(const QDateTime& value) { m_nascimento = value; }
    // pk_cooperador; -1 after an administrator login.
    int Id() const { return m_id; }
    void SetId(int value) { m_id = value; }
    // Upper case without spaces.
    QString Login() const { return m_login; }
    void SetLogin(const QString& value);
    QString Cargo() const { return m_cargo; }
    void SetCargo(const QString& value) { m_cargo = value; }
    // Trimmed, upper case.
    QString Nome() const { return m_nome; }
    void SetNome(const QString& value);
    // "1" inactive (cannot log in), "2" administrator, other values ordinary.
    QString Status() const { return m_status; }
    void SetStatus(const QString& value) { m_status = value; }
    // The typed password, encoded (Codifica); Carrega leaves it as it is.
    QString Senha() const { return m_senha; }
    // Keeps the trimmed text encoded; a blank text means the default password.
    void SetSenha(const QString& plain);
    // The stored hash, as loaded by Carrega.
    QString SenhaHash() const { return m_senhaHash; }
    bool AdminLogin() const { return m_adminLogin; }
    void SetAdminLogin(bool value) { m_adminLogin = value; }
    // The password is a known one (the first administrator's shipped
    // password): it must be changed before the user may work.
    bool TrocarSenha() const { return m_trocarSenha; }
    // The salt of the server login's password, as loaded or made.
    QString SalBanco() const { return m_salBanco; }
    QString LembreteNovasMsgWorkFlow() const { return m_lembreteNovasMsgWorkFlow; }
    void SetLembreteNovasMsgWorkFlow(const QString& value) { m_lembreteNovasMsgWorkFlow = value; }
    QString ControladorWorkFlow() const { return m_controladorWorkFlow; }
    void SetControladorWorkFlow(const QString& value) { m_controladorWorkFlow = value; }
    bool UtilizarMDI() const { return m_utilizarMDI; }
    void SetUtilizarMDI(bool value) { m_utilizarMDI = value; }
    QString Ramal() const { return m_ramal; }
    void SetRamal(const QString& value) { m_ramal = value; }
    QString MailUserName() const { return m_mailUserName; }
    QString MailPassword() const { return m_mailPassword; }
    QString MailHost() const { return m_mailHost; }
    QString Email() const { return m_email; }
    QString MailPort() const { return m_mailPort; }
    bool MailAutentic() const { return m_mailAutentic; }

    // Login and typed password form a valid login: the administrator "ADMIN",
    // or an active user whose password matches (then loaded, and checked to
    // have companies). False without a message for a wrong login; "ADMIN"
    // without a password set is refused with the reason. A valid login may
    // still owe a password change (TrocarSenha).
    bool ValidaLogin();
    // Loads every column of the row of Id; AdminLogin is cleared.
    void Carrega();
    // Writes the row of Id (inserted when missing). The password column is
    // written only when SetSenha gave a new password.
    void Salva();
    // The server login first, then the row.
    void Grava();
    // Creates or changes the user's database login on a server; nothing with
    // the embedded engine. A user without a salt gets one first, stored in his
    // row when the row exists.
    void AtualizaUsuarioBanco(const QString& login, const QString& senhaCodificada);
    // The logged user's own password change: a blank new password is refused,
    // and so is keeping a known password that must be changed. Clears
    // TrocarSenha. For "ADMIN" with the embedded engine it sets ADMIN's password.
    void AlteraSenha(const QString& novaSenha);

    // -1 when no row has the login (trimmed, upper case).
    static int GetIdByLogin(const QString& login);
    static bool Existe(const QString& login);
    // A user loaded for this object's login; empty when it does not exist.
    std::unique_ptr<TCooperador> Localiza() const;
    // The server login's password: PBKDF2-SHA256 of the whole password (case
    // ignored) with the user's salt, as 32 letters, digits, "-" and "_".
    static QString SenhaBanco(const QString& senhaCodificada, const QString& salBanco);
    // A new random salt for SenhaBanco.
    static QString NovoSalBanco();
    // The credentials are accepted by the database server; always true with
    // the embedded engine and on the other server kinds.
    static bool TestaConexao(const QString& user, const QString& password);
    bool IsAdmin() const;
    // A user who is not an administrator must have companies through a cell.
    void VerificaEmpresas() const;
    QList<int> GetCelulas() const;
    bool FiltraPelaCarteira() const;

    // Salted PBKDF2-SHA256 of the upper-cased, trimmed password.
    static QString HashSenha(const QString& plain);
    // Whether the typed password matches a stored value (a hash, or a value in
    // the old reversible encoding).
    static bool ConfereSenha(const QString& plain, const QString& stored);
    // Whether the default connection reaches a server (not the embedded engine).
    static bool UsaServidor();

    // The company must keep an administrator who can log in. Called inside the
    // transaction that writes a user's row, before it is written, with the
    // status the row will have (empty when it is deleted): when the user is an
    // administrator now and will not be one, the other administrators' rows
    // are locked and, with none left, the change is refused. The locks keep
    // two workstations from each removing one of the last two administrators.
    static void VerificaUltimoAdministrador(int idCooperador, const QString& novoStatus);
    static const QString MensagemUltimoAdministrador;

    // The embedded "ADMIN" login's password, kept only as a salted hash (the
    // named configuration "SENHAADMIN"). Nothing is built in: until an
    // administrator sets it, "ADMIN" cannot log in.
    static bool SenhaAdminDefinida();
    // Sets it, in a transaction of its own; only a logged administrator may.
    static void DefineSenhaAdmin(const QString& novaSenha);
    static const QString MensagemSenhaAdminNaoDefinida;

private:
    QDateTime m_nascimento;
    int m_id = 0;
    QString m_login;
    QString m_cargo;
    QString m_nome;
    QString m_status;
    QString m_senha;
    QString m_senhaHash;
    bool m_senhaAlterada = false;
    bool m_adminLogin = false;
    bool m_trocarSenha = false;
    QString m_salBanco;
    QString m_lembreteNovasMsgWorkFlow;
    QString m_controladorWorkFlow;
    bool m_utilizarMDI = false;
    QString m_ramal;
    QString m_mailUserName;
    QString m_mailPassword;
    QString m_mailHost;
    QString m_email;
    QString m_mailPort;
    bool m_mailAutentic = false;
};

// The program-wide logged user, created on first use.
TCooperador* GetCooperador();
