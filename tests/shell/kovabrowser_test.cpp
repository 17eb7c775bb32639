/*
 * Tests how the program hands addresses to the desktop browser and how TConsts::ExecutaEAguarda
 * runs external programs. KovaBrowserTest swaps the static TFrmKovaBrowser::AbreUrl hook for a
 * lambda that records each URL and answers m_abre, so Navegar, EnderecoOsWeb and the actOsWeb
 * action of TDM can be checked without starting a browser. TearDown sets the hook back to null so
 * that no later test calls into a dead fixture. HelpDeskTest uses the same hook on top of
 * StartupFixture to press the main window's Help Desk button. The ExecutaEAguarda tests run real
 * programs under /bin and check exit codes, waiting, argument passing and errors.
 */
#include "frmkovabrowser.h"

#include "consts.h"
#include "cooperador.h"
#include "dm.h"
#include "kovaini.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "startup_fixture.h"
#include "tmain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// gtest's failure messages take std::string, so Qt text is converted for them here.
std::string Std(const QString& text)
{
    return text.toStdString();
}

// Records the addresses instead of starting a browser.
class KovaBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so the hook must be cleared in TearDown before the fixture
        // goes away. Its return value is what Navegar reads as "the browser started".
        TFrmKovaBrowser::AbreUrl = [this](const QUrl& url) {
            m_abertas << url;
            return m_abre;
        };
    }
    void TearDown() override { TFrmKovaBrowser::AbreUrl = nullptr; }

    QList<QUrl> m_abertas;
    // BrowserThatDoesNotStartIsAnError sets this to false so the hook reports a failed start.
    bool m_abre = true;
};

TEST_F(KovaBrowserTest, OnlyWebAddressesReachTheBrowser)
{
    struct Caso {
        const char* endereco;
        bool aberto;
    };
    // Each address paired with whether Navegar must hand it on. An address that is turned away
    // must throw a refusal and leave the hook uncalled.
    const Caso casos[] = {
        {"https://suporte.kova-erp.com.br", true},
        {"http://os.example.com/app?x=1", true},
        {"os.example.com", true},  // typed without a scheme: a web page
        {"", false},
        {"   ", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"smb://servidor/pasta", false},
    };
    for (const Caso& caso : casos) {
        // Cleared for each case so the size check counts only this case's call.
        m_abertas.clear();
        const QString endereco = QString::fromUtf8(caso.endereco);
        if (caso.aberto) {
            EXPECT_NO_THROW(TFrmKovaBrowser::Navegar(endereco)) << caso.endereco;
            ASSERT_EQ(m_abertas.size(), 1) << caso.endereco;
            // The check also covers the bare host, so Navegar must give it an http or https scheme
            // itself before it reaches the hook.
            EXPECT_TRUE(m_abertas.first().scheme().startsWith(QStringLiteral("http"))) << caso.endereco;
        } else {
            try {
                TFrmKovaBrowser::Navegar(endereco);
                ADD_FAILURE() << "accepted " << caso.endereco;
            } catch (const EKxError& error) {
                // IsRefusal tells an address that was turned away apart from a browser that failed
                // to start, which the next test covers.
                EXPECT_TRUE(error.IsRefusal()) << Std(error.Message());
            }
            EXPECT_TRUE(m_abertas.isEmpty()) << caso.endereco;
        }
    }
}

TEST_F(KovaBrowserTest, BrowserThatDoesNotStartIsAnError)
{
    // The hook now reports a failed start, and Navegar must raise an error that is not a refusal
    // and that names the browser.
    m_abre = false;
    try {
        TFrmKovaBrowser::Navegar(QStringLiteral("https://suporte.kova-erp.com.br"));
        ADD_FAILURE() << "no error";
    } catch (const EKxError& error) {
        EXPECT_FALSE(error.IsRefusal());
        EXPECT_TRUE(error.Message().contains(QStringLiteral("navegador")));
    }
}

