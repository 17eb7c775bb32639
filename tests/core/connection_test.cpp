/*
 * Exercises TKxConnection with and without a database: the process-wide default connection,
 * connection settings, refusal of server types other than Firebird, server parameters, generators
 * and distributed row keys, explicit and short transactions with their commit actions, and two
 * workstations sharing one database. The helpers Scalar, Exec and RowCount run one statement
 * through RunInTransaction, so each call either joins the connection's explicit transaction or
 * gets a short one of its own. The ConnectionDb fixture builds a fresh test database with table
 * T_TESTE for each test and leaves its connection closed, so every test starts detached. Tests
 * that change DB_ID or BASE_GENERATOR call LoadDatabaseIds, since NextID uses the loaded values.
 */
#include "kxconnection.h"
#include "kxdataset.h"

#include "fbstatement.h"
#include "kxexception.h"
#include "kxschema.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>

namespace {

// Returns the first column of the first row for a select, and an invalid QVariant for any other
// statement or for a select with no rows.
QVariant Scalar(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    QVariant value;
    // RunInTransaction supplies the transaction: the connection's explicit one when it has one,
    // otherwise a short one committed on return, so callers also see their own uncommitted rows.
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection->Database(), transaction);
        statement.Prepare(sql);
        // Parameters bind by position: index 0 goes to the first '?' in the text.
        for (int i = 0; i < params.size(); ++i)
            statement.SetParam(i, params.at(i));
        statement.Execute();
        // Only a select has a cursor to fetch from and close; for insert or update, Execute alone
        // does the work.
        if (statement.IsSelect()) {
            if (statement.Fetch())
                value = statement.Value(0);
            statement.CloseCursor();
        }
    });
    return value;
}

void Exec(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    Scalar(connection, sql, params);
}

qint64 RowCount(TKxConnection* connection, const QString& table)
{
    // The table name is pasted into the SQL text, so callers pass a plain identifier; the count
    // comes back as a 64-bit value.
    return Scalar(connection, QStringLiteral("select count(*) from ") + table).toLongLong();
}

// Keeps the process-wide default connection as the test found it.
class DefaultConnectionGuard {
public:
    // Clearing the default before the test lets the first TKxConnection built inside it become the
    // default, which FirstCreatedBecomesDefault relies on; clearing again afterwards leaves no
    // default behind for the next test.
    DefaultConnectionGuard() { TKxConnection::SetDefault(nullptr); }
    ~DefaultConnectionGuard() { TKxConnection::SetDefault(nullptr); }
};

} // namespace

// ---------------------------------------------------------------------------
// Without a database

TEST(ConnectionDefault, FirstCreatedBecomesDefaultAndLaterOnesDoNotReplaceIt)
{
    // Declared before the connections, so it clears the default before they are built and is
    // destroyed after them.
    DefaultConnectionGuard guard;
    TKxConnection first;
    TKxConnection second;
    // Construction order decides: the first connection is registered as default and the second
    // leaves it alone; the free function GetDefaultConnection gives the same answer.
    EXPECT_EQ(TKxConnection::GetDefault(), &first);
    EXPECT_EQ(GetDefaultConnection(), &first);

    // Only an explicit SetDefault replaces the default.
    TKxConnection::SetDefault(&second);
    EXPECT_EQ(TKxConnection::GetDefault(), &second);
}

TEST(ConnectionDefault, GetDefaultCreatesAnEmptyFirebirdConnectionWhenNoneExists)
{
    DefaultConnectionGuard guard;
    // With no default set, GetDefault builds one, and a second call returns that same object
    // rather than building another.
    TKxConnection* connection = TKxConnection::GetDefault();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(TKxConnection::GetDefault(), connection);
    // The built connection is Firebird with empty server, path, user and password, and it is not
    // attached.
    EXPECT_EQ(connection->ServerType(), KxConFireBiard);
    EXPECT_TRUE(connection->Server().isEmpty());
    EXPECT_TRUE(connection->DataBase().isEmpty());
    EXPECT_TRUE(connection->UserName().isEmpty());
    EXPECT_TRUE(connection->Password().isEmpty());
    EXPECT_FALSE(connection->Connected());
    // The test owns the built connection and deletes it itself.
    delete connection;
}

TEST(ConnectionDefault, DestroyedDefaultIsNotHandedOutAgain)
{
    DefaultConnectionGuard guard;
    auto* first = new TKxConnection;
    // Once the default connection is deleted, GetDefault must not return the dangling pointer; it
    // builds a fresh, empty connection instead.
    delete first;
    TKxConnection* fresh = TKxConnection::GetDefault();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->DataBase().isEmpty());
    delete fresh;
}

TEST(ConnectionSettings, DatePatternsFollowTheServerType)
{
    // Firebird is listed again last to show that switching back from Oracle restores its patterns
    // rather than keeping Oracle's two-digit short year.
    const struct {
        TKxServerType type;
        const char* date;
        const char* shortDate;
    } cases[] = {
        {KxConFireBiard, "MM/DD/YYYY", "MM/DD/YYYY"},
        {KxConSQLServer, "YYYY/MM/DD", "YYYY/MM/DD"},
        {KxConOracle, "DD/MM/YYYY", "DD/MM/YY"},
        {KxConFireBiard, "MM/DD/YYYY", "MM/DD/YYYY"},
    };
    TKxConnection connection;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        connection.SetServerType(c.type);
        EXPECT_EQ(connection.ServerType(), c.type);
        // Both patterns change together with the server type, without any connection.
        EXPECT_EQ(connection.SQLDateFormat(), QLatin1String(c.date));
        EXPECT_EQ(connection.SQLShortDateFormat(), QLatin1String(c.shortDate));
    }
}

