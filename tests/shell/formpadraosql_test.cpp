/*
 * Exercises the standard register screen through a small subclass over TST_CAD, optionally with a
 * TST_CADITEM detail query and its own item navigator on the data page. The fixture builds the
 * tables, enrols TST_CAD in change logging and gives its EMISSAO column a dictionary domain; Cria
 * then constructs, configures, opens and shows a screen in a fixed order. Tests drive the screen
 * through actions and navigator buttons and check page-dependent actions, rights, the closing
 * date, capture mode, logging and search captions, and ConsultaPadrao covers the report menu and
 * the query dialogs, whose generator is replaced by hooks. Shared instances and hooks are reset in
 * SetUp and TearDown so each test starts clean.
 */
#include "formpadraosql.h"

#include "config.h"
#include "dccolumn.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "fechamentosistema.h"
#include "geradorrelatorio.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxboundedit.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "logkovahandle.h"
#include "lookupform.h"
#include "testdatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A register screen over a dated table, optionally with an item navigator on
// its data page.
class TFrmTesteCadastro : public TFormPadraoSql {
    Q_OBJECT
public:
    // Items are filtered by :PK_TST_CAD and SetMasterTable ties them to Cadastro, so they follow
    // the master's current record; NavItens is created here but gets its dataset only in Abre,
    // after both queries are open.
    explicit TFrmTesteCadastro(bool itens, QWidget* parent = nullptr) : TFormPadraoSql(parent)
    {
        Cadastro.reset(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_CAD order by PK_TST_CAD")));
        ToolNavigator1->SetKxDataSet(Cadastro.get());
        if (itens) {
            Itens.reset(TKxDataSet::CreateQuery(
                QStringLiteral("select * from TST_CADITEM where FK_TST_CAD = :PK_TST_CAD order by PK_TST_CADITEM")));
            Itens->SetMasterTable(Cadastro.get());
            auto* layout = new QVBoxLayout(KxPagDados);
            NavItens = new TKxToolNavigator(KxPagDados);
            NavItens->setObjectName(QStringLiteral("NavItens"));
            NavItens->ActionCommit = true;
            layout->addWidget(NavItens);
        }
    }
    // Unbinds both navigators first: the unique_ptr members delete the datasets right after this
    // body runs, while the navigators, being child widgets, are destroyed later by the base class.
    ~TFrmTesteCadastro() override
    {
        if (NavItens)
            NavItens->SetKxDataSet(nullptr);
        ToolNavigator1->SetKxDataSet(nullptr);
    }

    // The master opens before the items, whose parameter comes from it; the item navigator is then
    // given the master through SetDataSetDBMestre, which the rights test shows makes the item
    // buttons follow the master's edit state.
    void Abre()
    {
        Cadastro->Open();
        if (Itens) {
            Itens->Open();
            NavItens->SetKxDataSet(Itens.get());
            NavItens->SetDataSetDBMestre(Cadastro.get());
        }
    }
    void Pagina(int index) { SetPaginaAtiva(index); }
    // As the business screens do: the record is opened by the data page.
    bool AbreNosDados = false;
    // Runs the base handler first, then opens a closed master; the Novo test relies on this to go
    // from the search page, with no record open, straight into an insert.
    void KxPagDadosShow() override
    {
        TFormPadraoSql::KxPagDadosShow();
        if (AbreNosDados && !Cadastro->Active())
            Abre();
    }
    // A trap left true lets the operation go on; a refusal from the base, such as the closing-date
    // check, is kept, and AntesDeGravar is asked only about saves the base allowed.
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override
    {
        TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
        if (trap && AntesDeGravar && operation == kxNavGravar)
            trap = AntesDeGravar();
    }

    // The screen's own save check (a register screen's Valida).
    std::function<bool()> AntesDeGravar;

    std::unique_ptr<TKxDataSet> Cadastro;
    std::unique_ptr<TKxDataSet> Itens;
    // Stays null when the screen is built without items; the destructor checks for that.
    TKxToolNavigator* NavItens = nullptr;
};

namespace {

// Converts to std::string for gtest comparisons and failure messages.
std::string Std(const QString& s) { return s.toStdString(); }

class FormPadraoSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        // VALOR's CHECK constraint lets a test make a save fail in the database, and the foreign
        // key from the items means a master row can be deleted only once its items are gone; the
        // TABELASLOG row enrols TST_CAD in the change log read from LOGTABLE.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_CAD (PK_TST_CAD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                           "EMISSAO DATE, VALOR INTEGER CHECK (VALOR >= 0))"),
            QStringLiteral("CREATE TABLE TST_CADITEM (PK_TST_CADITEM INTEGER NOT NULL PRIMARY KEY, "
                           "FK_TST_CAD INTEGER NOT NULL REFERENCES TST_CAD (PK_TST_CAD), PRODUTO VARCHAR(40))"),
            QStringLiteral("CREATE SEQUENCE TST_CAD"),
            QStringLiteral("CREATE SEQUENCE TST_CADITEM"),
            QStringLiteral("INSERT INTO TST_CAD VALUES (1, 'ANTIGO', '2024-03-10', 10)"),
            QStringLiteral("INSERT INTO TST_CAD VALUES (2, 'NOVO', '2024-04-10', 20)"),
            QStringLiteral("INSERT INTO TST_CADITEM VALUES (11, 1, 'PARAFUSO')"),
            QStringLiteral("INSERT INTO TST_CADITEM VALUES (21, 2, 'PORCA')"),
            QStringLiteral("INSERT INTO TABELASLOG (NOMETABELA) VALUES ('TST_CAD')"),
        });
        TDCMetaManager* meta = GetMetaManager();
        meta->SetConnection(m_db.Connection());
        meta->SetUseAppConnection(true);
        meta->LoadDomains();
        // EMISSAO gets the DATAEMISSAO domain so the closing date has a movement column to compare
        // on this table.
        TDCTable table;
        table.TableName = QStringLiteral("TST_CAD");
        table.Description = QStringLiteral("TST_CAD");
        TDCColumn* column = table.Columns()->AddItem();
        column->ColumnName = QStringLiteral("EMISSAO");
        column->Domain = QStringLiteral("DATAEMISSAO");
        meta->SaveObject(otTable, QStringLiteral("TST_CAD"), table.SaveToXML(), 0, 0);
        // The log handle and the closing service are freed so neither carries state from an
        // earlier test; with the generator hooks cleared, the report dialogs report themselves
        // unavailable until a test sets a hook.
        FreeLogKovaHandle();
        FreeFechamentoSistema();
        TGeradorRelatorio::Hooks = {};
        m_acao.setObjectName(QStringLiteral("actTstCad"));
    }
    void TearDown() override
    {
        // The screen goes first, while the shared instances, the meta manager and the connection
        // still exist; a transaction left open, for example by a save that threw, is rolled back
        // before the next test.
        m_form.reset();
        TGeradorRelatorio::Hooks = {};
        TGeradorRelatorio::SetPastaRelatorios(QString());
        FreeLogKovaHandle();
        FreeFechamentoSistema();
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
        FreeMetaManager();
    }

    // Replacing m_form destroys any screen left from an earlier loop pass. Rights are set after
    // CreateForm and before Abre; the action is optional because the tests expect no closing check
    // on a screen without one.
    TFrmTesteCadastro* Cria(bool itens, bool comAcao = true, const QString& direitos = QStringLiteral("1111"))
    {
        m_form = std::make_unique<TFrmTesteCadastro>(itens);
        m_form->CreateForm();
        m_form->SetDireitos(direitos);
        if (comAcao)
            m_form->SetAcao(&m_acao);
        m_form->Abre();
        m_form->show();
        return m_form.get();
    }

    // Returns the first column of the first row, so it suits single-value queries such as
    // COUNT(*).
    int Count(const QString& sql)
    {
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
        query->Open();
        return query->Fields(0)->AsInteger();
    }

    TKxTestDatabase m_db;
    QAction m_acao;
    std::unique_ptr<TFrmTesteCadastro> m_form;
};

