/*
 * Exercises TKxDataSet against a test database through TKxTestDatabase. Small helpers run raw
 * statements inside a connection's RunInTransaction. The DataSetDb fixture creates an order table
 * and an item table whose FK references the order key, and Elsewhere plays a second workstation on
 * its own connection. The tests cover open and field description, binding by name, defaults of new
 * rows, master/detail linking, how ApplyChanges writes and orders the change log and merges it
 * only when a transaction commits, and how stale rows and server refusals are reported.
 * Parameterized suites run one body over tables of concurrency, memo and refusal cases.
 */
#include "kxdataset.h"

#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TKxFieldDef MakeDef(const QString& name, TFieldType type, int size = 0, int precision = 0)
{
    TKxFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Precision = precision;
    return def;
}

// Binds params by position to the ? placeholders in order and runs the statement once, inside the
// transaction that RunInTransaction hands to the callback.
void Exec(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection->Database(), transaction);
        statement.Prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            statement.SetParam(i, params[i]);
        statement.Execute();
    });
}

// Returns the first column of the first row, or an invalid QVariant when the statement gives no
// row. The cursor is closed before the callback returns.
QVariant Scalar(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    QVariant result;
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection->Database(), transaction);
        statement.Prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            statement.SetParam(i, params[i]);
        statement.Execute();
        if (statement.Fetch())
            result = statement.Value(0);
        statement.CloseCursor();
    });
    return result;
}

// With no row, the invalid QVariant converts to 0.
int Count(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    return Scalar(connection, sql, params).toInt();
}

// An order with items: the item's FK_TST_PEDIDO links it to the order's PK_TST_PEDIDO.
class DataSetDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TST_ITEM.FK_TST_PEDIDO references TST_PEDIDO, so an order that still has items cannot be
        // deleted. The foreign-key and delete-order tests depend on this.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_PEDIDO (PK_TST_PEDIDO INTEGER NOT NULL PRIMARY KEY, "
                           "NOME VARCHAR(40), VALOR NUMERIC(15,2), QTD INTEGER, FK_CLIFOR INTEGER, "
                           "FK_UF VARCHAR(2), OBS VARCHAR(40), EMISSAO DATE)"),
            QStringLiteral("CREATE TABLE TST_ITEM (PK_TST_ITEM INTEGER NOT NULL PRIMARY KEY, "
                           "FK_TST_PEDIDO INTEGER NOT NULL REFERENCES TST_PEDIDO (PK_TST_PEDIDO), "
                           "PRODUTO VARCHAR(40), QTD NUMERIC(15,3))"),
        });
    }

    TKxConnection* Db() const { return m_db.Connection(); }

    void SeedOrder(int key, const QString& nome, const QVariant& obs = QVariant())
    {
        // VALOR and QTD are always 10.5 and 1. OBS stays null unless obs is given.
        Exec(Db(), QStringLiteral("INSERT INTO TST_PEDIDO (PK_TST_PEDIDO, NOME, VALOR, QTD, OBS) VALUES (?, ?, 10.5, 1, ?)"),
             {key, nome, obs});
    }
    void SeedItem(int key, int order, const QString& produto)
    {
        Exec(Db(), QStringLiteral("INSERT INTO TST_ITEM (PK_TST_ITEM, FK_TST_PEDIDO, PRODUTO, QTD) VALUES (?, ?, ?, 1)"),
             {key, order, produto});
    }

    std::unique_ptr<TKxDataSet> Query(const QString& sql, const QString& name)
    {
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(sql));
        // The name appears in trace lines and at the start of every error message the tests match.
        q->Name = name;
        return q;
    }

    // Runs `work` on another workstation's connection and commits.
    void Elsewhere(const QString& sql, const QVariantList& params = {})
    {
        // The second connection is made on the first call only, so every Elsewhere in one test
        // shares it.
        if (!m_other)
            m_other = m_db.NewConnection();
        Exec(m_other, sql, params);
    }

    TKxTestDatabase m_db;
    // Null until Elsewhere first needs another connection.
    TKxConnection* m_other = nullptr;
};

TEST_F(DataSetDb, OpenDescribesFieldsFromTheServer)
{
    SeedOrder(1, QStringLiteral("ANA"));
    auto q = Query(QStringLiteral("select p.pk_tst_pedido, p.nome as apelido, p.valor, p.qtd * 2 as dobro, p.emissao "
                                  "from tst_pedido p"),
                   QStringLiteral("QPEDIDO"));
    q->Open();
    ASSERT_EQ(q->FieldCount(), 5);
    EXPECT_EQ(q->RecordCount(), 1);
    TKxField* apelido = q->FieldByName(QStringLiteral("APELIDO"));
    EXPECT_EQ(apelido->DataType(), ftString);
    EXPECT_EQ(apelido->Size(), 40);
    // The alias APELIDO still reports the table column it comes from. The computed DOBRO has no
    // origin.
    EXPECT_EQ(apelido->Origin(), QStringLiteral("TST_PEDIDO.NOME"));
    EXPECT_EQ(apelido->AsString(), QStringLiteral("ANA"));
    TKxField* valor = q->FieldByName(QStringLiteral("VALOR"));
    // NUMERIC(15,2) becomes a decimal field whose size is the scale 2, and 10.5 reads as 1050
    // units at scale 2.
    EXPECT_EQ(valor->DataType(), ftBCD);
    EXPECT_EQ(valor->Size(), 2);
    EXPECT_EQ(valor->AsBCD(), TKxDecimal(1050, 2));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("DOBRO"))->Origin().isEmpty());
    EXPECT_EQ(q->FieldByName(QStringLiteral("EMISSAO"))->DataType(), ftDate);
    // The key field is PK_TST_PEDIDO, and KeyValue reads it on the current row.
    EXPECT_EQ(q->PKField(), q->FieldByName(QStringLiteral("PK_TST_PEDIDO")));
    EXPECT_EQ(q->KeyValue().toInt(), 1);
}