TEST(ConnectionSettings, ConnectParamsTrimServerAndDatabase)
{
    TKxConnection connection;
    // Leading and trailing spaces are stripped when the connect parameters are built.
    connection.SetDataBase(QStringLiteral("  /dados/kova.fdb "));
    connection.SetUserName(QStringLiteral("SYSDBA"));
    connection.SetPassword(QStringLiteral("segredo"));
    TFbConnectParams params = connection.ConnectParams();
    EXPECT_TRUE(params.Server.isEmpty());
    EXPECT_EQ(params.Database, QStringLiteral("/dados/kova.fdb"));
    // With no server, the connect string is the bare path.
    EXPECT_EQ(params.ConnectString(), QStringLiteral("/dados/kova.fdb"));
    EXPECT_EQ(params.UserName, QStringLiteral("SYSDBA"));
    EXPECT_EQ(params.Password, QStringLiteral("segredo"));

    connection.SetServer(QStringLiteral(" srv "));
    params = connection.ConnectParams();
    EXPECT_EQ(params.Server, QStringLiteral("srv"));
    // With a server, the connect string is the server, a colon, then the path.
    EXPECT_EQ(params.ConnectString(), QStringLiteral("srv:/dados/kova.fdb"));
}

TEST(ConnectionForeignServer, ConnectingIsRefusedWithTheServerName)
{
    const struct {
        TKxServerType type;
        const char* message;
    } cases[] = {
        {KxConSQLServer, "-Conexão com SQL Server não disponível: o cliente desse servidor não existe nesta instalação."},
        {KxConOracle, "-Conexão com Oracle não disponível: o cliente desse servidor não existe nesta instalação."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TKxConnection connection;
        connection.SetServerType(c.type);
        connection.SetServer(QStringLiteral("servidor"));
        connection.SetDataBase(QStringLiteral("KOVA"));
        // Both ways of connecting, Open and SetConnected(true), are tried on the same object, and
        // each must throw the refusal rather than a connection failure.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0)
                    connection.Open();
                else
                    connection.SetConnected(true);
                ADD_FAILURE() << "connecting was not refused";
            } catch (const EKxError& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
                // IsRefusal marks the error as a refusal of the server type, as opposed to a
                // failed attach.
                EXPECT_TRUE(e.IsRefusal());
            }
        }
        // A refused connect leaves the object detached, so the next attempt is refused the same
        // way.
        EXPECT_FALSE(connection.Connected());
        // Taking a key needs the server, so it throws instead of returning a number.
        EXPECT_THROW(connection.NextID(QStringLiteral("ALLFOLLOWUP"), true), EKxError);
        // Unknown server values read as unassigned there, without a connection.
        EXPECT_FALSE(connection.GetParameters(QStringLiteral("DB_ID")).isValid());
        EXPECT_FALSE(connection.GetParameters(QStringLiteral("CURRENT_USER")).isValid());
    }
}

TEST(ConnectionForeignServer, OracleTransactionsDoNothing)
{
    TKxConnection connection;
    connection.SetServerType(KxConOracle);
    // For Oracle, StartTransaction, Commit and Rollback return without effect: InTransaction stays
    // false and nothing attaches.
    EXPECT_NO_THROW(connection.StartTransaction());
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_NO_THROW(connection.Commit());
    EXPECT_NO_THROW(connection.StartTransaction());
    EXPECT_NO_THROW(connection.Rollback());
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_FALSE(connection.Connected());
}

TEST(ConnectionGenerators, BadNameIsRefusedBeforeAnySql)
{
    TKxConnection connection;
    // A database that does not exist: reaching the server would fail differently.
    connection.SetDataBase(QStringLiteral("/nao/existe/kova.fdb"));
    // Each name breaks identifier rules (empty, leading digit, space, semicolon, quote, hyphen,
    // double quotes, parenthesis), so none may be pasted into SQL text.
    const char* names[] = {"", "1ABC", "A B", "GEN;DROP TABLE X", "GEN'X", "GEN-X", "\"GEN\"", "GEN)"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW(connection.GenId(QString::fromLatin1(name), 1), EKxError);
        EXPECT_THROW(connection.NextID(QString::fromLatin1(name), true), EKxError);
        // Connected stays false after every name, showing that no attachment was tried.
        EXPECT_FALSE(connection.Connected());
    }
}

// ---------------------------------------------------------------------------
// On a database

class ConnectionDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new database for each test; TearDown destroys it so the next test starts clean.
        m_db = std::make_unique<TKxTestDatabase>();
        m_conn = m_db->Connection();
        m_db->Execute({QStringLiteral("CREATE TABLE T_TESTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))")});
        // Closing after the DDL leaves the connection detached, which
        // StartTransactionConnectsAndRefusesASecondOne asserts before its first call.
        m_conn->Close();
    }
    void TearDown() override { m_db.reset(); }

    void SetGenerator(const QString& name, qint64 value)
    {
        m_conn->GenId(name, 0); // creates it when missing
        // NextID adds one to the generator, so callers set raw - 1 to make the next raw value
        // exactly raw.
        m_db->Execute({QStringLiteral("SET GENERATOR %1 TO %2").arg(name).arg(value)});
    }

    std::unique_ptr<TKxTestDatabase> m_db;
    TKxConnection* m_conn = nullptr;
};

