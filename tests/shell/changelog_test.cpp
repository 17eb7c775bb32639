/*
 * Tests the change log: TLogKovaHandle::Grava writes one LogTable row per saved operation on
 * tables listed in TABELASLOG, and TLogTable reads those rows back for one table and key. The
 * fixture builds a logged TST_PROD with one row, an unlogged TST_SOLTA and user 7, then opens
 * TST_PROD through the meta manager bound to the test connection. Each test edits that dataset,
 * calls Grava inside or outside a TKxTransacao, and inspects LogTable through a fresh query.
 * Together they show that a row written inside a transaction appears only on commit and disappears
 * on rollback, and that the reader and viewer answer by column display names.
 */
#include "logkovahandle.h"
#include "logtable.h"
#include "manlogtable.h"

#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Converts to std::string so gtest prints readable values when a comparison fails.
std::string Std(const QString& s) { return s.toStdString(); }

// A logged product table, a table that is not logged, and the user who changes them.
class ChangeLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TABELASLOG holds the name in lowercase while the tests use TST_PROD, so TabelaLogada
        // must match without regard to case. The CHECK on PRECO lets the second test make a save
        // fail.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_PROD (PK_TST_PROD INTEGER NOT NULL PRIMARY KEY, "
                           "DESCRICAO VARCHAR(40), PRECO INTEGER CHECK (PRECO >= 0))"),
            QStringLiteral("INSERT INTO TST_PROD VALUES (1, 'PARAFUSO', 10)"),
            QStringLiteral("CREATE TABLE TST_SOLTA (PK_TST_SOLTA INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"),
            QStringLiteral("INSERT INTO TST_SOLTA VALUES (5, 'X')"),
            QStringLiteral("INSERT INTO TABELASLOG (NOMETABELA) VALUES ('tst_prod')"),
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME) VALUES (7, 'ANA', 'ANA SILVA')"),
        });
        // The meta manager is bound to the test connection before any query is created below, and
        // TearDown frees it again.
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // Handle for user 7, whose WFCOOPERADOR row gives the name the reader later reports as
        // Usuario.
        m_handle = std::make_unique<TLogKovaHandle>(m_db.Connection(), 7, true);
        m_prod.reset(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_PROD order by PK_TST_PROD")));
        m_prod->Open();
    }
    void TearDown() override
    {
        // Rolls back a transaction left open by a failing test, so the next test starts without
        // its pending writes.
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
        FreeMetaManager();
    }

    // A new query on each call sees the log as the database holds it now. Ordering by PK_LOGTABLE
    // makes Last() the row with the highest key.
    std::unique_ptr<TKxDataSet> Log()
    {
        std::unique_ptr<TKxDataSet> log(TKxDataSet::CreateQuery(QStringLiteral("select * from LogTable order by PK_LOGTABLE")));
        log->Open();
        return log;
    }
    // Changes only the dataset's cached row; nothing reaches TST_PROD until ApplyChanges.
    void EditDescricao(const QString& text)
    {
        m_prod->Edit();
        m_prod->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(text);
        m_prod->Post();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TLogKovaHandle> m_handle;
    std::unique_ptr<TKxDataSet> m_prod;
};

TEST_F(ChangeLog, SavedUpdateIsLoggedAfterTheCommit)
{
    EXPECT_TRUE(m_handle->TabelaLogada(QStringLiteral("TST_PROD")));
    EditDescricao(QStringLiteral("PORCA"));
    {
        TKxTransacao tx(m_db.Connection());
        m_prod->ApplyChanges();
        m_handle->Grava(m_prod.get(), 2);
        // Grava inside an open transaction must not be visible to another query before
        // tx.Commit().
        EXPECT_TRUE(Log()->IsEmpty()) << "written before the commit";
        tx.Commit();
    }
    std::unique_ptr<TKxDataSet> log = Log();
    ASSERT_EQ(log->RecordCount(), 1);
    EXPECT_EQ(Std(log->FieldByName(QStringLiteral("TABLENAME"))->AsString()), "TST_PROD");
    EXPECT_EQ(Std(log->FieldByName(QStringLiteral("OPERACAO"))->AsString()), "U");
    EXPECT_EQ(Std(log->FieldByName(QStringLiteral("PK"))->AsString()), "1");
    EXPECT_EQ(log->FieldByName(QStringLiteral("FK_COOPERADOR"))->AsInteger(), 7);
    EXPECT_EQ(Std(log->FieldByName(QStringLiteral("STATUS"))->AsString()), "L");
    // Each changed column is followed by a comma, so a single changed column gives "DESCRICAO,".
    EXPECT_EQ(Std(log->FieldByName(QStringLiteral("CAMPOSALTERADOS"))->AsString()), "DESCRICAO,");
    EXPECT_TRUE(log->FieldByName(QStringLiteral("CRIACAO"))->AsDateTime().isValid());
}

