#include "kxschema.h"

#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QVariantList Column(TFbDatabase& database, const QString& sql)
{
    QVariantList values;
    TFbTransaction transaction(database);
    transaction.Start(true);
    TFbStatement statement(database, transaction);
    statement.Prepare(sql);
    statement.Execute();
    while (statement.Fetch())
        values << statement.Value(0);
    transaction.Commit();
    return values;
}

TFbConnectParams EmbeddedParams(const QString& path)
{
    TFbConnectParams params;
    params.Database = path;
    params.UserName = QStringLiteral("SYSDBA");
    return params;
}

} // namespace

TEST(SchemaScripts, CarriedInNameOrder)
{
    const QStringList names = TKxSchema::ScriptNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_TRUE(names.contains(QStringLiteral("0001_core.sql")));
    // The extracted definitions beside the scripts are for reading, never run.
    EXPECT_FALSE(names.contains(QStringLiteral("schema.sql")));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    const auto scripts = TKxSchema::Scripts();
    ASSERT_EQ(scripts.size(), names.size());
    for (const auto& script : scripts)
        EXPECT_FALSE(TKxSchema::SplitStatements(script.Text).isEmpty()) << script.Name.toStdString();
}

TEST(SchemaScripts, SplitStatementsAsIsqlDoes)
{
    const struct {
        const char* what;
        const char* script;
        QStringList statements;
    } cases[] = {
        {"two statements", "CREATE TABLE A (X INTEGER);\n  INSERT INTO A VALUES (1) ;\n",
         {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
        {"last one without terminator", "SELECT 1 FROM RDB$DATABASE;\nSELECT 2 FROM RDB$DATABASE",
         {"SELECT 1 FROM RDB$DATABASE", "SELECT 2 FROM RDB$DATABASE"}},
        {"comments are dropped, terminators inside them ignored",
         "-- comentário; com ponto e vírgula\nINSERT INTO A VALUES (1); /* outro; */ INSERT INTO A VALUES (2);",
         {"INSERT INTO A VALUES (1)", "INSERT INTO A VALUES (2)"}},
        {"terminator and comment marks inside literals",
         "INSERT INTO A (T) VALUES ('a;b -- c /* d'); INSERT INTO A (T) VALUES ('it''s; here');",
         {"INSERT INTO A (T) VALUES ('a;b -- c /* d')", "INSERT INTO A (T) VALUES ('it''s; here')"}},
        {"quoted identifiers", "CREATE TABLE \"A;B\" (X INTEGER);", {"CREATE TABLE \"A;B\" (X INTEGER)"}},
        {"SET TERM around a PSQL body",
         "SET TERM ^ ;\nCREATE FUNCTION F RETURNS INTEGER AS\nBEGIN\n  RETURN 1;\nEND^\nSET TERM ; ^\nGRANT EXECUTE ON FUNCTION F TO PUBLIC;",
         {"CREATE FUNCTION F RETURNS INTEGER AS\nBEGIN\n  RETURN 1;\nEND", "GRANT EXECUTE ON FUNCTION F TO PUBLIC"}},
        {"lower-case set term and a longer terminator",
         "set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ; !!\nCOMMIT;",
         {"EXECUTE BLOCK AS BEGIN END", "COMMIT"}},
        {"only blanks and comments", "  \n-- nada\n/* nada */ ; ;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TKxSchema::SplitStatements(QString::fromUtf8(c.script)), c.statements);
    }
}

TEST(SchemaDatabase, NewDatabaseGetsEveryScriptAndRecordsIt)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    EXPECT_EQ(TKxSchema::AppliedScripts(database), TKxSchema::ScriptNames());
    const QVariantList generators = Column(database,
        QStringLiteral("select trim(rdb$generator_name) from rdb$generators where rdb$generator_name in ('DB_ID', 'BASE_GENERATOR') order by 1"));
    EXPECT_EQ(generators, (QVariantList{QStringLiteral("BASE_GENERATOR"), QStringLiteral("DB_ID")}));
    EXPECT_EQ(TKxSchema::ApplyPending(database), 0);
    // The areas' tables come with the program's scripts, the parties' among them.
    QStringList tables;
    db.Connection()->GetTableNames(tables, false);
    EXPECT_TRUE(tables.contains(QStringLiteral("ALLCLIFOR")));
}

TEST(SchemaDatabase, EnsureDatabaseCreatesAMissingFileWithItsFolderThenAppliesNothingMore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/dados/empresa/kova.fdb");
    const TFbConnectParams params = EmbeddedParams(path);

    TKxSchema::EnsureDatabase(params);
    ASSERT_TRUE(QFileInfo::exists(path));

    TFbDatabase database;
    database.Attach(params);
    const QVariantList firstRun = Column(database, QStringLiteral("select NOME || ' ' || APLICADO from KX_SCRIPTS order by NOME"));
    EXPECT_EQ(firstRun.size(), TKxSchema::ScriptNames().size());
    database.Detach();

    TKxSchema::EnsureDatabase(params);

    database.Attach(params);
    EXPECT_EQ(Column(database, QStringLiteral("select NOME || ' ' || APLICADO from KX_SCRIPTS order by NOME")), firstRun);
    database.Drop();
}

TEST(SchemaDatabase, NewScriptsApplyOnceInTheOrderGiven)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("9901_teste.sql"),
         QStringLiteral("CREATE TABLE T_SCRIPT (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\n"
                        "-- the table must be committed before rows reach it\n"
                        "INSERT INTO T_SCRIPT VALUES (1, 'ação');\n")},
        {QStringLiteral("9902_teste.sql"),
         QStringLiteral("SET TERM ^ ;\n"
                        "CREATE PROCEDURE P_SCRIPT RETURNS (N INTEGER) AS\n"
                        "BEGIN\n  SELECT COUNT(*) FROM T_SCRIPT INTO :N;\n  SUSPEND;\nEND^\n"
                        "SET TERM ; ^\n"
                        "INSERT INTO T_SCRIPT SELECT N + 1, 'dois' FROM P_SCRIPT;\n")},
    };
    EXPECT_EQ(TKxSchema::ApplyScripts(database, scripts), 2);
    EXPECT_EQ(Column(database, QStringLiteral("select NOME from T_SCRIPT order by ID")),
              (QVariantList{QStringLiteral("ação"), QStringLiteral("dois")}));
    EXPECT_EQ(TKxSchema::ApplyScripts(database, scripts), 0);
    const QStringList applied = TKxSchema::AppliedScripts(database);
    EXPECT_TRUE(applied.contains(QStringLiteral("9901_teste.sql")));
    EXPECT_TRUE(applied.contains(QStringLiteral("9902_teste.sql")));
}