TEST_F(ConnectionDb, OpenAndCloseFireTheirEvents)
{
    QStringList events;
    // Each event passes the connection that fired it.
    m_conn->OnConnected = [&](TKxConnection* sender) {
        EXPECT_EQ(sender, m_conn);
        events << QStringLiteral("connected");
    };
    m_conn->OnClose = [&](TKxConnection* sender) {
        EXPECT_EQ(sender, m_conn);
        events << QStringLiteral("close");
    };
    m_conn->SetConnected(true);
    EXPECT_TRUE(m_conn->Connected());
    m_conn->Open(); // already open: nothing happens
    m_conn->SetConnected(false);
    EXPECT_FALSE(m_conn->Connected());
    m_conn->Close(); // already closed: nothing happens
    // One connected and one close event only: the redundant Open and Close fired nothing.
    EXPECT_EQ(events, (QStringList{QStringLiteral("connected"), QStringLiteral("close")}));
}

TEST_F(ConnectionDb, EachSetterClosesTheConnection)
{
    // The path is read before any setter runs, so the DataBase setter writes back the same value.
    const QString path = m_conn->DataBase();
    const struct {
        const char* name;
        std::function<void(TKxConnection*)> set;
    } setters[] = {
        {"Server", [](TKxConnection* c) { c->SetServer(QString()); }},
        {"DataBase", [&](TKxConnection* c) { c->SetDataBase(path); }},
        {"UserName", [](TKxConnection* c) { c->SetUserName(QStringLiteral("SYSDBA")); }},
        {"Password", [](TKxConnection* c) { c->SetPassword(QString()); }},
        {"ServerType", [](TKxConnection* c) { c->SetServerType(KxConFireBiard); }},
    };
    int closes = 0;
    m_conn->OnClose = [&](TKxConnection*) { ++closes; };
    // Every setter closes an open attachment even when the value is unchanged, so each round
    // reopens first.
    for (const auto& setter : setters) {
        SCOPED_TRACE(setter.name);
        m_conn->Open();
        ASSERT_TRUE(m_conn->Connected());
        setter.set(m_conn);
        EXPECT_FALSE(m_conn->Connected());
    }
    // Five setters give five OnClose calls, one per round.
    EXPECT_EQ(closes, 5);
    // The next use connects again with the values set.
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 0);
}

TEST_F(ConnectionDb, ClosingRollsBackTheOpenTransaction)
{
    m_conn->StartTransaction();
    // The insert joins the explicit transaction because Exec goes through RunInTransaction.
    Exec(m_conn, QStringLiteral("insert into T_TESTE (ID, NOME) values (1, 'A')"));
    // Setting the password closes the attachment, and closing rolls the pending insert back and
    // ends the transaction.
    m_conn->SetPassword(QString());
    EXPECT_FALSE(m_conn->InTransaction());
    // RowCount reattaches with the values set and finds no rows, so the insert was never
    // committed.
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 0);
}

