#include "startup_fixture.h"

#include "actioncatalogue.h"
#include "kxinifile.h"

#include <QCoreApplication>
#include <QSet>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

// The README's first login: the administrator of the base rows with "-L:"/"-P:".
TEST_F(StartupFixture, FirstLoginWithSwitchesReachesTheMainWindow)
{
    TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
    ASSERT_NE(main, nullptr) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(RunTimeInfo()->GetERPInfo()->IsAdmin);
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->IdCooperador, 1);
    // First start: no company in "kova.ini", so the dialog asks, Cancel disabled.
    EXPECT_EQ(m_dialogosEmpresa, 1);
    EXPECT_FALSE(m_cancelHabilitado);
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->IdEmpresa, 1);
    EXPECT_EQ(main->lbEmpresaL()->text(), QStringLiteral("0001 - Empresa"));
    EXPECT_EQ(main->lbUsuarioL()->text(), QStringLiteral("00001 - ADMINISTRADOR"));
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("Kova ERP - Empresa - ")));
    EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" - NF-e 4.00")));
    EXPECT_FALSE(main->lbDataL()->text().isEmpty());
    // The server functions are there: no warning.
    for (const QString& texto : m_sink.Texts())
        EXPECT_FALSE(texto.contains(QStringLiteral("UDF"))) << texto.toStdString();
    // The caption names the company once; a company without a CNPJ leaves no empty part.
    EXPECT_EQ(main->windowTitle().count(QStringLiteral("Empresa")), 1) << main->windowTitle().toStdString();
    EXPECT_FALSE(main->windowTitle().contains(QStringLiteral(" -  - "))) << main->windowTitle().toStdString();
    // "Configurações" holds the company switch, the cell manager under
    // "Usuários", the system configuration, the backup, the dictionary domains
    // and "Sair".
    QAction* configuracoes = main->FindModulo(QStringLiteral("ACTCON"));
    ASSERT_NE(configuracoes, nullptr);
    configuracoes->trigger();
    EXPECT_TRUE(configuracoes->isVisible());
    EXPECT_EQ(TMain::TextosVisiveis(main->MenuDoModulo(configuracoes)),
              (QStringList{QStringLiteral("Trocar Empresa"), QStringLiteral("Usuários"),
                           QStringLiteral("Usuários/Gerenciador de Células"), QStringLiteral("Configurações"),
                           QStringLiteral("Backup Banco Dados"), QStringLiteral("Dominios"), QStringLiteral("Sair")}));
    // "Trocar Empresa" asks for the company as the side panel's label does.
    QAction* trocar = nullptr;
    for (QAction* item : main->MenuDoModulo(configuracoes)->actions())
        if (item->text() == QLatin1String("Trocar Empresa"))
            trocar = item;
    ASSERT_NE(trocar, nullptr);
    trocar->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_dialogosEmpresa, 2);
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->IdEmpresa, 1);
    configuracoes->trigger();
    // Entries whose screens are not built yet stay hidden: the stored reports'
    // button and the administrator's tools; Help Desk and Sair stay.
    QStringList botoes;
    for (QAction* action : main->ToolBarModulos()->actions()) {
        const bool modulo = action->property("Modulo").toBool() || action->objectName().startsWith(QLatin1String("ACT"));
        if (action->isVisible() && !modulo)
            botoes << action->text();
    }
    EXPECT_EQ(botoes, (QStringList{QStringLiteral("Help Desk"), QStringLiteral("Sair")}));
    // The cost recalculation's entry shows once the corrections screen is registered.
    EXPECT_EQ(TMain::TextosVisiveis(main->PopupMenu()),
              (QStringList{QStringLiteral(".: Recálculo de custos"), QStringLiteral(".: INFO :.")}));
    // "Tabelas" holds the workflow's registers, so it stays after its first click.
    QAction* tabelas = main->FindModulo(QStringLiteral("ACTTABGER"));
    tabelas->trigger();
    EXPECT_TRUE(tabelas->isVisible());
    EXPECT_EQ(TMain::TextosVisiveis(main->MenuDoModulo(tabelas)),
              (QStringList{QStringLiteral("Workflow"), QStringLiteral("Workflow/Tipo de Ocorrência"),
                           QStringLiteral("Workflow/Processos WorkFlow"),
                           QStringLiteral("Workflow/Mapeamento de Ocorrência"),
                           QStringLiteral("Workflow/Categoria Tarefa")}));

    // The look of the window after login, kept as a build artefact.
    const QString png = TKxTestDatabase::WorkDir() + QStringLiteral("/main-window.png");
    main->resize(1024, 700);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(main->grab().save(png));

    // Closing saves the company for the next start.
    main->close();
    const TKxIniFile ini(TKovaIni::FileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 0), 1);
}

