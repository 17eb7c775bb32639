// The finance registers' screens, offscreen: follow-up histories, revenue
// and expense classifications and document kinds.
#include "frmfintipodoc.h"
#include "manfollowuphistorico.h"
#include "manreceitasdespesas.h"

#include "dcmetamanager.h"
#include "fintestes.h"
#include "fintipodoc.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace finregistros_screens_test {

// Runs the query and returns the first column of its first row. When no row comes back it returns
// a null QVariant, so a missing row reads as isNull() instead of failing. The unique_ptr frees the
// query on both paths.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Presses one navigator button with a scripted sink that answers the screen's questions in the
// order given in respostas, and returns every message the click showed. A refusal raised as
// EKxError is caught and its text is appended after the messages already shown. A refused save
// therefore comes back as a list of texts, and an empty list means the click went through
// silently.
QStringList Clica(TKxToolNavigator* navigator, int botao, std::initializer_list<int> respostas = {})
{
    // The sink lives only for this call, so messages shown by earlier steps are not included.
    TKxScriptedMessageSink sink(respostas);
    try {
        navigator->ButtonClick(botao);
    } catch (const EKxError& erro) {
        QStringList textos = sink.Texts();
        textos << erro.Message();
        return textos;
    }
    return sink.Texts();
}

// Builds each screen for real and shows it over a fresh test database. Derived fixtures add their
// own rows only after this SetUp has run.
class FinRegistrosScreensTest : public ::testing::Test {
protected:
    // The grid dictionary, the aborted-exit flag, the session and the metadata manager's
    // connection are process-wide. Every test therefore sets them again before any screen is
    // created, pointing the metadata manager at this fixture's database.
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    // Each screen made by Cria is hidden, has its form destroyed and is then deleted, in the order
    // the screens were created.
    void TearDown() override
    {
        for (TFormPadraoSql* screen : m_telas) {
            screen->hide();
            screen->DestroyForm();
            delete screen;
        }
    }

    // Creates a screen of type T, keeps it for TearDown, builds its form and shows it. The screen
    // joins m_telas before CreateForm, so TearDown still reaches it if a later step fails.
    template <typename T>
    T* Cria()
    {
        auto* screen = new T;
        m_telas << screen;
        screen->CreateForm();
        screen->show();
        return screen;
    }

    TKxTestDatabase m_db;
    QList<TFormPadraoSql*> m_telas;
};

// A new history gets a generated key above zero as soon as the insert starts, while its code edit
// stays closed. The save is refused until DESCRICAO is filled, and a description typed in lower
// case is stored in upper case.
TEST_F(FinRegistrosScreensTest, FollowUpHistoryNeedsADescriptionAndTakesAGeneratedKey)
{
    auto* tela = Cria<TmanFollowUpHistorico>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* hist = tela->qFollowUpHist;
    ASSERT_EQ(hist->State(), dsInsert);
    EXPECT_TRUE(tela->pnlEdicao->isEnabled());
    // The key is read while still inserting, before any save, and the stored row is later looked
    // up by it.
    const qint64 chave = hist->FieldByName(QStringLiteral("PK_FOLLOWUPHIST"))->AsLargeInt();
    EXPECT_GT(chave, 0);
    EXPECT_FALSE(tela->edtCodigo->isEnabled());

    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("Obrigatório informar o campo \"Descrição\" !")});
    // The refused save leaves the record in insert, so the fields set next go into the same new
    // row.
    EXPECT_EQ(hist->State(), dsInsert);

    hist->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("cliente atendido"));
    hist->FieldByName(QStringLiteral("FINALIZA"))->SetAsInteger(1);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(hist->State(), dsBrowse);
    EXPECT_FALSE(tela->pnlEdicao->isEnabled());
    // The "cliente atendido" that was typed is read back from ALLFOLLOWUPHIST as "CLIENTE
    // ATENDIDO".
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM ALLFOLLOWUPHIST WHERE PK_FOLLOWUPHIST = %1").arg(chave))
                  .toString(),
              QStringLiteral("CLIENTE ATENDIDO"));

    // Edited right after its insertion, the saved history is the one opened,
    // not the search's choice.
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_EQ(hist->State(), dsEdit);
    EXPECT_EQ(hist->FieldByName(QStringLiteral("PK_FOLLOWUPHIST"))->AsLargeInt(), chave);
    EXPECT_EQ(hist->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("CLIENTE ATENDIDO"));
    // IDYES answers the cancel's question, so the edit is dropped and the dataset leaves dsEdit
    // before TearDown destroys the screen.
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
}

