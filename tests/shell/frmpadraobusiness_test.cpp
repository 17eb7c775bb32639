/*
 * Runs the generic register screen against a scratch table: TTstCidade describes one table with a
 * key and two fields, TFrmTesteCidade binds it to the screen and to a search over the same table,
 * and the fixture creates the table, its sequence and its log registration before building and
 * showing the form. Tests drive the screen through its actions or its tool navigator, answer
 * confirmations with a scripted message sink, and check the rows and LOGTABLE entries that each
 * save or delete leaves. The last test checks that the embedded frame's grid drops Ctrl+Delete
 * while navigator deletes still ask first.
 */
#include "frmpadraobusiness.h"
#include "frapadraobusiness.h"

#include "business.h"
#include "dcmetamanager.h"
#include "fechamentosistema.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "logkovahandle.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "testdatabase.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

// A small register: a city with a name, one table.
class TTstCidade : public TBusiness {
    Q_OBJECT
public:
    // colPk = 1 lines up with the first name given to AddFields below, colNome and colPopulacao
    // with the next two.
    enum TColumn : int { colPk = 1, colNome, colPopulacao };
    // Q_INVOKABLE lets the meta-object system construct the object from its class.
    Q_INVOKABLE explicit TTstCidade(QObject* owner = nullptr) : TBusiness(owner) {}

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(QStringLiteral("TST_CIDADE"));
        // The key column; LoadByPk(1) in the frame test and the screen's PKAtual hold its values.
        info->KeyField = QStringLiteral("PK_TST_CIDADE");
        AddFields({"PK_TST_CIDADE", "NOME", "POPULACAO"});
    }
};

// The register screen of the city, with its search over the table.
class TFrmTesteCidade : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmTesteCidade(QWidget* parent = nullptr) : TfrmPadraoBusiness(parent) {}
    // Switches pages by index; the tests read 0 as the search page and 1 as the data page.
    void Pagina(int index) { SetPaginaAtiva(index); }
    TTstCidade* Cidade = nullptr;

protected:
    void FormCreate() override
    {
        // Base setup runs before this screen attaches its business object and configures the
        // search.
        TfrmPadraoBusiness::FormCreate();
        Cidade = new TTstCidade(this);
        SetBusiness(Cidade);
        LookUpForm->SetSQL({QStringLiteral("select PK_TST_CIDADE, NOME from TST_CIDADE")});
        // A picked row's PK_TST_CIDADE becomes ValorSelecionado, which Escolhe checks.
        LookUpForm->ReturnFromField = QStringLiteral("PK_TST_CIDADE");
        // Deletion is allowed here; DeleteNeedsPermissionAndConfirmation turns it off to reach the
        // refusal.
        PermiteExcluir = true;
    }
};

namespace {

// gtest prints std::string readably, so QString values are converted before comparing.
std::string Std(const QString& s) { return s.toStdString(); }

class FrmPadraoBusiness : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sequence starts at 1000, above both seeded keys, and the TABELASLOG row names
        // TST_CIDADE, which the LOGTABLE counts in these tests depend on.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_CIDADE (PK_TST_CIDADE BIGINT NOT NULL PRIMARY KEY, "
                           "NOME VARCHAR(40) NOT NULL, POPULACAO INTEGER CHECK (POPULACAO >= 0))"),
            QStringLiteral("CREATE SEQUENCE TST_CIDADE START WITH 1000"),
            QStringLiteral("INSERT INTO TST_CIDADE VALUES (1, 'SANTOS', 400)"),
            QStringLiteral("INSERT INTO TST_CIDADE VALUES (2, 'CAMPINAS', 1200)"),
            QStringLiteral("INSERT INTO TABELASLOG (NOMETABELA) VALUES ('TST_CIDADE')"),
        });
        // The metadata manager runs the form's queries on the test connection.
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // Shared log and closing handles left from earlier tests are released before the form is
        // built.
        FreeLogKovaHandle();
        FreeFechamentoSistema();
        m_acao.setObjectName(QStringLiteral("actTstCidade"));
        m_form = std::make_unique<TFrmTesteCidade>();
        m_form->CreateForm();
        // The action is given after CreateForm; the closing-guard test compares this form with one
        // that has no action.
        m_form->SetAcao(&m_acao);
        m_form->show();
    }
    void TearDown() override
    {
        // The form goes first, before the rollback and the metadata manager it still uses.
        m_form.reset();
        FreeLogKovaHandle();
        // A transaction left open by a failed step is rolled back rather than carried into
        // teardown.
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
        FreeMetaManager();
    }

    QString Nome(int key)
    {
        std::unique_ptr<TKxDataSet> q(
            TKxDataSet::CreateQuery(QStringLiteral("SELECT NOME FROM TST_CIDADE WHERE PK_TST_CIDADE = %1").arg(key)));
        q->Open();
        return q->IsEmpty() ? QStringLiteral("<none>") : q->Fields(0)->AsString();
    }
    int Count(const QString& sql)
    {
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
        query->Open();
        // Reads the first column of the first row, as a COUNT(*) returns.
        return query->Fields(0)->AsInteger();
    }
    // Picks a row of the embedded search, as a click on the grid does.
    void Escolhe(int key)
    {
        TLookUpFrm* search = m_form->LookUpForm->Form();
        ASSERT_NE(search, nullptr);
        // Moving the search query to the row is what updates ValorSelecionado, asserted next.
        ASSERT_TRUE(search->Query->Locate(QStringLiteral("PK_TST_CIDADE"), key));
        ASSERT_EQ(m_form->LookUpForm->ValorSelecionado.toInt(), key);
    }
    TKxToolNavigator* Nav() { return m_form->ToolNavigator1; }

    TKxTestDatabase m_db;
    QAction m_acao;
    std::unique_ptr<TFrmTesteCidade> m_form;
};