TEST_F(FormPadraoSql, ActionsFollowThePageAndTheItemNavigator)
{
    struct Case {
        bool itens;
        int page;
        bool record;
        bool items;
    };
    // Record actions are visible and enabled only on the data page (1); item actions need both the
    // item navigator and the data page.
    const Case cases[] = {{false, 0, false, false}, {false, 1, true, false}, {true, 0, false, false}, {true, 1, true, true}};
    for (const Case& c : cases) {
        TFrmTesteCadastro* form = Cria(c.itens);
        form->Pagina(c.page);
        EXPECT_EQ(form->TemNavegadorItens(), c.itens);
        for (QAction* a : {form->actNovo, form->actEditar, form->actDeletar, form->actGravar, form->actCancelar,
                           form->actNextTabSheet, form->actPriorTabSheet}) {
            EXPECT_EQ(a->isVisible(), c.record) << Std(a->objectName()) << " page " << c.page;
            EXPECT_EQ(a->isEnabled(), c.record) << Std(a->objectName()) << " page " << c.page;
        }
        for (QAction* a : {form->actNovoItem, form->actEditarItem, form->actDeletarItem, form->actGravarItem,
                           form->actCancelarItem}) {
            EXPECT_EQ(a->isVisible(), c.items) << Std(a->objectName()) << " itens " << c.itens << " page " << c.page;
            EXPECT_EQ(a->isEnabled(), c.items) << Std(a->objectName());
        }
        // The toggle action names the other page: Pesquisa while the data page is shown, Dados
        // Cadastrais on the search page.
        EXPECT_EQ(Std(form->actManutCons->text()), c.page == 1 ? "&Pesquisa" : "&Dados Cadastrais");
    }
}