TEST_F(ConnectionDb, GetParametersAnswersEachServerValue)
{
    const QDate today = QDate::currentDate();
    // Names match without regard to case or surrounding spaces, as ' current_date ',
    // 'Current_DateTime' and 'base_generator' show; on a fresh database DB_ID and the base read 0,
    // DB_ID typed as a 64-bit integer.
    const struct {
        const char* name;
        std::function<void(const QVariant&)> check;
    } cases[] = {
        {"CURRENT_DATE", [&](const QVariant& v) {
             ASSERT_EQ(v.userType(), QMetaType::QDate);
             // Compared with the local date within one day, so the server clock and a midnight
             // crossing cannot fail the test.
             EXPECT_LE(qAbs(v.toDate().daysTo(today)), 1);
         }},
        {" current_date ", [&](const QVariant& v) { EXPECT_EQ(v.userType(), QMetaType::QDate); }},
        {"Current_DateTime", [&](const QVariant& v) {
             ASSERT_EQ(v.userType(), qMetaTypeId<TKxTimeStamp>());
             EXPECT_LE(qAbs(v.value<TKxTimeStamp>().Date().daysTo(today)), 1);
         }},
        {"CURRENT_TIMESTAMP", [&](const QVariant& v) { EXPECT_EQ(v.userType(), qMetaTypeId<TKxTimeStamp>()); }},
        {"CURRENT_TIME", [&](const QVariant& v) { EXPECT_EQ(v.userType(), QMetaType::QTime); }},
        {"CURRENT_USER", [&](const QVariant& v) { EXPECT_EQ(v.toString(), QStringLiteral("SYSDBA")); }},
        {"CURRENT_CONNECTION", [&](const QVariant& v) { EXPECT_GT(v.toLongLong(), 0); }},
        {"CURRENT_TRANSACTION", [&](const QVariant& v) { EXPECT_GT(v.toLongLong(), 0); }},
        {"DB_ID", [&](const QVariant& v) {
             EXPECT_EQ(v.userType(), QMetaType::LongLong);
             EXPECT_EQ(v.toLongLong(), 0);
         }},
        {"base_generator", [&](const QVariant& v) { EXPECT_EQ(v.toLongLong(), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(m_conn->GetParameters(QString::fromLatin1(c.name)));
    }
    // An unknown or empty name is an error here, unlike the invalid variant the refused server
    // types return.
    EXPECT_THROW(m_conn->GetParameters(QStringLiteral("CURRENT_ROLE_X")), EKxError);
    EXPECT_THROW(m_conn->GetParameters(QString()), EKxError);
}

TEST_F(ConnectionDb, DateAndTimeAlwaysAskTheDefaultConnection)
{
    // Never opened, and pointing nowhere: only the default connection can answer.
    TKxConnection other;
    // A path that does not exist means this connection could not have answered for itself.
    other.SetDataBase(QStringLiteral("/nao/existe/kova.fdb"));
    const QDate date = other.DATE();
    const QDateTime dateTime = other.DATETIME();
    EXPECT_FALSE(other.Connected());
    EXPECT_LE(qAbs(date.daysTo(QDate::currentDate())), 1);
    EXPECT_TRUE(dateTime.isValid());
    // DATETIME is checked only to within a day, enough to show a real server time rather than an
    // empty value.
    EXPECT_LE(qAbs(dateTime.secsTo(QDateTime::currentDateTime())), 24 * 3600);
    // The fixture's connection is the default one, so it is the one that answered.
    EXPECT_EQ(TKxConnection::GetDefault(), m_conn);
}

TEST_F(ConnectionDb, GenIdCreatesAMissingGeneratorAtZero)
{
    const auto exists = [&](const QString& name) {
        // Generator names are read from rdb$generators; the name is bound as a parameter and
        // compared exactly, so it is passed in upper case.
        return Scalar(m_conn, QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = ?"),
                      {name})
                   .toInt() == 1;
    };
    ASSERT_FALSE(exists(QStringLiteral("GEN_TESTE")));
    EXPECT_EQ(m_conn->GenId(QStringLiteral("GEN_TESTE"), 0), 0);
    EXPECT_TRUE(exists(QStringLiteral("GEN_TESTE")));
    // GenId returns the value after adding the step: 0 + 1 = 1, then 1 + 5 = 6, step 0 reads 6,
    // and -2 brings it back to 4.
    EXPECT_EQ(m_conn->GenId(QStringLiteral("GEN_TESTE"), 1), 1);
    // The server folds unquoted names to upper case: the same generator.
    EXPECT_EQ(m_conn->GenId(QStringLiteral("gen_teste"), 5), 6);
    EXPECT_EQ(m_conn->GenId(QStringLiteral("Gen_Teste"), 0), 6);
    EXPECT_EQ(m_conn->GenId(QStringLiteral("GEN_TESTE"), -2), 4);
}

TEST_F(ConnectionDb, GenIdInsideATransactionSurvivesItsRollback)
{
    m_conn->StartTransaction();
    EXPECT_EQ(m_conn->GenId(QStringLiteral("GEN_NOVO"), 1), 1);
    EXPECT_EQ(m_conn->GenId(QStringLiteral("GEN_NOVO"), 1), 2);
    m_conn->Rollback();
    // Generators are outside transaction control, and the generator was committed on its own.
    EXPECT_EQ(m_conn->GenId(QStringLiteral("GEN_NOVO"), 1), 3);
}

TEST_F(ConnectionDb, GenIdOnTwoConnectionsCreatesTheGeneratorOnce)
{
    // Both attachments reach GEN_DOIS on first use; ten distinct values show it was created once
    // and that neither call reset it.
    TKxConnection* other = m_db->NewConnection();
    QSet<qint64> keys;
    for (int i = 0; i < 5; ++i) {
        keys.insert(m_conn->GenId(QStringLiteral("GEN_DOIS"), 1));
        keys.insert(other->GenId(QStringLiteral("GEN_DOIS"), 1));
    }
    EXPECT_EQ(keys.size(), 10);
}

TEST_F(ConnectionDb, NextIdDistributesKeysByDatabaseNumberAndBase)
{
    // The cases fit key = raw * 100 + DB_ID + base when distributed and DB_ID is not 0: DB_ID 7,
    // base 1000, raw 15 gives 1500 + 7 + 1000 = 2507. With DB_ID 0, or distributed false, the raw
    // value comes back and the base is not added.
    const struct {
        qint64 dbId, base, raw;
        bool distributed;
        qint64 key;
    } cases[] = {
        {0, 0, 5, true, 5},       // no database number: the generator value
        {0, 1000, 5, true, 5},
        {3, 0, 1, true, 103},
        {3, 0, 2, true, 203},
        {7, 0, 5, true, 507},
        {7, 1000, 5, true, 1507},
        {7, 1000, 15, true, 2507}, // the base applies to every key, so 15 does not repeat 5's key
        {7, 1000, 20, true, 3007},
        {7, 1000, 5, false, 5},
        {99, 0, 1, true, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("DB_ID %1 base %2 raw %3").arg(c.dbId).arg(c.base).arg(c.raw).toStdString());
        // DB_ID and BASE_GENERATOR are set as generators, then LoadDatabaseIds reads them into the
        // process-wide values that NextID uses.
        SetGenerator(QStringLiteral("DB_ID"), c.dbId);
        SetGenerator(QStringLiteral("BASE_GENERATOR"), c.base);
        SetGenerator(QStringLiteral("ALLFOLLOWUP"), c.raw - 1);
        TKxConnection::LoadDatabaseIds();
        EXPECT_EQ(TKxConnection::GetDbId(), c.dbId);
        EXPECT_EQ(TKxConnection::GetBaseGenerator(), c.base);
        EXPECT_EQ(m_conn->NextID(QStringLiteral("ALLFOLLOWUP"), c.distributed), c.key);
    }
}

TEST_F(ConnectionDb, NextIdCreatesTheTableGeneratorWhenMissing)
{
    // The generator named after the table does not exist yet; NextID creates it at 0 and returns
    // 1, then 2.
    EXPECT_EQ(m_conn->NextID(QStringLiteral("KX_TESTE_NOVO"), true), 1);
    EXPECT_EQ(m_conn->NextID(QStringLiteral("KX_TESTE_NOVO"), true), 2);
}

TEST_F(ConnectionDb, DatabaseIdsAreCachedUntilReloaded)
{
    TKxConnection::LoadDatabaseIds();
    EXPECT_FALSE(m_conn->Connected()); // loading closes the connection
    EXPECT_EQ(TKxConnection::GetDbId(), 0);
    SetGenerator(QStringLiteral("DB_ID"), 4);
    // The new DB_ID stays unseen until a reload: the loaded 0 leaves the key undistributed, so raw
    // 1 gives 1.
    EXPECT_EQ(TKxConnection::GetDbId(), 0);
    EXPECT_EQ(m_conn->NextID(QStringLiteral("T_TESTE"), true), 1);
    TKxConnection::LoadDatabaseIds();
    EXPECT_EQ(TKxConnection::GetDbId(), 4);
    // After the reload, raw 2 becomes 2 * 100 + 4 = 204.
    EXPECT_EQ(m_conn->NextID(QStringLiteral("T_TESTE"), true), 204);
}

TEST_F(ConnectionDb, NextIdOverflowIsAnErrorNotAWrappedKey)
{
    // First case traced: max / 100 = 92233720368547758, times 100 is 9223372036854775800, plus 7
    // is exactly the largest qint64, so it fits; one more raw, or a base of 1000, goes past it and
    // must throw rather than wrap to a negative key.
    const qint64 max = std::numeric_limits<qint64>::max();
    const struct {
        const char* what;
        qint64 dbId, base, raw;
        bool fails;
    } cases[] = {
        {"largest key that fits", 7, 0, max / 100, false},
        {"times 100 overflows", 7, 0, max / 100 + 1, true},
        {"adding the base overflows", 7, 1000, max / 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetGenerator(QStringLiteral("DB_ID"), c.dbId);
        SetGenerator(QStringLiteral("BASE_GENERATOR"), c.base);
        SetGenerator(QStringLiteral("ALLFOLLOWUP"), c.raw - 1);
        TKxConnection::LoadDatabaseIds();
        if (c.fails) {
            EXPECT_THROW(m_conn->NextID(QStringLiteral("ALLFOLLOWUP"), true), EKxError);
        } else {
            EXPECT_EQ(m_conn->NextID(QStringLiteral("ALLFOLLOWUP"), true), (max / 100) * 100 + 7);
        }
    }
}

TEST_F(ConnectionDb, NextIdRefusesADatabaseNumberOfThreeDigits)
{
    // raw 1 of database 101 would be 201, the key of raw 2 in database 1.
    SetGenerator(QStringLiteral("DB_ID"), 101);
    TKxConnection::LoadDatabaseIds();
    EXPECT_THROW(m_conn->NextID(QStringLiteral("ALLFOLLOWUP"), true), EKxError);
    // Undistributed keys do not use DB_ID, so they are still served.
    EXPECT_NO_THROW(m_conn->NextID(QStringLiteral("ALLFOLLOWUP"), false));
}

TEST_F(ConnectionDb, StartTransactionConnectsAndRefusesASecondOne)
{
    ASSERT_FALSE(m_conn->Connected());
    // StartTransaction attaches by itself when the connection is closed.
    m_conn->StartTransaction();
    EXPECT_TRUE(m_conn->Connected());
    EXPECT_TRUE(m_conn->InTransaction());
    EXPECT_NE(m_conn->ActiveTransaction(), nullptr);
    try {
        m_conn->StartTransaction();
        ADD_FAILURE() << "second transaction accepted";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Já existe uma transação ativa nesta conexão."));
    }
    EXPECT_TRUE(m_conn->InTransaction());
    m_conn->Commit();
    EXPECT_FALSE(m_conn->InTransaction());
    EXPECT_EQ(m_conn->ActiveTransaction(), nullptr);
    // Commit with no transaction is an error, while Rollback with none is accepted.
    EXPECT_THROW(m_conn->Commit(), EKxError);
    EXPECT_NO_THROW(m_conn->Rollback());
}

TEST_F(ConnectionDb, CommitKeepsAndRollbackDropsTheWork)
{
    // A second attachment shows what is visible outside the transaction.
    TKxConnection* other = m_db->NewConnection();
    m_conn->StartTransaction();
    Exec(m_conn, QStringLiteral("insert into T_TESTE (ID, NOME) values (1, ?)"), {QStringLiteral("Um")});
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 1);
    EXPECT_EQ(RowCount(other, QStringLiteral("T_TESTE")), 0); // not committed yet
    m_conn->Commit();
    EXPECT_EQ(RowCount(other, QStringLiteral("T_TESTE")), 1);

    m_conn->StartTransaction();
    Exec(m_conn, QStringLiteral("insert into T_TESTE (ID, NOME) values (2, 'Dois')"));
    m_conn->Rollback();
    // Rollback drops only the second insert; the first was already committed.
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 1);
}

TEST_F(ConnectionDb, CommitActionsRunOnCommitOnly)
{
    QStringList ran;
    // Actions are tied to a QObject context: context stays alive, gone is destroyed before the
    // commit so its action must be skipped, and nullptr registers an action with no context at
    // all.
    auto context = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();

    m_conn->StartTransaction();
    m_conn->OnCommit(context.get(), [&] { ran << QStringLiteral("primeira"); });
    m_conn->OnCommit(gone.get(), [&] { ran << QStringLiteral("sem dono"); });
    m_conn->OnCommit(nullptr, [&] { ran << QStringLiteral("sem contexto"); });
    m_conn->OnCommit(context.get(), [&] {
        EXPECT_FALSE(m_conn->InTransaction()); // the server commit came first
        ran << QStringLiteral("ultima");
    });
    gone.reset();
    EXPECT_TRUE(ran.isEmpty());
    m_conn->Commit();
    // The remaining actions run once each, in registration order, after the server commit.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("primeira"), QStringLiteral("sem contexto"), QStringLiteral("ultima")}));

    ran.clear();
    m_conn->StartTransaction();
    m_conn->OnCommit(context.get(), [&] { ran << QStringLiteral("desfeita"); });
    m_conn->Rollback();
    m_conn->StartTransaction();
    m_conn->Commit();
    EXPECT_TRUE(ran.isEmpty()); // dropped by the rollback, not carried to the next commit
}

TEST_F(ConnectionDb, FailedStatementKeepsTheTransactionAndItsActions)
{
    // The caller decides between retrying and rolling back; nothing is dropped behind its back.
    QStringList ran;
    QObject context;
    m_conn->StartTransaction();
    m_conn->OnCommit(&context, [&] { ran << QStringLiteral("merge"); });
    EXPECT_THROW(Exec(m_conn, QStringLiteral("insert into T_NAO_EXISTE values (1)")), EKxError);
    EXPECT_TRUE(m_conn->InTransaction());
    EXPECT_TRUE(ran.isEmpty());
    m_conn->Commit();
    EXPECT_EQ(ran, QStringList{QStringLiteral("merge")});
}

TEST_F(ConnectionDb, TransactionGuardRollsBackUnlessCommitted)
{
    {
        // The guard starts a transaction when built and rolls it back when destroyed unless Commit
        // was called.
        TKxTransacao tx(m_conn);
        EXPECT_TRUE(m_conn->InTransaction());
        Exec(m_conn, QStringLiteral("insert into T_TESTE (ID) values (1)"));
    }
    EXPECT_FALSE(m_conn->InTransaction());
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 0);

    {
        TKxTransacao tx; // the default connection
        Exec(m_conn, QStringLiteral("insert into T_TESTE (ID) values (2)"));
        tx.Commit();
    }
    // Row 2 is counted through m_conn, so the default connection the guard used is the fixture's.
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 1);

    try {
        TKxTransacao tx(m_conn);
        Exec(m_conn, QStringLiteral("insert into T_TESTE (ID) values (3)"));
        Exec(m_conn, QStringLiteral("insert into T_TESTE (ID) values (2)")); // duplicate key
        tx.Commit();
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const EKxDatabaseError& e) {
        EXPECT_TRUE(e.IsUniqueViolation());
    }
    EXPECT_FALSE(m_conn->InTransaction());
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 1);
}

