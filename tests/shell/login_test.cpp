/*
 * Tests the login. KxLeSwitchesLogin and TTools read the command-line switches. ExecuteLogin tries
 * the -L/-P switches first when they are allowed, falls back to the TmanLogin dialog, and calls
 * its callback only after a successful login. LoginTest seeds users in a fresh embedded database
 * and points kova.ini at it. It also installs a modal runner that records what the dialog showed
 * and runs m_script on it instead of a real event loop; the dialog's result is what ExecuteLogin
 * sees. Other tests drive TmanLogin directly, its new-password panel, and
 * TFrmLoginAutorizacao::Autoriza. TearDown restores the arguments, settings file, tracer and
 * shared user.
 */
#include "manlogin.h"

#include "codifica.h"
#include "conexaoini.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "frmloginautorizacao.h"
#include "kovaini.h"
#include "kxbutton.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfocusguard.h"
#include "kxmessages.h"
#include "manconnection.h"
#include "testdatabase.h"
#include "tools.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The message for any refused user or password, including an inactive user; in the dialog each
// such refusal counts one failure.
const QString kInvalida = QStringLiteral("Login e/ou Senha Inválida ou desativada !");
// Shown when the stored password is the shipped one: the dialog opens its new-password panel
// instead of logging in.
const QString kTrocaObrigatoria = QStringLiteral(
    "A senha atual precisa ser trocada antes do primeiro acesso.\r\nInforme a nova senha, confirme-a e clique em OK.");

TEST(LoginSwitchesTest, ArgumentsAsTheCommandLineGivesThem)
{
    struct Case {
        QStringList args;
        QString login, senha;
        bool clearAdmin, temTrace, trace;
    };
    // -L: and -P: are matched without case and read from the fourth character of the argument, 15
    // characters at most. -A:0 alone clears the admin login. Any -TRACE sets TemTrace, but only
    // -TRACE:1 turns tracing on.
    const Case cases[] = {
        {{"kova", "-L:joao", "-P:Segredo"}, "joao", "Segredo", false, false, false},
        {{"kova", "-l:Maria", "-p:x"}, "Maria", "x", false, false, false},
        // Characters 4 to 18: at most 15.
        {{"kova", "-P:123456789012345678"}, "", "123456789012345", false, false, false},
        {{"kova", "-A:0"}, "", "", true, false, false},
        {{"kova", "-A:1"}, "", "", false, false, false},
        {{"kova", "-A:"}, "", "", false, false, false},
        {{"kova", "-TRACE:1"}, "", "", false, true, true},
        {{"kova", "-trace:1"}, "", "", false, true, true},
        {{"kova", "-TRACE:0"}, "", "", false, true, false},
        {{"kova", "-TRACE"}, "", "", false, true, false},
        // The text counts anywhere; the characters are taken from the start.
        {{"kova", "x-L:abc"}, ":abc", "", false, false, false},
        {{"kova", "-DESENV", "-IMPORT"}, "", "", false, false, false},
        {{"kova"}, "", "", false, false, false},
    };
    // For x-L:abc the switch is found inside the argument, but the value still starts at index 3
    // of the whole argument, which gives :abc.
    for (const Case& c : cases) {
        const TLoginSwitches s = KxLeSwitchesLogin(c.args);
        // The joined command line names the case in failure output.
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(s.Login, c.login) << name;
        EXPECT_EQ(s.Senha, c.senha) << name;
        EXPECT_EQ(s.ClearAdminLogin, c.clearAdmin) << name;
        EXPECT_EQ(s.TemTrace, c.temTrace) << name;
        EXPECT_EQ(s.Trace, c.trace) << name;
    }
}

TEST(LoginSwitchesTest, DevelopmentAndImportSwitchesCountAnywhere)
{
    TTools tools;
    // The expectations show the arguments are compared in upper case: -IMPORT is found inside
    // x-Import-y, while lowercase -import never matches.
    TTools::SetArgumentos({QStringLiteral("/opt/kova/kova"), QStringLiteral("--modo-desenv"), QStringLiteral("x-Import-y")});
    EXPECT_TRUE(tools.ModoDesenvolvimento());
    EXPECT_TRUE(tools.TemParametro(QStringLiteral("-IMPORT")));
    EXPECT_FALSE(tools.TemParametro(QStringLiteral("-import")));
    // With no switches left, development mode is off; TearDown restores the real arguments.
    TTools::SetArgumentos({QStringLiteral("kova")});
    EXPECT_FALSE(tools.ModoDesenvolvimento());
}

