/*
 * Checks the main window built by StartupFixture::Inicia for three things: which modules and menu
 * entries a user sees given their rights, how AppException reports errors depending on the
 * exception-control flag, and which task list opens from each task-tree node. MainWindowMenus adds
 * activity rows and registers a screen before each test and removes the screen after it.
 * MainWindowErrors starts one window as ADMINISTRADOR and routes report sending and screen
 * captures into fixture fields and a temporary folder. The remaining tests cover wheel-to-arrow
 * conversion and the count suffix on tree node captions.
 */
#include "startup_fixture.h"

#include "config.h"
#include "kxinifile.h"
#include "relatorioerro.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

namespace mainwindowtest {

// A screen of the catalogue ("Vendedores", ACTCOMSAITABVENVEN) built for the test.
void RegistraTelaVendedores()
{
    // The factory makes a plain QDialog, so the menu test only needs the screen name to resolve to
    // some widget. TearDown unregisters it so later tests start without it.
    TScreenRegistry::Register(QStringLiteral("TManVendedores"), &QDialog::staticMetaObject,
                              [](QWidget* parent) -> QWidget* { return new QDialog(parent); });
}

// Returns true only when the module action exists, the toolbar has a widget for it and that widget
// is visible. A missing action or missing widget gives false instead of a null dereference.
bool BotaoVisivel(TMain* main, const QString& nome)
{
    // The toolbar lays out hidden actions when its events run.
    QCoreApplication::sendPostedEvents();
    QAction* action = main->FindModulo(nome);
    QWidget* botao = action ? main->ToolBarModulos()->widgetForAction(action) : nullptr;
    return botao && botao->isVisible();
}

} // namespace mainwindowtest

// Fixture that puts a small tree of activities under "Vendas" (key 3) so the tests can check which
// leaves and groups survive the rights and existence checks.
class MainWindowMenus : public StartupFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first so the Atividade rows below are written on top of what it
        // prepares.
        StartupFixture::SetUp();
        mainwindowtest::RegistraTelaVendedores();
        // Under "Vendas" (key 3): a group with a screen that exists, one hidden
        // from menus and one whose action does not exist; a group of no use.
        Atividade(500, 3, QStringLiteral("grpVendasTabelas"), QStringLiteral("Tabelas de Vendas"), true, true, 1);
        Atividade(501, 500, QStringLiteral("ACTCOMSAITABVENVEN"), QStringLiteral("Vendedores"), false, true, 1);
        Atividade(502, 500, QStringLiteral("ACTCOMSAITABTRA"), QStringLiteral("Transportadoras"), false, true, 2);
        Atividade(503, 500, QStringLiteral("actNaoExiste"), QStringLiteral("Inexistente"), false, true, 3);
        Atividade(504, 3, QStringLiteral("grpVazio"), QStringLiteral("Vazio"), true, true, 2);
        Atividade(505, 504, QStringLiteral("actNaoExisteTambem"), QStringLiteral("Nada"), false, true, 1);
        // Same action as 501 under another caption, with the last two flags different; the
        // expected menu in the first test does not list "Sem menu".
        Atividade(506, 3, QStringLiteral("ACTCOMSAITABVENVEN"), QStringLiteral("Sem menu"), false, false, 3);
    }

    void TearDown() override
    {
        TScreenRegistry::Unregister(QStringLiteral("TManVendedores"));
        StartupFixture::TearDown();
    }
};

