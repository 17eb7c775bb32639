// The purchase data module on a fresh database: every data set opens on the
// tables the schema makes, a new order or item is marked to be recalculated,
// and the cost centres shown follow the current item.
#include "dmpedentrada.h"

#include "kxdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxschema.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

class DmPedEntradaTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
    TDmPedEntrada m_dm;

    // The cost centres' FK_CENTROCUSTO as the module shows them now.
    QString CentrosVisiveis()
    {
        QStringList centros;
        TKxDataSet* cc = m_dm.qPedidoCentroCusto;
        for (cc->First(); !cc->Eof(); cc->Next())
            centros << cc->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsString();
        return centros.join(QLatin1Char(' '));
    }
};

TEST_F(DmPedEntradaTest, EveryDataSetOpensOnTheSchema)
{
    // Masters before their details.
    const QList<TKxDataSet*> conjuntos = {m_dm.qPedido,       m_dm.qPedidoItem,   m_dm.qConhecTransp,
                                          m_dm.qSelFornecedor, m_dm.qRateioCC,     m_dm.qRateioCCAdj,
                                          m_dm.qRateioAprop,   m_dm.qRateioApropAdj, m_dm.qPedidoCentroCusto};
    for (TKxDataSet* conjunto : conjuntos) {
        SCOPED_TRACE(conjunto->Name.toStdString());
        if (!conjunto->MasterTable())
            for (const QString& parametro : conjunto->ParamNames())
                conjunto->SetParamByName(parametro, 0);
        EXPECT_NO_THROW(conjunto->Open());
        EXPECT_TRUE(conjunto->Active());
    }
    EXPECT_TRUE(m_dm.qPedido->FindField(QStringLiteral("NAORECALCULAR")));
    EXPECT_TRUE(m_dm.qPedidoItem->FindField(QStringLiteral("NAORECALCULAR")));
    EXPECT_EQ(m_dm.qConhecTransp->FieldNames().join(QLatin1Char(' ')),
              QStringLiteral("FK_CLIFOR FK_NOTAFISCAL FK_TRANSP FK_CFOP FK_APROPFINAN FK_CENTROCUSTO FK_EMPRESAS "
                             "FK_CONDPAGTO ALIQICMS VALORICMS OBS LIBERADOFISCAL NUMERO PK_CONHECTRANSP FK_SERIENOTA "
                             "FK_CONTACORRENTE SUBSERIE ESPECIE EMISSAO ENTRADA VALOR TRIBUTACAOICMS"));
}

// An order and an item typed in the module are written with their cost
// centre; a new row is marked to be recalculated; an item's cost centres go
// with it.
TEST_F(DmPedEntradaTest, NewOrderAndItemAreRecalculatedAndWritten)
{
    m_dm.qPedido->SetParamByName(QStringLiteral("PK_PEDIDO"), 0);
    m_dm.qPedido->Open();
    m_dm.qPedidoItem->Open();
    m_dm.qPedido->Append();
    EXPECT_EQ(m_dm.qPedido->FieldByName(QStringLiteral("NAORECALCULAR"))->AsString(), QStringLiteral("0"));
    m_dm.qPedido->Post();
    const qint64 pedido = m_dm.qPedido->FieldByName(QStringLiteral("PK_PEDIDO"))->AsLargeInt();
    ASSERT_GT(pedido, 0);
    m_dm.qPedidoItem->Append();
    EXPECT_EQ(m_dm.qPedidoItem->FieldByName(QStringLiteral("NAORECALCULAR"))->AsString(), QStringLiteral("0"));
    EXPECT_EQ(m_dm.qPedidoItem->FieldByName(QStringLiteral("FK_PEDIDO"))->AsLargeInt(), pedido);
    m_dm.qPedidoItem->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("P1"));
    m_dm.qPedidoItem->Post();
    m_dm.qPedido->ApplyChanges();
    const qint64 item = m_dm.qPedidoItem->FieldByName(QStringLiteral("PK_PEDIDOITEM"))->AsLargeInt();

    m_db.Execute({QStringLiteral("INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM, "
                                 "FK_CENTROCUSTO, QUANTIDADE) VALUES (1, %1, 7, 1)")
                      .arg(item)});
    EXPECT_EQ(kxsql::Select(m_db.Connection(),
                            QStringLiteral("SELECT NAORECALCULAR FROM FATPEDIDOITEM WHERE PK_PEDIDOITEM = %1").arg(item))
                  .value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("0"));
    m_db.Execute({QStringLiteral("DELETE FROM FATPEDIDOITEM WHERE PK_PEDIDOITEM = %1").arg(item)});
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM FATPEDIDOCENTROCUSTO"))
                  .value(0)
                  .value(0)
                  .toInt(),
              0);
    // A cost centre names an item that exists.
    EXPECT_ANY_THROW(m_db.Execute({"INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM) "
                                   "VALUES (2, 999999)"}));
}