// A fresh embedded database with users, kova.ini pointing at it, and the
// logged user blank as before the first login.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings file goes into the temporary directory, and the test database's connection
        // is written to it, so the login reads this database.
        TKovaIni::SetFileName(m_dir.filePath(QStringLiteral("kova.ini")));
        SaveConnectionToIni(m_db.Connection());
        // Passwords are stored as TCooperador::HashSenha makes them, which is the form the login
        // compares against.
        const auto hash = [](const char* senha) { return TCooperador::HashSenha(QString::fromUtf8(senha)); };
        // JOAO is active in cell 9001, which has company 1, and has a cargo. INATIVO has status 1.
        // SEMEMPRESA is in no cell. PADRAO and VELHO are in the cell, VELHO with an old-encoding
        // value that fails its check.
        m_db.Execute({
            QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (9001, 'Vendas')"),
            QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (9001, 9001, 1)"),
            Usuario(9001, "JOAO", "0", hash("segredo"), "GERENTE"),
            Usuario(9002, "INATIVO", "1", hash("segredo"), ""),
            Usuario(9003, "SEMEMPRESA", "0", hash("segredo"), ""),
            Usuario(9004, "PADRAO", "0", hash("quetzo"), ""),
            Usuario(9005, "VELHO", "0", Adulterado(), ""),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (9001, 9001, 9001)"),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (9002, 9001, 9002)"),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (9004, 9001, 9004)"),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (9005, 9001, 9005)"),
        });
        ResetUser();
        // Tracing starts off so TraceSwitch sees only the switches' effect.
        GetTracer()->Active = false;
        // Counts every dialog and records the login dialog's fields as they were before the script
        // ran. It then runs m_script and returns the dialog's result. Any other dialog is
        // rejected.
        KxSetModalRunner([this](QDialog* dialog) {
            ++m_shown;
            auto* login = qobject_cast<TmanLogin*>(dialog);
            if (!login)
                return int(QDialog::Rejected);
            m_shownLogin = login->kxeUsuario->text();
            m_shownSenha = login->kxeSenha->text();
            if (m_script)
                m_script(login);
            return login->result();
        });
    }
    void TearDown() override
    {
        KxSetModalRunner(nullptr);
        // Puts back the real process arguments that Login overwrote.
        TTools::SetArgumentos(QCoreApplication::arguments());
        TKovaIni::SetFileName(QString());
        GetTracer()->Active = false;
        ResetUser();
    }
    static QString Usuario(int id, const char* login, const char* status, const QString& hash, const char* cargo)
    {
        // The login fills both LOGIN and NOME.
        return QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, SENHA, CARGO) "
                              "VALUES (%1, '%2', '%2', '%3', '%4', '%5')")
            .arg(id)
            .arg(QString::fromUtf8(login), QString::fromUtf8(status), hash, QString::fromUtf8(cargo));
    }
    // A password in the old reversible encoding whose check no longer holds:
    // the decoder answers its warning text for it.
    static QString Adulterado()
    {
        // Tries each position and shifts its digit by 5 modulo 10 (a 7 becomes 2) until Decodifica
        // reports the value as modified.
        const QString original = Codifica(QStringLiteral("antiga"));
        for (int i = 0; i < original.size(); ++i) {
            QString value = original;
            value[i] = QChar('0' + (original.at(i).digitValue() + 5) % 10);
            if (Decodifica(value) == KxTextoModificado)
                return value;
        }
        // The test fails when no single change is caught, and an empty value is returned.
        ADD_FAILURE() << "no change of one digit was caught";
        return QString();
    }
    // As an administrator does before anyone may log in as ADMIN.
    static void DefineSenhaAdmin(const QString& senha)
    {
        // Only an administrator may set the ADMIN password, so the shared user becomes one for the
        // call and is reset afterwards.
        GetCooperador()->SetStatus(QStringLiteral("2"));
        TCooperador::DefineSenhaAdmin(senha);
        ResetUser();
    }
    static bool Valid(const QString& user, const QString& password)
    {
        // Uses a separate TCooperador so that checking a pair leaves the logged user untouched.
        TCooperador check;
        check.SetLogin(user);
        check.SetSenha(password);
        return check.ValidaLogin();
    }
    static bool MustChange(const QString& user)
    {
        TCooperador check;
        // Loads the user by login to read whether a password change is still pending.
        check.SetId(TCooperador::GetIdByLogin(user));
        check.Carrega();
        return check.TrocarSenha();
    }
    static void ResetUser()
    {
        TCooperador* user = GetCooperador();
        user->SetId(0);
        user->SetLogin(QString());
        user->SetNome(QString());
        user->SetStatus(QString());
        user->SetAdminLogin(false);
    }
    bool Login(const QStringList& switches)
    {
        // The switches are read from the program's arguments, so they go there after a program
        // name.
        TTools::SetArgumentos(QStringList{QStringLiteral("kova")} + switches);
        m_afterLogin = 0;
        // true allows the switches; the callback counts successful logins.
        return ExecuteLogin(true, [this] { ++m_afterLogin; });
    }
    static void Type(TmanLogin* login, const QString& user, const QString& password)
    {
        login->kxeUsuario->setText(user);
        login->kxeSenha->setText(password);
    }

    QTemporaryDir m_dir;
    TKxTestDatabase m_db;
    int m_shown = 0;
    int m_afterLogin = 0;
    QString m_shownLogin, m_shownSenha;
    std::function<void(TmanLogin*)> m_script;
};

