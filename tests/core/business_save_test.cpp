// Saving business objects: the round trip of an object with two levels of
// children, failed saves that leave the database as it was and the object
// dirty, deletes of many children, direct mode and aggregate tables.
#include "business_test.h"

#include <algorithm>

namespace {

// Every row of an order, its items and their sub-items, as text, so that two
// objects can be compared whatever order equal keys came back in.
QStringList Dump(TTbPedido& pedido)
{
    QStringList lines;
    TTbItem* itens = pedido.Itens();
    TTbSubItem* sub = itens->SubItens();
    for (pedido.First(); !pedido.Eof(); pedido.Next()) {
        lines << QStringLiteral("P %1 %2 %3 %4 %5 %6")
                     .arg(pedido.GetFieldAsString(TTbPedido::colPk_TbPedido), pedido.GetFieldAsString(TTbPedido::colNumero),
                          pedido.GetFieldAsString(TTbPedido::colCliente), pedido.GetFieldAsString(TTbPedido::colEmissao),
                          pedido.GetFieldAsString(TTbPedido::colValor), pedido.GetFieldAsString(TTbPedido::colCodigo));
        for (itens->First(); !itens->Eof(); itens->Next()) {
            lines << QStringLiteral(" I %1 %2 %3 %4 %5 %6")
                         .arg(itens->GetFieldAsString(TTbItem::colPk_TbItem), itens->GetFieldAsString(TTbItem::colFk_TbPedido),
                              itens->GetFieldAsString(TTbItem::colOrdem), itens->GetFieldAsString(TTbItem::colProduto),
                              itens->GetFieldAsString(TTbItem::colQtd), itens->GetFieldAsString(TTbItem::colPreco));
            QStringList subs;
            for (sub->First(); !sub->Eof(); sub->Next()) {
                subs << QStringLiteral("  S %1 %2 %3")
                            .arg(sub->GetFieldAsString(TTbSubItem::colPk_TbSubItem),
                                 sub->GetFieldAsString(TTbSubItem::colFk_TbItem),
                                 sub->GetFieldAsString(TTbSubItem::colDescricao));
            }
            // Sub-item lines are sorted within each item, while orders and items keep the object's
            // own order.
            subs.sort();
            lines << subs;
        }
    }
    return lines;
}

// Loads into a fresh object so the comparison reflects what the database holds, not what sits in
// memory.
QStringList Reloaded(const QVariant& key)
{
    TTbPedido pedido;
    pedido.LoadByPk(key);
    return Dump(pedido);
}

// Appends and posts one item, then its sub-items, which attach to that item because it is still
// the current row. The price is 1.25 times the order number, for example 3.75 for order 3.
void AddItem(TTbPedido& pedido, int ordem, const QString& produto, double qtd, const QStringList& subs)
{
    TTbItem* itens = pedido.Itens();
    itens->Append();
    itens->SetFieldAsInteger(TTbItem::colOrdem, ordem);
    itens->SetFieldAsString(TTbItem::colProduto, produto);
    itens->SetFieldQuantity(TTbItem::colQtd, qtd);
    itens->SetFieldMoney(TTbItem::colPreco, 1.25 * ordem);
    itens->Post();
    for (const QString& descricao : subs) {
        itens->SubItens()->Append();
        itens->SubItens()->SetFieldAsString(TTbSubItem::colDescricao, descricao);
        itens->SubItens()->Post();
    }
}

// True while the object's internal data set holds changes that have not been applied.
bool Dirty(TBusiness& object)
{
    return object.GetInternalDataSet()->ChangeCount() > 0;
}

} // namespace

