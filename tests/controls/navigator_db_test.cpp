/*
 * Runs TKxToolNavigator against a test database holding a master query of orders, a detail query
 * of their items, and an outside table that references orders. Each test clicks navigator buttons
 * and then checks the connection's transaction state, the data sets' pending changes and, through
 * a second connection, what was committed. The navigator calls OnAfterManagerRec with its
 * transaction still open, commits whatever the handler leaves open, and on a failure rolls back
 * both database and screen. A transaction the screen started before the click is left open.
 */
#include "kxtoolnavigator.h"

#include "fbstatement.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An order with items, and a table outside the screen that also refers to orders.
class NavigatorDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A refused exit of an earlier test's control would stop these clicks.
        KxSetSaidaAbortada(false);
        // Order 901 has two items and 902 none; VALOR must not be negative, which lets a test
        // force a failed save with -1.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_NAVPED (PK_TST_NAVPED INTEGER NOT NULL PRIMARY KEY, "
                           "NOME VARCHAR(40), VALOR INTEGER CHECK (VALOR >= 0))"),
            QStringLiteral("CREATE TABLE TST_NAVITEM (PK_TST_NAVITEM INTEGER NOT NULL PRIMARY KEY, "
                           "FK_TST_NAVPED INTEGER NOT NULL REFERENCES TST_NAVPED (PK_TST_NAVPED), PRODUTO VARCHAR(40))"),
            QStringLiteral("CREATE TABLE TST_NAVUSO (PK_TST_NAVUSO INTEGER NOT NULL PRIMARY KEY, "
                           "FK_TST_NAVPED INTEGER REFERENCES TST_NAVPED (PK_TST_NAVPED))"),
            QStringLiteral("INSERT INTO TST_NAVPED VALUES (901, 'PRIMEIRO', 10)"),
            QStringLiteral("INSERT INTO TST_NAVPED VALUES (902, 'SEGUNDO', 20)"),
            QStringLiteral("INSERT INTO TST_NAVITEM VALUES (9010, 901, 'PARAFUSO')"),
            QStringLiteral("INSERT INTO TST_NAVITEM VALUES (9011, 901, 'PORCA')"),
        });
        m_master.reset(TKxDataSet::CreateQuery(QStringLiteral("select * from tst_navped order by pk_tst_navped")));
        m_master->Name = QStringLiteral("QPEDIDO");
        m_detail.reset(TKxDataSet::CreateQuery(
            QStringLiteral("select * from tst_navitem where fk_tst_navped = :pk_tst_navped order by pk_tst_navitem")));
        m_detail->Name = QStringLiteral("QITEM");
        // The detail's :pk_tst_navped parameter follows the current master row, so it shows only
        // that order's items.
        m_detail->SetMasterTable(m_master.get());
        m_master->Open();
        m_detail->Open();
        // ActionCommit is set on in every test before the navigator is bound.
        m_navigator.ActionCommit = true;
        m_navigator.SetKxDataSet(m_master.get());
    }
    void TearDown() override
    {
        // Unbinds the navigator and rolls back whatever a failed test left open, so the next test
        // starts without a transaction.
        m_navigator.SetKxDataSet(nullptr);
        if (Db()->InTransaction())
            Db()->Rollback();
    }

    TKxConnection* Db() const { return m_db.Connection(); }

    // Counted on another workstation: only committed rows are seen.
    int CountElsewhere(const QString& sql)
    {
        // The second connection is made on first use and reused afterwards.
        if (!m_other)
            m_other = m_db.NewConnection();
        // Stays -1 when the query returns no row.
        int count = -1;
        // Counts inside its own transaction on the other connection, so changes still pending on
        // Db() are not seen.
        m_other->RunInTransaction([&](TFbTransaction& transaction) {
            TFbStatement statement(m_other->Database(), transaction);
            statement.Prepare(sql);
            statement.Execute();
            if (statement.Fetch())
                count = statement.Value(0).toInt();
            statement.CloseCursor();
        });
        return count;
    }

    TKxTestDatabase m_db;
    TKxConnection* m_other = nullptr;
    std::unique_ptr<TKxDataSet> m_master;
    std::unique_ptr<TKxDataSet> m_detail;
    TKxToolNavigator m_navigator;
};

TEST_F(NavigatorDb, SaveCommitsWithoutAHandler)
{
    // With no handler, Gravar commits at once: no transaction stays open and the new row is
    // visible elsewhere.
    m_navigator.ButtonClick(nbNovo);
    m_master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("NOVO"));
    m_master->FieldByName(QStringLiteral("VALOR"))->SetAsInteger(5);
    m_navigator.ButtonClick(nbGravar);
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(m_master->ChangeCount(), 0);
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED WHERE NOME = 'NOVO'")), 1);
}