TEST_F(DataSetDb, OpenWritesTraceLines)
{
    TKxTracer* tracer = GetTracer();
    // The tracer is shared. It is cleared before and after, and it is active only around Open, so
    // exactly the two lines of this open are caught.
    tracer->Clear();
    tracer->Active = true;
    SeedOrder(1, QStringLiteral("ANA"));
    SeedOrder(2, QStringLiteral("BIA"));
    auto q = Query(QStringLiteral("select nome from tst_pedido"), QStringLiteral("QNOMES"));
    q->Open();
    tracer->Active = false;
    // The logged SQL text is in upper case, and each line ends with the data set's name in angle
    // brackets.
    EXPECT_EQ(tracer->Lines(), (QStringList{QStringLiteral("$TKXDATASET -> Executando SQL [SELECT NOME FROM TST_PEDIDO]   <QNOMES>"),
                                            QStringLiteral("$TKXDATASET -> 2 registros retornados.   <QNOMES>")}));
    tracer->Clear();
}

TEST_F(DataSetDb, ParametersAreBoundByName)
{
    SeedOrder(1, QStringLiteral("São Paulo"));
    SeedOrder(2, QStringLiteral("Rio"));
    // :nome and :Pk are bound with names in other cases below, and the quoted 'São Paulo' is a
    // literal, not a parameter. AND binds tighter than OR, so row 2 matches by nome = 'Rio' and
    // row 1 matches by name and pk = 1, giving 2 rows.
    auto q = Query(QStringLiteral("select * from tst_pedido where nome = :nome or nome = 'São Paulo' and pk_tst_pedido = :Pk"),
                   QStringLiteral("Q"));
    q->SetParamByName(QStringLiteral("NOME"), QStringLiteral("Rio"));
    q->SetParamByName(QStringLiteral("pk"), 1);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
}

// A new record: key from the table's generator, zero in numeric fields, FK_ left null.
TEST_F(DataSetDb, InsertGetsKeyAndDefaults)
{
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    QVector<bool> fillingSeen;
    // Records the filling flag each time QTD changes. Append must change QTD exactly once while
    // filling defaults, and the flag must be cleared afterwards.
    q->FieldByName(QStringLiteral("QTD"))->OnChange = [&](TKxField*) { fillingSeen << q->IsFillingDefaults(); };
    q->Append();
    EXPECT_EQ(fillingSeen, QVector<bool>{true});
    EXPECT_FALSE(q->IsFillingDefaults());
    const QVariant key = q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->Value();
    // A positive key shows that Append filled it from the table's generator.
    EXPECT_GT(key.toLongLong(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("QTD"))->AsInteger(), 0);
    EXPECT_FALSE(q->FieldByName(QStringLiteral("QTD"))->IsNull());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("VALOR"))->IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("NOME"))->IsNull());
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ANA"));
    q->Post();
    q->Append();
    // A second Append draws a new key instead of repeating the first.
    EXPECT_NE(q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->Value(), key);
    q->Cancel();
}

// The rows of one apply that fill different columns each go with their own
// columns (the statement texts are kept by the columns a row fills).
TEST_F(DataSetDb, InsertsOfOneApplyWriteTheColumnsEachRowFills)
{
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    // Each row fills a different set of the three columns. Some leave all three null, and one
    // fills all three, so the inserts of one apply must not share a column list.
    const struct {
        QVariant Nome, Obs, Uf;
    } rows[] = {
        {QStringLiteral("ANA"), QVariant(), QVariant()},
        {QVariant(), QStringLiteral("sem nome"), QStringLiteral("SP")},
        {QStringLiteral("BIA"), QVariant(), QVariant()},
        {QStringLiteral("CAIO"), QStringLiteral("com tudo"), QStringLiteral("RJ")},
    };
    QVariantList keys;
    for (const auto& row : rows) {
        q->Append();
        q->FieldByName(QStringLiteral("NOME"))->SetValue(row.Nome);
        q->FieldByName(QStringLiteral("OBS"))->SetValue(row.Obs);
        q->FieldByName(QStringLiteral("FK_UF"))->SetValue(row.Uf);
        keys << q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->Value();
        q->Post();
    }
    q->ApplyChanges();
    // COALESCE turns a stored null into the marker "<null>", and the value is trimmed before it is
    // compared.
    const auto stored = [&](const char* column, const QVariant& key) {
        return Scalar(Db(),
                      QStringLiteral("SELECT COALESCE(%1, '<null>') FROM TST_PEDIDO WHERE PK_TST_PEDIDO = ?")
                          .arg(QLatin1String(column)),
                      {key})
            .toString()
            .trimmed();
    };
    const auto expected = [](const QVariant& value) {
        return value.isValid() ? value.toString() : QStringLiteral("<null>");
    };
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(stored("NOME", keys[i]), expected(rows[i].Nome)) << i;
        EXPECT_EQ(stored("OBS", keys[i]), expected(rows[i].Obs)) << i;
        EXPECT_EQ(stored("FK_UF", keys[i]), expected(rows[i].Uf)) << i;
    }
}