// Metadata changes in a row share one commit: each must still see the ones
// before it, and the data work after them the whole run.
TEST(SchemaDatabase, MetadataChangesInARowSeeEachOtherAndTheDataAfterThem)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("9901_lote.sql"),
         QStringLiteral("CREATE TABLE T_LOTE (ID INTEGER NOT NULL, NOME VARCHAR(20));\n"
                        "ALTER TABLE T_LOTE ADD CONSTRAINT PK_T_LOTE PRIMARY KEY (ID);\n"
                        "ALTER TABLE T_LOTE ADD VALOR NUMERIC(15,2) DEFAULT 0 NOT NULL;\n"
                        "CREATE INDEX IX_T_LOTE_NOME ON T_LOTE (NOME);\n"
                        "CREATE SEQUENCE G_T_LOTE;\n"
                        "CREATE VIEW V_LOTE AS SELECT ID, NOME, VALOR FROM T_LOTE;\n"
                        "INSERT INTO T_LOTE (ID, NOME) VALUES (NEXT VALUE FOR G_T_LOTE, 'um');\n"
                        "ALTER TABLE T_LOTE ADD OBS VARCHAR(10);\n"
                        "UPDATE T_LOTE SET OBS = 'depois';\n")},
    };
    EXPECT_EQ(TKxSchema::ApplyScripts(database, scripts), 1);
    EXPECT_EQ(Column(database, QStringLiteral("select NOME || ' ' || VALOR from V_LOTE")),
              QVariantList{QStringLiteral("um 0.00")});
    EXPECT_EQ(Column(database, QStringLiteral("select OBS from T_LOTE")), QVariantList{QStringLiteral("depois")});
    EXPECT_TRUE(TKxSchema::AppliedScripts(database).contains(QStringLiteral("9901_lote.sql")));
}

// A failure inside a run of metadata changes leaves what came before it
// committed, as when each change was committed at once.
TEST(SchemaDatabase, FailureInsideARunOfMetadataChangesKeepsTheChangesBeforeIt)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("9901_meio.sql"), QStringLiteral("CREATE TABLE T_ANTES (ID INTEGER);\n"
                                                         "CREATE TABLE T_ANTES (ID INTEGER);\n"
                                                         "CREATE TABLE T_DEPOIS (ID INTEGER);\n")},
    };
    EXPECT_THROW(TKxSchema::ApplyScripts(database, scripts), EKxError);
    EXPECT_EQ(Column(database, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                              "where rdb$relation_name starting with 'T_ANTES' or "
                                              "rdb$relation_name starting with 'T_DEPOIS'")),
              QVariantList{QStringLiteral("T_ANTES")});
    EXPECT_FALSE(TKxSchema::AppliedScripts(database).contains(QStringLiteral("9901_meio.sql")));
}