// Follows one record through the screen: the search shows both seeded rows, key 2 opens on the
// data page as CAMPINAS, an edit saves and logs 'U', a confirmed delete removes it and logs 'D',
// and going back to the search closes the object.
TEST_F(FrmPadraoBusiness, RegisterScreenEndToEnd)
{
    TKxScriptedMessageSink sink;
    // The search page holds the search, already run.
    ASSERT_NE(m_form->LookUpForm->Form(), nullptr);
    EXPECT_EQ(m_form->LookUpForm->Form()->Query->RecordCount(), 2);
    Escolhe(2);

    // Opening the data page loads the chosen record.
    m_form->actManutCons->trigger();
    EXPECT_EQ(m_form->KxPageControl->currentIndex(), 1);
    EXPECT_EQ(m_form->PKAtual.toInt(), 2);
    EXPECT_EQ(Std(m_form->Cidade->GetFieldAsString(TTstCidade::colNome)), "CAMPINAS");

    // Edit and save.
    m_form->actEditar->trigger();
    m_form->Cidade->SetFieldAsString(TTstCidade::colNome, QStringLiteral("CAMPINAS DO SUL"));
    m_form->actGravar->trigger();
    EXPECT_EQ(Std(Nome(2)), "CAMPINAS DO SUL");
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'U' AND PK = '2'")), 1);

    // Delete, confirmed.
    sink.Answer(IDYES);
    m_form->actDeletar->trigger();
    EXPECT_EQ(Std(Nome(2)), "<none>");
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'D' AND PK = '2'")), 1);
    // Any message without a scripted answer fails here, with all texts listed.
    EXPECT_EQ(sink.Unscripted(), 0) << Std(sink.Texts().join(QStringLiteral(" | ")));

    // Back on the search page the object is closed.
    m_form->actManutCons->trigger();
    EXPECT_EQ(m_form->KxPageControl->currentIndex(), 0);
    EXPECT_FALSE(m_form->Cidade->Active());
}

// With no value chosen the data page opens on key -1 and the object has no row.
TEST_F(FrmPadraoBusiness, NothingChosenLoadsAnEmptyObject)
{
    m_form->LookUpForm->ValorSelecionado.clear();
    m_form->Pagina(1);
    EXPECT_EQ(m_form->PKAtual.toInt(), -1);
    EXPECT_TRUE(m_form->Cidade->IsEmpty());
}

TEST_F(FrmPadraoBusiness, NovoCancelarAndANewKey)
{
    TKxScriptedMessageSink sink;
    Escolhe(1);
    m_form->Pagina(1);

    // Cancelar after an edit reloads the stored record.
    Nav()->ButtonClick(nbEditar);
    m_form->Cidade->SetFieldAsString(TTstCidade::colNome, QStringLiteral("OUTRO"));
    // Cancelar with pending changes asks first; IDYES confirms the discard, so SANTOS comes back.
    sink.Answer(IDYES);
    Nav()->ButtonClick(nbCancelar);
    EXPECT_EQ(Std(m_form->Cidade->GetFieldAsString(TTstCidade::colNome)), "SANTOS");

    // Novo starts from key -1; the saved record's key becomes PKAtual.
    Nav()->ButtonClick(nbNovo);
    // Novo puts the object into insert with a single row.
    EXPECT_EQ(m_form->Cidade->GetInternalDataSet()->State(), dsInsert);
    EXPECT_EQ(m_form->Cidade->GetInternalDataSet()->RecordCount(), 1);
    m_form->Cidade->SetFieldAsString(TTstCidade::colNome, QStringLiteral("SANTOS NOVA"));
    Nav()->ButtonClick(nbGravar);
    const int key = m_form->PKAtual.toInt();
    // The key comes from the sequence starting at 1000, so it must be above both seeded keys.
    EXPECT_GT(key, 2);
    EXPECT_EQ(Std(Nome(key)), "SANTOS NOVA");
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'I' AND PK = '%1'").arg(key)), 1);

    // Cancelar now reloads that new record.
    Nav()->ButtonClick(nbEditar);
    m_form->Cidade->SetFieldAsString(TTstCidade::colNome, QStringLiteral("X"));
    sink.Answer(IDYES);
    Nav()->ButtonClick(nbCancelar);
    EXPECT_EQ(Std(m_form->Cidade->GetFieldAsString(TTstCidade::colNome)), "SANTOS NOVA");
}