TEST_F(BusinessTest, TwoLevelsOfChildrenSaveAndReloadEqual)
{
    TTbPedido pedido;
    // Starts from key 0 and appends a new order.
    pedido.LoadByPk(0);
    pedido.Append();
    pedido.SetFieldAsInteger(TTbPedido::colNumero, 30);
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("CARLA"));
    pedido.SetFieldAsDateTime(TTbPedido::colEmissao, QDateTime(QDate(2024, 5, 2), QTime()));
    pedido.SetFieldMoney(TTbPedido::colValor, 99.999);
    pedido.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("P-3"));
    pedido.Post();
    AddItem(pedido, 1, QStringLiteral("CADERNO"), 2, {"CAPA", "MIOLO"});
    AddItem(pedido, 2, QStringLiteral("REGUA"), 1.5, {"30CM"});
    AddItem(pedido, 3, QStringLiteral("BORRACHA"), 4, {});
    const QVariant key = pedido.PKValue();
    // Children got the parent's key and keys of their own.
    pedido.Itens()->First();
    EXPECT_EQ(pedido.Itens()->GetFieldAsString(TTbItem::colFk_TbPedido), key.toString());
    EXPECT_FALSE(pedido.Itens()->IsFieldNull(TTbItem::colPk_TbItem));

    const QStringList before = Dump(pedido);
    // One order line, three item lines, and three sub-item lines (2 + 1 + 0).
    ASSERT_EQ(before.size(), 1 + 3 + 3);
    SaveObject(pedido);
    // A successful save leaves no pending changes at any of the three levels.
    EXPECT_FALSE(Dirty(pedido));
    EXPECT_FALSE(Dirty(*pedido.Itens()));
    EXPECT_FALSE(Dirty(*pedido.Itens()->SubItens()));
    EXPECT_EQ(Reloaded(key), before);

    // Change each level, delete an item with its sub-items, save again.
    pedido.First();
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("CARLA SOUZA"));
    pedido.Post();
    TTbItem* itens = pedido.Itens();
    ASSERT_TRUE(itens->Locate({TTbItem::colProduto}, {QStringLiteral("REGUA")}));
    itens->SetFieldQuantity(TTbItem::colQtd, 7);
    itens->Post();
    ASSERT_TRUE(itens->Locate({TTbItem::colProduto}, {QStringLiteral("CADERNO")}));
    // Deleting the item takes its two sub-items with it.
    itens->Delete();
    ASSERT_TRUE(itens->Locate({TTbItem::colProduto}, {QStringLiteral("BORRACHA")}));
    itens->SubItens()->Append();
    itens->SubItens()->SetFieldAsString(TTbSubItem::colDescricao, QStringLiteral("BRANCA"));
    itens->SubItens()->Post();
    const QStringList changed = Dump(pedido);
    // One order, two items, and two sub-items: "30CM" and the new "BRANCA".
    ASSERT_EQ(changed.size(), 1 + 2 + 2);
    SaveObject(pedido);
    EXPECT_EQ(Reloaded(key), changed);
    // The database confirms that the deleted item's sub-items are gone.
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBSUBITEM S JOIN TBITEM I ON I.PK_TBITEM = S.FK_TBITEM "
                                      "WHERE I.FK_TBPEDIDO = ") + key.toString()),
              2);
    // Nothing changed: saving again writes nothing and changes nothing.
    SaveObject(pedido);
    EXPECT_EQ(Reloaded(key), changed);
}

TEST_F(BusinessTest, FailedSaveOnAUniqueKeyLeavesTheDatabaseAndKeepsTheChanges)
{
    TTbPedido pedido;
    pedido.LoadByPk(0);
    pedido.Append();
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("DORA"));
    // The code duplicates one already stored for another order, so the save fails on the unique
    // key.
    pedido.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("P-1"));  // held by order 1
    pedido.Post();
    AddItem(pedido, 1, QStringLiteral("CLIPE"), 10, {"PEQUENO"});
    const QStringList before = Dump(pedido);

    EXPECT_THROW(SaveObject(pedido), EKxError);
    // The counts are still the seed counts, so nothing from the failed save reached the database.
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBPEDIDO")), 2);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM")), 3);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBSUBITEM")), 3);
    EXPECT_TRUE(Dirty(pedido));
    EXPECT_TRUE(Dirty(*pedido.Itens()));
    // The object keeps every change exactly as it was before the attempt.
    EXPECT_EQ(Dump(pedido), before);

    // The user corrects the code and saves again.
    pedido.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("P-4"));
    pedido.Post();
    SaveObject(pedido);
    EXPECT_FALSE(Dirty(pedido));
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBPEDIDO")), 3);
    // The retry writes the new sub-item only once.
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBSUBITEM WHERE DESCRICAO = 'PEQUENO'")), 1);
    QStringList expected = Dump(pedido);
    EXPECT_EQ(Reloaded(pedido.PKValue()), expected);
}