TEST(SchemaDatabase, FailingScriptStopsRollsBackAndIsNotRecorded)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    db.Execute({QStringLiteral("CREATE TABLE T_FALHA (ID INTEGER NOT NULL PRIMARY KEY)")});
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("9901_bom.sql"), QStringLiteral("INSERT INTO T_FALHA VALUES (10);")},
        {QStringLiteral("9902_ruim.sql"),
         QStringLiteral("INSERT INTO T_FALHA VALUES (1);\nINSERT INTO T_FALHA VALUES (2);\nINSERT INTO T_FALHA VALUES (1);\n")},
        {QStringLiteral("9903_depois.sql"), QStringLiteral("INSERT INTO T_FALHA VALUES (30);")},
    };
    try {
        TKxSchema::ApplyScripts(database, scripts);
        ADD_FAILURE() << "the failing script passed";
    } catch (const EKxDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("9902_ruim.sql"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("INSERT INTO T_FALHA VALUES (1)"))) << e.Message().toStdString();
        EXPECT_TRUE(e.IsUniqueViolation());
    }
    EXPECT_EQ(Column(database, QStringLiteral("select ID from T_FALHA order by ID")), QVariantList{10});
    const QStringList applied = TKxSchema::AppliedScripts(database);
    EXPECT_TRUE(applied.contains(QStringLiteral("9901_bom.sql")));
    EXPECT_FALSE(applied.contains(QStringLiteral("9902_ruim.sql")));
    EXPECT_FALSE(applied.contains(QStringLiteral("9903_depois.sql")));
}

TEST(SchemaDatabase, FailingDdlNamesTheStatement)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("9901_ddl.sql"), QStringLiteral("CREATE TABLE T_DDL (ID INTEGER);\nCREATE TABLE T_DDL (ID INTEGER);")},
    };
    try {
        TKxSchema::ApplyScripts(database, scripts);
        ADD_FAILURE() << "the failing script passed";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("9901_ddl.sql")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CREATE TABLE T_DDL (ID INTEGER)")));
    }
    EXPECT_FALSE(TKxSchema::AppliedScripts(database).contains(QStringLiteral("9901_ddl.sql")));
}

// A data file beside the scripts is loaded by one prepared statement, its
// fields bound as they are (quotes included), in the script's transaction.
TEST(SchemaDatabase, LoadRunsTheStatementForEachLineOfTheDataFile)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("9901_carga.sql"),
         QStringLiteral("CREATE TABLE T_CARGA (CODIGO VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(60), UF CHAR(2));\n"
                        "LOAD 'dados/municipios_ibge.csv' INSERT INTO T_CARGA (CODIGO, NOME, UF) VALUES (?, ?, ?);\n")},
    };
    EXPECT_EQ(TKxSchema::ApplyScripts(database, scripts), 1);
    EXPECT_EQ(Column(database, QStringLiteral("select count(*) from T_CARGA")), QVariantList{5571});
    EXPECT_EQ(Column(database, QStringLiteral("select NOME || '/' || UF from T_CARGA where CODIGO = '1100015'")),
              QVariantList{QStringLiteral("Alta Floresta D'Oeste/RO")});
    EXPECT_TRUE(TKxSchema::AppliedScripts(database).contains(QStringLiteral("9901_carga.sql")));
}

TEST(SchemaDatabase, ALoadThatCannotRunRollsBackItsScript)
{
    const struct {
        const char* what;
        const char* load;
        const char* message;
    } cases[] = {
        {"a name that leaves the scripts' folder", "LOAD '../dados/municipios_ibge.csv' INSERT INTO T_RUIM (A) VALUES (?)",
         "Nome de arquivo de dados inválido"},
        {"a file the program does not carry", "LOAD 'dados/nenhum.csv' INSERT INTO T_RUIM (A) VALUES (?)",
         "Arquivo de dados do banco de dados não encontrado"},
        {"fewer parameters than fields", "LOAD 'dados/municipios_ibge.csv' INSERT INTO T_RUIM (A) VALUES (?)",
         "A linha 1 do arquivo de dados \"dados/municipios_ibge.csv\" tem 3 campos; o comando espera 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKxTestDatabase db;
        TFbDatabase& database = db.Connection()->Database();
        db.Execute({QStringLiteral("CREATE TABLE T_RUIM (A VARCHAR(60))")});
        const QVector<TKxSchema::TScript> scripts = {
            {QStringLiteral("9901_ruim.sql"),
             QStringLiteral("INSERT INTO T_RUIM (A) VALUES ('antes');\n") + QString::fromUtf8(c.load) + QStringLiteral(";\n")},
        };
        try {
            TKxSchema::ApplyScripts(database, scripts);
            ADD_FAILURE() << "the load passed";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("9901_ruim.sql"))) << e.Message().toStdString();
        }
        EXPECT_EQ(Column(database, QStringLiteral("select count(*) from T_RUIM")), QVariantList{0});
        EXPECT_FALSE(TKxSchema::AppliedScripts(database).contains(QStringLiteral("9901_ruim.sql")));
    }
}