// POPULACAO -1 breaks the CHECK constraint: the save throws, the transaction is closed, PKAtual
// stays 1, editing goes on with -1 kept, no log row is written and 400 stays stored.
TEST_F(FrmPadraoBusiness, AFailedSaveRollsBackAndKeepsTheKey)
{
    Escolhe(1);
    m_form->Pagina(1);
    Nav()->ButtonClick(nbEditar);
    m_form->Cidade->SetFieldAsInteger(TTstCidade::colPopulacao, -1);
    EXPECT_THROW(Nav()->ButtonClick(nbGravar), EKxError);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(m_form->PKAtual.toInt(), 1);
    EXPECT_TRUE(m_form->Cidade->IsEditing()) << "back to editing, the user's value kept";
    EXPECT_EQ(m_form->Cidade->GetFieldAsInteger(TTstCidade::colPopulacao), -1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CIDADE WHERE POPULACAO = 400")), 1);

    // Corrected, it saves.
    m_form->Cidade->SetFieldAsInteger(TTstCidade::colPopulacao, 450);
    Nav()->ButtonClick(nbGravar);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CIDADE WHERE POPULACAO = 450")), 1);

    // A new record refused by the database keeps PKAtual too.
    Nav()->ButtonClick(nbNovo);
    m_form->Cidade->SetFieldAsString(TTstCidade::colNome, QStringLiteral("NEGATIVA"));
    m_form->Cidade->SetFieldAsInteger(TTstCidade::colPopulacao, -3);
    EXPECT_THROW(Nav()->ButtonClick(nbGravar), EKxError);
    EXPECT_EQ(m_form->PKAtual.toInt(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CIDADE")), 2);
}

// Without PermiteExcluir the delete throws the refusal; with it, answering IDNO to the
// confirmation leaves SANTOS in both the table and the object.
TEST_F(FrmPadraoBusiness, DeleteNeedsPermissionAndConfirmation)
{
    TKxScriptedMessageSink sink;
    Escolhe(1);
    m_form->Pagina(1);
    m_form->PermiteExcluir = false;
    try {
        Nav()->ButtonClick(nbDeletar);
        FAIL() << "deleted";
    } catch (const EKxError& e) {
        EXPECT_EQ(Std(e.Message()), "-Operação não permitida!");
    }
    m_form->PermiteExcluir = true;
    sink.Answer(IDNO);
    Nav()->ButtonClick(nbDeletar);
    EXPECT_EQ(Std(sink.Last().Text), "Confirma a exclusão ?");
    EXPECT_EQ(Std(Nome(1)), "SANTOS");
    EXPECT_FALSE(m_form->Cidade->IsEmpty());
}

TEST_F(FrmPadraoBusiness, ClosingGuardAppliesToTheBusinessSave)
{
    // The object's table is guarded like any other once it is dated.
    EXPECT_TRUE(m_form->VerificaFechamento(nullptr));
    TfrmPadraoBusiness plain;
    plain.CreateForm();
    EXPECT_TRUE(plain.VerificaFechamento(m_form->BusinessDataSet())) << "no action, no guard";
}

// The grid handler clears the key code for Ctrl+Delete only, so a real key click leaves the rows
// and the table as they were.
TEST_F(FrmPadraoBusiness, FrameGridSwallowsCtrlDelete)
{
    QWidget host;
    // Parented to host, so it is destroyed with it.
    auto* frame = new TfraPadraoBusiness(&host);
    TTstCidade cidades;
    cidades.LoadByPk(1);
    frame->SetBusiness(&cidades, nullptr);
    EXPECT_EQ(frame->DataSetItens(), cidades.GetInternalDataSet());
    host.resize(700, 300);
    host.show();
    // The frame fills its host once shown, so their rectangles match.
    EXPECT_EQ(frame->geometry(), host.rect());

    int key = Qt::Key_Delete;
    // The key is passed by reference; 0 after the call means it was consumed.
    frame->kxdbgItensKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    key = Qt::Key_Delete;
    frame->kxdbgItensKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, int(Qt::Key_Delete));

    const int rows = cidades.RecordCount();
    QTest::keyClick(frame->kxdbgItens, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cidades.RecordCount(), rows);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CIDADE")), 2);

    // Deleting through the navigator asks first.
    TKxScriptedMessageSink sink;
    // IDNO refuses the navigator's own confirmation, so the row count stays.
    sink.Answer(IDNO);
    frame->ToolNavigator->ButtonClick(nbDeletar);
    EXPECT_EQ(Std(sink.Last().Text), "Confirma Exclusão?");
    EXPECT_EQ(cidades.RecordCount(), rows);
}

} // namespace

#include "frmpadraobusiness_test.moc"