TEST_F(DataSetDb, EmptyForeignKeysArePostedAsNull)
{
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    q->Append();
    // An FK_ integer of 0 and an FK_ text of blanks are both turned into nulls by Post. QTD, which
    // is not an FK_ field, keeps its 0.
    q->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
    q->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("  "));
    q->FieldByName(QStringLiteral("QTD"))->SetAsInteger(0);
    q->Post();
    EXPECT_TRUE(q->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("FK_UF"))->IsNull());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("QTD"))->IsNull());
    q->ApplyChanges();
    // Checks that the nulls, and not 0 or blanks, reached the database.
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO WHERE FK_CLIFOR IS NULL AND FK_UF IS NULL AND QTD = 0")), 1);

    // Real foreign key values set in a later edit are kept as given.
    q->Edit();
    q->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(7);
    q->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("SP"));
    q->Post();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(), 7);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_UF"))->AsString(), QStringLiteral("SP"));
}

// Without " FROM " there is no table, so no key; an empty text with fields is an in-memory table.
TEST_F(DataSetDb, NoTableNoKey)
{
    // No command text, only field definitions: Open makes an empty in-memory table.
    TKxDataSet q;
    q.SetConnection(Db());
    q.SetRefreshCache(true);
    q.FieldDefs().append(MakeDef(QStringLiteral("PK_MEMORIA"), ftInteger));
    q.FieldDefs().append(MakeDef(QStringLiteral("VALOR"), ftFloat));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    ASSERT_NE(q.PKField(), nullptr);
    q.Append();
    // PK_MEMORIA is still found as the key, but with no table Append leaves it null instead of
    // drawing from a generator. The float VALOR still starts at 0.
    EXPECT_TRUE(q.PKField()->IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 0.0);
    q.Post();
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(DataSetDb, InsertMasterAndDetailsThenApply)
{
    auto master = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    // The detail's :pk_tst_pedido parameter is named after the master's key field.
    auto detail = Query(QStringLiteral("select * from tst_item where fk_tst_pedido = :pk_tst_pedido"), QStringLiteral("QITEM"));
    detail->SetMasterTable(master.get());
    master->Open();
    master->Append();
    master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("PEDIDO NOVO"));
    master->Post();
    const QVariant key = master->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->Value();

    detail->Open();
    // Opening the detail registers it with its master. GetDetail returns nullptr past the last
    // one, and closing the detail removes it again.
    EXPECT_EQ(master->DetailCount(), 1);
    EXPECT_EQ(master->GetDetail(0), detail.get());
    EXPECT_EQ(master->GetDetail(1), nullptr);
    EXPECT_EQ(detail->LinkField(), detail->FieldByName(QStringLiteral("FK_TST_PEDIDO")));
    for (const char* produto : {"PARAFUSO", "PORCA"}) {
        detail->Append();
        // Append on the detail copies the master's current key into the link field.
        EXPECT_EQ(detail->FieldByName(QStringLiteral("FK_TST_PEDIDO"))->Value().toLongLong(), key.toLongLong());
        detail->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QString::fromLatin1(produto));
        detail->Post();
    }
    // Inserts go master first even when details-first is asked: the items need their order.
    master->ApplyChanges(true);
    // One apply on the master also clears the detail's change log.
    EXPECT_EQ(master->ChangeCount(), 0);
    EXPECT_EQ(detail->ChangeCount(), 0);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_ITEM WHERE FK_TST_PEDIDO = ?"), {key}), 2);

    detail->Close();
    EXPECT_EQ(master->DetailCount(), 0);
}

TEST_F(DataSetDb, DetailOpensWithTheMastersKeyAndWithoutLinkGetsNone)
{
    SeedOrder(1, QStringLiteral("A"));
    SeedOrder(2, QStringLiteral("B"));
    SeedItem(10, 1, QStringLiteral("X"));
    SeedItem(20, 2, QStringLiteral("Y"));
    SeedItem(21, 2, QStringLiteral("Z"));
    auto master = Query(QStringLiteral("select * from tst_pedido order by pk_tst_pedido"), QStringLiteral("QPEDIDO"));
    auto detail = Query(QStringLiteral("select * from tst_item where fk_tst_pedido = :pk_tst_pedido"), QStringLiteral("QITEM"));
    detail->SetMasterTable(master.get());
    master->Open();
    // The last order is order 2, which has two items, so the detail opened next reads those two.
    master->Last();
    detail->Open();
    EXPECT_EQ(detail->RecordCount(), 2);

    // A detail without an FK_ field named after the master's key is not linked.
    auto loose = Query(QStringLiteral("select pk_tst_item, produto from tst_item"), QStringLiteral("QSOLTO"));
    loose->SetMasterTable(master.get());
    loose->Open();
    // The detail has no FK_TST_PEDIDO column, so nothing links it. Append then fills its own key
    // from the table's generator.
    EXPECT_EQ(loose->LinkField(), nullptr);
    loose->Append();
    EXPECT_FALSE(loose->FieldByName(QStringLiteral("PK_TST_ITEM"))->IsNull());
    loose->Cancel();
}