TEST_F(ChangeLog, FailedSaveIsNotLoggedAndTheRetryIsLoggedOnce)
{
    EditDescricao(QStringLiteral("PORCA"));
    try {
        TKxTransacao tx(m_db.Connection());
        m_prod->ApplyChanges();
        m_handle->Grava(m_prod.get(), 2);
        // A later step of the same save fails: everything rolls back.
        std::unique_ptr<TKxDataSet> other(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_PROD")));
        other->Open();
        other->Edit();
        // A PRECO of -1 breaks the CHECK (PRECO >= 0) from SetUp, so ApplyChanges throws EKxError
        // before Commit. The log row Grava wrote must go with the rollback.
        other->FieldByName(QStringLiteral("PRECO"))->SetAsInteger(-1);
        other->Post();
        other->ApplyChanges();
        tx.Commit();
        FAIL() << "the check constraint let a negative price through";
    } catch (const EKxError&) {
    }
    EXPECT_TRUE(Log()->IsEmpty());

    {
        TKxTransacao tx(m_db.Connection());
        // m_prod still holds the edit that failed, so applying it again repeats the same save.
        // Exactly one row must result, not one per attempt.
        m_prod->ApplyChanges();
        m_handle->Grava(m_prod.get(), 2);
        tx.Commit();
    }
    std::unique_ptr<TKxDataSet> log = Log();
    ASSERT_EQ(log->RecordCount(), 1);
    EXPECT_EQ(Std(log->FieldByName(QStringLiteral("CAMPOSALTERADOS"))->AsString()), "DESCRICAO,");
}

TEST_F(ChangeLog, OperationsTablesAndForce)
{
    // Per the table, operations 0 and 1 both log "I", 2 logs "U" and 3 logs "D". The unlogged
    // TST_SOLTA writes only when force is true.
    struct Case {
        int operacao;
        bool force;
        QString table;
        std::string letter;  // "" when nothing is written
    } cases[] = {
        {0, false, QString(), "I"},
        {1, false, QString(), "I"},
        {2, false, QString(), "U"},
        {3, false, QString(), "D"},
        {2, false, QStringLiteral("TST_SOLTA"), ""},
        {3, true, QStringLiteral("TST_SOLTA"), "D"},
    };
    int expected = 0;
    for (const Case& c : cases) {
        // Called outside any transaction, so each row is written at once. An empty table argument
        // logs under the dataset's own table, TST_PROD.
        m_handle->Grava(m_prod.get(), c.operacao, c.force, c.table);
        std::unique_ptr<TKxDataSet> log = Log();
        if (!c.letter.empty())
            ++expected;
        // expected counts only the cases that write, so a case that writes nothing must leave the
        // count unchanged.
        ASSERT_EQ(log->RecordCount(), expected) << c.operacao;
        if (c.letter.empty())
            continue;
        log->Last();
        EXPECT_EQ(Std(log->FieldByName(QStringLiteral("OPERACAO"))->AsString()), c.letter);
        // Nothing changed: an update still writes a row, with no fields listed.
        EXPECT_EQ(Std(log->FieldByName(QStringLiteral("CAMPOSALTERADOS"))->AsString()), "");
        EXPECT_EQ(Std(log->FieldByName(QStringLiteral("TABLENAME"))->AsString()),
                  c.table.isEmpty() ? "TST_PROD" : Std(c.table));
    }
}

TEST_F(ChangeLog, ReaderAnswersFirstLastAndHistoryByColumnName)
{
    TLogTable reader(m_db.Connection());
    reader.SetTableName(QStringLiteral("TST_PROD"));
    reader.Chave = QStringLiteral("1");
    // Before any Grava, the "last" query opens empty and GetUltimo reports false.
    std::unique_ptr<TKxDataSet> last = reader.CriaConsulta(QStringLiteral("last"));
    last->Open();
    EXPECT_TRUE(last->IsEmpty());
    TLogInfo info;
    EXPECT_FALSE(reader.GetUltimo(info));

    m_handle->Grava(m_prod.get(), 1);
    EditDescricao(QStringLiteral("PORCA"));
    m_handle->Grava(m_prod.get(), 2);
    // User -1 has no WFCOOPERADOR row, so the reader later gives an empty Usuario for the row it
    // writes.
    TLogKovaHandle admin(m_db.Connection(), -1, true);  // a user outside WFCOOPERADOR
    admin.Grava(m_prod.get(), 3);

    std::unique_ptr<TKxDataSet> all = reader.CriaConsulta(QStringLiteral("todos"));
    all->Open();
    ASSERT_EQ(all->RecordCount(), 3);
    EXPECT_EQ(Std(all->Fields(0)->DisplayLabel), "Código");
    EXPECT_EQ(Std(all->Fields(3)->DisplayLabel), "Operação");
    // The column's name matches its display label without regard to case, which is why FieldByName
    // accepts "Operação" below.
    EXPECT_EQ(all->Fields(3)->FieldName().compare(QStringLiteral("Operação"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(Std(all->FieldByName(QStringLiteral("Operação"))->AsString()), "Inclusão      ");
    all->Last();
    EXPECT_EQ(Std(all->FieldByName(QStringLiteral("Operação"))->AsString()), "Exlusão       ");

    // "first" gives the oldest row for the key, and GetUltimo the newest, here the delete written
    // by user -1.
    ASSERT_TRUE(reader.GetInfo(QStringLiteral("first"), info));
    EXPECT_EQ(Std(info.Tabela), "TST_PROD");
    EXPECT_EQ(Std(info.Chave), "1");
    EXPECT_EQ(Std(info.Usuario), "ANA SILVA");
    EXPECT_EQ(Std(info.Info), "Inclusão");
    EXPECT_TRUE(info.DataHora.isValid());
    ASSERT_TRUE(reader.GetUltimo(info));
    EXPECT_EQ(Std(info.Info), "Exlusão");
    EXPECT_EQ(Std(info.Usuario), "");

    // Another record's key reads nothing, whatever quotes it holds.
    reader.Chave = QStringLiteral("1' OR '1'='1");
    // The whole quoted text is compared as one key, so no row matches and GetUltimo answers false.
    EXPECT_FALSE(reader.GetUltimo(info));
}

TEST_F(ChangeLog, ViewerShowsTheHistoryOfATableUnknownToTheDictionary)
{
    m_handle->Grava(m_prod.get(), 1);
    TLogTable reader(m_db.Connection());
    reader.SetTableName(QStringLiteral("TST_PROD"));
    reader.Chave = QStringLiteral("1");
    QString panel;
    int rows = -1;
    // Replaces the modal run of the viewer: the lambda reads the panel text and grid row count,
    // then returns 1 without waiting for a user.
    TmanLogTable::ModalRunner() = [&](TmanLogTable* viewer) {
        panel = viewer->Panel()->text();
        rows = viewer->Grid()->model() ? viewer->Grid()->model()->rowCount() : -1;
        return 1;
    };
    reader.Exibe();
    // Cleared so the hook does not outlive this test.
    TmanLogTable::ModalRunner() = nullptr;
    // With TST_PROD unknown to the dictionary, the panel holds only the key part.
    EXPECT_EQ(Std(panel), " - Chave 1");
    EXPECT_EQ(rows, 1);
}

} // namespace
