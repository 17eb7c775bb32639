/*
 * Tests the dictionary manager against a test database whose DicMetaData table stores serialized
 * objects, such as tables and the domain list, each with a version. Most tests use the fixture's
 * manager on the application's connection to check saving, versioning, loading, caching,
 * transactions and listing. A second manager that reads the same rows shows what actually reached
 * the database. The DictionaryMasks fixture sets up the program-wide manager so that query data
 * sets round float values by each column's domain mask, and frees it after each test.
 */
#include "dcmetamanager.h"

#include "fbstatement.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxschema.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

std::string Std(const QString& text)
{
    return text.toStdString();
}

// Runs a counting query in a transaction and returns the first column of the first row as int, or
// 0 when no row comes back.
int CountRows(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    int result = 0;
    connection->RunInTransaction(
        [&](TFbTransaction& transaction) {
            TFbStatement statement(connection->Database(), transaction);
            statement.Prepare(sql);
            for (int i = 0; i < params.size(); ++i)
                statement.SetParam(i, params[i]);
            statement.Execute();
            if (statement.Fetch())
                result = statement.Value(0).toInt();
            statement.CloseCursor();
        },
        true);
    return result;
}

// Number of dictionary rows stored under the given object name.
int StoredRows(TKxConnection* connection, const QString& name)
{
    return CountRows(connection, QStringLiteral("select count(*) from DicMetaData where Name = ?"), {name});
}

// Lines of the SQL trace that opened a query on the dictionary table.
int DictionaryQueries()
{
    // Lines are recorded only while the tracer is active; callers clear it first so earlier lines
    // do not count.
    int count = 0;
    for (const QString& line : GetTracer()->Lines()) {
        if (line.contains(QLatin1String("Executando SQL")) && line.contains(QLatin1String("DICMETADATA")))
            ++count;
    }
    return count;
}

// A table object with a key and a money column.
QString PriceTableXml(const QString& tableName, const QString& description = QStringLiteral("Preços"))
{
    // The key column is PK_ plus the table name, and VALOR uses the VALOR_PADRAO domain, whose
    // mask decides the rounding in DictionaryMasks.
    TDCTable table;
    table.TableName = tableName;
    table.Description = description;
    TDCColumn* key = table.Columns()->AddItem();
    key->ColumnName = QStringLiteral("PK_") + tableName;
    key->Domain = QStringLiteral("INTEGER");
    key->SetIsPK(true);
    TDCColumn* value = table.Columns()->AddItem();
    value->ColumnName = QStringLiteral("VALOR");
    value->Domain = QStringLiteral("VALOR_PADRAO");
    TDCColumn* name = table.Columns()->AddItem();
    name->ColumnName = QStringLiteral("NOME");
    name->Domain = QStringLiteral("VARCHAR");
    return table.SaveToXML();
}

// The manager as start-up leaves it: on the application's connection.
class DictionaryDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager.SetConnection(m_db.Connection());
        m_manager.SetUseAppConnection(true);
    }

    TKxTestDatabase m_db;
    TDCMetaManager m_manager;
};

TEST_F(DictionaryDb, NewDatabaseHasTheDictionaryTable)
{
    QStringList names;
    // A new test database already has the dictionary table, and it is empty.
    m_db.Connection()->GetTableNames(names, false);
    EXPECT_TRUE(names.contains(QStringLiteral("DICMETADATA")));
    EXPECT_EQ(CountRows(m_db.Connection(), QStringLiteral("select count(*) from DicMetaData")), 0);
}

// A database whose table the program made before the script existed.
TEST_F(DictionaryDb, ScriptLeavesAnExistingTableAlone)
{
    // A row is saved first, so rerunning the script would have to drop or alter data to lose it.
    m_manager.SaveObject(otTable, QStringLiteral("TST_PRECO"), PriceTableXml(QStringLiteral("TST_PRECO")), 0, 0);
    QVector<TKxSchema::TScript> scripts;
    // Picks the single dictionary script and reruns it under a new name; ApplyScripts reports one
    // script applied, and the stored row survives.
    for (const TKxSchema::TScript& script : TKxSchema::Scripts()) {
        if (script.Name.contains(QLatin1String("dictionary")))
            scripts.append({QStringLiteral("9999_again.sql"), script.Text});
    }
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(TKxSchema::ApplyScripts(m_db.Connection()->Database(), scripts), 1);
    EXPECT_EQ(StoredRows(m_db.Connection(), QStringLiteral("TST_PRECO")), 1);
}