TEST_F(DataSetDb, UpdateWritesOnlyChangedColumnsOfItsOwnTable)
{
    SeedOrder(1, QStringLiteral("ANA"));  // OBS null: found with IS NULL
    SeedItem(10, 1, QStringLiteral("X"));
    // Only TST_PEDIDO's columns belong to the data set's own table. PRODUTO comes from the joined
    // table.
    auto q = Query(QStringLiteral("select p.*, i.produto from tst_pedido p join tst_item i on i.fk_tst_pedido = p.pk_tst_pedido"),
                   QStringLiteral("QJUNTO"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("nova obs"));
    q->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QStringLiteral("OUTRO"));
    q->Post();
    q->ApplyChanges();
    EXPECT_EQ(Scalar(Db(), QStringLiteral("SELECT OBS FROM TST_PEDIDO WHERE PK_TST_PEDIDO = 1")).toString(), QStringLiteral("nova obs"));
    // The edited PRODUTO is not written, so the item keeps "X".
    EXPECT_EQ(Scalar(Db(), QStringLiteral("SELECT PRODUTO FROM TST_ITEM WHERE PK_TST_ITEM = 10")).toString(), QStringLiteral("X"));
    EXPECT_EQ(q->ChangeCount(), 0);
}

TEST_F(DataSetDb, DeleteGoesDetailsFirst)
{
    SeedOrder(1, QStringLiteral("A"));
    SeedItem(10, 1, QStringLiteral("X"));
    SeedItem(11, 1, QStringLiteral("Y"));
    auto master = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    auto detail = Query(QStringLiteral("select * from tst_item where fk_tst_pedido = :pk_tst_pedido"), QStringLiteral("QITEM"));
    detail->SetMasterTable(master.get());
    master->Open();
    detail->Open();
    // Empties the detail's rows in memory before the master row is deleted.
    master->EmptyDetails();
    EXPECT_TRUE(detail->IsEmpty());
    master->Delete();
    // false asks for details first. The items' deletes must reach the database before their
    // order's delete, or the foreign key would refuse it.
    master->ApplyChanges(false);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_ITEM")), 0);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 0);
}

// The refusal is translated; the failed apply rolls back and keeps the delete in
// memory, so once the items are gone a second apply succeeds.
TEST_F(DataSetDb, ForeignKeyRefusalThenRetry)
{
    SeedOrder(1, QStringLiteral("A"));
    SeedOrder(2, QStringLiteral("B"));
    SeedItem(10, 2, QStringLiteral("X"));
    auto q = Query(QStringLiteral("select * from tst_pedido order by pk_tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    q->Delete();  // order 1: free
    q->Delete();  // order 2: still has an item
    try {
        q->ApplyChanges();
        FAIL() << "apply should fail";
    } catch (const EKxError& e) {
        // The message is the name, a Portuguese in-use sentence, two CR LFs, then "[Query: name |
        // Erro: " with the server's text, closed by "]" and CR LF.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("QPEDIDO Registro já está em uso não é possível exclui-lo!\r\n\r\n[Query: QPEDIDO | Erro: ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("]\r\n")));
    }
    // Both deletes are still pending after the failed apply.
    EXPECT_EQ(q->ChangeCount(), 2);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 2);  // the first delete rolled back too

    // Once the other workstation removes the blocking item, the same pending deletes go through.
    Elsewhere(QStringLiteral("DELETE FROM TST_ITEM"));
    q->ApplyChanges();
    EXPECT_EQ(q->ChangeCount(), 0);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 0);
}

// One row of the table of concurrent changes.
struct ConcurrentCase {
    const char* Name;
    // The statement run on the other connection after our edit is posted.
    const char* Elsewhere;  // committed by another workstation after we read
    // Whether our apply must be refused as stale.
    bool Fails;
};

// Lets gtest print the case by its name.
void PrintTo(const ConcurrentCase& c, std::ostream* os)
{
    *os << c.Name;
}

class DataSetConcurrent : public DataSetDb, public ::testing::WithParamInterface<ConcurrentCase> {};

// Our edit changes NOME: another user's change to NOME is caught, to any other column is not.
TEST_P(DataSetConcurrent, StaleEdit)
{
    SeedOrder(1, QStringLiteral("ANA"), QStringLiteral("obs"));
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("NOSSO"));
    q->Post();
    // The other change lands after our read and post but before our apply.
    Elsewhere(QString::fromLatin1(GetParam().Elsewhere));
    if (GetParam().Fails) {
        try {
            q->ApplyChanges();
            FAIL() << "stale edit applied";
        } catch (const EKxError& e) {
            // The stale-update message names the query and ends with a "Contexto" part that begins
            // with the UPDATE text.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("QPEDIDO Query: QPEDIDO | Erro: Registro não encontrado ou alterado por outro usuário.| Contexto: UPDATE TST_PEDIDO")))
                << e.Message().toStdString();
        }
        // The refused edit stays pending in the change log.
        EXPECT_EQ(q->ChangeCount(), 1);
    } else {
        q->ApplyChanges();
        EXPECT_EQ(Scalar(Db(), QStringLiteral("SELECT NOME FROM TST_PEDIDO")).toString(), QStringLiteral("NOSSO"));
    }
}