TEST_F(FormPadraoSql, FunctionKeysDoNothingOnTheSearchPage)
{
    TFrmTesteCadastro* form = Cria(false);
    ASSERT_EQ(form->KxPageControl->currentIndex(), 0);
    // On the search page these triggers must leave the dataset in browse with both rows: nothing
    // is inserted, edited or deleted.
    for (QAction* a : {form->actNovo, form->actEditar, form->actDeletar, form->actGravar, form->actCancelar})
        a->trigger();
    EXPECT_EQ(form->Cadastro->State(), dsBrowse);
    EXPECT_EQ(form->Cadastro->RecordCount(), 2);

    // On the data page F2 inserts.
    form->actManutCons->trigger();
    EXPECT_EQ(form->KxPageControl->currentIndex(), 1);
    form->actNovo->trigger();
    EXPECT_EQ(form->Cadastro->State(), dsInsert);
    EXPECT_EQ(form->actNovo->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(form->actGravarItem->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    EXPECT_EQ(form->actGravar->data().toInt(), 4);
}

TEST_F(FormPadraoSql, NovoOnTheSearchPageOpensTheDataPageAndInserts)
{
    {
        // Without the right to insert, nothing is offered on the search page.
        TFrmTesteCadastro* form = Cria(false, true, QStringLiteral("0111"));
        form->Cadastro->Close();
        ASSERT_EQ(form->KxPageControl->currentIndex(), 0);
        EXPECT_FALSE(form->ToolNavigator1->Buttons(nbNovo)->isEnabled());
    }
    TFrmTesteCadastro* form = Cria(false);
    form->AbreNosDados = true;
    form->Cadastro->Close();
    ASSERT_EQ(form->KxPageControl->currentIndex(), 0);
    EXPECT_TRUE(form->ToolNavigator1->Buttons(nbNovo)->isEnabled());
    // Only "Novo": no record is open.
    for (int botao : {int(nbEditar), int(nbDeletar), int(nbGravar), int(nbCancelar), int(nbProximo)})
        EXPECT_FALSE(form->ToolNavigator1->Buttons(botao)->isEnabled()) << botao;
    // Novo switches to the data page, whose show handler reopens Cadastro because AbreNosDados is
    // set, and then starts the insert.
    form->ToolNavigator1->Buttons(nbNovo)->trigger();
    EXPECT_EQ(form->KxPageControl->currentIndex(), 1);
    EXPECT_EQ(form->Cadastro->State(), dsInsert);
    EXPECT_TRUE(form->ToolNavigator1->Buttons(nbGravar)->isEnabled());
}

TEST_F(FormPadraoSql, RightsHoldForTheItemNavigatorToo)
{
    // Edit only: no insert, no delete, on the record and on its items.
    TFrmTesteCadastro* form = Cria(true, true, QStringLiteral("0100"));
    form->Pagina(1);
    EXPECT_FALSE(form->ToolNavigator1->Buttons(nbNovo)->isEnabled());
    EXPECT_TRUE(form->ToolNavigator1->Buttons(nbEditar)->isEnabled());
    EXPECT_FALSE(form->ToolNavigator1->Buttons(nbDeletar)->isEnabled());

    // The master in edit would open the items to everything.
    form->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_TRUE(form->NavItens->Buttons(nbEditar)->isEnabled());
    EXPECT_FALSE(form->NavItens->Buttons(nbNovo)->isEnabled());
    EXPECT_FALSE(form->NavItens->Buttons(nbDeletar)->isEnabled());
    EXPECT_EQ(Std(TKxDataSource::Direitos(form->Itens.get())), "0101");

    // New and delete are tried on the items anyway: the row count and the browse state must not
    // change, while edit still works.
    const int before = form->Itens->RecordCount();
    form->actNovoItem->trigger();
    form->actDeletarItem->trigger();
    EXPECT_EQ(form->Itens->State(), dsBrowse);
    EXPECT_EQ(form->Itens->RecordCount(), before);
    form->actEditarItem->trigger();
    EXPECT_EQ(form->Itens->State(), dsEdit);
}

TEST_F(FormPadraoSql, ClosingDateRefusesChangesOfClosedRecords)
{
    // FechamentoSistema() is the shared service the fixture resets; 31 March 2024 falls between
    // record 1 (10 March) and record 2 (10 April).
    FechamentoSistema()->Fecha(QDate(2024, 3, 31));
    const QString refusal = QStringLiteral(
        "Não é permitido fazer alterações no sistema\rcuja a data de movimentação seja menor que 31/03/2024.");
    struct Case {
        int key;
        int button;
        bool comAcao;
        bool refused;
    };
    // Editing or deleting record 1 is refused; starting an insert is not checked, record 2 is
    // newer than the closing, and a screen with no action is not checked at all.
    const Case cases[] = {
        {1, nbEditar, true, true},  {1, nbDeletar, true, true}, {1, nbNovo, true, false},
        {2, nbEditar, true, false}, {1, nbEditar, false, false},
    };
    for (const Case& c : cases) {
        TKxScriptedMessageSink sink;
        TFrmTesteCadastro* form = Cria(false, c.comAcao);
        form->Pagina(1);
        ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), c.key));
        // A refusal may abort the click with EKxAbort; it is caught so the message and the state
        // are checked in every case.
        try {
            form->ToolNavigator1->ButtonClick(c.button);
        } catch (const EKxAbort&) {
        }
        EXPECT_EQ(sink.Texts().contains(refusal), c.refused) << c.key << " button " << c.button;
        // A refused click stays in browse; otherwise Novo gives dsInsert and Editar gives dsEdit.
        const TDataSetState expected = c.refused ? dsBrowse : c.button == nbNovo ? dsInsert : dsEdit;
        EXPECT_EQ(form->Cadastro->State(), expected) << c.key << " button " << c.button;
    }
    // No case saved or deleted a row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CAD")), 2);
}