TEST_F(LoginTest, SwitchesOfAValidUserLogInWithoutAnyWindow)
{
    TKxScriptedMessageSink sink;
    // The password is typed in another case than the stored one and still matches.
    EXPECT_TRUE(Login({QStringLiteral("-L:joao"), QStringLiteral("-P:SEGREDO")}));
    EXPECT_EQ(m_shown, 0);
    EXPECT_EQ(m_afterLogin, 1);
    EXPECT_EQ(GetCooperador()->Login(), QStringLiteral("JOAO"));
    EXPECT_EQ(GetCooperador()->Id(), 9001);
    EXPECT_EQ(sink.Count(), 0);
    // The embedded connection stays on the database owner.
    EXPECT_EQ(GetDefaultConnection()->UserName(), QStringLiteral("SYSDBA"));
    // The connection must point at the test database's file.
    EXPECT_EQ(GetDefaultConnection()->DataBase(), m_db.Path());
}

TEST_F(LoginTest, RefusedSwitchesOpenTheDialogWithTheFieldsFilled)
{
    // An ADMIN password is set so that the admin case is refused for the wrong password, not for a
    // missing one.
    DefineSenhaAdmin(QStringLiteral("Admin#1"));
    struct Case {
        QStringList switches;
        QString login, senha;
    };
    const Case cases[] = {
        {{"-L:joao", "-P:errada"}, "joao", "errada"},
        {{"-L:inativo", "-P:segredo"}, "inativo", "segredo"},
        {{"-L:ninguem", "-P:segredo"}, "ninguem", "segredo"},
        {{"-L:joao"}, "joao", ""},  // no -P: always the dialog
        {{"-L:admin", "-P:errada"}, "admin", "errada"},
    };
    for (const Case& c : cases) {
        m_shown = 0;
        // Every dialog is cancelled, so each case must end refused after exactly one dialog.
        m_script = [](TmanLogin* login) { login->Cancelar(); };
        EXPECT_FALSE(Login(c.switches)) << c.switches.join(' ').toStdString();
        EXPECT_EQ(m_shown, 1);
        // The dialog opens with the switches' values already in its fields.
        EXPECT_EQ(m_shownLogin, c.login);
        EXPECT_EQ(m_shownSenha, c.senha);
        EXPECT_EQ(m_afterLogin, 0);
        EXPECT_EQ(GetCooperador()->Id(), 0);  // the logged user untouched
    }
}

