/*
 * Checks the database layer against a real embedded engine: how server and path combine into a
 * connect string, what a newly created database looks like, detaching and attaching again,
 * dropping, and the errors thrown when a statement or an attach fails. Most tests run on
 * FbDatabaseFixture, whose m_db is already attached to a fresh database described by m_params, and
 * use its Exec and Scalar helpers. The parameterised attach-failure suite builds its own
 * TFbDatabase and TFbConnectParams. The last suites need no database: they drive FbRaise, FbCheck
 * and the EKxDatabaseError predicates from hand-built status vectors.
 */
#include "fbtestdb.h"

#include "kxexception.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <iberror.h>

namespace {

// One connect-string case: the raw server and database text as a user might type them, and the
// string ConnectString must give back.
struct ConnectStringCase {
    const char* Server;
    const char* Database;
    const char* Expected;
};

// Prints a case as its raw inputs in brackets, so the blank and space-padded cases stay distinct
// in gtest output.
void PrintTo(const ConnectStringCase& c, std::ostream* os)
{
    *os << '[' << c.Server << "] [" << c.Database << ']';
}

class FbConnectStringTest : public ::testing::TestWithParam<ConnectStringCase> {};

TEST_P(FbConnectStringTest, PutsTheServerBeforeThePath)
{
    // Only Server and Database are set, because the expected strings are built from those two
    // alone.
    TFbConnectParams params;
    params.Server = QString::fromLatin1(GetParam().Server);
    params.Database = QString::fromLatin1(GetParam().Database);
    EXPECT_EQ(params.ConnectString(), QString::fromLatin1(GetParam().Expected));
}

// The cases trace the rule. A blank or all-space server gives the bare path. Both parts are
// trimmed. Otherwise the result is server, a colon, then the path, so " srv/3051 " with "kova"
// becomes "srv/3051:kova". A Windows path keeps its own drive colon after the server's.
INSTANTIATE_TEST_SUITE_P(Values, FbConnectStringTest,
                         ::testing::Values(ConnectStringCase{"", "/dados/kova.fdb", "/dados/kova.fdb"},
                                           ConnectStringCase{"  ", " /dados/kova.fdb ", "/dados/kova.fdb"},
                                           ConnectStringCase{"srv", "c:\\db\\x.fdb", "srv:c:\\db\\x.fdb"},
                                           ConnectStringCase{" srv/3051 ", "kova", "srv/3051:kova"}));

using FbDatabaseTest = FbDatabaseFixture;

TEST_F(FbDatabaseTest, CreateMakesADialect3Utf8DatabaseAndStaysAttached)
{
    EXPECT_TRUE(m_db.IsAttached());
    // Dialect, character set and page size are read back from the monitoring and system tables, so
    // the test checks what the engine stored in the file.
    EXPECT_EQ(Scalar(QStringLiteral("select mon$sql_dialect from mon$database")).toInt(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("select trim(rdb$character_set_name) from rdb$database")).toString(),
              QStringLiteral("UTF8"));
    EXPECT_EQ(Scalar(QStringLiteral("select mon$page_size from mon$database")).toInt(), 8192);
}

// A database the program makes keeps a larger page cache in its header than
// the embedded engine's 2048 pages, so that every later open gets it.
TEST_F(FbDatabaseTest, CreatedDatabaseOpensWithTheLargerPageCache)
{
    // Detaching and attaching again makes the buffer count come from the file's header rather than
    // from the attachment that created it.
    m_db.Detach();
    m_db.Attach(m_params);
    EXPECT_EQ(Scalar(QStringLiteral("select mon$page_buffers from mon$database")).toInt(), 16384);
}

TEST_F(FbDatabaseTest, AttachesAgainAfterDetach)
{
    // The table is made before detaching so the new attachment shows it reached the same file: the
    // count query would fail if T were missing.
    Exec(QStringLiteral("create table T (A integer)"));
    m_db.Detach();
    EXPECT_FALSE(m_db.IsAttached());
    m_db.Attach(m_params);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from T")).toLongLong(), 0);
    // A second attachment in the same process shares the embedded engine.
    TFbDatabase other;
    // other is a local, so it goes away when the test body returns, while m_db is still attached.
    other.Attach(m_params);
    EXPECT_TRUE(other.IsAttached());
}

TEST_F(FbDatabaseTest, ExecuteImmediateReportsTheServerError)
{
    try {
        // "create table" with no name is rejected by the server. Exec must wrap that in
        // EKxDatabaseError with the generic prefix, the server text, and the SQL code and
        // SQLSTATE.
        Exec(QStringLiteral("create table"));
        FAIL() << "no error";
    } catch (const EKxDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao executar SQL.\n"))) << e.what();
        EXPECT_FALSE(e.ServerMessage().isEmpty());
        EXPECT_EQ(e.SqlCode(), -104);
        EXPECT_EQ(e.SqlState(), QStringLiteral("42000"));
        // A bad statement on a live attachment must not be taken for a lost connection.
        EXPECT_FALSE(e.IsConnectionFailure());
    }
}

TEST_F(FbDatabaseTest, DropRemovesTheFile)
{
    // Drop both detaches and deletes the file named in m_params.
    m_db.Drop();
    EXPECT_FALSE(m_db.IsAttached());
    EXPECT_FALSE(QFile::exists(m_params.Database));
}

// What the user sees when the database cannot be reached: our line naming
// the database, the server's text, and never the password.
struct AttachFailureCase {
    const char* Name;
    const char* Server;
    const char* Database; // "%1" is the temporary folder
    // Create chooses which call is made, and with it the verb expected in the message: "criar"
    // (create) or "abrir" (open).
    bool Create;
};

void PrintTo(const AttachFailureCase& c, std::ostream* os)
{
    *os << c.Name;
}

class FbAttachFailureTest : public ::testing::TestWithParam<AttachFailureCase> {};

TEST_P(FbAttachFailureTest, GivesThePortugueseMessageAndAConnectionFailure)
{
    const AttachFailureCase& c = GetParam();
    // Each run gets its own folder with two files. texto.fdb holds 16384 bytes of 'x', which
    // cannot be read as a database. arquivo is an empty plain file, so a path under it cannot be
    // created.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile notADatabase(dir.filePath(QStringLiteral("texto.fdb")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray(16384, 'x'));
    notADatabase.close();
    QFile aFile(dir.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(aFile.open(QIODevice::WriteOnly));
    aFile.close();

    TFbConnectParams params;
    params.Server = QString::fromLatin1(c.Server);
    // arg puts the temporary folder in place of %1, so "%1/nao_existe.fdb" points into this run's
    // folder.
    params.Database = QString::fromLatin1(c.Database).arg(dir.path());
    // A user name and password are set so the test can check that the password text never reaches
    // the message.
    params.UserName = QStringLiteral("SYSDBA");
    params.Password = QStringLiteral("Segredo#123");
    TFbDatabase db;
    try {
        if (c.Create)
            db.Create(params);
        else
            db.Attach(params);
        FAIL() << "no error";
    } catch (const EKxDatabaseError& e) {
        // The expected first line names the operation and the full connect string, built by the
        // same ConnectString. For MissingFile it reads: could not open the database
        // "<dir>/nao_existe.fdb". The server's text follows after the line break.
        const QString expected = QStringLiteral("Não foi possível %1 o banco de dados \"%2\".\n")
                                     .arg(c.Create ? QStringLiteral("criar") : QStringLiteral("abrir"),
                                          params.ConnectString());
        EXPECT_TRUE(e.Message().startsWith(expected)) << e.what();
        EXPECT_FALSE(e.ServerMessage().isEmpty());
        EXPECT_FALSE(e.Message().contains(params.Password));
        // Every case counts as a connection failure, including the damaged file and the unwritable
        // location. GdsCode is added to the failure output to show which code the engine gave.
        EXPECT_TRUE(e.IsConnectionFailure()) << e.what() << " code " << e.GdsCode();
    }
    // A failed Attach or Create leaves the object detached.
    EXPECT_FALSE(db.IsAttached());
}

// ExistingFile fails because texto.fdb is already there. UnwritableLocation fails because its
// parent is a file. ServerNotAnswering uses the server/port form of the connect-string cases,
// aimed at the local machine. The lambda turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbAttachFailureTest,
    ::testing::Values(AttachFailureCase{"MissingFile", "", "%1/nao_existe.fdb", false},
                      AttachFailureCase{"MissingFolder", "", "%1/pasta/nao_existe.fdb", false},
                      AttachFailureCase{"NotADatabase", "", "%1/texto.fdb", false},
                      AttachFailureCase{"UnwritableLocation", "", "%1/arquivo/novo.fdb", true},
                      AttachFailureCase{"ExistingFile", "", "%1/texto.fdb", true},
                      AttachFailureCase{"ServerNotAnswering", "127.0.0.1/1", "%1/kova.fdb", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The embedded engine holds its file for one process: another program with
// the file open makes our attach fail as a connection failure, not hang.
TEST_F(FbDatabaseTest, FileOpenedByAnotherProcessIsAConnectionFailure)
{
    // A second process is needed to hold the file; without the isql-fb tool the test is skipped,
    // not failed.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb not installed";
    // m_db lets go first, so the only open handle on the file is the other process's.
    m_db.Detach();
    QProcess holder;
    holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), m_params.Database});
    ASSERT_TRUE(holder.waitForStarted());
    // The test waits for the query's answer on standard output, which proves isql has the file
    // open before the attach is tried. Each wait is capped at ten seconds and stops the test with
    // isql's error output.
    holder.write("select 'aberto' from rdb$database;\n");
    while (!holder.readAllStandardOutput().contains("aberto"))
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();

    try {
        m_db.Attach(m_params);
        // ADD_FAILURE rather than FAIL, so the test still goes on to close isql and attach again.
        ADD_FAILURE() << "attached";
    } catch (const EKxDatabaseError& e) {
        // The whole message is compared. Since no server is set, the first line names the database
        // by its path alone. The second line gives advice to close the other program or set up the
        // database server, while the engine's "already opened" text stays in ServerMessage.
        EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível abrir o banco de dados \"%1\".\nO arquivo do banco "
                                              "de dados está aberto por outro programa (outra cópia do sistema "
                                              "usando o arquivo sem o servidor). Feche o outro programa, ou "
                                              "configure o servidor de banco de dados, e tente novamente.")
                                   .arg(m_params.Database));
        EXPECT_TRUE(e.IsConnectionFailure()) << e.what();
        EXPECT_TRUE(e.ServerMessage().contains(QStringLiteral("already opened"))) << e.ServerMessage().toStdString();
    }
    // Closing isql's input ends its session. Once it exits the file is free, and the same Attach
    // must succeed.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));
    m_db.Attach(m_params);
    EXPECT_TRUE(m_db.IsAttached());
}

