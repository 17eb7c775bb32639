/*
 * Tests the form launcher. Triggering ACTTABGERCLICLIFOR on TDM, or calling AbreFormulario, looks
 * kClasse up in TScreenRegistry, where it is bound to TFrmTesteLauncher. The launcher then checks
 * the logged user's rights and companies through CheckAcess and opens the screen either in the MDI
 * area set with KxSetMdiArea or modally through the runner set with KxSetModalRunner. SetUp seeds
 * the test database, and Login loads a user's access. The tests then inspect the created screens,
 * the static counters of TFrmTesteLauncher, the WFLOGATIVIDADE rows and the messages caught by the
 * scripted sink. TearDown clears the globals before freeing what they point at.
 */
#include "formlauncher.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dm.h"
#include "erpinfo.h"
#include "formpadraogeral.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "runtimeinfo.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

// A trivial screen standing in for a register screen of the catalogue.
class TFrmTesteLauncher : public TFormPadraoGeral {
    Q_OBJECT
public:
    // 300x200 is the screen's own size. The tests expect the launcher to enlarge it: to 324x224 in
    // MDI and to 315x215 when modal.
    explicit TFrmTesteLauncher(QWidget* parent = nullptr) : TFormPadraoGeral(parent)
    {
        resize(300, 200);
        // Criados and Destruidos count every instance, so tests can tell a reused screen from a
        // new one and see that modal screens are freed. SetUp zeroes them.
        ++Criados;
    }
    ~TFrmTesteLauncher() override { ++Destruidos; }

    static inline int Criados = 0;
    static inline int Destruidos = 0;
    // An activity the screen consults while it is made, as many screens do.
    static inline QString ConsultaAoCriar;

protected:
    // When ConsultaAoCriar is set, the screen asks CheckAcess about that other activity while
    // being made. This lets a test prove that such a query does not change the rights the launcher
    // gives the screen.
    void FormCreate() override
    {
        TFormPadraoGeral::FormCreate();
        if (!ConsultaAoCriar.isEmpty())
            CheckAcess()->TemAcesso(ConsultaAoCriar);
    }
};