TEST_F(LoginTest, UserWithoutCompanyIsRefusedWithTheReason)
{
    EXPECT_THROW(
        {
            try {
                Login({QStringLiteral("-L:semempresa"), QStringLiteral("-P:segredo")});
            } catch (const EKxError& e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-Colaborador não está em uma célula")));
                throw;
            }
        },
        EKxError);
    EXPECT_EQ(m_afterLogin, 0);

    // In the dialog the reason is shown and the attempt does not count.
    TKxScriptedMessageSink sink;
    TmanLogin dialog;
    Type(&dialog, QStringLiteral("semempresa"), QStringLiteral("segredo"));
    // The label is made visible so the click reaches it without showing the whole dialog.
    dialog.lbOk->setVisible(true);
    QTest::mouseClick(dialog.lbOk, Qt::LeftButton);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(QStringLiteral("-Colaborador")));
    // A user without a company is reported but not counted as a failure.
    EXPECT_EQ(dialog.Falhas(), 0);
}

TEST_F(LoginTest, AdministratorLoginAndItsSwitch)
{
    DefineSenhaAdmin(QStringLiteral("Admin#1"));
    struct Case {
        QStringList switches;
        bool adminLogin;
    };
    // The exact password; another case of it with -A:1; and -A:0, which clears the admin-login
    // flag while the user stays an administrator with id -1.
    const Case cases[] = {
        {{"-L:admin", "-P:Admin#1"}, true},
        {{"-L:admin", "-P:admin#1", "-A:1"}, true},
        {{"-L:admin", "-P:Admin#1", "-A:0"}, false},
    };
    for (const Case& c : cases) {
        ResetUser();
        EXPECT_TRUE(Login(c.switches)) << c.switches.join(' ').toStdString();
        EXPECT_EQ(m_shown, 0);
        EXPECT_EQ(GetCooperador()->AdminLogin(), c.adminLogin) << c.switches.join(' ').toStdString();
        EXPECT_TRUE(GetCooperador()->IsAdmin());
        EXPECT_EQ(GetCooperador()->Id(), -1);
    }
}

TEST_F(LoginTest, TraceSwitch)
{
    // Each login's switch turns the tracer on or off.
    EXPECT_TRUE(Login({QStringLiteral("-L:joao"), QStringLiteral("-P:segredo"), QStringLiteral("-TRACE:1")}));
    EXPECT_TRUE(GetTracer()->Active);
    EXPECT_TRUE(Login({QStringLiteral("-L:joao"), QStringLiteral("-P:segredo"), QStringLiteral("-TRACE:0")}));
    EXPECT_FALSE(GetTracer()->Active);
}

TEST_F(LoginTest, SwitchesAreIgnoredWhenNotAllowed)
{
    // The switches are in the arguments, but false forbids them, so the dialog opens with empty
    // fields.
    TTools::SetArgumentos({QStringLiteral("kova"), QStringLiteral("-L:joao"), QStringLiteral("-P:segredo")});
    m_script = [](TmanLogin* login) { login->Cancelar(); };
    EXPECT_FALSE(ExecuteLogin(false, nullptr));
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(m_shownLogin, QString());
}

TEST_F(LoginTest, BlankPasswordIsTheDefaultPassword)
{
    // Only -L is given, so the dialog opens. The script clears the password field and presses OK,
    // and PADRAO must be logged in.
    m_script = [](TmanLogin* login) {
        login->kxeSenha->clear();
        login->Ok();
    };
    EXPECT_TRUE(Login({QStringLiteral("-L:padrao")}));
    EXPECT_EQ(GetCooperador()->Login(), QStringLiteral("PADRAO"));
    EXPECT_EQ(m_afterLogin, 1);
}

TEST_F(LoginTest, ThirdFailureCancelsTheLogin)
{
    TKxScriptedMessageSink sink;
    // Two wrong OKs leave the dialog open with two failures; the third one rejects it.
    m_script = [](TmanLogin* login) {
        bool closed = false;
        QObject::connect(login, &QDialog::rejected, login, [&closed] { closed = true; });
        Type(login, QStringLiteral("joao"), QStringLiteral("x"));
        login->Ok();
        login->Ok();
        EXPECT_FALSE(closed);
        EXPECT_EQ(login->Falhas(), 2);
        login->Ok();
        EXPECT_TRUE(closed);
    };
    EXPECT_FALSE(Login({}));
    // Every failure shows the same message, three times in all.
    EXPECT_EQ(sink.Texts(), QStringList({kInvalida, kInvalida, kInvalida}));
    EXPECT_EQ(m_afterLogin, 0);
}