// A user's database keeps forced writes on (a power cut must not lose a
// committed sale); a creation that fails leaves nothing that would pass for a
// database at the next start.
TEST(SchemaDatabase, NewDatabaseEndsWithForcedWritesOnAndOwnerOnlyFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/novo/kova.fdb");
    TKxSchema::EnsureDatabase(EmbeddedParams(path));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(QFileInfo(dir.path() + QStringLiteral("/novo")).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".criando")));
    TFbDatabase database;
    database.Attach(EmbeddedParams(path));
    EXPECT_EQ(Column(database, QStringLiteral("select mon$forced_writes from mon$database")), QVariantList{1});
    database.Drop();
}

// A new database runs its scripts as one stream with far fewer commits: what
// a script creates, directly or through a block's EXECUTE STATEMENT, is
// committed before the data work of the scripts after it, and each script is
// recorded.
TEST(SchemaDatabase, NewDatabaseSeesEachScriptsMetadataInTheScriptsAfterIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/kova.fdb");
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("0001_tabela.sql"), QStringLiteral("CREATE TABLE T_UM (ID INTEGER NOT NULL PRIMARY KEY);\n")},
        {QStringLiteral("0002_dados.sql"), QStringLiteral("INSERT INTO T_UM VALUES (1);\n"
                                                          "CREATE VIEW V_UM AS SELECT ID FROM T_UM;\n")},
        {QStringLiteral("0003_bloco.sql"),
         QStringLiteral("SET TERM ^ ;\n"
                        "EXECUTE BLOCK AS BEGIN\n"
                        "  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_DOIS')) THEN\n"
                        "    EXECUTE STATEMENT 'CREATE TABLE T_DOIS (ID INTEGER, NOME VARCHAR(10))';\n"
                        "END^\n"
                        "SET TERM ; ^\n")},
        {QStringLiteral("0004_mais.sql"), QStringLiteral("INSERT INTO T_DOIS SELECT ID, 'dois' FROM V_UM;\n"
                                                         "ALTER TABLE T_DOIS ADD OBS VARCHAR(5);\n")},
        {QStringLiteral("0005_fim.sql"), QStringLiteral("UPDATE T_DOIS SET OBS = 'fim';\n")},
    };
    TKxSchema::CreateDatabase(EmbeddedParams(path), scripts, false);
    TFbDatabase database;
    database.Attach(EmbeddedParams(path));
    EXPECT_EQ(Column(database, QStringLiteral("select ID || NOME || OBS from T_DOIS")),
              QVariantList{QStringLiteral("1doisfim")});
    QStringList nomes;
    for (const TKxSchema::TScript& script : scripts)
        nomes << script.Name;
    EXPECT_EQ(TKxSchema::AppliedScripts(database), nomes);
    database.Drop();
}

TEST(SchemaDatabase, CreationThatFailsHalfWayLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/kova.fdb");
    const QVector<TKxSchema::TScript> scripts = {
        {QStringLiteral("0001_bom.sql"), QStringLiteral("CREATE TABLE T_BOM (ID INTEGER NOT NULL PRIMARY KEY);\n")},
        {QStringLiteral("0002_ruim.sql"), QStringLiteral("CREATE TABLE T_RUIM (ID INTEGER NOT NULL PRIMARY KEY);\n"
                                                         "INSERT INTO T_NAO_EXISTE VALUES (1);\n")},
    };
    EXPECT_THROW(TKxSchema::CreateDatabase(EmbeddedParams(path), scripts, true), EKxError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A file left by a creation that was killed does not stop the next one.
    QFile stale(path + QStringLiteral(".criando"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("meio arquivo");
    stale.close();
    TKxSchema::CreateDatabase(EmbeddedParams(path), {scripts.at(0)}, false);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kova.fdb")});
    TFbDatabase database;
    database.Attach(EmbeddedParams(path));
    EXPECT_EQ(Column(database, QStringLiteral("select mon$forced_writes from mon$database")), QVariantList{0});
    database.Drop();
}