// Tab past the blank description of a new history refuses nothing (the save
// tells it); typed in and left blank, it is refused as it is left.
TEST_F(FinRegistrosScreensTest, FollowUpHistoryBlankDescriptionIsRefusedOnLeavingOnlyAfterTyping)
{
    // Keys and focus only move inside the active window, so the screen is made active and the test
    // waits for it before typing.
    auto* tela = Cria<TmanFollowUpHistorico>();
    QApplication::setActiveWindow(tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbNovo);
    ASSERT_EQ(tela->qFollowUpHist->State(), dsInsert);
    // Lets the screen finish reacting to the insert before the focus is set.
    QApplication::processEvents();
    {
        // Collects, without answering anything, whatever messages leaving the edit shows.
        TKxScriptedMessageSink sink;
        tela->edtDescricao->setFocus();
        QApplication::processEvents();
        QTest::keyClick(tela->edtDescricao, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        // No refusal, and the focus moved on: the untouched blank is left for the save to check.
        EXPECT_FALSE(tela->edtDescricao->hasFocus());
    }
    {
        TKxScriptedMessageSink sink;
        tela->edtDescricao->setFocus();
        QApplication::processEvents();
        // An X typed and then erased leaves the field blank again but marked as typed in. That
        // mark turns the Tab into a refusal that keeps the focus in the edit.
        QTest::keyClick(tela->edtDescricao, Qt::Key_X);
        QTest::keyClick(tela->edtDescricao, Qt::Key_Backspace);
        QTest::keyClick(tela->edtDescricao, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Obrigatório informar o campo \"Descrição\" !")});
        EXPECT_TRUE(tela->edtDescricao->hasFocus());
    }
    tela->qFollowUpHist->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("retorno"));
    // The cancel, confirmed with IDYES, discards the unsaved history before TearDown.
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
}

// Client 10 ("CLIENTE") and expense 20 ("ALUGUEL") with its account.
class ReceitasDespesasTest : public FinRegistrosScreensTest {
protected:
    // Runs the base SetUp first so the session and metadata connection exist. It then adds the two
    // parties and restarts the ALLCLIFOR sequence at 50, so generated codes stay clear of 10 and
    // 20. The screen is created only after the rows exist.
    void SetUp() override
    {
        FinRegistrosScreensTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (10, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA, CTACTB_FOR_DES, CTACTB_CLI_REC) "
            "VALUES (20, 'ALUGUEL', 'D', '3.1.1', '4.1.1')",
            "ALTER SEQUENCE ALLCLIFOR RESTART WITH 50",
        });
        m_tela = Cria<TManReceitasDespesas>();
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    }

    // The screen's ALLCLIFOR dataset, which every test reads and writes through its fields.
    TKxDataSet* Dados() const { return m_tela->qCliFor; }

    TManReceitasDespesas* m_tela = nullptr;
};