TEST_F(BusinessTest, FailedSaveOnAForeignKeyInAChildRollsTheParentBack)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("ANA MARIA"));
    pedido.Post();
    pedido.Itens()->Append();
    pedido.Itens()->SetFieldAsString(TTbItem::colProduto, QStringLiteral("FANTASMA"));
    // Product 999 breaks the item's foreign key.
    pedido.Itens()->SetFieldAsInteger(TTbItem::colFk_TbProduto, 999);  // no such product
    pedido.Itens()->Post();

    EXPECT_THROW(SaveObject(pedido), EKxError);
    // The order's client change, written in the same save, was rolled back, and the stored client
    // is still the seeded one.
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBPEDIDO WHERE CLIENTE = 'ANA'")), 1);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM WHERE FK_TBPEDIDO = 1")), 2);
    EXPECT_TRUE(Dirty(pedido));
    EXPECT_TRUE(Dirty(*pedido.Itens()));
    EXPECT_EQ(pedido.GetFieldAsString(TTbPedido::colCliente), QStringLiteral("ANA MARIA"));

    // The rows stay where the user left them; corrected, the same rows are saved.
    EXPECT_EQ(pedido.Itens()->GetFieldAsString(TTbItem::colProduto), QStringLiteral("FANTASMA"));
    // Two stored items plus the new one are still held in memory.
    EXPECT_EQ(pedido.Itens()->RecordCount(), 3);
    pedido.Itens()->SetFieldAsInteger(TTbItem::colFk_TbProduto, 1);
    pedido.Itens()->Post();
    SaveObject(pedido);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBPEDIDO WHERE CLIENTE = 'ANA MARIA'")), 1);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM WHERE FK_TBPEDIDO = 1 AND FK_TBPRODUTO = 1")), 1);
    EXPECT_FALSE(Dirty(*pedido.Itens()));
}

TEST_F(BusinessTest, RowRemovedAfterAFailedSaveIsNotWrittenOnTheRetry)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    pedido.Itens()->Append();
    pedido.Itens()->SetFieldAsString(TTbItem::colProduto, QStringLiteral("FANTASMA"));
    pedido.Itens()->SetFieldAsInteger(TTbItem::colFk_TbProduto, 999);
    pedido.Itens()->Post();
    EXPECT_THROW(SaveObject(pedido), EKxError);

    // The user gives up the new item and removes an old one instead.
    ASSERT_TRUE(pedido.Itens()->Locate({TTbItem::colProduto}, {QStringLiteral("FANTASMA")}));
    pedido.Itens()->Delete();
    ASSERT_TRUE(pedido.Itens()->Locate({TTbItem::colProduto}, {QStringLiteral("LAPIS")}));
    pedido.Itens()->Delete();
    SaveObject(pedido);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM WHERE FK_TBPEDIDO = 1")), 1);
    // The deleted LAPIS row took item 12's sub-items with it.
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBSUBITEM WHERE FK_TBITEM = 12")), 0);
    // The new item, deleted after the failed save, is not written on the retry.
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM WHERE PRODUTO = 'FANTASMA'")), 0);
}

TEST_F(BusinessTest, DeletingAParentWithManyChildrenDeletesThemInChunks)
{
    constexpr int kItems = 3200;  // more than two IN lists' worth
    // Inserts items keyed 1000 to 4199 under order 5.
    db.Execute({
        "INSERT INTO TBPEDIDO (PK_TBPEDIDO, NUMERO, CODIGO) VALUES (5, 50, 'P-5')",
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO TBITEM (PK_TBITEM, FK_TBPEDIDO, ORDEM, PRODUTO) VALUES (1000 + :I, 5, :I, 'X'); "
                       "I = I + 1; END END")
            .arg(kItems),
    });
    TTbPedido pedido;
    ASSERT_TRUE(pedido.LoadByPk(5));
    EXPECT_EQ(pedido.Itens()->RecordCount(), kItems);
    pedido.Delete();
    EXPECT_TRUE(pedido.IsEmpty());
    EXPECT_TRUE(pedido.Itens()->IsEmpty());
    SaveObject(pedido);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM WHERE FK_TBPEDIDO = 5")), 0);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBPEDIDO WHERE PK_TBPEDIDO = 5")), 0);
    // Only the three seeded items of the other order remain.
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM")), 3);
    // The removed rows left the object's tables: a second save deletes nothing more.
    EXPECT_EQ(pedido.Itens()->GetMainDSInfo()->DataSet()->RecordCount(), 0);
}

TEST_F(BusinessTest, DeleteOfARowStillReferencedFailsAndKeepsIt)
{
    db.Execute({"CREATE TABLE TBPRODREF (PK_TBPRODREF BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
                "INSERT INTO TBPRODREF VALUES (1, 'A')",
                "CREATE TABLE TBUSO (PK_TBUSO BIGINT NOT NULL PRIMARY KEY, "
                "FK_TBPRODREF BIGINT REFERENCES TBPRODREF (PK_TBPRODREF))",
                "INSERT INTO TBUSO VALUES (1, 1)"});
    // A table that another table references. The mixed-case names show that names need not match
    // the database's case.
    class TTbProdRef : public TBusiness {
    public:
        using TBusiness::TBusiness;

    protected:
        void DefineDataSets(TBusinessDSInfoList* dsInfos) override
        {
            TBusinessDSInfo* info = dsInfos->NewDSInfo();
            info->SetTableName(QStringLiteral("TbProdRef"));
            info->KeyField = QStringLiteral("Pk_TbProdRef");
            AddFields({"Pk_TbProdRef", "Nome"});
        }
    } produto;
    produto.LoadByPk(1);
    produto.Delete();
    const QString message = MessageOf([&] { SaveObject(produto); });
    // The delete fails with the "in use" message, the row stays in the database, and the object
    // keeps the pending delete.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Registro já está em uso não é possível exclui-lo!"))) << message.toStdString();
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBPRODREF")), 1);
    EXPECT_TRUE(Dirty(produto));
}