TEST_F(MainWindowMenus, UserWithTheRightSeesTheLeafAndTheModule)
{
    // The rights cover every new row except 502. The expected menu then keeps only group 500 and
    // leaf 501: 502 has no right, 503 and 505 name missing actions, so group 504 ends up empty,
    // and 506 is left out.
    CriaUsuario(20, QStringLiteral("MARIA"), QStringLiteral("segredo"), {3, 500, 501, 503, 504, 505, 506});
    // The login is lower-case and the password upper-case, unlike the stored "MARIA"/"segredo",
    // and start-up is still expected to succeed.
    TMain* main = Inicia({QStringLiteral("-L:maria"), QStringLiteral("-P:SEGREDO")});
    // On failure, every message the sink collected is printed, joined by " | ", to show why
    // start-up returned null.
    ASSERT_NE(main, nullptr) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(RunTimeInfo()->GetERPInfo()->IsAdmin);
    QAction* vendas = main->FindModulo(QStringLiteral("actVendas"));
    EXPECT_TRUE(vendas->isVisible());
    EXPECT_TRUE(mainwindowtest::BotaoVisivel(main, QStringLiteral("actVendas")));
    // Entries are path-like, "group/leaf", so the expected list pins both the hierarchy and the
    // order.
    EXPECT_EQ(TMain::TextosVisiveis(main->MenuDoModulo(vendas)),
              (QStringList{QStringLiteral("Tabelas de Vendas"), QStringLiteral("Tabelas de Vendas/Vendedores")}));
    // Every other module has nothing for her.
    for (const char* nome : {"actCompras", "actEstoque", "actFin", "actServicos", "actPCP"}) {
        EXPECT_FALSE(main->FindModulo(QString::fromLatin1(nome))->isVisible()) << nome;
        EXPECT_FALSE(mainwindowtest::BotaoVisivel(main, QString::fromLatin1(nome))) << nome;
    }
    // The only module she may use is the one the menu bar shows.
    EXPECT_EQ(main->ModuloExibido(), vendas);
    // The module menu bar starts with the group caption of the only module she may use.
    EXPECT_EQ(main->MenuBarModulo()->actions().first()->text(), QStringLiteral("Tabelas de Vendas"));
    // "Tabelas" and "Configurações" show after the load and go at the first click when empty.
    QAction* tabelas = main->FindModulo(QStringLiteral("ACTTABGER"));
    EXPECT_TRUE(tabelas->isVisible());
    tabelas->trigger();
    EXPECT_FALSE(tabelas->isVisible());
    EXPECT_TRUE(main->FindModulo(QStringLiteral("actSair"))->isVisible());
}

TEST_F(MainWindowMenus, UserWithoutRightsSeesNoModule)
{
    CriaUsuario(21, QStringLiteral("JOSE"), QStringLiteral("abc"), {});
    TMain* main = Inicia({QStringLiteral("-L:JOSE"), QStringLiteral("-P:abc")});
    ASSERT_NE(main, nullptr) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    // Only actions flagged with the "Modulo" property are module buttons. With an empty rights
    // list, every one of them must be hidden.
    for (QAction* action : main->ActionList())
        if (action->property("Modulo").toBool())
            EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    EXPECT_TRUE(TMain::TextosVisiveis(main->MenuDoModulo(main->FindModulo(QStringLiteral("actVendas")))).isEmpty());
}

TEST_F(MainWindowMenus, CompanyChangeRebuildsTheMenusAndCaption)
{
    // A second company whose CNPJ is stored as bare digits. The caption below expects it
    // formatted: 12345678000195 becomes 12.345.678/0001-95.
    m_db.Execute({QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf, "
                                 "CNPJ) VALUES (2, 'Filial', 1, 1, 'SP', '12345678000195')")});
    TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
    ASSERT_NE(main, nullptr);
    // The menu pointer is kept so the end of the test can show that the company change built a new
    // menu object.
    QMenu* antes = main->MenuDoModulo(main->FindModulo(QStringLiteral("actVendas")));
    // Replaces modal execution. Any dialog other than the company picker is rejected. The picker
    // selects the entry whose data is 2, presses OK and returns the dialog's own result.
    KxSetModalRunner([](QDialog* dialog) {
        auto* empresa = qobject_cast<TmanLoginEmpresa*>(dialog);
        if (!empresa)
            return int(QDialog::Rejected);
        empresa->Empresa->setCurrentIndex(empresa->Empresa->findData(2));
        empresa->btnOk->click();
        return int(empresa->result());
    });
    // Clicking the company label opens the picker through the runner above.
    QTest::mouseClick(main->lbEmpresaL(), Qt::LeftButton);
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->IdEmpresa, 2);
    // The company id is shown zero-padded to four digits, so 2 becomes "0002".
    EXPECT_EQ(main->lbEmpresaL()->text(), QStringLiteral("0002 - Filial"));
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("Kova ERP - Filial - 12.345.678/0001-95 - Ver.: ")))
        << main->windowTitle().toStdString();
    EXPECT_NE(main->MenuDoModulo(main->FindModulo(QStringLiteral("actVendas"))), antes);
}