TEST(FbDatabaseErrorTest, BlankDatabaseIsRefusedBeforeTheLibrary)
{
    TFbDatabase db;
    // A default TFbConnectParams has no database. Any EKxError satisfies the check, and the object
    // stays detached.
    EXPECT_THROW(db.Attach(TFbConnectParams()), EKxError);
    EXPECT_FALSE(db.IsAttached());
}

TEST(FbDatabaseErrorTest, FbRaiseKeepsEveryCodeOfTheStatusVector)
{
    // Two codes, each after isc_arg_gds, and a number argument after isc_arg_number, closed by
    // isc_arg_end.
    const ISC_STATUS status[] = {isc_arg_gds, isc_update_conflict, isc_arg_gds, isc_concurrent_transaction,
                                 isc_arg_number, 42, isc_arg_end};
    try {
        FbRaise(status, QStringLiteral("Erro ao gravar."));
    } catch (const EKxDatabaseError& e) {
        // GdsCodes gathers the codes in order and skips the number argument 42; GdsCode is the
        // first of them.
        EXPECT_EQ(e.GdsCodes(), (QVector<qint64>{isc_update_conflict, isc_concurrent_transaction}));
        EXPECT_EQ(e.GdsCode(), isc_update_conflict);
        // The update conflict gets fixed Portuguese advice in place of the context text, while the
        // engine's own wording stays in ServerMessage.
        EXPECT_EQ(e.Message(), QStringLiteral("Outro usuário alterou este registro ao mesmo tempo; a operação não "
                                              "foi feita. Tente novamente."));
        EXPECT_TRUE(e.ServerMessage().contains(QStringLiteral("update conflicts with concurrent update")))
            << e.what();
        EXPECT_TRUE(e.IsUpdateConflict());
        EXPECT_FALSE(e.IsForeignKeyViolation());
        EXPECT_FALSE(e.IsConnectionFailure());
    }
    // A vector whose first code is 0 means success, so FbCheck returns; the conflict vector above
    // makes it throw.
    const ISC_STATUS ok[] = {isc_arg_gds, 0, isc_arg_end};
    EXPECT_NO_THROW(FbCheck(ok, QStringLiteral("x")));
    EXPECT_THROW(FbCheck(status, QStringLiteral("x")), EKxDatabaseError);
}