// NOME changed elsewhere to another value or to null is caught. Changes to OBS and VALOR alone are
// not a conflict for an edit of NOME.
const ConcurrentCase kConcurrentCases[] = {
    {"SameColumn", "UPDATE TST_PEDIDO SET NOME = 'DELES'", true},
    {"SameColumnToNull", "UPDATE TST_PEDIDO SET NOME = NULL", true},
    {"OtherColumn", "UPDATE TST_PEDIDO SET OBS = 'outra', VALOR = 99", false},
};
// The case name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, DataSetConcurrent, ::testing::ValuesIn(kConcurrentCases),
                         [](const ::testing::TestParamInfo<ConcurrentCase>& info) { return std::string(info.param.Name); });

// The row is already gone before our delete is applied. The apply does not fail and the delete
// leaves the log.
TEST_F(DataSetDb, DeleteOfRowRemovedElsewhereIsNoError)
{
    SeedOrder(1, QStringLiteral("ANA"));
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    Elsewhere(QStringLiteral("DELETE FROM TST_PEDIDO"));
    q->Delete();
    q->ApplyChanges();
    EXPECT_EQ(q->ChangeCount(), 0);
}

// A delete that finds the row changed is not reported as done.
TEST_F(DataSetDb, DeleteOfRowChangedElsewhereFails)
{
    // Here the row still exists but its VALOR changed, so the delete is refused, the row stays in
    // the table and the delete stays pending.
    SeedOrder(1, QStringLiteral("ANA"));
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    Elsewhere(QStringLiteral("UPDATE TST_PEDIDO SET VALOR = 20"));
    q->Delete();
    EXPECT_THROW(q->ApplyChanges(), EKxError);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 1);
    EXPECT_EQ(q->ChangeCount(), 1);
}

// Inside the caller's transaction the change log is merged only when it commits.
TEST_F(DataSetDb, ExplicitTransactionMergesOnCommitOnly)
{
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    q->Append();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ANA"));
    q->Post();

    Db()->StartTransaction();
    // Inside a transaction the caller started, ApplyChanges writes but leaves its change pending.
    q->ApplyChanges();
    EXPECT_EQ(q->ChangeCount(), 1);
    // After the rollback the insert is still pending and the table holds no row.
    Db()->Rollback();
    EXPECT_EQ(q->ChangeCount(), 1);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 0);

    {
        // On Commit, the scope object's transaction makes the apply's changes final and clears the
        // log.
        TKxTransacao tx(Db());
        q->ApplyChanges();
        tx.Commit();
    }
    EXPECT_EQ(q->ChangeCount(), 0);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 1);
}

// Applying again inside the same transaction writes each change once: an
// inserted row edited afterwards goes as an update, deleted as a delete, and
// a rollback leaves every change pending for the next try.
TEST_F(DataSetDb, SecondApplyInOneTransactionWritesOnlyWhatChangedSince)
{
    SeedOrder(1, QStringLiteral("UM"));
    auto q = Query(QStringLiteral("select * from tst_pedido order by pk_tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("UM EDITADO"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->SetAsInteger(2);
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("DOIS"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->SetAsInteger(3);
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("TRES"));
    q->Post();

    // Lists the names joined by "|" in key order.
    const QString nomes = QStringLiteral("SELECT LIST(NOME, '|') FROM (SELECT NOME FROM TST_PEDIDO ORDER BY PK_TST_PEDIDO)");
    {
        TKxTransacao tx(Db());
        q->ApplyChanges();
        // If the second apply wrote the inserts of keys 2 and 3 again, the primary key would
        // refuse them.
        q->ApplyChanges();  // nothing changed: nothing written twice
        ASSERT_TRUE(q->Locate(QStringLiteral("PK_TST_PEDIDO"), 2));
        q->Edit();
        q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("DOIS EDITADO"));
        q->Post();
        ASSERT_TRUE(q->Locate(QStringLiteral("PK_TST_PEDIDO"), 3));
        // Row 3 was inserted by the first apply of this same transaction, so this delete must be
        // written as a delete.
        q->Delete();
        q->ApplyChanges();
        tx.Commit();
    }
    // Key 2's later edit and key 3's removal both reached the table.
    EXPECT_EQ(Scalar(Db(), nomes).toString(), QStringLiteral("UM EDITADO|DOIS EDITADO"));
    EXPECT_EQ(q->ChangeCount(), 0);

    // Rolled back after two applies: the next transaction writes it all.
    q->Append();
    q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->SetAsInteger(4);
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("QUATRO"));
    q->Post();
    Db()->StartTransaction();
    // Two applies in one transaction: first the insert of key 4, then its edit. Both are undone by
    // the rollback below.
    q->ApplyChanges();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("QUATRO EDITADO"));
    q->Post();
    q->ApplyChanges();
    Db()->Rollback();
    // Only rows 1 and 2 remain after the rollback.
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 2);
    {
        TKxTransacao tx(Db());
        // The new transaction must send key 4 as an insert with the edited name, not as an update
        // of a row that does not exist.
        q->ApplyChanges();
        tx.Commit();
    }
    EXPECT_EQ(Scalar(Db(), nomes).toString(), QStringLiteral("UM EDITADO|DOIS EDITADO|QUATRO EDITADO"));

    // A row inserted, written and deleted in a transaction that rolls back
    // never existed.
    q->Append();
    q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->SetAsInteger(5);
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("CINCO"));
    q->Post();
    Db()->StartTransaction();
    // Key 5 is inserted and then deleted across two applies in a transaction that rolls back.
    q->ApplyChanges();
    q->Delete();
    q->ApplyChanges();
    Db()->Rollback();
    // Nothing is left pending, and memory holds keys 1, 2 and 4.
    EXPECT_EQ(q->ChangeCount(), 0);
    EXPECT_EQ(q->RecordCount(), 3);
}