// Fixture for AppException. Each test gets a window already started as ADMINISTRADOR, and any
// report or capture it would send lands in the fields below.
class MainWindowErrors : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // Written before Inicia so start-up reads company 1 from the ini file.
        TKxIniFile ini(TKovaIni::FileName());
        ini.WriteInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 1);
        ini.UpdateFile();
        m_main2 = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
        ASSERT_NE(m_main2, nullptr);
        // Captures go to the temporary folder so Jpegs() can see whether any file was left behind.
        m_main2->PastaCaptura = m_dir.path();
        m_main2->EnviaRelatorio = [this](const QString& assunto, const QString& relatorio, const QString& anexo) {
            m_assunto = assunto;
            m_relatorio = relatorio;
            // Checked during the call, because the answered-yes test expects the attachment to
            // exist then and no jpg to remain afterwards.
            m_anexoExistia = QFile::exists(anexo);
        };
        // Drops the messages left over from start-up so each test counts only its own.
        m_sink.Clear();
    }

    void Controle(const QString& valor)
    {
        // Sets the exception-control flag for every CONFIGGERAL row: '1' turns on the question and
        // the report, '0' turns them off.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET UTILIZARCONTROLEEXCECOES = '%1'").arg(valor)});
    }

    QStringList Jpegs() const { return QDir(m_dir.path()).entryList({QStringLiteral("*.jpg")}); }

    TMain* m_main2 = nullptr;
    QString m_assunto;
    QString m_relatorio;
    bool m_anexoExistia = false;
};

// A message starting with "-" is shown as it is, dash included, and never produces a report,
// whether the flag is '0' or '1'.
TEST_F(MainWindowErrors, RefusalIsShownAsItStandsWhateverTheSetting)
{
    for (const QString& valor : {QStringLiteral("0"), QStringLiteral("1")}) {
        Controle(valor);
        m_sink.Clear();
        m_main2->AppException(nullptr, QStringLiteral("-Operação não permitida!"));
        ASSERT_EQ(m_sink.Count(), 1);
        EXPECT_EQ(m_sink.Last().Text, QStringLiteral("-Operação não permitida!"));
        EXPECT_TRUE(m_relatorio.isEmpty());
    }
}

TEST_F(MainWindowErrors, ControlOffShowsTheMessageAndWritesNothing)
{
    Controle(QStringLiteral("0"));
    // The exception_ptr overload shows the EKxError message as the only message. With control off,
    // no capture is written.
    m_main2->AppException(nullptr, std::make_exception_ptr(EKxError(QStringLiteral("Falha qualquer"))));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("Falha qualquer"));
    EXPECT_TRUE(Jpegs().isEmpty());
}

TEST_F(MainWindowErrors, SilentAbortShowsNothing)
{
    // EKxAbort is a silent abort, so no message is shown at all.
    m_main2->AppException(nullptr, std::make_exception_ptr(EKxAbort()));
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(MainWindowErrors, ReportAnsweredNoLeavesNoCapture)
{
    Controle(QStringLiteral("1"));
    // Preset answer for the next question the sink receives.
    m_sink.Answer(IDNO);
    m_main2->AppException(nullptr, QStringLiteral("Erro grave"));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("Confirma o envio do erro para a Kova?"));
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("Erro grave"));
    EXPECT_TRUE(m_relatorio.isEmpty());
    EXPECT_TRUE(Jpegs().isEmpty());
}

TEST_F(MainWindowErrors, ReportAnsweredYesSendsReportAndCapture)
{
    Controle(QStringLiteral("1"));
    m_sink.Answer(IDYES);
    m_main2->AppException(nullptr, QStringLiteral("  Erro grave  "));
    EXPECT_EQ(m_assunto, QStringLiteral("Tratamento de Exceções - Empresa"));
    EXPECT_TRUE(m_anexoExistia);
    const QStringList linhas = m_relatorio.split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 16);
    EXPECT_TRUE(linhas.at(0).startsWith(QStringLiteral("Erro gerado em: ")));
    EXPECT_EQ(linhas.at(2), QStringLiteral("Usuário: 00001 - ADMINISTRADOR"));
    EXPECT_EQ(linhas.at(13), QStringLiteral("Mensagem: "));
    EXPECT_EQ(linhas.at(14), QStringLiteral("Erro grave"));
    EXPECT_EQ(linhas.at(15), QString(87, QLatin1Char('-')));
    EXPECT_TRUE(Jpegs().isEmpty());
}

