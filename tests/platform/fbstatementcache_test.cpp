#include "fbtestdb.h"

#include "kxexception.h"

#include <memory>

namespace {

class FbStatementCacheTest : public FbDatabaseFixture {
protected:
    void SetUp() override
    {
        FbDatabaseFixture::SetUp();
        Exec(QStringLiteral("create table ITENS (ID integer not null primary key, NOME varchar(20))"));
        Run(QStringLiteral("insert into ITENS (ID, NOME) values (1, 'um')"));
    }

    // Takes the statement for `sql` in `transaction`, runs it with `param` and
    // returns the rows, keeping the statement for the next run.
    QVector<QVector<QVariant>> RunKept(TFbTransaction& transaction, const QString& sql, const QVariantList& params = {},
                                       TFbStatement** used = nullptr)
    {
        std::unique_ptr<TFbStatement> statement = m_db.TakeStatement(sql, transaction);
        if (used)
            *used = statement.get();
        for (int i = 0; i < params.size(); ++i)
            statement->SetParam(i, params[i]);
        statement->Execute();
        QVector<QVector<QVariant>> rows;
        while (statement->Fetch()) {
            rows.append(QVector<QVariant>());
            statement->TakeRow(rows.last());
        }
        m_db.KeepStatement(std::move(statement));
        return rows;
    }
};

const QString kSelect = QStringLiteral("select ID, NOME from ITENS where ID >= ? order by ID");

TEST_F(FbStatementCacheTest, KeptStatementRunsAgainInALaterTransactionAndSeesItsData)
{
    TFbStatement* first = nullptr;
    {
        TFbTransaction transaction(m_db);
        transaction.Start(true);
        EXPECT_EQ(RunKept(transaction, kSelect, {1}, &first).size(), 1);
        transaction.Commit();
    }
    EXPECT_EQ(m_db.KeptStatementCount(), 1);
    Run(QStringLiteral("insert into ITENS (ID, NOME) values (2, 'dois')"));

    // The first transaction is gone; the kept statement runs in the new one.
    TFbTransaction transaction(m_db);
    transaction.Start(true);
    TFbStatement* second = nullptr;
    const auto rows = RunKept(transaction, kSelect, {1}, &second);
    EXPECT_EQ(second, first);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][1], QVariant(QStringLiteral("dois")));
    transaction.Commit();
}

TEST_F(FbStatementCacheTest, TheSameTextInUseGetsASecondStatement)
{
    TFbTransaction transaction(m_db);
    transaction.Start(true);
    std::unique_ptr<TFbStatement> outer = m_db.TakeStatement(kSelect, transaction);
    outer->SetParam(0, 1);
    outer->Execute();
    ASSERT_TRUE(outer->Fetch());
    // A look-up run while the outer one is still reading its rows.
    EXPECT_EQ(RunKept(transaction, kSelect, {0}).size(), 1);
    EXPECT_EQ(outer->Value(1), QVariant(QStringLiteral("um")));
    EXPECT_FALSE(outer->Fetch());
    m_db.KeepStatement(std::move(outer));
    EXPECT_EQ(m_db.KeptStatementCount(), 1);
    transaction.Commit();
}

TEST_F(FbStatementCacheTest, MetadataChangesAndDetachingDropTheKeptStatements)
{
    const QString all = QStringLiteral("select * from ITENS");
    {
        TFbTransaction transaction(m_db);
        transaction.Start(true);
        EXPECT_EQ(RunKept(transaction, all).first().size(), 2);
        transaction.Commit();
    }
    ASSERT_EQ(m_db.KeptStatementCount(), 1);
    Exec(QStringLiteral("alter table ITENS add VALOR integer"));
    EXPECT_EQ(m_db.KeptStatementCount(), 0);
    {
        // Prepared again, the query sees the new column.
        TFbTransaction transaction(m_db);
        transaction.Start(true);
        EXPECT_EQ(RunKept(transaction, all).first().size(), 3);
        transaction.Commit();
    }

    // A metadata change run as a statement drops them too, and is never kept itself.
    {
        TFbTransaction transaction(m_db);
        transaction.Start();
        RunKept(transaction, QStringLiteral("create table OUTRA (ID integer)"));
        transaction.Commit();
    }
    EXPECT_EQ(m_db.KeptStatementCount(), 0);

    {
        TFbTransaction transaction(m_db);
        transaction.Start(true);
        RunKept(transaction, all);
        transaction.Commit();
    }
    ASSERT_EQ(m_db.KeptStatementCount(), 1);
    m_db.Detach();
    EXPECT_EQ(m_db.KeptStatementCount(), 0);
    m_db.Attach(m_params);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ITENS")).toInt(), 1);
}

TEST_F(FbStatementCacheTest, AStatementThatFailedIsNotKept)
{
    TFbTransaction transaction(m_db);
    transaction.Start();
    const QString insert = QStringLiteral("insert into ITENS (ID, NOME) values (?, ?)");
    // The key is taken: the insert fails and its statement is dropped, not kept.
    EXPECT_THROW(RunKept(transaction, insert, {1, QStringLiteral("outro")}), EKxDatabaseError);
    EXPECT_EQ(m_db.KeptStatementCount(), 0);
    RunKept(transaction, insert, {3, QStringLiteral("três")});
    EXPECT_EQ(m_db.KeptStatementCount(), 1);
    transaction.Commit();
    EXPECT_EQ(Scalar(QStringLiteral("select NOME from ITENS where ID = 3")), QVariant(QStringLiteral("três")));
}

} // namespace

// Long texts alike at both ends and of one length, differing only in the
// middle, are still different statements to the cache.
TEST_F(FbStatementCacheTest, LongTextsDifferingInTheMiddleAreKeptApart)
{
    const QString head = QStringLiteral("select NOME from ITENS where ID = ? and NOME <> '") + QString(80, QLatin1Char('a'));
    const QString tail = QString(80, QLatin1Char('b')) + QStringLiteral("' order by ID");
    QStringList texts;
    for (int i = 0; i < 12; ++i) {
        QString middle(100, QLatin1Char('c'));
        middle[37 + i] = QLatin1Char('d');  // one character, where a sample may not look
        texts << head + middle + tail;
    }
    TFbTransaction transaction(m_db);
    transaction.Start(true);
    QVector<TFbStatement*> used(texts.size());
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < texts.size(); ++i) {
            TFbStatement* statement = nullptr;
            EXPECT_EQ(RunKept(transaction, texts[i], {1}, &statement).size(), 1);
            EXPECT_EQ(statement->Sql(), texts[i]);
            if (round == 0)
                used[i] = statement;
            else
                EXPECT_EQ(statement, used[i]) << i;
        }
    }
    EXPECT_EQ(m_db.KeptStatementCount(), texts.size());
    transaction.Commit();
}