// --- memos between two workstations

const char* const kStaleUpdate = "Registro não encontrado ou alterado por outro usuário.";
// Expected text when a delete finds its row changed elsewhere.
const char* const kStaleDelete = "Registro alterado por outro usuário; a exclusão não foi feita.";

// A note with a memo and a picture, read by us while another workstation works
// on the same row; and a table without a key, whose rows are found by all
// their values.
class DataSetMemo : public DataSetDb {
protected:
    void SetUp() override
    {
        DataSetDb::SetUp();
        // TST_RECADO has no primary key. TST_ANOTACAO's row 1 gets a text memo and a two-byte
        // picture.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_ANOTACAO (PK_TST_ANOTACAO INTEGER NOT NULL PRIMARY KEY, "
                           "NOME VARCHAR(40), TEXTO BLOB SUB_TYPE TEXT, FOTO BLOB SUB_TYPE BINARY)"),
            QStringLiteral("CREATE TABLE TST_RECADO (CODIGO INTEGER, TEXTO BLOB SUB_TYPE TEXT)"),
        });
        // The memo and the picture are bound as parameters, not written as literals.
        Exec(Db(), QStringLiteral("INSERT INTO TST_ANOTACAO VALUES (1, 'ANA', ?, ?)"),
             {QStringLiteral("texto original"), QByteArray("\x01\x02", 2)});
        Exec(Db(), QStringLiteral("INSERT INTO TST_RECADO VALUES (1, 'recado original')"));
    }

    // Reads one column of row 1 straight from the database.
    QVariant Stored(const QString& column)
    {
        return Scalar(Db(), QStringLiteral("SELECT %1 FROM TST_ANOTACAO WHERE PK_TST_ANOTACAO = 1").arg(column));
    }

    // Expects the apply refused with `message` and our change still in memory
    // to be looked at again.
    void ExpectRefused(TKxDataSet* q, const char* message)
    {
        // ADD_FAILURE instead of FAIL lets the ChangeCount check still run when the apply goes
        // through.
        try {
            q->ApplyChanges();
            ADD_FAILURE() << "the other user's change was overwritten";
        } catch (const EKxError& e) {
            // Expects the prefix "name Query: name | Erro: " followed by the message.
            EXPECT_TRUE(e.Message().startsWith(q->Name + QLatin1String(" Query: ") + q->Name +
                                               QLatin1String(" | Erro: ") + QString::fromUtf8(message)))
                << e.Message().toStdString();
        }
        EXPECT_EQ(q->ChangeCount(), 1);
    }
};

// What our side does to row 1 before the other workstation acts.
enum TMemoAction { EditTexto, EditNome, EditFoto, DeleteRow };

struct MemoCase {
    const char* Name;
    TMemoAction Action;
    const char* Elsewhere;  // committed by another workstation after we read
    // Whether our apply must be refused.
    bool Refused;
};

void PrintTo(const MemoCase& c, std::ostream* os)
{
    *os << c.Name;
}

class DataSetMemoConcurrent : public DataSetMemo, public ::testing::WithParamInterface<MemoCase> {};

// A memo changed meanwhile is caught like any other column, on an edit and on
// a delete; a change to a column we did not touch is no conflict.
TEST_P(DataSetMemoConcurrent, StaleMemoIsCaught)
{
    const MemoCase& c = GetParam();
    auto q = Query(QStringLiteral("select * from tst_anotacao"), QStringLiteral("QANOTACAO"));
    q->Open();
    if (c.Action == DeleteRow) {
        q->Delete();
    } else {
        q->Edit();
        if (c.Action == EditTexto)
            q->FieldByName(QStringLiteral("TEXTO"))->SetAsString(QStringLiteral("nosso texto"));
        else if (c.Action == EditNome)
            q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("NOSSO"));
        else
            q->FieldByName(QStringLiteral("FOTO"))->SetAsBytes(QByteArray("\x07", 1));
        q->Post();
    }
    // A null Elsewhere means no other workstation touches the row.
    if (c.Elsewhere)
        Elsewhere(QString::fromLatin1(c.Elsewhere));
    // Taken after the other change and before our apply, so a refused apply can be shown to have
    // left both blobs as they were.
    const QVariant textoBefore = Stored(QStringLiteral("TEXTO"));
    const QVariant fotoBefore = Stored(QStringLiteral("FOTO"));

    if (c.Refused) {
        ExpectRefused(q.get(), c.Action == DeleteRow ? kStaleDelete : kStaleUpdate);
        EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_ANOTACAO")), 1);
        EXPECT_EQ(Stored(QStringLiteral("TEXTO")), textoBefore);
        EXPECT_EQ(Stored(QStringLiteral("FOTO")), fotoBefore);
        return;
    }
    q->ApplyChanges();
    EXPECT_EQ(q->ChangeCount(), 0);
    switch (c.Action) {
    case EditTexto:
        EXPECT_EQ(Stored(QStringLiteral("TEXTO")).toString(), QStringLiteral("nosso texto"));
        break;
    case EditNome:
        EXPECT_EQ(Stored(QStringLiteral("NOME")).toString(), QStringLiteral("NOSSO"));
        EXPECT_EQ(Stored(QStringLiteral("TEXTO")), textoBefore);  // their memo stays
        break;
    case EditFoto:
        EXPECT_EQ(Stored(QStringLiteral("FOTO")).toByteArray(), QByteArray("\x07", 1));
        break;
    case DeleteRow:
        EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_ANOTACAO")), 0);
        break;
    }
}