namespace {

// The real class name is registered below for the test screen, so the launcher finds it for this
// action.
const QString kClasse = QStringLiteral("TManCliFor");      // the catalogue's screen of ACTTABGERCLICLIFOR
const QString kAcao = QStringLiteral("ACTTABGERCLICLIFOR");

// Builds the quoted PARAMETROS XML of one cell's rights on one activity from the Inclusao,
// Alteracao and Exclusao values. The tests expect "Sim","Sim","Não" to reach a screen as the
// rights string 1101, and three "Sim" as 1111.
QString Direitos(const char* inclusao, const char* alteracao, const char* exclusao)
{
    return QStringLiteral("'<ROOT><Definicoes><Inclusao ValueType=\"String\" Value=\"%1\"/>"
                          "<Alteracao ValueType=\"String\" Value=\"%2\"/>"
                          "<Exclusao ValueType=\"String\" Value=\"%3\"/></Definicoes></ROOT>'")
        .arg(QString::fromUtf8(inclusao), QString::fromUtf8(alteracao), QString::fromUtf8(exclusao));
}

// User 11 in cell 101 (company 1) with rights on ACTTABGERCLICLIFOR (insert and
// edit) and on ACTOUTRA (everything); user 12 in a cell without companies.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Activity 101 hangs under activity 5. Cell 101 grants it without delete and grants
        // ACTOUTRA in full. Cell 102 grants 101 in full but has no company, so user 12 is refused
        // for the missing company, not for a missing right.
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (11, 'MARIA', 'MARIA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (12, 'JOSE', 'JOSE', '0')",
            // The menu's own party activity steps aside: the one these tests rule is 101.
            "UPDATE WFATIVIDADE SET APELIDO = 'ACTTABGERCLICLIFORMENU' WHERE UPPER(APELIDO) = 'ACTTABGERCLICLIFOR'",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (101, 5, 'ACTTABGERCLICLIFOR', 'Clientes/Fornecedores', '0', 1, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (102, 5, 'ACTOUTRA', 'Outra', '0', 2, '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (101, 'VENDAS')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (102, 'SEM EMPRESA')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (101, 101, 11)",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (102, 102, 12)",
            "INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (101, 101, 1)",
            QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, PARAMETROS) "
                           "VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 101, 101, %1)").arg(Direitos("Sim", "Sim", "Não")),
            QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, PARAMETROS) "
                           "VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 101, 102, %1)").arg(Direitos("Sim", "Sim", "Sim")),
            QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, PARAMETROS) "
                           "VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 102, 101, %1)").arg(Direitos("Sim", "Sim", "Sim")),
        });
        // The factory builds the test screen under the real class name; Unregister in TearDown
        // removes it again.
        TScreenRegistry::Register(kClasse, &TFrmTesteLauncher::staticMetaObject,
                                  [](QWidget* parent) -> QWidget* { return new TFrmTesteLauncher(parent); });
        TFrmTesteLauncher::Criados = 0;
        TFrmTesteLauncher::Destruidos = 0;
        TFrmTesteLauncher::ConsultaAoCriar.clear();
        m_dm = std::make_unique<TDM>(m_db.Connection());
        m_acao = m_dm->FindAction(kAcao);
        ASSERT_NE(m_acao, nullptr);
        // This text is what the close-to-proceed question quotes.
        m_acao->setText(QStringLiteral("Clientes/Fornecedores"));
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1600, 1200);
        m_area->show();
        // Once the area is shown and set as the launcher's MDI area, MDI screens become its
        // subwindows.
        KxSetMdiArea(m_area.get());
        // By default user 11 is logged in as a non-administrator with MDI on. Tests that need
        // modal screens or another user log in again.
        Login(11, QStringLiteral("0"), true);
    }

    void TearDown() override
    {
        // The globals are cleared first, then the area and the data module are freed, so no global
        // is left pointing at a freed object.
        KxSetModalRunner(nullptr);
        KxSetMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        TScreenRegistry::Unregister(kClasse);
        FreeCheckAcess();
    }

    // Sets up the shared user and reloads its access in CheckAcess. IsAdmin is read from the
    // status just set, and "2" is the administrator status in these tests.
    void Login(int id, const QString& status, bool mdi, bool adminLogin = false)
    {
        TCooperador* user = GetCooperador();
        user->SetId(id);
        user->SetNome(QStringLiteral(" maria "));
        user->SetStatus(status);
        user->SetUtilizarMDI(mdi);
        user->SetAdminLogin(adminLogin);
        CheckAcess()->Carrega(id, user->IsAdmin(), adminLogin);
    }

    // Counts the activity log rows that match a SQL condition, all of them by default. The
    // condition is pasted into the SQL text as it is.
    int LogRows(const QString& condition = QStringLiteral("1 = 1"))
    {
        std::unique_ptr<TKxDataSet> query(
            TKxDataSet::CreateQuery(QStringLiteral("SELECT COUNT(*) FROM WFLOGATIVIDADE WHERE ") + condition));
        query->Open();
        // COUNT(*) always yields one row, so field 0 holds the count.
        return query->Fields(0)->AsInteger();
    }

    TFrmTesteLauncher* Child(int index = 0)
    {
        const auto windows = m_area->subWindowList();
        // Null when the index is past the last subwindow or the subwindow holds another widget
        // type.
        return index < windows.size() ? qobject_cast<TFrmTesteLauncher*>(windows.at(index)->widget()) : nullptr;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
    QAction* m_acao = nullptr;
    TKxScriptedMessageSink m_sink;
};