// Order 5 with items 51 (centres 1 and 2) and 52 (centre 3).
TEST_F(DmPedEntradaTest, CostCentresFollowTheCurrentItem)
{
    m_db.Execute({"INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO) VALUES (5, 'E')",
                  "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_PRODUTO) VALUES (51, 5, 'P1')",
                  "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_PRODUTO) VALUES (52, 5, 'P2')",
                  "INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM, FK_CENTROCUSTO) VALUES (1, 51, 1)",
                  "INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM, FK_CENTROCUSTO) VALUES (2, 51, 2)",
                  "INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM, FK_CENTROCUSTO) VALUES (3, 52, 3)"});
    m_dm.qPedido->SetParamByName(QStringLiteral("PK_PEDIDO"), 5);
    m_dm.qPedido->Open();
    m_dm.qPedidoItem->Open();
    m_dm.qPedidoCentroCusto->SetParamByName(QStringLiteral("FK_PEDIDO"), 5);
    m_dm.qPedidoCentroCusto->Open();
    EXPECT_EQ(m_dm.qPedidoCentroCusto->RecordCount(), 3) << "closed filter until an item moves";

    m_dm.qPedidoItem->Locate(QStringLiteral("PK_PEDIDOITEM"), 52);
    EXPECT_EQ(CentrosVisiveis(), QStringLiteral("3"));
    m_dm.qPedidoItem->Locate(QStringLiteral("PK_PEDIDOITEM"), 51);
    EXPECT_EQ(CentrosVisiveis(), QStringLiteral("1 2"));

    // An item without a key yet shows none.
    m_dm.qPedidoItem->Append();
    EXPECT_EQ(CentrosVisiveis(), QString());
    m_dm.qPedidoItem->FieldByName(QStringLiteral("PK_PEDIDOITEM"))->Clear();
    m_dm.FiltraCentroCusto();
    EXPECT_EQ(m_dm.qPedidoCentroCusto->Filter, QStringLiteral("FK_PedidoItem = '0'"));
    EXPECT_EQ(CentrosVisiveis(), QString());
    m_dm.qPedidoItem->Cancel();
}

// A database brought up to date before the purchase tables came: the data
// corrections had made the item cost centres already. The script then makes
// the rest, and ties the cost centres to their items unless some row names
// an item that is gone (kept as it is rather than refusing to start).
TEST_F(DmPedEntradaTest, ScriptBringsAnOlderDatabaseUpToDate)
{
    QVector<TKxSchema::TScript> scripts;
    for (const TKxSchema::TScript& script : TKxSchema::Scripts())
        if (script.Name.contains(QLatin1String("purchase_data_tables")))
            scripts.append({QStringLiteral("9999_again.sql"), script.Text});
    ASSERT_EQ(scripts.size(), 1);
    auto conta = [this](const QString& sql) {
        return kxsql::Select(m_db.Connection(), sql).value(0).value(0).toInt();
    };
    for (const bool orfao : {false, true}) {
        SCOPED_TRACE(orfao ? "a cost centre of a deleted item" : "every cost centre of an item");
        m_db.Execute({"ALTER TABLE FATPEDIDOCENTROCUSTO DROP CONSTRAINT FK_FATPEDIDOCC_ITEM",
                      "DROP TABLE FATRATEIOAPROPRIACAOADJ", "DROP TABLE FATRATEIOAPROPRIACAO",
                      "DROP TABLE FATCONHECTRANSP", "ALTER TABLE FATPEDIDO DROP NAORECALCULAR",
                      "ALTER TABLE FATPEDIDOITEM DROP NAORECALCULAR", "DELETE FROM KX_SCRIPTS WHERE NOME = '9999_again.sql'"});
        if (orfao)
            m_db.Execute({"INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM) VALUES (9, 404)"});
        EXPECT_EQ(TKxSchema::ApplyScripts(m_db.Connection()->Database(), scripts), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'NAORECALCULAR' AND "
                        "RDB$RELATION_NAME IN ('FATPEDIDO', 'FATPEDIDOITEM')"),
                  2);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('FATCONHECTRANSP', "
                        "'FATRATEIOAPROPRIACAO', 'FATRATEIOAPROPRIACAOADJ')"),
                  3);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                        "'FK_FATPEDIDOCC_ITEM'"),
                  orfao ? 0 : 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM FATPEDIDOCENTROCUSTO"), orfao ? 1 : 0);
        if (orfao) {
            // Back to the state the loop starts from.
            m_db.Execute({"DELETE FROM FATPEDIDOCENTROCUSTO",
                          "ALTER TABLE FATPEDIDOCENTROCUSTO ADD CONSTRAINT FK_FATPEDIDOCC_ITEM FOREIGN KEY "
                          "(FK_PEDIDOITEM) REFERENCES FATPEDIDOITEM (PK_PEDIDOITEM) ON DELETE CASCADE"});
        }
    }
}

} // namespace