TEST_F(ConnectionDb, RunInTransactionCommitsOnReturnAndRollsBackOnThrow)
{
    QStringList ran;
    QObject context;
    m_conn->RunInTransaction([&](TFbTransaction& transaction) {
        EXPECT_FALSE(m_conn->InTransaction()); // a short transaction, not the explicit one
        TFbStatement statement(m_conn->Database(), transaction);
        statement.Prepare(QStringLiteral("insert into T_TESTE (ID) values (1)"));
        statement.Execute();
        // The action waits for the short transaction, which commits when the lambda returns.
        m_conn->OnCommit(&context, [&] { ran << QStringLiteral("curta"); });
        EXPECT_TRUE(ran.isEmpty());
        // Nested use joins the same transaction.
        EXPECT_EQ(Scalar(m_conn, QStringLiteral("select count(*) from T_TESTE")).toInt(), 1);
    });
    // The commit on return ran the action and made the row visible to a new attachment.
    EXPECT_EQ(ran, QStringList{QStringLiteral("curta")});
    EXPECT_EQ(RowCount(m_db->NewConnection(), QStringLiteral("T_TESTE")), 1);

    ran.clear();
    // Throwing from the work rolls the short transaction back, drops its pending actions and lets
    // the exception reach the caller.
    EXPECT_THROW(m_conn->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(m_conn->Database(), transaction);
        statement.Prepare(QStringLiteral("insert into T_TESTE (ID) values (2)"));
        statement.Execute();
        m_conn->OnCommit(&context, [&] { ran << QStringLiteral("desfeita"); });
        throw EKxError(QStringLiteral("-falhou"));
    }),
                 EKxError);
    EXPECT_TRUE(ran.isEmpty());
    // Row 2 is gone; row 1 from the first run remains.
    EXPECT_EQ(RowCount(m_conn, QStringLiteral("T_TESTE")), 1);

    // Inside an explicit transaction the work joins it.
    m_conn->StartTransaction();
    m_conn->RunInTransaction([&](TFbTransaction& transaction) {
        // The transaction handed in is the connection's active one, not a new short one.
        EXPECT_EQ(&transaction, m_conn->ActiveTransaction());
    });
    m_conn->Rollback();

    // With nothing pending an action runs at once.
    m_conn->OnCommit(&context, [&] { ran << QStringLiteral("agora"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("agora")});
}