TEST_F(NavigatorDb, AFailedSaveRollsBackAndLeavesTheRecordInEdit)
{
    bool afterCalled = false;
    // Records whether the handler runs; it is reset after Editar, which may also call it.
    m_navigator.OnAfterManagerRec = [&](int, bool) { afterCalled = true; };
    m_navigator.ButtonClick(nbEditar);
    afterCalled = false;
    m_master->FieldByName(QStringLiteral("VALOR"))->SetAsInteger(-1);
    // The check constraint refuses -1, and the error reaches the caller as EKxError.
    EXPECT_THROW(m_navigator.ButtonClick(nbGravar), EKxError);
    EXPECT_FALSE(Db()->InTransaction());
    // After the failed save the handler is not called, the record stays in edit with -1, and
    // Gravar stays enabled for a correction.
    EXPECT_FALSE(afterCalled);
    EXPECT_EQ(m_master->State(), dsEdit);
    EXPECT_EQ(m_master->FieldByName(QStringLiteral("VALOR"))->AsInteger(), -1);
    EXPECT_TRUE(m_navigator.Buttons(nbGravar)->isEnabled());
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED WHERE VALOR = 10")), 1);

    // Corrected, the same record saves.
    m_master->FieldByName(QStringLiteral("VALOR"))->SetAsInteger(15);
    m_navigator.ButtonClick(nbGravar);
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED WHERE PK_TST_NAVPED = 901 AND VALOR = 15")), 1);
}

TEST_F(NavigatorDb, DeleteTakesTheDetailsAlong)
{
    // No answers are queued and the test expects none asked.
    TKxScriptedMessageSink sink;
    m_navigator.ButtonClick(nbDeletar);
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(m_master->RecordCount(), 1);
    // Deleting order 901 removes its two items in the same commit.
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVITEM")), 0);
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED")), 1);
    EXPECT_EQ(sink.Count(), 0);
}

// The database rolled the delete back, so the screen shows the rows again.
TEST_F(NavigatorDb, AFailedDeleteLeavesTheRowsOnTheScreen)
{
    m_db.Execute({QStringLiteral("INSERT INTO TST_NAVUSO VALUES (1, 901)")});
    try {
        m_navigator.ButtonClick(nbDeletar);
        FAIL() << "the delete should be refused";
    } catch (const EKxError& e) {
        // The refusal text begins with this fixed sentence, and more text follows it.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Exclusão não permitida! A informação já está sendo utilizada! ")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(Db()->InTransaction());
    // After the rollback both orders and both items are back on screen, with no pending changes
    // and controls enabled.
    EXPECT_EQ(m_master->RecordCount(), 2);
    EXPECT_EQ(m_master->FieldByName(QStringLiteral("PK_TST_NAVPED"))->AsInteger(), 901);
    EXPECT_EQ(m_master->ChangeCount(), 0);
    EXPECT_EQ(m_detail->RecordCount(), 2);
    EXPECT_EQ(m_detail->ChangeCount(), 0);
    EXPECT_FALSE(m_master->ControlsDisabled());
    EXPECT_TRUE(m_navigator.Buttons(nbDeletar)->isEnabled());
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVITEM")), 2);

    // Once the reference is gone the same delete goes through.
    m_db.Execute({QStringLiteral("DELETE FROM TST_NAVUSO")});
    m_navigator.ButtonClick(nbDeletar);
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED")), 1);
}

// Changes not yet saved when a delete is refused stay as they were; only the
// delete (and the details it took along) is undone on the screen.
TEST_F(NavigatorDb, AFailedDeleteKeepsTheChangesMadeBeforeIt)
{
    // The reference from TST_NAVUSO makes deleting order 901 fail.
    m_db.Execute({QStringLiteral("INSERT INTO TST_NAVUSO VALUES (1, 901)")});
    m_master->Last();
    m_master->Edit();
    m_master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("PENDENTE"));
    m_master->Post();
    m_master->First();
    ASSERT_TRUE(m_detail->Locate(QStringLiteral("PK_TST_NAVITEM"), 9010));
    m_detail->Edit();
    m_detail->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QStringLiteral("ARRUELA"));
    m_detail->Post();
    ASSERT_TRUE(m_detail->Locate(QStringLiteral("PK_TST_NAVITEM"), 9011));
    // Pending before the delete: an unsaved name on 902, one item of 901 changed and the other
    // deleted.
    m_detail->Delete();

    EXPECT_THROW(m_navigator.ButtonClick(nbDeletar), EKxError);
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(m_master->RecordCount(), 2);
    EXPECT_EQ(m_master->FieldByName(QStringLiteral("PK_TST_NAVPED"))->AsInteger(), 901);
    // Only the pending change to 902 remains on the master.
    EXPECT_EQ(m_master->ChangeCount(), 1);
    m_master->Last();
    EXPECT_EQ(m_master->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("PENDENTE"));
    EXPECT_EQ(m_master->UpdateStatus(), usModified);
    m_master->First();
    EXPECT_EQ(m_detail->RecordCount(), 1);
    // The item change and the item delete are both still pending: two changes, one row visible.
    EXPECT_EQ(m_detail->ChangeCount(), 2);
    EXPECT_EQ(m_detail->FieldByName(QStringLiteral("PRODUTO"))->AsString(), QStringLiteral("ARRUELA"));
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVITEM")), 2);
    // None of those pending changes reached the database.
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED WHERE NOME = 'SEGUNDO'")), 1);
    EXPECT_TRUE(m_navigator.Buttons(nbDeletar)->isEnabled());

    // Without the reference the same delete goes through, and the pending change with it.
    m_db.Execute({QStringLiteral("DELETE FROM TST_NAVUSO")});
    // The pending change to 902 is committed together with the delete.
    m_navigator.ButtonClick(nbDeletar);
    EXPECT_EQ(m_master->RecordCount(), 1);
    EXPECT_EQ(m_master->ChangeCount(), 0);
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED WHERE NOME = 'PENDENTE'")), 1);
    // Both items are gone: the delete of 901 took its items along, the one already deleted on
    // screen included.
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVITEM")), 0);
}

