#include "startup_fixture.h"

#include "kxinifile.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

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
    // "Configurações" holds the cell manager under "Usuários", and "Sair".
    QAction* configuracoes = main->FindModulo(QStringLiteral("ACTCON"));
    ASSERT_NE(configuracoes, nullptr);
    configuracoes->trigger();
    EXPECT_TRUE(configuracoes->isVisible());
    EXPECT_EQ(TMain::TextosVisiveis(main->MenuDoModulo(configuracoes)),
              (QStringList{QStringLiteral("Usuários"), QStringLiteral("Usuários/Células de Trabalho"),
                           QStringLiteral("Sair")}));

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