TEST_F(LauncherTest, MdiOpensTheScreenWithItsRightsActionAndLogRow)
{
    // The action's data must reach the screen as TagAcao.
    m_acao->setData(5);
    m_acao->trigger();

    ASSERT_EQ(m_area->subWindowList().size(), 1);
    TFrmTesteLauncher* screen = Child();
    ASSERT_NE(screen, nullptr);
    // Cell 101's rights on activity 101 (insert and edit, no delete) as the launcher hands them to
    // the screen.
    EXPECT_EQ(screen->Direitos(), QStringLiteral("1101"));
    EXPECT_EQ(screen->Acao(), m_acao);
    EXPECT_EQ(screen->TagAcao(), 5);
    EXPECT_NE(screen->ConfigAcao(), nullptr);
    // The launcher leaves the MDI screen 24 pixels larger each way than its own 300x200.
    EXPECT_EQ(screen->size(), QSize(324, 224));
    // The companies of the user's cells: company 1 through cell 101.
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->EmpresasUsuario, QStringLiteral("1"));
    // Started and ended right after the show.
    EXPECT_EQ(LogRows(QStringLiteral("FK_COOPERADOR = 11 AND FK_ATIVIDADE = 101 AND FINAL IS NOT NULL")), 1);
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LauncherTest, MdiReusesTheOpenScreenWithoutGrowingIt)
{
    // Three triggers give one screen of unchanged size but three log rows, because every use is
    // logged even when the open screen is reused.
    m_acao->trigger();
    ASSERT_EQ(m_area->subWindowList().size(), 1);
    const QSize first = Child()->size();
    m_acao->trigger();
    m_acao->trigger();
    EXPECT_EQ(m_area->subWindowList().size(), 1);
    EXPECT_EQ(TFrmTesteLauncher::Criados, 1);
    EXPECT_EQ(Child()->size(), first);
    EXPECT_EQ(LogRows(), 3);
}

TEST_F(LauncherTest, MdiScreenOfAnotherActionIsNotReused)
{
    // Same class but a different action, so a second subwindow opens with ACTOUTRA's full rights.
    QAction other;
    other.setObjectName(QStringLiteral("ACTOUTRA"));
    m_acao->trigger();
    AbreFormulario(kClasse, &other);
    EXPECT_EQ(m_area->subWindowList().size(), 2);
    EXPECT_EQ(Child(1)->Direitos(), QStringLiteral("1111"));
}

TEST_F(LauncherTest, ModalOverAnOpenMdiScreenAsksToCloseIt)
{
    m_acao->trigger();
    ASSERT_EQ(m_area->subWindowList().size(), 1);
    // The tooltip "MODAL" makes the launcher open the screen modally.
    m_acao->setToolTip(QStringLiteral("MODAL"));

    // No: nothing changes.
    m_sink.Answer(IDNO);
    int modal = 0;
    // The runner counts its calls and returns at once instead of running a dialog loop.
    KxSetModalRunner([&](QDialog*) { ++modal; return 0; });
    m_acao->trigger();
    EXPECT_EQ(modal, 0);
    EXPECT_EQ(m_area->subWindowList().size(), 1);
    // One question is asked, quoting the action's text.
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("Atenção, a tela de Clientes/Fornecedores está aberta, para prosseguir "
                                                 "é preciso fecha-la.\r\nDeseja Fecha-la agora para prosseguir ?"));

    // Yes: the MDI screen goes, a modal one comes and is freed after its loop.
    m_sink.Answer(IDYES);
    // Answering yes closes the open MDI screen and makes a modal one. That gives two created, and
    // both are destroyed once the modal run returns.
    m_acao->trigger();
    EXPECT_EQ(modal, 1);
    EXPECT_EQ(m_area->subWindowList().size(), 0);
    EXPECT_EQ(TFrmTesteLauncher::Criados, 2);
    EXPECT_EQ(TFrmTesteLauncher::Destruidos, 2);
}

TEST_F(LauncherTest, ModalVariantGivesEachUseItsOwnScreen)
{
    // With MDI off for the user, every trigger creates, runs and frees a screen of its own.
    Login(11, QStringLiteral("0"), false);
    QStringList seen;
    KxSetModalRunner([&](QDialog* dialog) {
        auto* screen = qobject_cast<TFrmTesteLauncher*>(dialog);
        EXPECT_NE(screen, nullptr);
        seen << screen->Direitos();
        // Modal screens come out 15 pixels larger each way than 300x200 and are Tool windows.
        EXPECT_EQ(screen->size(), QSize(315, 215));
        EXPECT_TRUE(screen->windowFlags().testFlag(Qt::Tool));
        // The log row is open while the screen is.
        EXPECT_EQ(LogRows(QStringLiteral("FINAL IS NULL")), 1);
        return 0;
    });
    m_acao->trigger();
    m_acao->trigger();
    EXPECT_EQ(seen, QStringList({QStringLiteral("1101"), QStringLiteral("1101")}));
    EXPECT_EQ(TFrmTesteLauncher::Criados, 2);
    EXPECT_EQ(TFrmTesteLauncher::Destruidos, 2);
    EXPECT_EQ(m_area->subWindowList().size(), 0);
    // Each modal use closes its log row once its run returns.
    EXPECT_EQ(LogRows(QStringLiteral("FINAL IS NOT NULL")), 2);
}

