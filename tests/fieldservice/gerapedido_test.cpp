// The orders the equipment processes generate: numbering, the client's
// default billing address, keys left at 0, items and the caller's transaction.
#include "campo_fixture.h"
#include "classgerapedido.h"
#include "classgerapedidoitem.h"

namespace {

using campotest::CampoTest;

// `Dados` builds an order header for company 1, client 100 and contract 50; `Item` builds a line
// for two GER units.
class GeraPedidoTest : public CampoTest {
protected:
    TDadosPedido Dados(const QString& tipo)
    {
        TDadosPedido d;
        d.TipoPedido = tipo;
        d.StatusPedido = 5;
        d.PedidoNota = QStringLiteral("P");
        d.Hora = QStringLiteral("10:30:00");
        d.Empresa = 1;
        d.CliFor = 100;
        d.ContratoServico = 50;
        d.Emissao = QDateTime(QDate(2026, 12, 17), QTime(10, 30));
        // The reservation date is the same as the emission date.
        d.DataReserva = d.Emissao;
        d.SeuPedido = QStringLiteral("PC-77");
        return d;
    }

    TDadosPedidoItem Item(int numero)
    {
        TDadosPedidoItem i;
        i.Produto = QStringLiteral("GER");
        i.Descricao = QStringLiteral("GERADOR");
        i.DescricaoRed = QStringLiteral("GERADOR");
        i.TipoItem = QStringLiteral("P");
        i.Consumo = QStringLiteral("0");
        i.NumeroItem = numero;
        i.Quantidade = TKxDecimal::FromInt(2);
        // The total matches quantity times price: 2 × 150.25 = 300.50. Every amount carries two
        // decimals.
        i.PrecoUnitario = TKxDecimal::FromDouble(150.25, 2);
        i.PrUnitarioReal = TKxDecimal::FromDouble(150.25, 2);
        i.TotalItem = TKxDecimal::FromDouble(300.5, 2);
        return i;
    }
};

TEST_F(GeraPedidoTest, NumbersFollowTheGeneratorWithTheKindInFront)
{
    // The kind is trimmed before use ("S " becomes "S") and follows "PED", and the number is
    // zero-padded to ten digits: 57 gives "PEDS0000000057", 14 characters in all.
    EXPECT_EQ(TClassGeraPedido::NumeroPedido(QStringLiteral("S "), 57), QStringLiteral("PEDS0000000057"));

    auto pedido = TEntidadeCustom::Create<TClassGeraPedido>();
    // `GeraPedido` runs inside the caller's transaction and does not commit it; the last test
    // shows that a rollback removes its rows.
    TKxTransacao tx(m_db.Connection());
    const qint64 saida = pedido->GeraPedido(Dados(QStringLiteral("S")));
    const qint64 entrada = pedido->GeraPedido(Dados(QStringLiteral("E")));
    tx.Commit();

    const auto numeros = kxsql::Select(m_db.Connection(),
                                       QStringLiteral("SELECT NUMERO FROM FATPEDIDO WHERE PK_PEDIDO IN (:A, :B) "
                                                      "ORDER BY PK_PEDIDO"),
                                       {{QStringLiteral("A"), saida}, {QStringLiteral("B"), entrada}});
    ASSERT_EQ(numeros.size(), 2);
    const QString primeiro = numeros[0][0].toString();
    const QString segundo = numeros[1][0].toString();
    EXPECT_TRUE(primeiro.startsWith(QLatin1String("PEDS"))) << primeiro.toStdString();
    EXPECT_TRUE(segundo.startsWith(QLatin1String("PEDE"))) << segundo.toStdString();
    EXPECT_EQ(primeiro.size(), 14);
    // Orders take consecutive numbers from one generator whatever their kind: the entry order,
    // generated second, gets the exit order's number plus one.
    EXPECT_EQ(segundo.mid(4).toLongLong(), primeiro.mid(4).toLongLong() + 1);
}

TEST_F(GeraPedidoTest, KeysAtZeroAreStoredAsNullAndTheDefaultBillingAddressIsTaken)
{
    // Both addresses are marked as default, but only 302 is for billing, so the order must take
    // 302.
    m_db.Execute({
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO) VALUES (301, 100, '1', '0')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO) VALUES (302, 100, '1', '1')",
    });
    auto pedido = TEntidadeCustom::Create<TClassGeraPedido>();
    auto item = TEntidadeCustom::Create<TClassGeraPedidoItem>();
    TKxTransacao tx(m_db.Connection());
    // The receivable account comes from the company's FINPREFERENCIA row; a company without one,
    // such as 999, gives 0.
    EXPECT_EQ(QString::number(pedido->ContaCorrenteReceber(1)),
              Texto(QStringLiteral("SELECT FK_CONTACORRENTE_CREC FROM FINPREFERENCIA WHERE FK_EMPRESAS = 1")));
    EXPECT_EQ(pedido->ContaCorrenteReceber(999), 0);
    const qint64 chave = pedido->GeraPedido(Dados(QStringLiteral("S")));
    // `GeraItemPedido` is given no order key, yet the items are stored under `chave`, the order
    // generated just before them.
    item->GeraItemPedido(Item(1));
    item->GeraItemPedido(Item(2));
    pedido->GravaPedido();
    tx.Commit();

    // Buyer, contact and payment condition were left at 0 and are stored as NULL, which COALESCE
    // turns into -1; the contract keeps 50.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_ENDCOMERCIAL, COALESCE(FK_COMPRADOR, -1), COALESCE(FK_CONTATOCLIFOR, "
                                   "-1), COALESCE(FK_CONDPAGTO, -1), FK_CONTRATOSERVICO, TIPOPEDIDO, STATUSPEDIDO, "
                                   "SEUPEDIDO FROM FATPEDIDO WHERE PK_PEDIDO = %1")
                        .arg(chave)),
              QStringLiteral("302 -1 -1 -1 50 S 5 PC-77"));
    // No stock location is given, so it is stored as NULL. The reserved quantity equals the
    // ordered quantity, and the results show quantities with six decimals and totals with four.
    EXPECT_EQ(Texto(QStringLiteral("SELECT NUMEROITEM, COALESCE(FK_LOCALESTOQUE, -1), QTDPEDIDA, QTDERESERVA, "
                                   "TOTALITEM FROM FATPEDIDOITEM WHERE FK_PEDIDO = %1 ORDER BY NUMEROITEM")
                        .arg(chave)),
              QStringLiteral("1 -1 2.000000 2.000000 300.5000|2 -1 2.000000 2.000000 300.5000"));
}

TEST_F(GeraPedidoTest, AClientWithoutDefaultBillingAddressGetsNone)
{
    auto pedido = TEntidadeCustom::Create<TClassGeraPedido>();
    TKxTransacao tx(m_db.Connection());
    const qint64 chave = pedido->GeraPedido(Dados(QStringLiteral("E")));
    tx.Commit();
    // Client 100 has no address rows in this test, so the order gets NULL and not a 0 key.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(FK_ENDCOMERCIAL, -1) FROM FATPEDIDO WHERE PK_PEDIDO = %1")
                        .arg(chave)),
              QStringLiteral("-1"));
}

TEST_F(GeraPedidoTest, TheCallersRollbackTakesTheWholeOrder)
{
    auto pedido = TEntidadeCustom::Create<TClassGeraPedido>();
    auto item = TEntidadeCustom::Create<TClassGeraPedidoItem>();
    {
        TKxTransacao tx(m_db.Connection());
        pedido->GeraPedido(Dados(QStringLiteral("S")));
        item->GeraItemPedido(Item(1));
        // The explicit rollback removes both the order and its item, leaving both tables empty.
        tx.Rollback();
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATPEDIDO")), QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATPEDIDOITEM")), QStringLiteral("0"));
}

} // namespace