TEST_F(BusinessTest, WithoutACallerTransactionApplyUpdatesRunsInItsOwn)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    pedido.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("P-2"));  // duplicate
    pedido.Itens()->First();
    pedido.Itens()->SetFieldAsString(TTbItem::colProduto, QStringLiteral("MUDOU"));
    pedido.Post();
    // With no transaction opened by the caller, ApplyUpdates opens its own. After the failure no
    // transaction is left open, and the item's change, although the item is valid, is not written
    // either.
    EXPECT_THROW(pedido.ApplyUpdates(0), EKxError);
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM WHERE PRODUTO = 'MUDOU'")), 0);
    pedido.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("P-1B"));
    pedido.Post();
    // With the code corrected, the same pending changes apply, including the item's.
    pedido.ApplyUpdates(0);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBITEM WHERE PRODUTO = 'MUDOU'")), 1);
    EXPECT_FALSE(Dirty(pedido));
}

TEST_F(BusinessTest, OneTableRemovalsReachTheDatabaseOnlyOnApply)
{
    // Runs once in memory and once in direct mode. Direct mode is reset to off at the end so later
    // tests start from the default.
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct mode" : "in memory");
        db.Execute({"DELETE FROM TBUF", "INSERT INTO TBUF (PK_TBUF, NOME) VALUES ('SP', 'SAO PAULO')"});
        TBusiness::SetDirectMode(direct);
        TTbUf uf;
        ASSERT_TRUE(uf.LoadByPk(QStringLiteral("SP")));
        // Only direct mode gives the internal data set a command text.
        EXPECT_EQ(uf.GetInternalDataSet()->CommandText().isEmpty(), !direct);
        uf.Delete();
        uf.Append();
        uf.SetFieldAsString(TTbUf::colPk_TbUf, QStringLiteral("RJ"));
        uf.SetFieldAsString(TTbUf::colNome, QStringLiteral("RIO"));
        uf.SetFieldMoney(TTbUf::colAliquota, 20);
        uf.Post();
        // Deleting and appending change nothing in the database until the object is saved.
        EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBUF WHERE PK_TBUF = 'SP'")), 1);
        SaveObject(uf);
        EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBUF WHERE PK_TBUF = 'SP'")), 0);
        // After the save, SP is gone and RJ is stored with its rate.
        EXPECT_EQ(SqlValue(QStringLiteral("SELECT CAST(ALIQUOTA AS INTEGER) FROM TBUF WHERE PK_TBUF = 'RJ'")), 20);
        EXPECT_FALSE(Dirty(uf));
    }
    TBusiness::SetDirectMode(false);
}

TEST_F(BusinessTest, AggregateTablesAreWrittenEachWithItsColumns)
{
    TTbPedidoEspecial especial;
    especial.LoadByPk(0);
    especial.Append();
    especial.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("E-1"));
    especial.SetFieldAsString(TTbPedidoEspecial::colObservacao, QStringLiteral("FRAGIL"));
    especial.SetFieldAsInteger(TTbPedidoEspecial::colPrioridade, 1);
    especial.Post();
    const qlonglong key = especial.PKValue().toLongLong();
    // The save must write a row in TBPEDIDO and a row in TBPEDIDOESP that share the same key.
    SaveObject(especial);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT COUNT(*) FROM TBPEDIDO P JOIN TBPEDIDOESP E ON E.PK_TBPEDIDO = P.PK_TBPEDIDO "
                                      "WHERE P.CODIGO = 'E-1' AND E.OBSERVACAO = 'FRAGIL' AND P.PK_TBPEDIDO = ") +
                       QString::number(key)),
              1);

    TTbPedidoEspecial again;
    ASSERT_TRUE(again.LoadByPk(key));
    // Only the priority changes, and the check reads it back from TBPEDIDOESP.
    again.SetFieldAsInteger(TTbPedidoEspecial::colPrioridade, 9);
    SaveObject(again);
    EXPECT_EQ(SqlValue(QStringLiteral("SELECT PRIORIDADE FROM TBPEDIDOESP WHERE PK_TBPEDIDO = ") + QString::number(key)), 9);
}