TEST_F(FormPadraoSql, ClosingDateRefusesSavingANewRecordDatedBeforeIt)
{
    FechamentoSistema()->Fecha(QDate(2024, 3, 31));
    TKxScriptedMessageSink sink;
    TFrmTesteCadastro* form = Cria(false);
    form->Pagina(1);
    form->ToolNavigator1->ButtonClick(nbNovo);
    // The new record gets key 3 by hand and is dated 1 March 2024, before the closing, so the save
    // must be refused with one message and the insert kept open for correction.
    form->Cadastro->FieldByName(QStringLiteral("PK_TST_CAD"))->SetAsInteger(3);
    form->Cadastro->FieldByName(QStringLiteral("EMISSAO"))->SetAsDate(QDate(2024, 3, 1));
    EXPECT_THROW(form->ToolNavigator1->ButtonClick(nbGravar), EKxAbort);
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_EQ(form->Cadastro->State(), dsInsert);
    // Moving the date past the closing lets the same insert be saved.
    form->Cadastro->FieldByName(QStringLiteral("EMISSAO"))->SetAsDate(QDate(2024, 4, 1));
    form->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CAD WHERE PK_TST_CAD = 3")), 1);
}

TEST_F(FormPadraoSql, ClosingDateGuardsTheItemNavigator)
{
    FechamentoSistema()->Fecha(QDate(2024, 3, 31));
    TKxScriptedMessageSink sink;
    TFrmTesteCadastro* form = Cria(true);
    form->Pagina(1);
    // A detail with its own saving, no master rule: the document's date decides.
    form->NavItens->SetDataSetDBMestre(nullptr);
    form->NavItens->SetDireitos(QStringLiteral("1111"));
    // Record 1 is dated before the closing, so editing its items throws with one message; record 2
    // is newer and its items can be edited.
    ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), 1));
    EXPECT_THROW(form->NavItens->ButtonClick(nbEditar), EKxAbort);
    EXPECT_EQ(form->Itens->State(), dsBrowse);
    EXPECT_EQ(sink.Count(), 1);
    ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), 2));
    form->NavItens->ButtonClick(nbEditar);
    EXPECT_EQ(form->Itens->State(), dsEdit);
}

