#include "kxdataset.h"

#include "fbstatement.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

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

int Count(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    return Scalar(connection, sql, params).toInt();
}

// An order with items: the item's FK_TST_PEDIDO links it to the order's PK_TST_PEDIDO.
class DataSetDb : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        q->Name = name;
        return q;
    }

    // Runs `work` on another workstation's connection and commits.
    void Elsewhere(const QString& sql, const QVariantList& params = {})
    {
        if (!m_other)
            m_other = m_db.NewConnection();
        Exec(m_other, sql, params);
    }

    TKxTestDatabase m_db;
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
    EXPECT_EQ(apelido->Origin(), QStringLiteral("TST_PEDIDO.NOME"));
    EXPECT_EQ(apelido->AsString(), QStringLiteral("ANA"));
    TKxField* valor = q->FieldByName(QStringLiteral("VALOR"));
    EXPECT_EQ(valor->DataType(), ftBCD);
    EXPECT_EQ(valor->Size(), 2);
    EXPECT_EQ(valor->AsBCD(), TKxDecimal(1050, 2));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("DOBRO"))->Origin().isEmpty());
    EXPECT_EQ(q->FieldByName(QStringLiteral("EMISSAO"))->DataType(), ftDate);
    EXPECT_EQ(q->PKField(), q->FieldByName(QStringLiteral("PK_TST_PEDIDO")));
    EXPECT_EQ(q->KeyValue().toInt(), 1);
}

TEST_F(DataSetDb, OpenWritesTraceLines)
{
    TKxTracer* tracer = GetTracer();
    tracer->Clear();
    tracer->Active = true;
    SeedOrder(1, QStringLiteral("ANA"));
    SeedOrder(2, QStringLiteral("BIA"));
    auto q = Query(QStringLiteral("select nome from tst_pedido"), QStringLiteral("QNOMES"));
    q->Open();
    tracer->Active = false;
    EXPECT_EQ(tracer->Lines(), (QStringList{QStringLiteral("$TKXDATASET -> Executando SQL [SELECT NOME FROM TST_PEDIDO]   <QNOMES>"),
                                            QStringLiteral("$TKXDATASET -> 2 registros retornados.   <QNOMES>")}));
    tracer->Clear();
}

TEST_F(DataSetDb, ParametersAreBoundByName)
{
    SeedOrder(1, QStringLiteral("São Paulo"));
    SeedOrder(2, QStringLiteral("Rio"));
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
    q->FieldByName(QStringLiteral("QTD"))->OnChange = [&](TKxField*) { fillingSeen << q->IsFillingDefaults(); };
    q->Append();
    EXPECT_EQ(fillingSeen, QVector<bool>{true});
    EXPECT_FALSE(q->IsFillingDefaults());
    const QVariant key = q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->Value();
    EXPECT_GT(key.toLongLong(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("QTD"))->AsInteger(), 0);
    EXPECT_FALSE(q->FieldByName(QStringLiteral("QTD"))->IsNull());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("VALOR"))->IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("NOME"))->IsNull());
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ANA"));
    q->Post();
    q->Append();
    EXPECT_NE(q->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->Value(), key);
    q->Cancel();
}

TEST_F(DataSetDb, EmptyForeignKeysArePostedAsNull)
{
    auto q = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    q->Open();
    q->Append();
    q->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
    q->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("  "));
    q->FieldByName(QStringLiteral("QTD"))->SetAsInteger(0);
    q->Post();
    EXPECT_TRUE(q->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("FK_UF"))->IsNull());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("QTD"))->IsNull());
    q->ApplyChanges();
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO WHERE FK_CLIFOR IS NULL AND FK_UF IS NULL AND QTD = 0")), 1);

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
    TKxDataSet q;
    q.SetConnection(Db());
    q.SetRefreshCache(true);
    q.FieldDefs().append(MakeDef(QStringLiteral("PK_MEMORIA"), ftInteger));
    q.FieldDefs().append(MakeDef(QStringLiteral("VALOR"), ftFloat));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    ASSERT_NE(q.PKField(), nullptr);
    q.Append();
    EXPECT_TRUE(q.PKField()->IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 0.0);
    q.Post();
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(DataSetDb, InsertMasterAndDetailsThenApply)
{
    auto master = Query(QStringLiteral("select * from tst_pedido"), QStringLiteral("QPEDIDO"));
    auto detail = Query(QStringLiteral("select * from tst_item where fk_tst_pedido = :pk_tst_pedido"), QStringLiteral("QITEM"));
    detail->SetMasterTable(master.get());
    master->Open();
    master->Append();
    master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("PEDIDO NOVO"));
    master->Post();
    const QVariant key = master->FieldByName(QStringLiteral("PK_TST_PEDIDO"))->Value();

    detail->Open();
    EXPECT_EQ(master->DetailCount(), 1);
    EXPECT_EQ(master->GetDetail(0), detail.get());
    EXPECT_EQ(master->GetDetail(1), nullptr);
    EXPECT_EQ(detail->LinkField(), detail->FieldByName(QStringLiteral("FK_TST_PEDIDO")));
    for (const char* produto : {"PARAFUSO", "PORCA"}) {
        detail->Append();
        EXPECT_EQ(detail->FieldByName(QStringLiteral("FK_TST_PEDIDO"))->Value().toLongLong(), key.toLongLong());
        detail->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QString::fromLatin1(produto));
        detail->Post();
    }
    // Inserts go master first even when details-first is asked: the items need their order.
    master->ApplyChanges(true);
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
    master->Last();
    detail->Open();
    EXPECT_EQ(detail->RecordCount(), 2);

    // A detail without an FK_ field named after the master's key is not linked.
    auto loose = Query(QStringLiteral("select pk_tst_item, produto from tst_item"), QStringLiteral("QSOLTO"));
    loose->SetMasterTable(master.get());
    loose->Open();
    EXPECT_EQ(loose->LinkField(), nullptr);
    loose->Append();
    EXPECT_FALSE(loose->FieldByName(QStringLiteral("PK_TST_ITEM"))->IsNull());
    loose->Cancel();
}