// A new classification starts as revenue: "R" is stored and the revenue radio is checked. It is
// dated with the database connection's DATE(), not the machine clock, and its code is open for
// typing, unlike the history screen.
TEST_F(ReceitasDespesasTest, NewClassificationStartsAsRevenueToday)
{
    Clica(m_tela->ToolNavigator1, nbNovo);
    ASSERT_EQ(Dados()->State(), dsInsert);
    EXPECT_EQ(Dados()->FieldByName(QStringLiteral("RECEITADESPESA"))->AsString(), QStringLiteral("R"));
    EXPECT_EQ(Dados()->FieldByName(QStringLiteral("DATACADASTRO"))->AsDateTime().date(),
              m_db.Connection()->DATE());
    EXPECT_TRUE(m_tela->rbReceita->isChecked());
    EXPECT_TRUE(m_tela->edtCodigo->isEnabled());

    // Without a description nothing is written.
    EXPECT_EQ(Clica(m_tela->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("Obrigatório informar o campo \"Descrição\"")});
    // The refused save keeps the insert, so the NOME set next completes the same row.
    EXPECT_EQ(Dados()->State(), dsInsert);
    Dados()->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("vendas de sucata"));
    EXPECT_TRUE(Clica(m_tela->ToolNavigator1, nbGravar).isEmpty());
    // The saved row is found by its name in upper case. The save also filled fields that were
    // never typed: NOMERESUMIDO copies the name, TIPOPESSOA is "O" and OPTANTESIMPLES is "0".
    std::unique_ptr<TKxDataSet> gravado(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT NOME, NOMERESUMIDO, TIPOPESSOA, OPTANTESIMPLES, RECEITADESPESA FROM ALLCLIFOR "
                       "WHERE NOME = 'VENDAS DE SUCATA'")));
    gravado->Open();
    // Exactly one row, so the save wrote the classification once.
    ASSERT_EQ(gravado->RecordCount(), 1);
    EXPECT_EQ(gravado->FieldByName(QStringLiteral("NOMERESUMIDO"))->AsString(), QStringLiteral("VENDAS DE SUCATA"));
    EXPECT_EQ(gravado->FieldByName(QStringLiteral("TIPOPESSOA"))->AsString(), QStringLiteral("O"));
    EXPECT_EQ(gravado->FieldByName(QStringLiteral("OPTANTESIMPLES"))->AsString(), QStringLiteral("0"));
}