TEST_F(FormPadraoSql, CaptureReturnsTheKeyFromEitherPage)
{
    // Capture must work whether the record is chosen on the search page or already shown on the
    // data page.
    for (int page : {0, 1}) {
        TFrmTesteCadastro* form = Cria(false);
        form->Pagina(page);
        form->SetModoCaptura(true);
        EXPECT_TRUE(form->actCapturar->isVisible());
        ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), 2));
        // The return value is cleared before each trigger so a result left by the earlier pass
        // cannot satisfy the check.
        TKxLocateCode::SetValorRetorno(QVariant());
        form->actCapturar->trigger();
        EXPECT_EQ(TKxLocateCode::ValorRetornoCadastro().toInt(), 2) << "page " << page;
        EXPECT_EQ(form->KxPageControl->currentIndex(), 1) << "the record is loaded first";
        // After storing the key, capturing hides the screen.
        EXPECT_FALSE(form->isVisible());
    }
    // Outside capture mode the action does nothing.
    TFrmTesteCadastro* form = Cria(false);
    EXPECT_FALSE(form->actCapturar->isVisible());
    TKxLocateCode::SetValorRetorno(QVariant());
    form->actCapturar->trigger();
    EXPECT_TRUE(TKxLocateCode::ValorRetornoCadastro().isNull());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormPadraoSql, ChangesAreLoggedOnlyWhenSaved)
{
    // The sink collects the messages raised by the failed save.
    TKxScriptedMessageSink sink;
    TFrmTesteCadastro* form = Cria(false);
    form->Pagina(1);
    ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), 2));
    form->ToolNavigator1->ButtonClick(nbEditar);
    // -5 breaks VALOR's CHECK constraint, so the save fails in the database with EKxError and
    // nothing may reach LOGTABLE.
    form->Cadastro->FieldByName(QStringLiteral("VALOR"))->SetAsInteger(-5);
    EXPECT_THROW(form->ToolNavigator1->ButtonClick(nbGravar), EKxError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE")), 0) << "a failed save is not logged";

    form->Cadastro->FieldByName(QStringLiteral("VALOR"))->SetAsInteger(25);
    form->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(form->UltimaOperacao(), 2);
    // The log row is found by operation, by the primary key as text and by table name.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'U' AND PK = '2' "
                                   "AND TABLENAME = 'TST_CAD'")),
              1);

    // The deleted record is the one logged, not the one shown afterwards.
    m_db.Execute({QStringLiteral("DELETE FROM TST_CADITEM WHERE FK_TST_CAD = 2")});
    // Its items were removed just before because TST_CADITEM references TST_CAD.
    ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), 2));
    form->ToolNavigator1->ButtonClick(nbDeletar);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'D' AND PK = '2'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CAD")), 1);
    // The log view button stays enabled because the dataset is still open with one row.
    EXPECT_TRUE(form->BotaoLogView(form->ToolNavigator1)->isEnabled());
}

TEST_F(FormPadraoSql, LogViewButtonOnEveryNavigatorFollowsTheDataSet)
{
    TFrmTesteCadastro* form = Cria(true);
    // BotaoLogView is static and finds the button on any navigator, the item navigator included.
    QAction* main = TFormPadraoSql::BotaoLogView(form->ToolNavigator1);
    QAction* items = TFormPadraoSql::BotaoLogView(form->NavItens);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(Std(main->toolTip()), "Visualizar Log dos Dados");
    EXPECT_TRUE(main->isEnabled());
    // Closing the dataset must disable the button, which follows the dataset's open state.
    form->Cadastro->Close();
    EXPECT_FALSE(main->isEnabled());
}