TEST_F(DataSetDb, UpdateWritesOnlyChangedColumnsOfItsOwnTable)
{
    SeedOrder(1, QStringLiteral("ANA"));  // OBS null: found with IS NULL
    SeedItem(10, 1, QStringLiteral("X"));
    auto q = Query(QStringLiteral("select p.*, i.produto from tst_pedido p join tst_item i on i.fk_tst_pedido = p.pk_tst_pedido"),
                   QStringLiteral("QJUNTO"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("nova obs"));
    q->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QStringLiteral("OUTRO"));
    q->Post();
    q->ApplyChanges();
    EXPECT_EQ(Scalar(Db(), QStringLiteral("SELECT OBS FROM TST_PEDIDO WHERE PK_TST_PEDIDO = 1")).toString(), QStringLiteral("nova obs"));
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
    master->EmptyDetails();
    EXPECT_TRUE(detail->IsEmpty());
    master->Delete();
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
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("QPEDIDO Registro já está em uso não é possível exclui-lo!\r\n\r\n[Query: QPEDIDO | Erro: ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("]\r\n")));
    }
    EXPECT_EQ(q->ChangeCount(), 2);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 2);  // the first delete rolled back too

    Elsewhere(QStringLiteral("DELETE FROM TST_ITEM"));
    q->ApplyChanges();
    EXPECT_EQ(q->ChangeCount(), 0);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 0);
}

struct ConcurrentCase {
    const char* Name;
    const char* Elsewhere;  // committed by another workstation after we read
    bool Fails;
};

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
    Elsewhere(QString::fromLatin1(GetParam().Elsewhere));
    if (GetParam().Fails) {
        try {
            q->ApplyChanges();
            FAIL() << "stale edit applied";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("QPEDIDO Query: QPEDIDO | Erro: Registro não encontrado ou alterado por outro usuário.| Contexto: UPDATE TST_PEDIDO")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(q->ChangeCount(), 1);
    } else {
        q->ApplyChanges();
        EXPECT_EQ(Scalar(Db(), QStringLiteral("SELECT NOME FROM TST_PEDIDO")).toString(), QStringLiteral("NOSSO"));
    }
}

const ConcurrentCase kConcurrentCases[] = {
    {"SameColumn", "UPDATE TST_PEDIDO SET NOME = 'DELES'", true},
    {"SameColumnToNull", "UPDATE TST_PEDIDO SET NOME = NULL", true},
    {"OtherColumn", "UPDATE TST_PEDIDO SET OBS = 'outra', VALOR = 99", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, DataSetConcurrent, ::testing::ValuesIn(kConcurrentCases),
                         [](const ::testing::TestParamInfo<ConcurrentCase>& info) { return std::string(info.param.Name); });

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
    q->ApplyChanges();
    EXPECT_EQ(q->ChangeCount(), 1);
    Db()->Rollback();
    EXPECT_EQ(q->ChangeCount(), 1);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 0);

    {
        TKxTransacao tx(Db());
        q->ApplyChanges();
        tx.Commit();
    }
    EXPECT_EQ(q->ChangeCount(), 0);
    EXPECT_EQ(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TST_PEDIDO")), 1);
}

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
    EXPECT_TRUE(detail->IsEmpty());
    master->Next();
    master->ReopenDetails();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(master->DetailCount(), 1);
}

} // namespace