TEST_F(ConnectionDb, ReadsOutsideATransactionSeeEveryCommitAtOnce)
{
    // Data sets read in the connection's shared read-only transaction.
    auto count = [this](const QString& sql = QStringLiteral("select count(*) as N from T_TESTE")) {
        // A new data set on each call, bound to m_conn with no transaction of its own.
        TKxDataSet query;
        query.SetConnection(m_conn);
        query.SetCommandText(sql);
        query.Open();
        return query.Fields(0)->AsInteger();
    };
    TKxConnection* other = m_db->NewConnection();
    EXPECT_EQ(count(), 0);
    for (int id = 1; id <= 3; ++id) {
        other->StartTransaction();
        Exec(other, QStringLiteral("insert into T_TESTE (ID) values (?)"), {id});
        // Not yet committed: not seen.
        EXPECT_EQ(count(), id - 1);
        other->Commit();
        // The other attachment's commit is seen by the very next read, with nothing restarted in
        // between.
        EXPECT_EQ(count(), id);
    }
    // A failed read leaves the next one working.
    EXPECT_THROW(count(QStringLiteral("select NADA from T_TESTE")), EKxError);
    EXPECT_EQ(count(), 3);
    // Closing ends the shared read transaction with the attachment.
    m_conn->Close();
    // Reading after Close reattaches and still counts all three rows.
    EXPECT_EQ(count(), 3);
}