// "Não" to the cancel question, then Gravar: the text being typed must reach
// the field before the screen's save check reads it. The question box takes
// the window's activation away, so the focus moving to the navigator tells
// the edit nothing; the navigator runs the exit the edit missed.
TEST_F(FormPadraoSql, CancelAnsweredNoThenSaveKeepsTheTypedText)
{
    TFrmTesteCadastro* form = Cria(false);
    form->Pagina(1);
    // A data source and an edit built here bind the NOME field of the screen's own dataset.
    TKxDataSource fonte;
    fonte.SetDataSet(form->Cadastro.get());
    auto* nome = new TKxDBEdit(form->KxPagDados);
    nome->SetDataSource(&fonte);
    nome->SetDataField(QStringLiteral("NOME"));
    nome->show();
    // The window must be active for setFocus and the simulated keys to reach the edit.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), 2));
    form->ToolNavigator1->ButtonClick(nbEditar);
    nome->setFocus();
    // Selecting all makes the typed text replace the stored name rather than add to it.
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("CHAVE"));
    ASSERT_EQ(nome->text(), QStringLiteral("CHAVE"));

    QString vistoAoGravar;
    // The save check stores what the field holds when it runs and refuses a blank name; had the
    // typed text not reached the field, it would see the old NOVO.
    form->AntesDeGravar = [&] {
        vistoAoGravar = form->Cadastro->FieldByName(QStringLiteral("NOME"))->AsString();
        return !vistoAoGravar.trimmed().isEmpty();
    };
    // The question box as the desktop shows it: a window of its own, active
    // while it is asked; the screen is active again only later.
    QWidget caixa;
    // For the cancel question this sink shows and activates a window of its own, waits until it is
    // active, hides it and answers IDNO; the previous sink is put back right after the click.
    const TKxMessageSink previous = KxSetMessageSink([&](const QString&, const QString&, int) {
        caixa.show();
        caixa.activateWindow();
        QTest::qWaitForWindowActive(&caixa);
        caixa.hide();
        return IDNO;
    });
    form->ToolNavigator1->ButtonClick(nbCancelar);
    KxSetMessageSink(previous);
    EXPECT_EQ(form->Cadastro->State(), dsEdit) << "answered No: the edit stays";

    // The screen is activated again as it would be once the box closes, then saved: the check must
    // see CHAVE and the row must hold it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(vistoAoGravar, QStringLiteral("CHAVE"));
    EXPECT_EQ(form->Cadastro->State(), dsBrowse);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TST_CAD WHERE PK_TST_CAD = 2 AND NOME = 'CHAVE'")), 1);
    // fonte is a local that goes out of scope here while the screen and its dataset live until
    // TearDown, so it lets go of the dataset first.
    fonte.SetDataSet(nullptr);
}

// The search of a register screen shows the data page's captions for its
// columns; titles the search already has come first and win.
TEST_F(FormPadraoSql, SearchTakesTheDataPagesCaptions)
{
    // Built step by step so the search widget and the captioned edits are in place before
    // CreateForm runs.
    m_form = std::make_unique<TFrmTesteCadastro>(false);
    auto* busca = new TLookUpForm(m_form->KxPagPesquisa);
    // Entries take the form FIELD"Title"; VALOR already has one.
    busca->TitulosColunas = QStringLiteral("VALOR\"Valor já titulado\"");
    auto* nome = new TKxDBEdit(m_form->KxPagDados);
    // The expected result turns this into NOME"Nome do cadastro": the field name is upper-cased
    // and the ampersand and trailing colon are dropped.
    nome->SetCaption(QStringLiteral("&Nome do cadastro:"));
    nome->SetDataField(QStringLiteral("nome"));
    auto* valor = new TKxDBEdit(m_form->KxPagDados);
    valor->SetCaption(QStringLiteral("Valor"));
    valor->SetDataField(QStringLiteral("VALOR"));
    // An edit without a caption adds no entry.
    auto* semLegenda = new TKxDBEdit(m_form->KxPagDados);
    semLegenda->SetDataField(QStringLiteral("EMISSAO"));
    m_form->CreateForm();
    m_form->SetAcao(&m_acao);
    m_form->Abre();
    m_form->show();
    // New entries are appended after the existing one, comma separated, in the order of the edits.
    EXPECT_EQ(busca->TitulosColunas,
              QStringLiteral("VALOR\"Valor já titulado\",NOME\"Nome do cadastro\",VALOR\"Valor\""));
    // Shown again, nothing is added twice.
    m_form->hide();
    m_form->show();
    EXPECT_EQ(busca->TitulosColunas.count(QStringLiteral("NOME")), 1);
}

// Report groups, categories and stored queries of the test screen.
class ConsultaPadrao : public FormPadraoSql {
protected:
    void SetUp() override
    {
        FormPadraoSql::SetUp();
        // G1 holds ALFA directly and ZETA through category C1, while FORA belongs to G2; GRFORMGRP
        // ties the screen's upper-case class name to G1 only, so the menu lists ALFA and ZETA.
        m_db.Execute({
            QStringLiteral("INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G1', 'CADASTROS')"),
            QStringLiteral("INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G2', 'OUTROS')"),
            QStringLiteral("INSERT INTO GRCAT (PK_CAT, DESCRIP, FK_GRP) VALUES ('C1', 'CAT', 'G1')"),
            QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, DATA) VALUES ('Q1', 'ZETA', 'C1', '<ROOT></ROOT>')"),
            QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_GRP, DATA) VALUES ('Q2', 'ALFA', 'G1', 'x.fr3')"),
            QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_GRP, DATA) VALUES ('Q3', 'FORA', 'G2', '')"),
            QStringLiteral("INSERT INTO GRFORMGRP (CLASSNAME, FK_GRP) VALUES ('TFRMTESTECADASTRO', 'G1')"),
        });
    }

    // Lists the query menu's entries as shown, with * after the checked one.
    QStringList Itens(TFormPadraoSql* form)
    {
        QStringList list;
        for (QAction* a : form->PopupCons->actions())
            list << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        return list;
    }
};