TEST_F(DictionaryDb, BuiltInDomainsStayWithoutAStoredRow)
{
    // With no stored domains row, loading keeps the 12 built-in domains at version 0.
    m_manager.LoadDomains();
    EXPECT_EQ(m_manager.Domains()->Count(), 12);
    EXPECT_EQ(m_manager.Domains()->Version, 0);
    EXPECT_EQ(Std(m_manager.Domains()->MaskValor), "###,###,##0.00000");
    EXPECT_EQ(Std(m_manager.Domains()->MaskQtd), "###,###,##0.00000");
}

TEST_F(DictionaryDb, SavedDomainsReplaceTheBuiltIns)
{
    TDCDomainList* domains = m_manager.Domains();
    domains->Clear();
    // Replaces the built-ins with two domains and saves them; the list gets version 1, user nodef
    // and a valid date.
    domains->AddDomain(QStringLiteral("VALOR_PADRAO"), TDCDomain::dtFloat, QStringLiteral("#,##0.00"), 15, 2, true, true);
    domains->AddDomain(QStringLiteral("QTD_PADRAO"), TDCDomain::dtFloat, QStringLiteral("#,##0.000"), 15, 3, true, true);
    m_manager.SaveDomains();
    EXPECT_EQ(domains->Version, 1);
    EXPECT_EQ(Std(domains->UpdateUser), "nodef");
    EXPECT_TRUE(domains->UpdateDate.isValid());

    TDCMetaManager other;
    other.SetConnection(m_db.Connection());
    other.SetUseAppConnection(true);
    // A second manager loads the saved list: two domains at version 1, with built-ins such as CHAR
    // gone, and DecimalsQtd matching the 3 decimals given to QTD_PADRAO.
    other.LoadDomains();
    EXPECT_EQ(other.Domains()->Count(), 2);
    EXPECT_EQ(other.Domains()->Version, 1);
    EXPECT_EQ(Std(other.Domains()->MaskValor), "#,##0.00");
    EXPECT_EQ(other.Domains()->DecimalsQtd, 3);
    EXPECT_EQ(other.Domains()->FindByName(QStringLiteral("CHAR")), nullptr);
    // The stamp read back is the stamp written: an unchanged list is not written again.
    other.SaveDomains();
    EXPECT_EQ(other.Domains()->Version, 1);
}

TEST_F(DictionaryDb, VersionRisesOnEveryChangeOnly)
{
    // The first save writes version 1, and the second, with nothing changed, leaves it there.
    m_manager.SaveDomains();
    m_manager.SaveDomains();
    int version = 0;
    QString xml;
    ASSERT_TRUE(m_manager.LoadObject(otDomains, QStringLiteral("DOMAINS"), version, xml));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(m_manager.Domains()->Version, 1);

    // Changing one domain's decimals makes the next save write version 2.
    m_manager.Domains()->FindByName(QStringLiteral("DECIMAL"))->Decimals = 4;
    m_manager.SaveDomains();
    ASSERT_TRUE(m_manager.LoadObject(otDomains, QStringLiteral("DOMAINS"), version, xml));
    EXPECT_EQ(version, 2);

    const QString name = QStringLiteral("TST_PRECO");
    const struct {
        QString xml;
        int version;
    } saves[] = {
        {PriceTableXml(name), 1},
        {PriceTableXml(name), 1},
        {PriceTableXml(name, QStringLiteral("Tabela de preços")), 2},
        {PriceTableXml(name, QStringLiteral("Tabela de preços")), 2},
        {PriceTableXml(name), 3},
    };
    for (const auto& save : saves)
        EXPECT_EQ(m_manager.SaveObject(otTable, name, save.xml, 0, 3), save.version);
    EXPECT_EQ(StoredRows(m_db.Connection(), name), 1);
    // The final argument 3 is found in SysModule, and the table object is stored with TypeObj 0.
    EXPECT_EQ(CountRows(m_db.Connection(),
                        QStringLiteral("select count(*) from DicMetaData where Name = ? and TypeObj = 0 "
                                       "and Version = 3 and SysModule = 3 and Status = 0"),
                        {name}),
              1);
}