TEST_F(LoginTest, TwoFailuresThenTheRightPasswordLogIn)
{
    TKxScriptedMessageSink sink;
    // Two failures, then the right password: two messages, and the login succeeds.
    m_script = [](TmanLogin* login) {
        Type(login, QStringLiteral("joao"), QStringLiteral("x"));
        login->Ok();
        login->Ok();
        login->kxeSenha->setText(QStringLiteral("segredo"));
        login->Ok();
    };
    EXPECT_TRUE(Login({}));
    EXPECT_EQ(sink.Count(), 2);
    EXPECT_EQ(m_afterLogin, 1);
}

// What OK answers to logins that must not open the main window: the message,
// whether the attempt counts towards the three, and the password change the
// dialog asks for instead.
TEST_F(LoginTest, RefusedLogins)
{
    // Each case gives the expected message, failure count and whether the new-password panel is
    // shown.
    struct Case {
        const char* user;
        QString password;
        QString message;
        int falhas;
        bool novaSenha;
    };
    const Case cases[] = {
        // ADMIN has no password of its own yet: nothing built in opens it.
        {"admin", "vortexlid", TCooperador::MensagemSenhaAdminNaoDefinida, 0, false},
        {"admin", "", TCooperador::MensagemSenhaAdminNaoDefinida, 0, false},
        {"admin", "quetzo", TCooperador::MensagemSenhaAdminNaoDefinida, 0, false},
        // The shipped administrator's password lets him only change it.
        {"administrador", "kova", kTrocaObrigatoria, 0, true},
        {"administrador", "KOVA", kTrocaObrigatoria, 0, true},
        // A stored value that no longer decodes matches nothing, not even the
        // decoder's warning text.
        {"velho", KxTextoModificado, kInvalida, 1, false},
        {"velho", "antiga", kInvalida, 1, false},
        {"velho", "", kInvalida, 1, false},
        {"joao", "errada", kInvalida, 1, false},
        {"inativo", "segredo", kInvalida, 1, false},
    };
    // Each case gets a fresh sink and a freshly built, shown dialog, so messages and failure
    // counts never carry over.
    for (const Case& c : cases) {
        const std::string name = std::string(c.user) + " / " + c.password.toStdString();
        TKxScriptedMessageSink sink;
        TmanLogin dialog;
        dialog.CreateForm();
        dialog.show();
        Type(&dialog, QString::fromUtf8(c.user), c.password);
        QTest::mouseClick(dialog.lbOk, Qt::LeftButton);
        EXPECT_EQ(sink.Texts(), QStringList({c.message})) << name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << name;
        EXPECT_EQ(dialog.Falhas(), c.falhas) << name;
        EXPECT_EQ(dialog.NovaSenhaVisivel(), c.novaSenha) << name;
    }
    // ADMIN by the switches is refused with the same reason.
    EXPECT_THROW(Login({QStringLiteral("-L:admin"), QStringLiteral("-P:vortexlid")}), EKxError);
    EXPECT_EQ(m_afterLogin, 0);
    // The refusals left the administrator's pending change in place.
    EXPECT_TRUE(MustChange(QStringLiteral("ADMINISTRADOR")));
}

TEST_F(LoginTest, AdminLogsInOnceAnAdministratorSetItsPassword)
{
    DefineSenhaAdmin(QStringLiteral("Admin#1"));
    TKxScriptedMessageSink sink;
    // The first password fails once; an other-case form of the password set for ADMIN then logs in
    // with id -1 and the admin-login flag.
    m_script = [](TmanLogin* login) {
        Type(login, QStringLiteral("admin"), QStringLiteral("vortexlid"));
        login->Ok();
        login->kxeSenha->setText(QStringLiteral("ADMIN#1"));
        login->Ok();
    };
    EXPECT_TRUE(Login({}));
    EXPECT_EQ(sink.Texts(), QStringList({kInvalida}));
    EXPECT_EQ(GetCooperador()->Id(), -1);
    EXPECT_TRUE(GetCooperador()->AdminLogin());
    EXPECT_EQ(m_afterLogin, 1);
}