TEST_F(NavigatorDb, AHandlerThatRaisesKeepsTheChangesMadeBeforeTheDelete)
{
    // The handler raises after the delete has run, so the navigator has to undo it on the database
    // and on screen.
    m_navigator.OnAfterManagerRec = [](int, bool) { throw EKxError(QStringLiteral("-Exclusão recusada pela tela.")); };
    m_master->Last();
    m_master->Edit();
    m_master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("PENDENTE"));
    m_master->Post();
    m_master->First();
    EXPECT_THROW(m_navigator.ButtonClick(nbDeletar), EKxError);
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(m_master->RecordCount(), 2);
    EXPECT_EQ(m_master->ChangeCount(), 1);
    EXPECT_EQ(m_master->FieldByName(QStringLiteral("PK_TST_NAVPED"))->AsInteger(), 901);
    // The current record is order 901 again.
    EXPECT_EQ(m_master->KeyValue().toInt(), 901);
    EXPECT_EQ(m_detail->RecordCount(), 2);
    EXPECT_EQ(m_detail->ChangeCount(), 0);
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED WHERE NOME = 'SEGUNDO'")), 1);
}

// The handler gets the transaction open; what it leaves open the navigator commits.
TEST_F(NavigatorDb, AHandlerThatLeavesTheTransactionOpenHasItFinished)
{
    QVector<bool> openInHandler;
    // Records, per call, whether a transaction is open inside the handler.
    m_navigator.OnAfterManagerRec = [&](int, bool error) {
        EXPECT_FALSE(error);
        openInHandler.append(Db()->InTransaction());
    };
    m_navigator.ButtonClick(nbEditar);
    m_master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ALTERADO"));
    m_navigator.ButtonClick(nbGravar);
    m_navigator.ButtonClick(nbDeletar);
    // Editar calls the handler with no transaction open; Gravar and Deletar call it inside one.
    EXPECT_EQ(openInHandler, (QVector<bool>{false, true, true}));
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(m_master->ChangeCount(), 0);
    // Both actions were committed: 901 was saved and then deleted with its items, leaving one
    // order.
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED")), 1);
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVITEM")), 0);
}

TEST_F(NavigatorDb, AHandlerThatCommitsItselfIsLeftAlone)
{
    m_navigator.OnAfterManagerRec = [&](int code, bool error) {
        // Commits from the handler only after a successful save or delete.
        if ((code == kxNavGravar || code == kxNavDeletar) && !error)
            Db()->Commit();
    };
    m_navigator.ButtonClick(nbDeletar);
    // The navigator found its transaction already finished and raised nothing.
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED")), 1);
}

TEST_F(NavigatorDb, AHandlerThatRaisesRollsTheDeleteBackOnScreenToo)
{
    m_navigator.OnAfterManagerRec = [](int, bool) { throw EKxError(QStringLiteral("-Exclusão recusada pela tela.")); };
    EXPECT_THROW(m_navigator.ButtonClick(nbDeletar), EKxError);
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(m_master->RecordCount(), 2);
    EXPECT_EQ(m_detail->RecordCount(), 2);
    // Nothing was committed: both orders remain.
    EXPECT_EQ(CountElsewhere(QStringLiteral("SELECT COUNT(*) FROM TST_NAVPED")), 2);
}

// A transaction the screen opened itself is not the navigator's to finish.
TEST_F(NavigatorDb, AnOpenTransactionOfTheScreenIsLeftToIt)
{
    // A transaction opened by the screen itself before any click.
    Db()->StartTransaction();
    m_navigator.ButtonClick(nbEditar);
    m_master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("X"));
    // Gravar raises and leaves that transaction open, for the screen to finish.
    EXPECT_THROW(m_navigator.ButtonClick(nbGravar), EKxError);
    EXPECT_TRUE(Db()->InTransaction());
    Db()->Rollback();
}

} // namespace