TEST_F(DictionaryDb, TableObjectRoundTripThroughTheDatabase)
{
    const QString xml = PriceTableXml(QStringLiteral("TST_PRECO"));
    // Two saves with different descriptions leave version 2 and description X for the other
    // manager to read.
    m_manager.SaveObject(otTable, QStringLiteral("TST_PRECO"), xml, 0, 0);
    m_manager.SaveObject(otTable, QStringLiteral("TST_PRECO"), PriceTableXml(QStringLiteral("TST_PRECO"), QStringLiteral("X")), 0, 0);

    TDCMetaManager other;
    other.SetConnection(m_db.Connection());
    other.SetUseAppConnection(true);
    // other has not loaded this table yet, so GetTable reads it from the database.
    TDCTable* table = other.GetTable(QStringLiteral("TST_PRECO"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Version, 2);
    EXPECT_EQ(Std(table->Description), "X");
    ASSERT_EQ(table->Columns()->Count(), 3);
    EXPECT_EQ(table->Columns()->PKColumn(), table->Columns()->Item(0));
    // Column lookup ignores case, and VALOR's domain resolves to the built-in mask of
    // VALOR_PADRAO.
    const TDCColumn* value = table->Columns()->FindByName(QStringLiteral("valor"));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->DomainInfo(), nullptr);
    EXPECT_EQ(Std(value->DomainInfo()->Mask), "###,###,##0.00000");
    // An unknown table gives null rather than an error.
    EXPECT_EQ(other.GetTable(QStringLiteral("NAO_EXISTE")), nullptr);

    QStringList names;
    m_manager.SaveObject(otTable, QStringLiteral("TST_ALFA"), PriceTableXml(QStringLiteral("TST_ALFA")), 0, 0);
    // The domains row is saved as well, but GetTableNames lists only table objects in name order,
    // while ListObjectNames for domains gives DOMAINS.
    m_manager.SaveDomains();
    other.GetTableNames(names);
    EXPECT_EQ(names, QStringList({QStringLiteral("TST_ALFA"), QStringLiteral("TST_PRECO")}));
    EXPECT_EQ(Std(other.ListObjectNames(otDomains)), "DOMAINS");
    // The application's connection is not closed by the listing.
    EXPECT_TRUE(m_db.Connection()->Connected());
}

TEST_F(DictionaryDb, GetTableReadsTheDatabaseOnceUnlessReloaded)
{
    m_manager.SaveObject(otTable, QStringLiteral("TST_PRECO"), PriceTableXml(QStringLiteral("TST_PRECO")), 0, 0);
    // Tracing starts after the save, so only the queries made by GetTable are counted.
    GetTracer()->Clear();
    GetTracer()->Active = true;
    TDCTable* first = m_manager.GetTable(QStringLiteral("TST_PRECO"));
    // The second call, in lower case, is answered from the cache with the same object and no
    // further query.
    TDCTable* second = m_manager.GetTable(QStringLiteral("tst_preco"));
    EXPECT_EQ(DictionaryQueries(), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);

    m_manager.SaveObject(otTable, QStringLiteral("TST_PRECO"), PriceTableXml(QStringLiteral("TST_PRECO"), QStringLiteral("Nova")), 0, 0);
    GetTracer()->Clear();
    // Without reload, the cached description stays Preços despite the newer save.
    EXPECT_EQ(Std(m_manager.GetTable(QStringLiteral("TST_PRECO"))->Description), "Preços");
    // Passing true reads the row again in one query and updates the cached object in place, now at
    // version 2.
    TDCTable* reloaded = m_manager.GetTable(QStringLiteral("TST_PRECO"), true);
    EXPECT_EQ(DictionaryQueries(), 1);
    EXPECT_EQ(reloaded, first);
    EXPECT_EQ(Std(reloaded->Description), "Nova");
    EXPECT_EQ(reloaded->Version, 2);
    GetTracer()->Active = false;
}