TEST_F(LoginTest, ShippedAdministratorGetsInOnlyThroughAPasswordChange)
{
    struct Case {
        const char* name;
        std::function<void(TmanLogin*)> script;
        bool logado;
        QStringList messages;
    };
    // The success message of a stored change; mesma is the refusal of a new password equal to the
    // current one.
    const QString trocada = QStringLiteral("Senha alterada com sucesso !");
    const QString mesma = QStringLiteral("-A nova senha deve ser diferente da senha atual!");
    // Types the new password and its confirmation, then clicks OK.
    const auto nova = [](TmanLogin* login, const char* senha, const char* confirmar) {
        login->kxeNovaSenha->setText(QString::fromUtf8(senha));
        login->kxeConfirmar->setText(QString::fromUtf8(confirmar));
        QTest::mouseClick(login->lbOk, Qt::LeftButton);
    };
    // In every case the first click only brings up the change request. A new password equal to the
    // current one in any case is refused.
    const Case cases[] = {
        {"cancelled", [](TmanLogin* login) { QTest::mouseClick(login->lbOk, Qt::LeftButton); login->Cancelar(); },
         false, {kTrocaObrigatoria}},
        {"the same password, then cancelled",
         [&](TmanLogin* login) {
             QTest::mouseClick(login->lbOk, Qt::LeftButton);
             nova(login, "kova", "kova");
             nova(login, "Kova", "Kova");
             EXPECT_NE(login->result(), QDialog::Accepted);
             login->Cancelar();
         },
         false, {kTrocaObrigatoria, mesma, mesma}},
        {"unconfirmed, then cancelled",
         [&](TmanLogin* login) {
             QTest::mouseClick(login->lbOk, Qt::LeftButton);
             nova(login, "Nova#1", "Nova#2");
             login->Cancelar();
         },
         false, {kTrocaObrigatoria, QStringLiteral("A nova senha não foi confirmada !")}},
        {"changed",
         [&](TmanLogin* login) {
             QTest::mouseClick(login->lbOk, Qt::LeftButton);
             nova(login, "kova", "kova");
             nova(login, "Nova#1", "Nova#1");
         },
         true, {kTrocaObrigatoria, mesma, trocada}},
    };
    for (const Case& c : cases) {
        TKxScriptedMessageSink sink;
        // Each case starts from a blank user and a fresh dialog count.
        ResetUser();
        m_shown = 0;
        m_script = c.script;
        // The switches fill the dialog but do not skip the change.
        EXPECT_EQ(Login({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")}), c.logado) << c.name;
        EXPECT_EQ(m_shown, 1) << c.name;
        EXPECT_EQ(m_shownSenha, QStringLiteral("kova")) << c.name;
        EXPECT_EQ(sink.Texts(), c.messages) << c.name;
        EXPECT_EQ(m_afterLogin, c.logado ? 1 : 0) << c.name;
        // The change stays pending and the shipped password stays valid unless this case stored a
        // new one.
        EXPECT_EQ(MustChange(QStringLiteral("ADMINISTRADOR")), !c.logado) << c.name;
        EXPECT_EQ(Valid(QStringLiteral("ADMINISTRADOR"), QStringLiteral("kova")), !c.logado) << c.name;
    }
    // The stored change also matches its upper-case form.
    EXPECT_TRUE(Valid(QStringLiteral("ADMINISTRADOR"), QStringLiteral("NOVA#1")));
    // Changed once, the next start goes straight in.
    m_shown = 0;
    // Once the password is changed, the switches log in with no dialog.
    EXPECT_TRUE(Login({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:Nova#1")}));
    EXPECT_EQ(m_shown, 0);
}

// On the first start the focus guard's application filter comes after the
// dialog's own key filter, as if it were in front of it; Enter must log in
// either way.
TEST_F(LoginTest, EnterInThePasswordFieldIsOk)
{
    // One run keeps the dialog's own key filter in front; the other reinstalls the guard ahead of
    // it.
    for (const bool guardFirst : {false, true}) {
        TmanLogin dialog;
        dialog.CreateForm();
        if (guardFirst) {
            auto* guard = qApp->findChild<TKxFocusGuard*>();
            ASSERT_NE(guard, nullptr);
            qApp->installEventFilter(guard);  // moves it in front of the filters installed before
        }
        dialog.show();
        dialog.activateWindow();
        // Focus and key events are only delivered reliably once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Type(&dialog, QStringLiteral("joao"), QStringLiteral("segredo"));
        dialog.kxeSenha->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), dialog.kxeSenha);
        QTest::keyClick(dialog.kxeSenha, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << guardFirst;
    }
}

TEST_F(LoginTest, DialogAsDesigned)
{
    TmanLogin dialog;
    dialog.CreateForm();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Autenticação"));
    // The dialog keeps its normal height until the new-password panel opens.
    EXPECT_EQ(dialog.height(), TmanLogin::AlturaNormal);
    EXPECT_TRUE(dialog.lbVersao->text().startsWith(QStringLiteral("Versão ")));
    EXPECT_EQ(dialog.kxeSenha->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.lbMudarSenha->isVisible());
    dialog.kxeUsuario->setText(QStringLiteral("joao"));
    EXPECT_FALSE(dialog.lbMudarSenha->isVisible());
    dialog.kxeSenha->setText(QStringLiteral("s"));
    // The change-password label appears only once the password field holds text.
    EXPECT_TRUE(dialog.lbMudarSenha->isVisible());
    EXPECT_FALSE(dialog.pnlNovaSenha->isVisible());
}

// The dialog after a valid "Mudar Senha".
class PasswordChangeTest : public LoginTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that the database and settings exist before the dialog
        // is built.
        LoginTest::SetUp();
        m_dialog.CreateForm();
        m_dialog.show();
        Type(&m_dialog, QStringLiteral("joao"), QStringLiteral("segredo"));
    }
    TmanLogin m_dialog;
};

TEST_F(PasswordChangeTest, MudarSenhaNeedsAValidLogin)
{
    TKxScriptedMessageSink sink;
    m_dialog.kxeSenha->setText(QStringLiteral("errada"));
    // A wrong password is refused with the usual message, opens no panel and counts no failure.
    m_dialog.MudarSenha();
    EXPECT_EQ(sink.Texts(), QStringList({kInvalida}));
    EXPECT_FALSE(m_dialog.NovaSenhaVisivel());
    EXPECT_EQ(m_dialog.Falhas(), 0);

    m_dialog.kxeSenha->setText(QStringLiteral("segredo"));
    m_dialog.MudarSenha();
    EXPECT_TRUE(m_dialog.NovaSenhaVisivel());
    // Opening the panel grows the dialog to its second height.
    EXPECT_EQ(m_dialog.height(), TmanLogin::AlturaNovaSenha);
}

TEST_F(PasswordChangeTest, NewPasswordIsStoredAndOldOneNoLongerWorks)
{
    TKxScriptedMessageSink sink;
    m_dialog.MudarSenha();
    m_dialog.kxeNovaSenha->setText(QStringLiteral("nova123"));
    m_dialog.kxeConfirmar->setText(QStringLiteral("nova123"));
    // OK with the panel open stores the new password and accepts the dialog.
    m_dialog.Ok();
    EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Senha alterada com sucesso !")}));
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Valid(QStringLiteral("joao"), QStringLiteral("NOVA123")));
    EXPECT_FALSE(Valid(QStringLiteral("joao"), QStringLiteral("segredo")));
}

// Enter in the new-password fields presses OK, as in the password field; from
// the new password with its confirmation still empty it goes on to it.
TEST_F(PasswordChangeTest, EnterInTheNewPasswordFieldsIsOk)
{
    struct Case {
        bool guardFirst;
        QString atual, nova;
    };
    // The second round starts from the password the first one stored, since the database keeps it
    // between rounds.
    const Case cases[] = {
        {false, QStringLiteral("segredo"), QStringLiteral("nova123")},
        {true, QStringLiteral("nova123"), QStringLiteral("outra45")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guardFirst);
        if (c.guardFirst) {
            auto* guard = qApp->findChild<TKxFocusGuard*>();
            ASSERT_NE(guard, nullptr);
            qApp->installEventFilter(guard);  // in front of the dialog's own key filter
        }
        TKxScriptedMessageSink sink;
        // The result is reset and the dialog shown again, because the previous round accepted it.
        m_dialog.setResult(0);
        m_dialog.kxeSenha->setText(c.atual);
        m_dialog.MudarSenha();
        m_dialog.show();  // accepted in the round before
        m_dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
        m_dialog.kxeNovaSenha->setText(c.nova);
        m_dialog.kxeConfirmar->clear();
        m_dialog.kxeNovaSenha->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), m_dialog.kxeNovaSenha);
        // With the confirmation still empty, Enter only moves focus on to it and shows nothing.
        QTest::keyClick(m_dialog.kxeNovaSenha, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), m_dialog.kxeConfirmar);
        EXPECT_EQ(sink.Count(), 0);
        m_dialog.kxeConfirmar->setText(c.nova);
        QTest::keyClick(m_dialog.kxeConfirmar, Qt::Key_Return);
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Senha alterada com sucesso !")}));
        EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
        // The new password must match in upper case.
        EXPECT_TRUE(Valid(QStringLiteral("joao"), c.nova.toUpper()));
    }
}