TEST_F(ConnectionDb, TableNamesListUserTablesAndSystemTablesOnRequest)
{
    QStringList names;
    // Without system tables, user tables such as T_TESTE and KX_SCRIPTS are listed and RDB$ tables
    // are not.
    m_conn->GetTableNames(names, false);
    EXPECT_TRUE(names.contains(QStringLiteral("T_TESTE")));
    EXPECT_TRUE(names.contains(QStringLiteral("KX_SCRIPTS")));
    EXPECT_FALSE(names.contains(QStringLiteral("RDB$RELATIONS")));
    m_conn->GetTableNames(names, true);
    EXPECT_TRUE(names.contains(QStringLiteral("T_TESTE")));
    EXPECT_TRUE(names.contains(QStringLiteral("RDB$RELATIONS")));
}

// ---------------------------------------------------------------------------
// Two workstations on one database

namespace {

// Both see each other's committed rows, a generator gives them distinct keys, and
// an update of the same row from both is caught: the second waits for the first
// and fails with an update conflict when the first commits.
void RunTwoWorkstations(TKxConnection* first, TKxConnection* second, TKxConnection* monitor)
{
    // A random suffix gives each run its own table, so runs against a lasting server database do
    // not collide; eight hexadecimal characters in upper case keep it a plain identifier.
    const QString table = QStringLiteral("T_POSTO_") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    first->Database().ExecuteImmediate(
        QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, VALOR INTEGER)").arg(table));

    first->StartTransaction();
    Exec(first, QStringLiteral("insert into %1 (ID, VALOR) values (1, 10)").arg(table));
    // second reads through a short transaction and does not see first's uncommitted row.
    EXPECT_EQ(RowCount(second, table), 0);
    first->Commit();
    EXPECT_EQ(RowCount(second, table), 1);
    {
        TKxTransacao tx(second);
        Exec(second, QStringLiteral("insert into %1 (ID, VALOR) values (2, 20)").arg(table));
        tx.Commit();
    }
    EXPECT_EQ(RowCount(first, table), 2);

    QSet<qint64> keys;
    for (int i = 0; i < 10; ++i) {
        // The table name doubles as a generator name; GenId creates it on first use, and twenty
        // distinct values show the two attachments never got the same one.
        keys.insert(first->GenId(table, 1));
        keys.insert(second->GenId(table, 1));
    }
    EXPECT_EQ(keys.size(), 20);

    first->StartTransaction();
    // first now holds an uncommitted update of row 1, which blocks the worker's update of the same
    // row.
    Exec(first, QStringLiteral("update %1 set VALOR = 11 where ID = 1").arg(table));

    // Written only by the worker and read only after join, which orders those accesses.
    std::optional<EKxDatabaseError> conflict;
    QString otherError;
    // Atomic because the main thread polls it while the worker runs.
    std::atomic<bool> finished{false};
    QElapsedTimer waited;
    waited.start();
    // The second workstation's own thread touches only its own connection.
    std::thread worker([&] {
        try {
            second->StartTransaction();
            Exec(second, QStringLiteral("update %1 set VALOR = 12 where ID = 1").arg(table));
            second->Commit();
        } catch (const EKxDatabaseError& e) {
            conflict = e;
        } catch (const EKxError& e) {
            otherError = e.Message();
        }
        try {
            // Rolled back whatever the outcome, so the worker's transaction does not outlive the
            // test; any error here is ignored.
            second->Rollback();
        } catch (const EKxError&) {
        }
        finished = true;
    });

    // Wait until the second update is really blocked on the row, then commit the first.
    bool blocked = false;
    // Polls at most 200 times with 50 ms pauses, about ten seconds, and stops early if the worker
    // already finished, which would mean it never waited.
    for (int i = 0; i < 200 && !blocked && !finished; ++i) {
        // The monitor's own attachment is excluded, and the blocked update is found by its text
        // among statements in state 1 of other attachments.
        blocked = Scalar(monitor,
                         QStringLiteral("select count(*) from mon$statements where mon$state = 1 "
                                        "and mon$attachment_id <> current_connection and mon$sql_text containing ?"),
                         {QStringLiteral("set VALOR = 12")})
                      .toInt() > 0;
        if (!blocked)
            QThread::msleep(50);
    }
    EXPECT_TRUE(blocked) << "the second update did not wait for the first";
    EXPECT_FALSE(finished);
    // Committing releases the row; the waiting update then fails with an update conflict instead
    // of overwriting 11.
    first->Commit();
    worker.join();

    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    ASSERT_TRUE(conflict.has_value()) << "the second update was not caught";
    EXPECT_TRUE(conflict->IsUpdateConflict()) << conflict->Message().toStdString();
    // Row 1 keeps the first workstation's value.
    EXPECT_EQ(Scalar(second, QStringLiteral("select VALOR from %1 where ID = 1").arg(table)).toInt(), 11);
}

} // namespace

TEST_F(ConnectionDb, TwoWorkstationsEmbedded)
{
    // m_conn only watches, so the two workstations are fresh attachments of their own.
    RunTwoWorkstations(m_db->NewConnection(), m_db->NewConnection(), m_conn);
}