// The save joins the caller's transaction and leaves its end to the caller.
TEST_F(DictionaryDb, SaveObjectInsideTheCallersTransaction)
{
    // Each pass saves inside the caller's open transaction, and the save must leave that
    // transaction open.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const QString name = commit ? QStringLiteral("TST_COMMIT") : QStringLiteral("TST_ROLLBACK");
        TKxConnection* connection = m_db.Connection();
        connection->StartTransaction();
        EXPECT_EQ(m_manager.SaveObject(otTable, name, PriceTableXml(name), 0, 0), 1);
        EXPECT_TRUE(connection->InTransaction());
        // Seen inside the transaction, not yet from another workstation.
        int version = 0;
        QString xml;
        EXPECT_TRUE(m_manager.LoadObject(otTable, name, version, xml));
        // A new connection sees no row until the commit, and after a rollback the object is gone
        // for this manager too.
        EXPECT_EQ(StoredRows(m_db.NewConnection(), name), 0);
        if (commit)
            connection->Commit();
        else
            connection->Rollback();
        EXPECT_EQ(StoredRows(m_db.NewConnection(), name), commit ? 1 : 0);
        EXPECT_EQ(m_manager.LoadObject(otTable, name, version, xml), commit);
    }
}

TEST_F(DictionaryDb, SaveObjectWithoutTransactionCommitsItsOwn)
{
    // With no transaction open, the save commits its own, leaves none open, and the row is visible
    // from another connection.
    m_manager.SaveObject(otTable, QStringLiteral("TST_PRECO"), PriceTableXml(QStringLiteral("TST_PRECO")), 0, 0);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(StoredRows(m_db.NewConnection(), QStringLiteral("TST_PRECO")), 1);
}