// Changing, clearing or lengthening the memo, or changing the picture, is a conflict for an edit
// of that column and for a delete. A change to another column, or no change at all, is none.
const MemoCase kMemoCases[] = {
    {"MemoChangedElsewhere", EditTexto, "UPDATE TST_ANOTACAO SET TEXTO = 'texto deles'", true},
    {"MemoClearedElsewhere", EditTexto, "UPDATE TST_ANOTACAO SET TEXTO = NULL", true},
    {"MemoLengthenedElsewhere", EditTexto, "UPDATE TST_ANOTACAO SET TEXTO = TEXTO || ' e mais'", true},
    {"PictureChangedElsewhere", EditFoto, "UPDATE TST_ANOTACAO SET FOTO = x'0303'", true},
    {"DeleteOfARowWhoseMemoChanged", DeleteRow, "UPDATE TST_ANOTACAO SET TEXTO = 'texto deles'", true},
    {"DeleteOfARowWhosePictureChanged", DeleteRow, "UPDATE TST_ANOTACAO SET FOTO = NULL", true},
    {"MemoUntouchedElsewhere", EditTexto, "UPDATE TST_ANOTACAO SET NOME = 'DELES'", false},
    {"OurNameTheirMemo", EditNome, "UPDATE TST_ANOTACAO SET TEXTO = 'texto deles'", false},
    {"PictureWrittenBack", EditFoto, nullptr, false},
    {"DeleteOfAnUnchangedRow", DeleteRow, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, DataSetMemoConcurrent, ::testing::ValuesIn(kMemoCases),
                         [](const ::testing::TestParamInfo<MemoCase>& info) { return std::string(info.param.Name); });

// Memos longer than one blob segment are compared whole: a change at the very
// end is caught, and an unchanged long memo gives no false conflict.
TEST_F(DataSetMemo, LongMemoIsComparedWhole)
{
    // 70000 characters plus "ção", well past one blob segment.
    const QString longText = QString(70000, QLatin1Char('m')) + QStringLiteral("ção");
    Exec(Db(), QStringLiteral("UPDATE TST_ANOTACAO SET TEXTO = ?"), {longText});
    auto q = Query(QStringLiteral("select * from tst_anotacao"), QStringLiteral("QANOTACAO"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("TEXTO"))->SetAsString(longText + QStringLiteral(" nosso"));
    q->Post();
    // Only the last character changes, from "o" to "x", so the difference sits at the very end.
    Elsewhere(QStringLiteral("UPDATE TST_ANOTACAO SET TEXTO = ?"), {longText.left(longText.size() - 1) + QLatin1Char('x')});
    ExpectRefused(q.get(), kStaleUpdate);

    // Reopening reads the other workstation's text, so the next edit starts from the stored value
    // and goes through.
    q->Close();
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("TEXTO"))->SetAsString(QStringLiteral("curto"));
    q->Post();
    q->ApplyChanges();
    EXPECT_EQ(Stored(QStringLiteral("TEXTO")).toString(), QStringLiteral("curto"));
}

// Without a key the row is found by all its values, the memo among them.
TEST_F(DataSetMemo, RowWithoutKeyIsFoundByItsMemoToo)
{
    // With no key, the row is found by CODIGO and TEXTO together. The memo changed elsewhere
    // therefore finds no row.
    auto q = Query(QStringLiteral("select * from tst_recado"), QStringLiteral("QRECADO"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("TEXTO"))->SetAsString(QStringLiteral("nosso recado"));
    q->Post();
    Elsewhere(QStringLiteral("UPDATE TST_RECADO SET TEXTO = 'recado deles'"));
    ExpectRefused(q.get(), kStaleUpdate);
    // The refused apply left the other workstation's text in place.
    EXPECT_EQ(Scalar(Db(), QStringLiteral("SELECT TEXTO FROM TST_RECADO")).toString(), QStringLiteral("recado deles"));
}

// --- server refusals during an apply

// Another workstation holds the row; our update waits, and when the other
// commits the server reports the conflict: it reads in Portuguese, keeps its
// codes for a caller that repeats the save, and the repeated save goes through.
TEST_F(DataSetDb, UpdateConflictReadsInPortugueseAndCanBeRepeated)
{
    SeedOrder(1, QStringLiteral("ANA"));
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("NOSSO"));
    q->Post();

    // A third connection updates row 1 and keeps its transaction open, so our update of the same
    // row must wait on it.
    TFbDatabase& other = m_db.NewConnection()->Database();
    TFbTransaction holder(other);
    holder.Start();
    TFbStatement hold(other, holder);
    hold.Prepare(QStringLiteral("UPDATE TST_PEDIDO SET OBS = 'deles' WHERE PK_TST_PEDIDO = 1"));
    hold.Execute();

    // Commits the other workstation's change once our update is seen waiting on it.
    TFbDatabase& watcher = m_db.NewConnection()->Database();
    // Polls the monitoring table every 20 ms until a statement starting with our UPDATE text is
    // counted, then waits 100 ms and commits the holder. After 10 s it commits anyway, so a missed
    // sighting cannot leave the apply blocked.
    std::thread committer([&] {
        QElapsedTimer timer;
        timer.start();
        bool waiting = false;
        while (!waiting && timer.elapsed() < 10000) {
            TFbTransaction look(watcher);
            look.Start(true);
            TFbStatement statement(watcher, look);
            statement.Prepare(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                             "AND MON$SQL_TEXT STARTING WITH 'UPDATE TST_PEDIDO SET NOME'"));
            statement.Execute();
            waiting = statement.Fetch() && statement.Value(0).toInt() > 0;
            statement.CloseCursor();
            look.Commit();
            std::this_thread::sleep_for(std::chrono::milliseconds(waiting ? 100 : 20));
        }
        holder.Commit();
    });
    bool conflict = false;
    QString message;
    try {
        q->ApplyChanges();
    } catch (const EKxDatabaseError& e) {
        conflict = e.IsUpdateConflict();
        message = e.Message();
    } catch (const EKxError& e) {
        message = e.Message();
    }
    // The thread is joined before the checks, so it never outlives holder or watcher.
    committer.join();
    EXPECT_TRUE(conflict) << message.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("QPEDIDO Query: QPEDIDO | Erro: Outro usuário alterou este registro "
                                                  "ao mesmo tempo; a operação não foi feita. Tente novamente.")))
        << message.toStdString();
    // The conflicting update stays pending, so repeating the save can succeed.
    EXPECT_EQ(q->ChangeCount(), 1);

    q->ApplyChanges();
    // The repeat writes our NOME, and the other's OBS stays because only NOME is set.
    EXPECT_EQ(Scalar(Db(), QStringLiteral("SELECT NOME || '/' || OBS FROM TST_PEDIDO")).toString(),
              QStringLiteral("NOSSO/deles"));
}