namespace {

// The screen classes a menu's visible, enabled leaves open (through the main
// data module's action of each leaf).
void ClassesAlcancadas(QMenu* menu, QSet<QString>& classes)
{
    if (!menu)
        return;
    for (QAction* item : menu->actions()) {
        if (!item->isVisible() || !item->isEnabled())
            continue;
        if (item->menu()) {
            ClassesAlcancadas(item->menu(), classes);
            continue;
        }
        auto* acao = qobject_cast<QAction*>(item->property("Acao").value<QObject*>());
        if (const TAcaoCatalogo* linha = acao ? FindAcaoCatalogo(acao->objectName()) : nullptr)
            classes.insert(QString::fromLatin1(linha->FormClass));
    }
}

} // namespace

// A screen that is built but that no menu leads to is a screen nobody finds:
// every registered screen has its leaf, and the administrator reaches it.
TEST_F(StartupFixture, EveryRegisteredScreenIsReachedFromTheAdministratorsMenu)
{
    TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
    ASSERT_NE(main, nullptr) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    // Opened by other screens, never from a menu: the e-mail form by the
    // screens that send something, the logged tables by the system settings,
    // the visibility editor by the screen it configures, the corrections by
    // the system settings and the main window's pop-up, the stock places of
    // third parties by the inventory book, the titles of a fixed
    // revenue or expense by the template screens, the titles of a note by
    // the note screens.
    const QStringList abertasPorOutras = {QStringLiteral("TfrmEnviarEmail"), QStringLiteral("TFrmTabelasLog"),
                                          QStringLiteral("TFrmConfiguraVisibilidadeObjtos"),
                                          QStringLiteral("TFrmApplyPatch"),
                                          QStringLiteral("TFrmConfiguracaoTerceirosNNF"),
                                          QStringLiteral("TmanConsDespRecFixas"),
                                          QStringLiteral("TFrmConsultaFinNotasNNF")};
    QSet<QString> alcancadas;
    for (QAction* modulo : main->ActionList()) {
        if (modulo->objectName() == QLatin1String("actSair"))
            continue;
        main->MontaMenuModulo(modulo, false);
        ClassesAlcancadas(main->MenuDoModulo(modulo), alcancadas);
    }
    const QStringList registradas = TScreenRegistry::ClassNames();
    EXPECT_GE(registradas.size(), 5);
    for (const QString& classe : registradas) {
        if (abertasPorOutras.contains(classe))
            continue;
        EXPECT_TRUE(alcancadas.contains(classe)) << classe.toStdString() << " has no menu leaf";
    }
}

TEST_F(StartupFixture, WrongPasswordOnTheCommandLineOpensTheDialog)
{
    TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:errada")});
    // The scripted runner cancels the login dialog: the program ends, no window.
    EXPECT_EQ(main, nullptr);
    EXPECT_EQ(m_modais, 1);
    EXPECT_EQ(m_dialogosEmpresa, 0);
}

TEST_F(StartupFixture, KnownCompanyStartsWithoutTheDialog)
{
    TKxIniFile ini(TKovaIni::FileName());
    ini.WriteInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 1);
    ini.UpdateFile();
    TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(m_dialogosEmpresa, 0);
    EXPECT_EQ(main->UltimaEmpresa(), 1);
}

// Argument 4 names the company; one that is not a number is ignored.
TEST_F(StartupFixture, CompanyArgument)
{
    m_db.Execute({QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
                                 "VALUES (2, 'Filial', 1, 1, 'SP')")});
    TKxIniFile ini(TKovaIni::FileName());
    ini.WriteInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 1);
    ini.UpdateFile();
    struct Caso {
        QString Argumento;
        int Empresa;
    };
    const Caso casos[] = {{QStringLiteral("2"), 2}, {QStringLiteral("abc"), 1}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Argumento.toStdString());
        TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova"), QStringLiteral("X"),
                              caso.Argumento});
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(RunTimeInfo()->GetERPInfo()->IdEmpresa, caso.Empresa);
        EXPECT_EQ(m_dialogosEmpresa, 0);
        delete main;
    }
}