TEST_F(DictionaryDb, DependentRelationsComeFromTheServersConstraints)
{
    // TST_MESTRE is referenced by TST_ITEM through a one-column key with cascade, and by TST_COPIA
    // through a two-column key matching the unique constraint; TST_SOLTA references nothing.
    m_db.Execute({
        QStringLiteral("CREATE TABLE TST_MESTRE (PK_TST_MESTRE INTEGER NOT NULL, SERIE INTEGER NOT NULL, "
                       "CONSTRAINT PK_TST_MESTRE PRIMARY KEY (PK_TST_MESTRE), "
                       "CONSTRAINT UQ_TST_MESTRE UNIQUE (SERIE, PK_TST_MESTRE))"),
        QStringLiteral("CREATE TABLE TST_ITEM (PK_TST_ITEM INTEGER NOT NULL PRIMARY KEY, FK_TST_MESTRE INTEGER, "
                       "CONSTRAINT FK_TST_ITEM_MESTRE FOREIGN KEY (FK_TST_MESTRE) REFERENCES TST_MESTRE (PK_TST_MESTRE) "
                       "ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE TST_COPIA (PK_TST_COPIA INTEGER NOT NULL PRIMARY KEY, SERIE INTEGER, "
                       "ORIGEM INTEGER, CONSTRAINT FK_TST_COPIA_MESTRE FOREIGN KEY (SERIE, ORIGEM) "
                       "REFERENCES TST_MESTRE (SERIE, PK_TST_MESTRE))"),
        QStringLiteral("CREATE TABLE TST_SOLTA (PK_TST_SOLTA INTEGER NOT NULL PRIMARY KEY)"),
    });
    TDCTable* table = m_manager.Tables()->AddItem();
    // The lower-case name still matches the server's upper-case constraint data.
    table->TableName = QStringLiteral("tst_mestre");

    TDCRelationList* relations = table->GetDependentRelations();
    // Both relations are expected in the order below, with the columns of multi-column keys joined
    // by a comma and a space.
    ASSERT_EQ(relations->Count(), 2);
    const struct {
        const char* name;
        const char* masterTable;
        const char* masterColumn;
        const char* referencedColumn;
        bool cascade;
    } expected[] = {
        {"FK_TST_COPIA_MESTRE", "TST_COPIA", "SERIE, ORIGEM", "SERIE, PK_TST_MESTRE", false},
        {"FK_TST_ITEM_MESTRE", "TST_ITEM", "FK_TST_MESTRE", "PK_TST_MESTRE", true},
    };
    for (int i = 0; i < 2; ++i) {
        const TDCRelation* relation = relations->Item(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(Std(relation->Relation_Name), expected[i].name);
        EXPECT_EQ(Std(relation->Master_Table), expected[i].masterTable);
        EXPECT_EQ(Std(relation->Master_Column), expected[i].masterColumn);
        EXPECT_EQ(Std(relation->Referenced_Table), "TST_MESTRE");
        EXPECT_EQ(Std(relation->Referenced_Column), expected[i].referencedColumn);
        EXPECT_EQ(relation->DeleteCascade, expected[i].cascade);
        EXPECT_FALSE(relation->IsVirtual);
    }
    // Read once per object.
    m_db.Execute({QStringLiteral("DROP TABLE TST_COPIA")});
    EXPECT_EQ(table->GetDependentRelations()->Count(), 2);

    // A table that nothing references gets an empty list, not null.
    TDCTable* alone = m_manager.Tables()->AddItem();
    alone->TableName = QStringLiteral("TST_SOLTA");
    EXPECT_EQ(alone->GetDependentRelations()->Count(), 0);
}

TEST_F(DictionaryDb, OwnConnectionCreatesAMissingDictionaryTable)
{
    // With the table dropped, a manager on its own connection must create it again when activated.
    m_db.Execute({QStringLiteral("DROP TABLE DicMetaData")});
    TDCMetaManager manager;
    manager.Connection()->SetDataBase(m_db.Path());
    manager.Connection()->SetUserName(QStringLiteral("SYSDBA"));
    // The manager's connection is its own, not the default one.
    EXPECT_NE(TKxConnection::GetDefault(), manager.Connection());
    manager.SetActive(true);
    EXPECT_TRUE(manager.Active());
    // Activation loads the 12 built-in domains.
    EXPECT_EQ(manager.Domains()->Count(), 12);

    EXPECT_EQ(manager.SaveObject(otTable, QStringLiteral("TST_PRECO"), PriceTableXml(QStringLiteral("TST_PRECO")), 0, 0), 1);
    EXPECT_EQ(StoredRows(m_db.Connection(), QStringLiteral("TST_PRECO")), 1);
}

TEST_F(DictionaryDb, FailedOpenLeavesTheManagerInactive)
{
    TDCMetaManager manager;
    // A database path that does not exist makes activation throw, and the manager stays inactive.
    manager.Connection()->SetDataBase(m_db.Path() + QStringLiteral(".nao-existe"));
    manager.Connection()->SetUserName(QStringLiteral("SYSDBA"));
    EXPECT_THROW(manager.SetActive(true), EKxError);
    EXPECT_FALSE(manager.Active());
}

// The program-wide manager hands the masks of the columns' domains to the data sets.
class DictionaryMasks : public DictionaryDb {
protected:
    void SetUp() override
    {
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_PRECO (PK_TST_PRECO INTEGER NOT NULL PRIMARY KEY, "
                           "VALOR DOUBLE PRECISION, NOME VARCHAR(20), QTD DOUBLE PRECISION)"),
            QStringLiteral("INSERT INTO TST_PRECO VALUES (1, 1.234567, 'A', 2.3456789)"),
            QStringLiteral("CREATE TABLE TST_SEM_DICIONARIO (PK_TST_SEM_DICIONARIO INTEGER NOT NULL PRIMARY KEY, "
                           "VALOR DOUBLE PRECISION)"),
            QStringLiteral("INSERT INTO TST_SEM_DICIONARIO VALUES (1, 1.234567)"),
        });
        // The program-wide manager works on the test connection and gets TST_PRECO saved, while
        // TST_SEM_DICIONARIO gets no dictionary entry.
        m_global = GetMetaManager();
        m_global->SetConnection(m_db.Connection());
        m_global->SetUseAppConnection(true);
        m_global->LoadDomains();
        m_global->SaveObject(otTable, QStringLiteral("TST_PRECO"), PriceTableXml(QStringLiteral("TST_PRECO")), 0, 0);
    }
    void TearDown() override { FreeMetaManager(); }

    TDCMetaManager* m_global = nullptr;
};