// The expected answer of each of the four predicates for one gds code.
struct PredicateCase {
    qint64 Code;
    bool ForeignKey;
    bool Unique;
    bool Conflict;
    bool Connection;
};

void PrintTo(const PredicateCase& c, std::ostream* os)
{
    *os << c.Code;
}

class FbErrorPredicateTest : public ::testing::TestWithParam<PredicateCase> {};

TEST_P(FbErrorPredicateTest, RecognisesTheCodeAnywhereInTheVector)
{
    const PredicateCase& c = GetParam();
    // The code under test sits second, after isc_random, so each predicate must look past the
    // first code of the vector.
    const EKxDatabaseError e(QStringLiteral("x"), QStringLiteral("x"), {isc_random, c.Code}, -1, QString());
    EXPECT_EQ(e.IsForeignKeyViolation(), c.ForeignKey);
    EXPECT_EQ(e.IsUniqueViolation(), c.Unique);
    EXPECT_EQ(e.IsUpdateConflict(), c.Conflict);
    EXPECT_EQ(e.IsConnectionFailure(), c.Connection);
}

// Deadlock and lock conflict count as update conflicts. I/O, network, login, bad format,
// unavailable and lock timeout count as connection failures. isc_dsql_error answers false to all
// four.
INSTANTIATE_TEST_SUITE_P(Codes, FbErrorPredicateTest,
                         ::testing::Values(PredicateCase{isc_foreign_key, true, false, false, false},
                                           PredicateCase{isc_unique_key_violation, false, true, false, false},
                                           PredicateCase{isc_no_dup, false, true, false, false},
                                           PredicateCase{isc_update_conflict, false, false, true, false},
                                           PredicateCase{isc_deadlock, false, false, true, false},
                                           PredicateCase{isc_lock_conflict, false, false, true, false},
                                           PredicateCase{isc_io_error, false, false, false, true},
                                           PredicateCase{isc_network_error, false, false, false, true},
                                           PredicateCase{isc_net_connect_err, false, false, false, true},
                                           PredicateCase{isc_login, false, false, false, true},
                                           PredicateCase{isc_bad_db_format, false, false, false, true},
                                           PredicateCase{isc_unavailable, false, false, false, true},
                                           PredicateCase{isc_lock_timeout, false, false, false, true},
                                           PredicateCase{isc_dsql_error, false, false, false, false}));

} // namespace