TEST_F(PasswordChangeTest, UnconfirmedOrBlankPasswordIsRefused)
{
    struct Case {
        QString nova, confirmar, message;
    };
    // Blank and whitespace-only passwords get the same message; a mismatch gets its own.
    const Case cases[] = {
        {"nova123", "nova124", "A nova senha não foi confirmada !"},
        {"", "", "-A nova senha não pode ficar em branco!"},
        {"   ", "   ", "-A nova senha não pode ficar em branco!"},
    };
    m_dialog.MudarSenha();
    for (const Case& c : cases) {
        TKxScriptedMessageSink sink;
        m_dialog.kxeNovaSenha->setText(c.nova);
        m_dialog.kxeConfirmar->setText(c.confirmar);
        m_dialog.setResult(0);
        QTest::mouseClick(m_dialog.lbOk, Qt::LeftButton);
        EXPECT_EQ(sink.Texts(), QStringList({c.message}));
        EXPECT_EQ(m_dialog.result(), 0);  // the dialog stays open
    }
    // After every refusal the old password still holds.
    EXPECT_TRUE(Valid(QStringLiteral("joao"), QStringLiteral("segredo")));
}

TEST_F(LoginTest, FinalizarOnTheConnectionFormEndsWithoutALogin)
{
    // A server without a database: the connection set-up comes first.
    TKxConnection incomplete;
    // A server without a database is written to the ini, so the login opens the connection form
    // before anything else.
    incomplete.SetServer(QStringLiteral("servidor"));
    SaveConnectionToIni(&incomplete);
    KxSetModalRunner([this](QDialog* dialog) {
        ++m_shown;
        auto* form = qobject_cast<TmanConnection*>(dialog);
        EXPECT_NE(form, nullptr);
        if (form)
            form->KxButton1->click();
        return dialog->result();
    });
    // Only the connection form is shown, and the callback never runs.
    EXPECT_FALSE(Login({QStringLiteral("-L:joao")}));
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(m_afterLogin, 0);
}