// A null flag (a database older than the flag's default) never breaks the handler.
TEST_F(MainWindowErrors, NullOrMissingFlagShowsThePlainMessage)
{
    // Here the column is removed entirely, and the handler must still fall back to the plain
    // message.
    m_db.Execute({QStringLiteral("ALTER TABLE CONFIGGERAL DROP UTILIZARCONTROLEEXCECOES")});
    m_main2->AppException(nullptr, QStringLiteral("Erro sem coluna"));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("Erro sem coluna"));
}

TEST_F(MainWindowErrors, WheelBecomesArrowKeys)
{
    QListWidget lista;
    lista.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    lista.show();
    lista.setCurrentRow(1);
    lista.setFocus();
    QApplication::setActiveWindow(&lista);
    // A wheel delta of -120 is one notch down and +120 one notch up. The event goes to the
    // viewport, where a list normally scrolls.
    auto gira = [&lista](int delta) {
        QWheelEvent wheel(QPointF(5, 5), lista.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(lista.viewport(), &wheel);
    };
    // The offscreen platform may not give focus; the test skips rather than fails then.
    if (QApplication::focusWidget() != &lista)
        GTEST_SKIP() << "sem foco na plataforma offscreen";
    // One notch down moves from row 1 to row 2. Two notches up then go from 2 to 0.
    gira(-120);
    EXPECT_EQ(lista.currentRow(), 2);
    gira(120);
    gira(120);
    EXPECT_EQ(lista.currentRow(), 0);
}

TEST_F(MainWindowErrors, TaskTreeCountsAndTitles)
{
    EXPECT_EQ(m_main2->NoTarefa(13)->text(0), QStringLiteral("Tarefas Públicas"));
    // "Pendentes" under "Tarefas Delegadas": kind 3, mode 1, titled with the group.
    m_main2->trvKova()->setCurrentItem(m_main2->NoTarefa(9));
    ASSERT_NE(m_main2->TarefaList(), nullptr);
    EXPECT_EQ(m_main2->TarefaList()->Tipo(), 3);
    EXPECT_EQ(m_main2->TarefaList()->Modo(), 1);
    EXPECT_EQ(m_main2->TarefaList()->Titulo(), QStringLiteral("Tarefas Delegadas Pendentes"));
    m_main2->trvKova()->setCurrentItem(m_main2->NoTarefa(15));
    EXPECT_EQ(m_main2->TarefaList()->Tipo(), 7);
    EXPECT_EQ(m_main2->TarefaList()->Modo(), 2);
    // Node 8 opens kind 2 as the start page.
    m_main2->trvKova()->setCurrentItem(m_main2->NoTarefa(8));
    EXPECT_EQ(m_main2->TarefaList()->Tipo(), 2);
    EXPECT_TRUE(m_main2->TarefaList()->PaginaInicial());
}

// A positive count is written as " (n)", an existing count is replaced, zero removes it, and the
// text is trimmed, e.g. "Pendentes (12)" with 3 becomes "Pendentes (3)".
TEST(AtualizaTextoNo, CountsInParentheses)
{
    struct Caso {
        const char* Texto;
        int Contador;
        const char* Esperado;
    };
    const Caso casos[] = {
        {"Pendentes", 0, "Pendentes"},          {"Pendentes", 12, "Pendentes (12)"},
        {"Pendentes (12)", 0, "Pendentes"},     {"Pendentes (12)", 3, "Pendentes (3)"},
        {"  Atrasadas  ", 1, "Atrasadas (1)"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(AtualizaTextoNo(QString::fromUtf8(caso.Texto), caso.Contador), QString::fromUtf8(caso.Esperado))
            << caso.Texto << " " << caso.Contador;
}
