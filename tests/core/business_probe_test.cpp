// A load asks the server once which children have rows and opens the others
// without their query: the rows read must be exactly those of a query per child.
#include "business.h"
#include "kxconnection.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Sub-item level, tied to its item through FK_PRITEM.
class TPrSubItem : public TBusiness {
public:
    using TBusiness::TBusiness;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(QStringLiteral("PRSUBITEM"));
        info->KeyField = QStringLiteral("PK_PRSUBITEM");
        info->MasterField = QStringLiteral("FK_PRITEM");
        AddFields({"PK_PRSUBITEM", "FK_PRITEM", "DESCRICAO"});
    }
};

class TPrItem : public TBusiness {
public:
    // Each item creates its "SUB" child when it is constructed. Sub() finds that child by the same
    // name, so the two names must match.
    explicit TPrItem(QObject* owner = nullptr) : TBusiness(owner) { AddChild<TPrSubItem>(QStringLiteral("SUB")); }
    TPrSubItem* Sub() const { return FindChild<TPrSubItem>(QStringLiteral("SUB")); }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(QStringLiteral("PRITEM"));
        info->KeyField = QStringLiteral("PK_PRITEM");
        info->MasterField = QStringLiteral("FK_PRPEDIDO");
        AddFields({"PK_PRITEM", "FK_PRPEDIDO", "PRODUTO"});
    }
};

// A child of one table, named by the caller.
class TPrLista : public TBusiness {
public:
    // m_table supplies both the table name and the key column name, which is PK_ followed by the
    // table name.
    TPrLista(QObject* owner, const QString& table) : TBusiness(owner), m_table(table) {}

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(m_table);
        info->KeyField = QStringLiteral("PK_") + m_table;
        info->MasterField = QStringLiteral("FK_PRPEDIDO");
        AddFields({QStringLiteral("PK_") + m_table, "FK_PRPEDIDO", "TEXTO"});
    }

private:
    QString m_table;
};

class TPrPedido : public TBusiness {
public:
    explicit TPrPedido(QObject* owner = nullptr) : TBusiness(owner)
    {
        AddChild<TPrItem>(QStringLiteral("ITENS"));
        for (const char* table : {"PRPARCELA", "PROBS"}) {
            const QString name = QString::fromLatin1(table);
            // name is captured by value because each factory must keep its own table name after
            // this loop iteration ends.
            AddChild(name, [name](QObject* o) -> TGeneric* { return new TPrLista(o, name); });
        }
    }
    TPrItem* Itens() const { return FindChild<TPrItem>(QStringLiteral("ITENS")); }
    // Finds a list child by its table name, since each TPrLista is registered under that name.
    TBusiness* Lista(const char* table) const { return FindChild<TBusiness>(QString::fromLatin1(table)); }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(QStringLiteral("PRPEDIDO"));
        info->KeyField = QStringLiteral("PK_PRPEDIDO");
        AddFields({"PK_PRPEDIDO", "NUMERO"});
    }
};

// Per-load row counts for each level. PrintTo lets gtest show both values when a comparison fails.
struct TContagem {
    int itens = 0, subitens = 0, parcelas = 0, obs = 0;
    bool operator==(const TContagem& o) const
    {
        return itens == o.itens && subitens == o.subitens && parcelas == o.parcelas && obs == o.obs;
    }
};

void PrintTo(const TContagem& c, std::ostream* os)
{
    *os << "{itens " << c.itens << ", subitens " << c.subitens << ", parcelas " << c.parcelas << ", obs " << c.obs
        << "}";
}

// Visits every item so each item's sub-item range is counted. This leaves the item cursor at the
// end.
TContagem Conta(TPrPedido& pedido)
{
    TContagem c;
    TPrItem* itens = pedido.Itens();
    c.itens = itens->RecordCount();
    for (itens->First(); !itens->Eof(); itens->Next())
        c.subitens += itens->Sub()->RecordCount();
    c.parcelas = pedido.Lista("PRPARCELA")->RecordCount();
    c.obs = pedido.Lista("PROBS")->RecordCount();
    return c;
}

class BusinessProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Direct mode is turned off before each test so loads take the non-direct path.
        TBusiness::SetDirectMode(false);
        db.Execute({
            "CREATE TABLE PRPEDIDO (PK_PRPEDIDO BIGINT NOT NULL PRIMARY KEY, NUMERO INTEGER)",
            "CREATE TABLE PRITEM (PK_PRITEM BIGINT NOT NULL PRIMARY KEY, "
            "FK_PRPEDIDO BIGINT NOT NULL REFERENCES PRPEDIDO, PRODUTO VARCHAR(20))",
            "CREATE TABLE PRSUBITEM (PK_PRSUBITEM BIGINT NOT NULL PRIMARY KEY, "
            "FK_PRITEM BIGINT NOT NULL REFERENCES PRITEM, DESCRICAO VARCHAR(20))",
            "CREATE TABLE PRPARCELA (PK_PRPARCELA BIGINT NOT NULL PRIMARY KEY, "
            "FK_PRPEDIDO BIGINT NOT NULL REFERENCES PRPEDIDO, TEXTO VARCHAR(20))",
            "CREATE TABLE PROBS (PK_PROBS BIGINT NOT NULL PRIMARY KEY, "
            "FK_PRPEDIDO BIGINT NOT NULL REFERENCES PRPEDIDO, TEXTO VARCHAR(20))",
        });
        // Order 1 has two items with three sub-items in all. Order 2 has only two installments and
        // one note. Order 3 has no children.
        db.Execute({
            "INSERT INTO PRPEDIDO VALUES (1, 10)",
            "INSERT INTO PRPEDIDO VALUES (2, 20)",
            "INSERT INTO PRPEDIDO VALUES (3, 30)",
            "INSERT INTO PRITEM VALUES (11, 1, 'A')",
            "INSERT INTO PRITEM VALUES (12, 1, 'B')",
            "INSERT INTO PRSUBITEM VALUES (111, 11, 'X')",
            "INSERT INTO PRSUBITEM VALUES (112, 11, 'Y')",
            "INSERT INTO PRSUBITEM VALUES (121, 12, 'Z')",
            "INSERT INTO PRPARCELA VALUES (21, 2, 'P1')",
            "INSERT INTO PRPARCELA VALUES (22, 2, 'P2')",
            "INSERT INTO PROBS VALUES (23, 2, 'O')",
        });
    }

    TKxTestDatabase db;
};

} // namespace

// One object loaded with keys whose children differ: an answer for one key
// never serves another.
TEST_F(BusinessProbeTest, EachLoadReadsTheRowsOfItsOwnKey)
{
    // Keys 1 and 2 come back after other keys, so a stale answer about which children have rows
    // would show up as wrong counts.
    const struct {
        int chave;
        TContagem esperado;
    } casos[] = {
        {1, {2, 3, 0, 0}},
        {2, {0, 0, 2, 1}},
        {3, {0, 0, 0, 0}},
        {1, {2, 3, 0, 0}},
        {4, {0, 0, 0, 0}},  // no such order
        {2, {0, 0, 2, 1}},
    };
    TPrPedido pedido;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.chave);
        // LoadByPk returns false for key 4, and every child then reads empty.
        EXPECT_EQ(pedido.LoadByPk(caso.chave), caso.chave <= 3);
        EXPECT_EQ(Conta(pedido), caso.esperado);
    }
}

// Rows another workstation gave a child that had none show at the next load.
TEST_F(BusinessProbeTest, ChildRowsWrittenBetweenLoadsAreRead)
{
    TPrPedido pedido;
    pedido.LoadByPk(1);
    EXPECT_EQ(Conta(pedido), (TContagem{2, 3, 0, 0}));
    // Adds a note under order 1, which had none, and a second sub-item under item 12, both written
    // directly to the database.
    db.Execute({"INSERT INTO PROBS VALUES (31, 1, 'NOVA')", "INSERT INTO PRSUBITEM VALUES (122, 12, 'W')"});
    pedido.LoadByPk(1);
    // The second load reads both new rows: four sub-items and one note.
    EXPECT_EQ(Conta(pedido), (TContagem{2, 4, 0, 1}));
    pedido.Lista("PROBS")->First();
    EXPECT_EQ(pedido.Lista("PROBS")->GetFieldAsString(3), QStringLiteral("NOVA"));
}