// Party 20 is an expense, so its account edit is bound to CTACTB_FOR_DES. Clicking revenue rebinds
// the edit to CTACTB_CLI_REC. The save then leaves the expense account null while keeping the
// revenue account and writing type R.
TEST_F(ReceitasDespesasTest, SwitchingToRevenueEmptiesTheExpenseAccount)
{
    // The query is closed before the parameter changes and reopened after it, so it is read again
    // for party 20 only.
    Dados()->Close();
    Dados()->SetParamByName(QStringLiteral("PK_CLIFOR"), 20);
    Dados()->Open();
    Clica(m_tela->ToolNavigator1, nbEditar);
    EXPECT_EQ(m_tela->edtContaContabil->DataField().toUpper(), QStringLiteral("CTACTB_FOR_DES"));
    m_tela->rbReceita->click();
    EXPECT_EQ(m_tela->edtContaContabil->DataField().toUpper(), QStringLiteral("CTACTB_CLI_REC"));
    EXPECT_TRUE(Clica(m_tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT CTACTB_FOR_DES FROM ALLCLIFOR WHERE PK_CLIFOR = 20")).isNull());
    // Both columns are checked in one read: "4.1.1" concatenated with "R" gives "4.1.1R".
    EXPECT_EQ(Valor(QStringLiteral("SELECT CTACTB_CLI_REC || RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = 20"))
                  .toString(),
              QStringLiteral("4.1.1R"));
}

// Code 10 belongs to a client and code 20 to an expense classification. A new classification typed
// with either code is refused, whichever kind already holds it, stays in insert and is cancelled.
// No "REPETIDO" row reaches the table.
TEST_F(ReceitasDespesasTest, CodeAnyPartyUsesIsRefused)
{
    for (int codigo : {10, 20}) {
        // Each failure names the code that produced it.
        SCOPED_TRACE(codigo);
        Clica(m_tela->ToolNavigator1, nbNovo);
        Dados()->FieldByName(QStringLiteral("PK_CLIFOR"))->SetAsInteger(codigo);
        Dados()->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("REPETIDO"));
        EXPECT_EQ(Clica(m_tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("Código Já existe, Verfique.")});
        EXPECT_EQ(Dados()->State(), dsInsert);
        // The cancel, confirmed with IDYES, returns to browse so the next pass starts its own
        // insert.
        Clica(m_tela->ToolNavigator1, nbCancelar, {IDYES});
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE NOME = 'REPETIDO'")).toInt(), 0);
}

// A typed code became the party's key while the generator stayed below it:
// the next client generated met it and its save failed.
TEST_F(ReceitasDespesasTest, TypedCodeNoLongerCollidesWithTheNextClient)
{
    // Code 900 is typed over the sequence, which was restarted at 50. After the save, the
    // connection's next ALLCLIFOR key must be above 900, so a client generated later cannot take
    // the same key.
    Clica(m_tela->ToolNavigator1, nbNovo);
    Dados()->FieldByName(QStringLiteral("PK_CLIFOR"))->SetAsInteger(900);
    Dados()->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("DIGITADA"));
    ASSERT_TRUE(Clica(m_tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = 900")).toString(),
              QStringLiteral("DIGITADA"));
    EXPECT_GT(m_db.Connection()->NextID(QStringLiteral("ALLCLIFOR"), true), 900);
}

// Habilitacao is called on the class, without a screen. Its inputs are the form-of-payment box,
// the card box and whether the click came from the form-of-payment box. For the row {true, false,
// false}, card and movement open, the fee stays closed and the days open.
TEST_F(FinRegistrosScreensTest, DocumentKindEnablingRules)
{
    struct Caso {
        bool forma, cartao, clique;
        bool habCartao, habMovto, habTaxa, habDias;
    };
    // Each row holds the three inputs followed by the expected card, movement, fee and days
    // enablings.
    const Caso casos[] = {
        {false, false, false, false, false, false, false},
        {false, true, false, false, false, false, false},
        {true, false, false, true, true, false, true},
        {true, true, false, true, true, true, false},
        // A click on "Forma de Pagamento" opens the days from that box alone.
        {true, true, true, true, true, true, true},
        {false, true, true, false, false, false, false},
    };
    for (const Caso& caso : casos) {
        // Prints the three inputs as digits, e.g. "110" for form and card ticked without a click.
        SCOPED_TRACE(testing::Message() << caso.forma << caso.cartao << caso.clique);
        const auto h = TFrmFinTipoDoc::Habilitacao(caso.forma, caso.cartao, caso.clique);
        EXPECT_EQ(h.CartaoCredito, caso.habCartao);
        EXPECT_EQ(h.GeraMovimento, caso.habMovto);
        EXPECT_EQ(h.Taxa, caso.habTaxa);
        // DiaPagamento is compared with habTaxa, so in every row the payment day is expected to
        // open and close with the fee.
        EXPECT_EQ(h.DiaPagamento, caso.habTaxa);
        EXPECT_EQ(h.DiasCredito, caso.habDias);
    }
}

// Kind 100 is marked fixed before the screen opens. Deleting kind 40 is refused and its row stays.
// Editing fixed kind 100 is refused and leaves the panel closed. Editing kind 40 opens the fields
// its boxes allow.
TEST_F(FinRegistrosScreensTest, DocumentKindScreenRefusesDeletionAndFixedRows)
{
    m_db.Execute({"UPDATE FINTIPODOC SET FIXO = '1' WHERE PK_TIPODOC = 100"});
    auto* tela = Cria<TFrmFinTipoDoc>();
    tela->FormActivate();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_TRUE(tela->CarregaBusiness(40));
    // The refusal comes back as the only message, and the COUNT below confirms kind 40 was not
    // removed.
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar), QStringList{QStringLiteral("-Operação não permitida!")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINTIPODOC WHERE PK_TIPODOC = 40")).toInt(), 1);

    // PKAtual is set to the same key that CarregaBusiness loads, for each kind the test opens.
    tela->PKAtual = 100;
    ASSERT_TRUE(tela->CarregaBusiness(100));
    // contains is used because the refusal may come alongside other messages in the list.
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbEditar).contains(QStringLiteral("-Alteração não permitida!")));
    EXPECT_FALSE(tela->FinTipoDoc()->IsEditing());
    EXPECT_FALSE(tela->pnlDados->isEnabled());

    // A kind being edited opens its fields by its boxes: cash is a form of
    // payment without a card.
    tela->PKAtual = 40;
    ASSERT_TRUE(tela->CarregaBusiness(40));
    Clica(tela->ToolNavigator1, nbEditar);
    ASSERT_TRUE(tela->FinTipoDoc()->IsEditing());
    EXPECT_TRUE(tela->pnlDados->isEnabled());
    EXPECT_TRUE(tela->edtDiasCredito->isEnabled());
    EXPECT_FALSE(tela->edtTaxa->isEnabled());
    // The cheque and debit-card boxes are bound to different fields, so ticking one cannot tick
    // the other.
    EXPECT_NE(tela->chkCheque->DataField().toUpper(), tela->chkCartaoDebito->DataField().toUpper());
    // The cancel is confirmed so the edit ends before TearDown.
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
}

}  // namespace finregistros_screens_test
