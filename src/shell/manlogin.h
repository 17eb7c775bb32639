#pragma once

#include "formpadraogeral.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFrame;
class QLabel;
class TKxEdit;

// What the command line asks of the login. Each test looks for its text
// anywhere inside an upper-cased argument; the characters taken are counted
// from the argument's start, in their own case.
struct TLoginSwitches {
    QString Login;                 // "-L:": characters 4 to 18
    QString Senha;                 // "-P:": characters 4 to 18
    bool ClearAdminLogin = false;  // "-A:" with "0" as character 4
    bool TemTrace = false;         // some argument holds "-TRACE"
    bool Trace = false;            // ... the last one with "1" as character 8
};
TLoginSwitches KxLeSwitchesLogin(const QStringList& arguments);

// "Autenticação": a user gives login and password, checked by the logged-user
// object (a throwaway one first, so that wrong data leave the logged user as
// it was). The third failed attempt closes the dialog as cancelled. "Mudar
// Senha" opens the new-password fields after a valid login; a user whose
// password must be changed (the shipped first password) is let in only
// through them.
class TmanLogin final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanLogin(QWidget* parent = nullptr);
    ~TmanLogin() override;

    // The typed login and password are valid; the logged user is then loaded.
    bool ValidaLogin();
    // The typed login and password are valid for a throwaway user, whose role
    // comes back in `cargo`; the logged user is not touched. A password that
    // must be changed is not valid here.
    bool ValidaLoginCargo(QString& cargo);

    bool ClearAdminLogin() const { return m_clearAdminLogin; }
    void SetClearAdminLogin(bool value) { m_clearAdminLogin = value; }
    int Falhas() const { return m_falhas; }
    bool NovaSenhaVisivel() const;

    // Handlers, also for tests: "OK" (and Enter in the password field),
    // "Mudar Senha", "Cancelar", Alt+Shift+D.
    void Ok();
    void MudarSenha();
    void Cancelar();
    void ConfiguraConexao();

    QLabel* Image1;
    QLabel* lbVersao;
    TKxEdit* kxeUsuario;
    TKxEdit* kxeSenha;
    QLabel* lbMudarSenha;
    QFrame* pnlNovaSenha;
    TKxEdit* kxeNovaSenha;
    TKxEdit* kxeConfirmar;
    QLabel* lbOk;
    QLabel* Label2;

    static constexpr int AlturaNormal = 324;
    static constexpr int AlturaNovaSenha = 375;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AtualizaMudarSenha();
    void AbreNovaSenha();
    // Runs a handler; its failure is shown, never thrown into the event loop.
    void Protegido(const std::function<void()>& handler);

    int m_falhas = 0;
    bool m_clearAdminLogin = false;
};

// The login of the program: reads the connection from "kova.ini", honours the
// command-line switches when allowed (a valid "-L:"/"-P:" pair logs in without
// any window, unless the password must be changed), else shows the dialog. True when a user logged in; the
// after-login step has then run. False for a cancelled login, three failures,
// or "Finalizar" on the connection form: the program is to end.
bool ExecuteLogin(bool allowSwitches, const std::function<void()>& afterLogin);
// Makes ExecuteLogin the run-time information's login.
void InstallLogin();
