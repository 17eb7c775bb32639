/*
 * Tests leaving the program while a register screen in the work area holds an unsaved edit.
 * TFrmTesteSair binds its own query over TST_SAIR to the navigator and ignores its close event
 * whenever PermiteFechar refuses. SetUp creates the table with one row named ANTIGO and starts the
 * program as the administrator. AbreEditando opens the screen in the MDI area and edits that row
 * to EDITADO, and NomeGravado reads the stored name back through a fresh query. Each test scripts
 * the one message box's answer through m_sink, closes the main window or triggers "actSair", then
 * checks the box count, the stored name and the screen's state.
 */
#include "startup_fixture.h"

#include "formpadraosql.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxtoolnavigator.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace sairsistematest {

// A register screen of the work area whose close query is the screens' own.
class TFrmTesteSair final : public TFormPadraoSql {
public:
    explicit TFrmTesteSair(QWidget* parent = nullptr) : TFormPadraoSql(parent)
    {
        // Dados owns the query and the navigator only holds its raw pointer, which is why the
        // destructor unbinds it before the members go away.
        Dados.reset(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_SAIR order by PK_TST_SAIR")));
        ToolNavigator1->SetKxDataSet(Dados.get());
        SetCaption(QStringLiteral("Teste Sair"));
    }
    ~TFrmTesteSair() override { ToolNavigator1->SetKxDataSet(nullptr); }

    // Dados must already be open, as AbreEditando does; the navigator's edit button puts the data
    // set into dsEdit before NOME is written.
    void Edita(const QString& nome)
    {
        SetPaginaAtiva(1);
        ToolNavigator1->ButtonClick(nbEditar);
        Dados->FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
    }

    std::unique_ptr<TKxDataSet> Dados;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // An ignored event keeps the sub-window open, which is how a refused close reaches the
        // main window's close.
        if (!PermiteFechar()) {
            event->ignore();
            return;
        }
        TFormPadraoSql::closeEvent(event);
    }
};

} // namespace sairsistematest

using sairsistematest::TFrmTesteSair;

class SairSistema : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        m_db.Execute({QStringLiteral("CREATE TABLE TST_SAIR (PK_TST_SAIR INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"),
                      QStringLiteral("INSERT INTO TST_SAIR VALUES (1, 'ANTIGO')")});
        // Every later helper dereferences m_main2, so the start must yield a main window.
        m_main2 = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
        ASSERT_NE(m_main2, nullptr);
    }

    // The screen opened in the work area with its record in edit.
    TFrmTesteSair* AbreEditando()
    {
        auto* tela = new TFrmTesteSair;
        QMdiSubWindow* janela = m_main2->MdiArea()->addSubWindow(tela);
        // Closing the sub-window then deletes it together with the screen, which the tests observe
        // through a QPointer going null.
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->show();
        tela->Dados->Open();
        tela->Edita(QStringLiteral("EDITADO"));
        // Messages raised while opening are dropped, so each test's count starts from zero.
        m_sink.Clear();
        return tela;
    }

    QString NomeGravado()
    {
        std::unique_ptr<TKxDataSet> query(
            TKxDataSet::CreateQuery(QStringLiteral("SELECT NOME FROM TST_SAIR WHERE PK_TST_SAIR = 1")));
        query->Open();
        return query->Fields(0)->AsString();
    }

    TMain* m_main2 = nullptr;
};

TEST_F(SairSistema, SairWithAnEditOpenAsksAndCancelarKeepsProgramAndEdit)
{
    QPointer<TFrmTesteSair> tela = AbreEditando();
    m_sink.Answer(IDCANCEL);
    m_main2->FindModulo(QStringLiteral("actSair"))->trigger();
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("A tela \"Teste Sair\" tem alterações não gravadas.\r\n"
                                                 "Gravar antes de sair do sistema?"));
    // The low four bits of the flags hold the box's button set.
    EXPECT_EQ(m_sink.Last().Flags & 0x0F, MB_GRAVARDESCARTAR);
    ASSERT_FALSE(tela.isNull());
    EXPECT_EQ(tela->Dados->State(), dsEdit);
    EXPECT_EQ(tela->Dados->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("EDITADO"));
    EXPECT_EQ(m_main2->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(m_encerrou, 0);
    EXPECT_EQ(NomeGravado(), QStringLiteral("ANTIGO"));
}

// "Cancelar", or a box nobody answered, keeps the program, the screen and its edit.
TEST_F(SairSistema, UnansweredOrCancelarLosesNothing)
{
    // With 0 no answer is scripted, which stands for a box nobody answered.
    for (const int resposta : {IDCANCEL, 0}) {
        QPointer<TFrmTesteSair> tela = AbreEditando();
        if (resposta)
            m_sink.Answer(resposta);
        EXPECT_FALSE(m_main2->close()) << resposta;
        EXPECT_EQ(m_sink.Count(), 1) << resposta;
        EXPECT_EQ(NomeGravado(), QStringLiteral("ANTIGO")) << resposta;
        ASSERT_FALSE(tela.isNull());
        EXPECT_EQ(tela->Dados->State(), dsEdit) << resposta;
        // The edit is dropped and the sub-window deleted, so the next pass opens its own screen
        // into an empty work area.
        tela->DescartaEdicoes();
        delete tela->parentWidget();
    }
}

TEST_F(SairSistema, GravarSavesTheEditAndCloses)
{
    QPointer<TFrmTesteSair> tela = AbreEditando();
    m_sink.Answer(IDYES);
    EXPECT_TRUE(m_main2->close());
    EXPECT_EQ(m_sink.Count(), 1) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(NomeGravado(), QStringLiteral("EDITADO"));
    // The screen may be deleted or only hidden by the time close returns.
    EXPECT_TRUE(tela.isNull() || !tela->isVisible());
}

// "Descartar" drops the edit without the screen's own question coming again.
TEST_F(SairSistema, DescartarDropsTheEditAndCloses)
{
    QPointer<TFrmTesteSair> tela = AbreEditando();
    m_sink.Answer(IDNO);
    EXPECT_TRUE(m_main2->close());
    EXPECT_EQ(m_sink.Count(), 1) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(NomeGravado(), QStringLiteral("ANTIGO"));
    EXPECT_TRUE(tela.isNull() || !tela->isVisible());
}

// A failed save keeps the program and the edit: nothing is lost on the way out.
TEST_F(SairSistema, FailedSaveKeepsTheProgramRunning)
{
    QPointer<TFrmTesteSair> tela = AbreEditando();
    // PK_TST_SAIR is NOT NULL, so clearing it makes "Gravar" fail; the expected count of two or
    // more covers the question plus the failure's message.
    tela->Dados->FieldByName(QStringLiteral("PK_TST_SAIR"))->Clear();
    m_sink.Answer(IDYES);
    EXPECT_FALSE(m_main2->close());
    ASSERT_FALSE(tela.isNull());
    EXPECT_EQ(tela->Dados->State(), dsEdit);
    EXPECT_EQ(NomeGravado(), QStringLiteral("ANTIGO"));
    EXPECT_GE(m_sink.Count(), 2) << "the failure is shown";
}

// Without edits the screens close with the program, without a question.
TEST_F(SairSistema, NoEditClosesEveryScreenWithoutAsking)
{
    QPointer<TFrmTesteSair> tela = AbreEditando();
    tela->DescartaEdicoes();
    m_sink.Clear();
    EXPECT_TRUE(m_main2->close());
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    // Deletion of the closed windows can be deferred, so posted DeferredDelete events are
    // delivered before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela.isNull());
}