TEST_F(LoginTest, SupervisorAuthorisation)
{
    struct Case {
        QString user, password;
        bool cancel, authorised;
        QString cargo;
    };
    // Spaces around the entries are trimmed. A wrong password is refused and then cancelled. The
    // shipped administrator's password is refused too.
    const Case cases[] = {
        {" joao ", "segredo", false, true, "GERENTE"},
        {"joao", " errada ", true, false, ""},
        // A password everybody knows authorises nothing.
        {"administrador", "kova", true, false, ""},
    };
    for (const Case& c : cases) {
        TKxScriptedMessageSink sink;
        KxSetModalRunner([&c](QDialog* dialog) {
            auto* form = qobject_cast<TFrmLoginAutorizacao*>(dialog);
            form->kxeUsuario->setText(c.user);
            form->kxeSenha->setText(c.password);
            form->BtnOk->click();
            if (c.cancel) {
                EXPECT_EQ(form->result(), 0);
                form->BtnCancelar->click();
            }
            return dialog->result();
        });
        // usuario starts with junk to show that Autoriza overwrites it with the trimmed entry even
        // when it refuses.
        QString usuario = QStringLiteral("lixo"), senha, cargo;
        EXPECT_EQ(TFrmLoginAutorizacao::Autoriza(usuario, senha, cargo), c.authorised);
        EXPECT_EQ(usuario, c.user.trimmed());
        EXPECT_EQ(senha, c.password.trimmed());
        EXPECT_EQ(cargo, c.cargo);
        // Each refused OK shows one message before the cancel.
        EXPECT_EQ(sink.Texts(), c.cancel ? QStringList({QStringLiteral("Login incorreto, verifique.")}) : QStringList());
        EXPECT_EQ(GetCooperador()->Id(), 0);  // the logged user untouched
    }
}

}  // namespace