// One row of the table of refused inserts.
struct RefusalCase {
    const char* Name;
    const char* Sql;       // the data set
    // Set to Value on the appended row. Fields(0) gets Key.
    const char* Field;     // set on an appended row, with the key
    int Key;
    int Value;
    // The Portuguese text expected after the prefix.
    const char* Expected;  // the line's message
    // True for a unique violation, false for a foreign key violation.
    bool Unique;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.Name;
}

class DataSetRefusal : public DataSetDb, public ::testing::WithParamInterface<RefusalCase> {};

// An insert refused by the database says why in Portuguese (not the wording of
// a delete of a row in use), and the server's codes go along with it.
TEST_P(DataSetRefusal, InsertRefusalReadsInPortuguese)
{
    const RefusalCase& c = GetParam();
    SeedOrder(1, QStringLiteral("ANA"));
    auto q = Query(QString::fromLatin1(c.Sql), QStringLiteral("QNOVO"));
    q->Open();
    q->Append();
    // Column 0 is the key in both case queries.
    q->Fields(0)->SetAsInteger(c.Key);
    q->FieldByName(QString::fromLatin1(c.Field))->SetAsInteger(c.Value);
    q->Post();
    try {
        q->ApplyChanges();
        FAIL() << "the database accepted it";
    } catch (const EKxDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("QNOVO Query: QNOVO | Erro: ") + QString::fromUtf8(c.Expected)))
            << e.Message().toStdString();
        // The server's codes stay available: exactly one of the two checks is true.
        EXPECT_EQ(e.IsUniqueViolation(), c.Unique);
        EXPECT_EQ(e.IsForeignKeyViolation(), !c.Unique);
    }
    // The refused insert stays pending.
    EXPECT_EQ(q->ChangeCount(), 1);
}

// Key 1 is already taken by the seeded order, which gives a unique violation. Order 99 does not
// exist, which gives a foreign key violation. Both messages name the column and its value.
const RefusalCase kRefusalCases[] = {
    {"RepeatedKey", "select pk_tst_pedido, qtd from tst_pedido", "QTD", 1, 5,
     "Já existe um registro com este valor, que não pode se repetir (\"PK_TST_PEDIDO\" = 1)", true},
    {"MissingMaster", "select pk_tst_item, fk_tst_pedido from tst_item", "FK_TST_PEDIDO", 10, 99,
     "O código informado não existe no cadastro a que se refere (\"FK_TST_PEDIDO\" = 99)", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, DataSetRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

TEST_F(DataSetDb, ReopenDetailsRereadsWithTheCurrentMasterKey)
{
    SeedOrder(1, QStringLiteral("A"));
    SeedOrder(2, QStringLiteral("B"));
    SeedItem(10, 2, QStringLiteral("X"));
    auto master = Query(QStringLiteral("select * from tst_pedido order by pk_tst_pedido"), QStringLiteral("QPEDIDO"));
    auto detail = Query(QStringLiteral("select * from tst_item where fk_tst_pedido = :pk_tst_pedido"), QStringLiteral("QITEM"));
    detail->SetMasterTable(master.get());
    master->Open();
    detail->Open();
    // Order 1, the first row, has no items.
    EXPECT_TRUE(detail->IsEmpty());
    master->Next();
    // After moving to order 2, ReopenDetails rereads the detail with the new key and keeps it
    // registered.
    master->ReopenDetails();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(master->DetailCount(), 1);
}

} // namespace