TEST_F(LauncherTest, ModalRightsAreThoseOfItsOwnActivity)
{
    Login(11, QStringLiteral("0"), false);
    // While it is being made, the screen asks about ACTOUTRA, where the user has 1111. It must
    // still get 1101, the rights of its own activity.
    TFrmTesteLauncher::ConsultaAoCriar = QStringLiteral("ACTOUTRA");  // "1111" there
    QString direitos;
    KxSetModalRunner([&](QDialog* dialog) {
        direitos = qobject_cast<TFormPadraoGeral*>(dialog)->Direitos();
        return 0;
    });
    m_acao->trigger();
    EXPECT_EQ(direitos, QStringLiteral("1101"));
}

TEST_F(LauncherTest, RefusedWithoutTheRight)
{
    // Removes every cell right on activity 101 and reloads the access, so user 11 no longer has
    // the right.
    m_db.Execute({"DELETE FROM WFCELULAATIVIDADE WHERE FK_ATIVIDADE = 101"});
    Login(11, QStringLiteral("0"), true);
    m_acao->trigger();
    EXPECT_EQ(TFrmTesteLauncher::Criados, 0);
    // A refusal creates no screen and writes no log row.
    EXPECT_EQ(LogRows(), 0);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text,
              QStringLiteral("Atenção!\r\rO Cooperador MARIA não tem\racesso a este Formulário"));
}

TEST_F(LauncherTest, UserWithoutCompanyIsRefused)
{
    // User 12's cell grants the activity but holds no company.
    Login(12, QStringLiteral("0"), true);
    m_acao->trigger();
    EXPECT_EQ(TFrmTesteLauncher::Criados, 0);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("Ocorreu um erro no acesso ao Formulário Selecionado.\r\r"
                                                 "-Não existe empresa definida para o Usuário!"));
}

TEST_F(LauncherTest, AdministratorOpensAnythingWithFullOrReadOnlyRights)
{
    // Deletes every seeded cell right, so only the administrator status can open the screen now.
    m_db.Execute({"DELETE FROM WFCELULAATIVIDADE WHERE PK_CELULAATIVIDADE > 100"});
    // Id 10 belongs to no cell; status "2" makes the user an administrator.
    Login(10, QStringLiteral("2"), true);
    m_acao->trigger();
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->Direitos(), QStringLiteral("1111"));
    // Every company is the administrator's.
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->EmpresasUsuario, QStringLiteral("1"));

    // Id -1 with the admin-login flag set: the screen's rights come out as all zeros.
    Login(-1, QStringLiteral("0"), false, true);  // the ADMIN login: read-only
    QString direitos;
    KxSetModalRunner([&](QDialog* dialog) {
        direitos = qobject_cast<TFormPadraoGeral*>(dialog)->Direitos();
        return 0;
    });
    m_acao->trigger();
    EXPECT_EQ(direitos, QStringLiteral("0000"));
}

TEST_F(LauncherTest, SearchButtonSenderUsesItsAction)
{
    QObject edit;
    // The sender is not an action but carries one in its Action property, as a search button does.
    // AcaoDoSender reads it from there.
    edit.setProperty("Action", QVariant::fromValue<QObject*>(m_acao));
    EXPECT_EQ(AcaoDoSender(&edit), m_acao);
    // Executa opens the screen with the property's action but writes no log row.
    m_dm->Executa(m_acao, &edit);
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->Acao(), m_acao);
    EXPECT_EQ(LogRows(), 0);  // only an action as sender writes the log
}

TEST_F(LauncherTest, ScreenFailingToOpenIsReported)
{
    // For an unregistered class the launcher shows its error message through the sink rather than
    // throwing.
    AbreFormulario(QStringLiteral("TNaoExiste"), m_acao);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.startsWith(QStringLiteral("Ocorreu um erro no acesso ao Formulário Selecionado.\r\r")));
}

} // namespace

#include "launcher_test.moc"