TEST_F(KovaBrowserTest, OsWebAddressCarriesCompanyAndLoginButNeverThePassword)
{
    // The base address has spaces around it and a query of its own. Both must be handled: the
    // spaces trimmed and the query kept. The company and user are added to that query. The '&' in
    // the user shows that values are percent-encoded rather than splitting the query.
    const QUrl url = TFrmKovaBrowser::EnderecoOsWeb(QStringLiteral(" https://os.example.com/kova?origem=erp "),
                                                    QStringLiteral("12.345.678/0001-90"), QStringLiteral("JOÃO&CIA"));
    EXPECT_EQ(url.host(), QStringLiteral("os.example.com"));
    EXPECT_EQ(url.path(), QStringLiteral("/kova"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("origem")), QStringLiteral("erp"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cnpj"), QUrl::FullyDecoded), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded), QStringLiteral("JOÃO&CIA"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("frm")), QStringLiteral("osti"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("pass")));

    // With no base address there is nothing to build on, so the call must throw.
    EXPECT_THROW(TFrmKovaBrowser::EnderecoOsWeb(QString(), QString(), QStringLiteral("MARIA")), EKxError);
}

TEST_F(KovaBrowserTest, OsWebActionOpensTheConfiguredSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the settings at a file in the temporary directory so the KovaWeb entry written here
    // stays out of any real kova.ini. It is released at the end of the test.
    TKovaIni::SetFileName(dir.filePath(QStringLiteral("kova.ini")));
    TKovaIni::WriteValue(TKovaIni::SecaoGeral, QStringLiteral("KovaWeb"), QStringLiteral("https://os.example.com/"));
    TCooperador* user = GetCooperador();
    user->SetId(1);
    user->SetLogin(QStringLiteral("ADMINISTRADOR"));
    user->SetStatus(QStringLiteral("2"));  // an administrator: every right
    // A password is set only so that the check below can prove it never reaches the URL.
    user->SetSenha(QStringLiteral("SenhaSecreta"));
    TKxConnection conexao;
    // The data module owns the actions that are looked up by name below.
    auto dm = std::make_unique<TDM>(&conexao);
    // Collects whatever messages the action shows, so a failure to open can print them.
    TKxScriptedMessageSink sink;

    QAction* acao = dm->FindAction(QStringLiteral("actOsWeb"));
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(acao->text(), QStringLiteral("O.S. Web"));
    acao->trigger();

    // If nothing opened, the messages the action showed explain why.
    ASSERT_EQ(m_abertas.size(), 1) << Std(sink.Texts().join(QLatin1Char('|')));
    const QUrlQuery query(m_abertas.first());
    EXPECT_EQ(m_abertas.first().host(), QStringLiteral("os.example.com"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user")), QStringLiteral("ADMINISTRADOR"));
    // Compared without case so that no case variant of the password can appear anywhere in the
    // address.
    EXPECT_FALSE(m_abertas.first().toString().contains(QStringLiteral("SenhaSecreta"), Qt::CaseInsensitive));
    // The shared user and the settings file outlive this test. The data module goes first, then
    // the status is set back to "0" and the file name is cleared, so later tests do not inherit
    // administrator rights or this ini.
    dm.reset();
    user->SetStatus(QStringLiteral("0"));
    TKovaIni::SetFileName(QString());
}

// The main window's "Help Desk" button opens the maker's portal.
class HelpDeskTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // Always reports a started browser; the recorded URLs are compared at the end.
        TFrmKovaBrowser::AbreUrl = [this](const QUrl& url) {
            m_abertas << url;
            return true;
        };
    }
    void TearDown() override
    {
        // Cleared before the base teardown because the lambda captures this fixture.
        TFrmKovaBrowser::AbreUrl = nullptr;
        StartupFixture::TearDown();
    }

    QList<QUrl> m_abertas;
};

TEST_F(HelpDeskTest, ButtonOpensThePortalInTheDesktopBrowser)
{
    TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
    // Inicia gives a null window when startup fails, hence the assertion before the toolbar is
    // used.
    ASSERT_NE(main, nullptr);
    QAction* helpDesk = nullptr;
    // The button is found by its text; if several match, the last one wins.
    for (QAction* acao : main->ToolBarModulos()->actions())
        if (acao->text() == QLatin1String("Help Desk"))
            helpDesk = acao;
    ASSERT_NE(helpDesk, nullptr);
    // Pressed twice to show that every press opens the portal again, not only the first.
    helpDesk->trigger();
    helpDesk->trigger();
    EXPECT_EQ(m_abertas, (QList<QUrl>{QUrl(TFrmKovaBrowser::EnderecoHelpDesk), QUrl(TFrmKovaBrowser::EnderecoHelpDesk)}));
}

TEST(ExecutaEAguarda, WaitsForTheProgramAndHandsItsArgumentsWithoutAShell)
{
    // Empty parameters run the program with no arguments, and its exit code is returned.
    EXPECT_EQ(TConsts::ExecutaEAguarda(QStringLiteral("/bin/true"), QString()), 0);
    // The quoted text stays one argument, so sh gets -c and exit 3 and the returned code is 3.
    EXPECT_EQ(TConsts::ExecutaEAguarda(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 3\"")), 3);

    QElapsedTimer relogio;
    relogio.start();
    // A 0.3 s sleep: at least 280 ms must pass, which proves the call waits for the process to
    // end, with 20 ms of slack for the timer.
    TConsts::ExecutaEAguarda(QStringLiteral("/bin/sleep"), QStringLiteral("0.3"));
    EXPECT_GE(relogio.elapsed(), 280);

    // Shell syntax in the parameters is text for the program, never a command.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marca = dir.filePath(QStringLiteral("marca"));
    // Through a shell this line would create the file twice over; echo only prints the text, so
    // the file must not exist afterwards.
    EXPECT_EQ(TConsts::ExecutaEAguarda(QStringLiteral("/bin/echo"), QStringLiteral("a; touch ") + marca
                                                                         + QStringLiteral(" && touch ") + marca),
              0);
    EXPECT_FALSE(QFile::exists(marca));
}

TEST(ExecutaEAguarda, ProgramThatCannotStartOrCrashesRaises)
{
    // A process killed by a signal counts as a crash and raises an error instead of returning a
    // code.
    EXPECT_THROW(TConsts::ExecutaEAguarda(QStringLiteral("/bin/sh"), QStringLiteral("-c \"kill -SEGV $$\"")), EKxError);
    try {
        // A path that does not exist cannot start. The error must name the path and carry the ">>
        // " marker.
        TConsts::ExecutaEAguarda(QStringLiteral("/nao/existe/RecuperarXML"), QStringLiteral("-x"));
        ADD_FAILURE() << "no error";
    } catch (const EKxError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("/nao/existe/RecuperarXML"))) << Std(error.Message());
        EXPECT_TRUE(error.Message().contains(QStringLiteral(">> "))) << Std(error.Message());
    }
}

} // namespace