TEST_F(DictionaryMasks, DataSetRoundsByTheColumnsDomain)
{
    // Both built-in masks carry five decimals.
    EXPECT_EQ(Std(ValueMask()), "###,###,##0.00000");
    EXPECT_EQ(Std(QuantityMask()), "###,###,##0.00000");

    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_PRECO")));
    query->Open();
    // VALOR 1.234567 rounded to the mask's five decimals gives 1.23457.
    EXPECT_DOUBLE_EQ(query->GetFloatRounded(QStringLiteral("VALOR")), 1.23457);
    // A column the dictionary does not describe keeps its value.
    EXPECT_DOUBLE_EQ(query->GetFloatRounded(QStringLiteral("QTD")), 2.3456789);
    query->Edit();
    // Writing rounds as well, so 9.8765432 is stored as 9.87654.
    query->SetFloatRounded(QStringLiteral("VALOR"), 9.8765432);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 9.87654);
    query->Cancel();

    std::unique_ptr<TKxDataSet> other(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_SEM_DICIONARIO")));
    other->Open();
    // A value in a table without a dictionary entry comes back unrounded.
    EXPECT_DOUBLE_EQ(other->GetFloatRounded(QStringLiteral("VALOR")), 1.234567);
}

TEST_F(DictionaryMasks, StoredDomainsChangeTheMasks)
{
    TDCDomain* money = m_global->Domains()->FindByName(QStringLiteral("VALOR_PADRAO"));
    money->Mask = QStringLiteral("#,##0.00");
    money->Decimals = 2;
    // Saving and then loading makes the new two-decimal mask take effect, so 1.234567 reads as
    // 1.23.
    m_global->SaveDomains();
    m_global->LoadDomains();
    EXPECT_EQ(Std(ValueMask()), "#,##0.00");
    EXPECT_EQ(Std(m_global->Domains()->MaskValor), "#,##0.00");

    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_PRECO")));
    query->Open();
    EXPECT_DOUBLE_EQ(query->GetFloatRounded(QStringLiteral("VALOR")), 1.23);
}

TEST_F(DictionaryMasks, TablesMissingFromTheDictionaryAreAskedOnce)
{
    GetTracer()->Clear();
    GetTracer()->Active = true;
    std::unique_ptr<TKxDataSet> other(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_SEM_DICIONARIO")));
    other->Open();
    for (int i = 0; i < 3; ++i)
        other->GetFloatRounded(QStringLiteral("VALOR"));
    // Three reads of the undescribed column cause only one dictionary query, so the miss is
    // remembered.
    EXPECT_EQ(DictionaryQueries(), 1);

    // Once stored, the table is found.
    TDCTable table;
    table.LoadFromXML(PriceTableXml(QStringLiteral("TST_SEM_DICIONARIO")));
    m_global->SaveObject(otTable, QStringLiteral("TST_SEM_DICIONARIO"), table.SaveToXML(), 0, 0);
    // Once the entry is stored, the remembered miss no longer applies, and the next read rounds to
    // 1.23457.
    EXPECT_DOUBLE_EQ(other->GetFloatRounded(QStringLiteral("VALOR")), 1.23457);
    GetTracer()->Active = false;
}

} // namespace