TEST_F(ConsultaPadrao, MenuIsReadOnceAndAgainAfterTheGroupsDialog)
{
    TFrmTesteCadastro* form = Cria(false);
    // The configured query Q1 is ZETA, so ZETA comes out checked; entries are sorted by
    // description.
    form->ConfigAcao()->SetValue(QStringLiteral("GR.Query_ID"), QStringLiteral("String"), QStringLiteral("Q1"));
    form->PopupConsPopup();
    EXPECT_EQ(Itens(form), (QStringList{"ALFA", "ZETA*"}));

    // A new stored query is not seen until the menu is marked for rebuilding.
    m_db.Execute({QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_GRP) VALUES ('Q4', 'BETA', 'G1')")});
    // BETA now exists in G1, but the menu already built is reused.
    form->PopupConsPopup();
    EXPECT_EQ(Itens(form).size(), 2);

    QString dialogClass;
    // The hook records the class name the groups dialog is opened for; after the dialog the menu
    // counts as not built and the next popup reads the queries again.
    TGeradorRelatorio::Hooks.ConfigGruposRelat = [&](QWidget*, const QString& className) { dialogClass = className; };
    form->Definirgruposparaesteformulrio1->trigger();
    EXPECT_EQ(Std(dialogClass), "TFRMTESTECADASTRO");
    EXPECT_FALSE(form->MenuConsultasMontado());
    form->PopupConsPopup();
    EXPECT_EQ(Itens(form), (QStringList{"ALFA", "BETA", "ZETA*"}));

    // Choosing an item moves the mark and stores its key.
    form->PopupCons->actions().at(0)->trigger();
    EXPECT_EQ(Itens(form), (QStringList{"ALFA*", "BETA", "ZETA"}));
    EXPECT_EQ(Std(form->ConfigAcao()->GetValue(QStringLiteral("GR.Query_ID")).toString()), "Q2");
}

TEST_F(ConsultaPadrao, DialogsWithoutTheGeneratorAreRefused)
{
    TKxScriptedMessageSink sink;
    TFrmTesteCadastro* form = Cria(false);
    // With no hooks set, each dialog reports MsgIndisponivel once.
    form->Gerarumrelatrio1->trigger();
    form->Definirgruposparaesteformulrio1->trigger();
    EXPECT_EQ(sink.Texts(), (QStringList{TGeradorRelatorio::MsgIndisponivel, TGeradorRelatorio::MsgIndisponivel}));

    QStringList grupos;
    TGeradorRelatorio::Hooks.SelQuery = [&](QWidget*, const QStringList& keys) { grupos = keys; };
    // Print passes the screen's group keys to the query selection, here only G1.
    form->TbPrintClick();
    EXPECT_EQ(grupos, QStringList{"G1"});
}

TEST_F(ConsultaPadrao, StandardQueryNeedsARecordAndAConfiguration)
{
    TFrmTesteCadastro* form = Cria(false);
    // Returns the message of the EKxError thrown by btnConsultaClick, or an empty string when none
    // is thrown.
    auto message = [&] {
        try {
            form->btnConsultaClick();
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QString();
    };
    // An empty result set is refused first and the data page is shown; with rows but no configured
    // query, the next message follows.
    form->Cadastro->Close();
    form->Cadastro->SetCommandText(QStringLiteral("select * from TST_CAD where 1 = 0"));
    form->Cadastro->Open();
    EXPECT_EQ(Std(message()), "-Não há dados a consultar.");
    EXPECT_EQ(form->KxPageControl->currentIndex(), 1);
    form->Cadastro->Close();
    form->Cadastro->SetCommandText(QStringLiteral("select * from TST_CAD order by PK_TST_CAD"));
    form->Cadastro->Open();
    EXPECT_EQ(Std(message()), "-Este formulário não possui uma consulta configurada.");

    // With the frame of the generator the query shows on the data page until the search page comes back.
    form->ConfigAcao()->SetValue(QStringLiteral("GR.Query_ID"), QStringLiteral("String"), QStringLiteral("Q1"));
    // With a query configured but no browser hooks, the generator is reported unavailable.
    EXPECT_EQ(Std(message()), Std(TGeradorRelatorio::MsgIndisponivel));
    QString executed;
    // These hooks create the browser as a plain widget placed on the given sheet and record which
    // query key runs.
    TGeradorRelatorio::Hooks.CriaQueryBrowser = [](QWidget* owner) { return new QWidget(owner); };
    TGeradorRelatorio::Hooks.SetParentSheet = [](QWidget* browser, QWidget* sheet) { browser->setParent(sheet); };
    TGeradorRelatorio::Hooks.SetDataSet = [](QWidget*, TKxDataSet*) {};
    TGeradorRelatorio::Hooks.ExecuteQuery = [&](QWidget*, const QString& key) { executed = key; };
    EXPECT_TRUE(message().isEmpty());
    EXPECT_EQ(Std(executed), "Q1");
    ASSERT_NE(form->QueryBrowser(), nullptr);
    EXPECT_TRUE(form->btnConsulta->isChecked());
    // Going back to the search page removes the browser and releases the button.
    form->Pagina(0);
    EXPECT_EQ(form->QueryBrowser(), nullptr);
    EXPECT_FALSE(form->btnConsulta->isChecked());
}

TEST_F(ConsultaPadrao, TemplateOutsideTheReportsFolderIsRefused)
{
    // Builds a reports folder holding x.fr3, a file beside that folder, and a symbolic link inside
    // it pointing to that file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pasta = QDir(dir.path()).filePath(QStringLiteral("Relatorios"));
    QDir().mkpath(pasta);
    {
        QFile file(QDir(pasta).filePath(QStringLiteral("x.fr3")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("modelo");
    }
    {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("segredo.fr3")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile::link(QDir(dir.path()).filePath(QStringLiteral("segredo.fr3")), QDir(pasta).filePath(QStringLiteral("link.fr3")));
    // Only Relatorios is set as the reports folder; TearDown clears it again.
    TGeradorRelatorio::SetPastaRelatorios(pasta);

    const QString fora = QStringLiteral("-O modelo de relatório desta consulta não está na pasta de relatórios do sistema.");
    struct Case {
        QString data;
        bool accepted;
    };
    // A bare name and the absolute path inside the folder are accepted; parent references with
    // either slash, absolute paths elsewhere, a Windows drive path and the link whose target lies
    // outside are refused.
    const Case cases[] = {
        {QStringLiteral("x.fr3"), true},
        {QDir(pasta).filePath(QStringLiteral("x.fr3")), true},
        {QStringLiteral("../segredo.fr3"), false},
        {QDir(dir.path()).filePath(QStringLiteral("segredo.fr3")), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("link.fr3"), false},
        {QStringLiteral("C:\\Relatorios\\x.fr3"), false},
        {QStringLiteral("..\\segredo.fr3"), false},
    };
    for (const Case& c : cases) {
        // Each case stores its path as the template of Q2, the query configured below.
        m_db.Execute({QStringLiteral("UPDATE GRQUERY SET DATA = '%1' WHERE PK_QUERY = 'Q2'").arg(c.data)});
        TFrmTesteCadastro* form = Cria(false);
        form->ConfigAcao()->SetValue(QStringLiteral("GR.Query_ID"), QStringLiteral("String"), QStringLiteral("Q2"));
        ASSERT_TRUE(form->Cadastro->Locate(QStringLiteral("PK_TST_CAD"), 2));
        QString shown, pk;
        // The hook is set again on each pass because it captures that pass's locals by reference.
        TGeradorRelatorio::Hooks.ExibeModelo = [&](const QString& file, const QString& key) {
            shown = file;
            pk = key;
        };
        QString error;
        try {
            form->btnConsultaClick();
        } catch (const EKxError& e) {
            error = e.Message();
        }
        if (c.accepted) {
            EXPECT_TRUE(error.isEmpty()) << Std(c.data) << ": " << Std(error);
            // An accepted template reaches ExibeModelo as its canonical path together with the
            // current record's key, 2, and the consult button is left unchecked.
            EXPECT_EQ(shown, QFileInfo(QDir(pasta).filePath(QStringLiteral("x.fr3"))).canonicalFilePath());
            EXPECT_EQ(Std(pk), "2");
            EXPECT_FALSE(form->btnConsulta->isChecked());
        } else {
            // A refused path raises the fixed message and never reaches the hook.
            EXPECT_EQ(Std(error), Std(fora)) << Std(c.data);
            EXPECT_TRUE(shown.isEmpty()) << Std(c.data);
        }
    }
}

} // namespace

#include "formpadraosql_test.moc"