TEST(ConnectionServer, TwoWorkstationsThroughTheServer)
{
    // Runs only when a server is named in the environment, and then the database directory must be
    // given too.
    const QString server = qEnvironmentVariable("KOVA_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
    const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";

    TFbConnectParams params;
    params.Server = server;
    // A fresh database with a random name per run, created on the server before any connection
    // uses it.
    params.Database = dir + QStringLiteral("/conexao-") + QUuid::createUuid().toString(QUuid::Id128) +
                      QStringLiteral(".fdb");
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    TKxSchema::CreateDatabase(params);

    const auto connect = [&](TKxConnection& connection) {
        connection.SetServer(params.Server);
        connection.SetDataBase(params.Database);
        connection.SetUserName(params.UserName);
        connection.SetPassword(params.Password);
    };
    {
        // The guard and the three connections live in this block, so they are destroyed before the
        // database is dropped below.
        DefaultConnectionGuard guard;
        TKxConnection first, second, monitor;
        connect(first);
        connect(second);
        connect(monitor);
        first.Open();
        EXPECT_TRUE(first.Connected());
        // A newly created database reports DB_ID 0, so keys in this run are not distributed.
        EXPECT_EQ(first.GetParameters(QStringLiteral("DB_ID")).toLongLong(), 0);
        RunTwoWorkstations(&first, &second, &monitor);
    }

    // A bare attachment is used only to drop the test database.
    TFbDatabase cleanup;
    cleanup.Attach(params);
    cleanup.Drop();
}

// Keys come without commits of their own: what a rolled-back document used is
// gone for good, and blocks reserved at once never overlap single keys.
TEST_F(ConnectionDb, KeysTakenInARolledBackSaveNeverRepeat)
{
    // Each round takes 1 + 4 + 1 = 6 keys, 18 over three rounds; eighteen distinct values with a
    // maximum of 18 show the generator ran from 1 to 18 with no key reused after a rollback and
    // none skipped.
    QSet<qint64> seen;
    for (int round = 0; round < 3; ++round) {
        m_conn->StartTransaction();
        seen.insert(m_conn->NextID(QStringLiteral("T_CHAVE"), false));
        for (qint64 key : m_conn->NextIDs(QStringLiteral("T_CHAVE"), 4, false))
            seen.insert(key);
        m_conn->Rollback();
        seen.insert(m_conn->NextID(QStringLiteral("T_CHAVE"), false)); // outside any transaction
    }
    EXPECT_EQ(seen.size(), 18);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 18);
}

TEST_F(ConnectionDb, KeyBlockIsConsecutiveAndDistributed)
{
    SetGenerator(QStringLiteral("DB_ID"), 7);
    SetGenerator(QStringLiteral("BASE_GENERATOR"), 0);
    TKxConnection::LoadDatabaseIds();
    // With DB_ID 7, a block of three takes raw 1 to 3 at once, giving 107, 207 and 307; the next
    // single key uses raw 4 and gives 407.
    EXPECT_EQ(m_conn->NextIDs(QStringLiteral("T_BLOCO"), 3, true), (QVector<qint64>{107, 207, 307}));
    EXPECT_EQ(m_conn->NextID(QStringLiteral("T_BLOCO"), true), 407);
    EXPECT_TRUE(m_conn->NextIDs(QStringLiteral("T_BLOCO"), 0, true).isEmpty());
    // DB_ID is reset and reloaded because the loaded value is process-wide and would distribute
    // the keys of later tests.
    SetGenerator(QStringLiteral("DB_ID"), 0);
    TKxConnection::LoadDatabaseIds();
}

TEST_F(ConnectionDb, TwoWorkstationsTakingKeysAtOnceNeverRepeat)
{
    const QString path = m_db->Path();
    constexpr int kKeys = 300;
    std::vector<qint64> first, second;
    // Each thread builds its own connection on the same file, standing for a separate workstation.
    const auto work = [&](std::vector<qint64>& out, int blockEvery) {
        TKxConnection connection;
        connection.SetDataBase(path);
        connection.SetUserName(QStringLiteral("SYSDBA"));
        while (int(out.size()) < kKeys) {
            // A block of five is taken whenever the count is a multiple of blockEvery, starting at
            // 0; otherwise one key inside a committed transaction. A block can take the count up
            // to four past kKeys.
            if (out.size() % blockEvery == 0) {
                for (qint64 key : connection.NextIDs(QStringLiteral("T_JUNTOS"), 5, false))
                    out.push_back(key);
            } else {
                connection.StartTransaction();
                out.push_back(connection.NextID(QStringLiteral("T_JUNTOS"), false));
                connection.Commit();
            }
        }
    };
    std::thread a([&] { work(first, 7); });
    std::thread b([&] { work(second, 11); });
    a.join();
    b.join();
    QSet<qint64> all;
    for (qint64 key : first)
        all.insert(key);
    for (qint64 key : second)
        all.insert(key);
    // Any key served to both threads would make the set smaller than the two lists together.
    EXPECT_EQ(all.size(), int(first.size() + second.size()));
}

TEST_F(ConnectionDb, KeyOutsideATransactionLeavesNothingToCommit)
{
    // The key transaction is read-only and ends with the attachment: closing
    // after taking keys neither fails nor loses the generator's progress.
    EXPECT_EQ(m_conn->NextID(QStringLiteral("T_FECHA"), false), 1);
    m_conn->Close();
    // After Close the next key is still 2, and a new attachment reads the generator at 2, so it
    // advanced exactly once per key served.
    EXPECT_EQ(m_conn->NextID(QStringLiteral("T_FECHA"), false), 2);
    EXPECT_EQ(Scalar(m_db->NewConnection(), QStringLiteral("select gen_id(T_FECHA, 0) from rdb$database")).toLongLong(), 2);
}
