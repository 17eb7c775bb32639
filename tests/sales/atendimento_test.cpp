// Serving released orders: what each item may bill from stock, the order's
// situation, releasing and serving again, and the orders left out.
#include "atendimento_fixture.h"

namespace atendimento_test {
namespace {

// Adds an entry of 5 units of P1 at place 1 on top of the fixture's 10. Two 10-unit orders then
// compete for 15 units.
class ServirPedidosTest : public AtendimentoTest {
protected:
    void SetUp() override
    {
        AtendimentoTest::SetUp();
        // 15 units of P1 free at place 1.
        m_db.Execute({"INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                      "TIPOLANCAMENTO) VALUES (2, 1, 'P1', '2026-01-03 08:00:00', 5, 'E')"});
    }
};

// Stock is served in order: the first order takes all 10 (TOTAL) and the second gets the 5 left
// (PARCIAL). Cancelling the first frees its 10, so serving the second again gives it all 10.
TEST_F(ServirPedidosTest, StockServedToOneOrderIsNotOfferedToTheNextUntilReleased)
{
    const qint64 primeiro = Pedido({{}});
    const qint64 segundo = Pedido({{}});
    TPedidoSaidaAtendimentoHandle handle;
    handle.PesquisarPedidos();
    ASSERT_EQ(handle.Pedidos()->RecordCount(), 2);
    EXPECT_TEXTO(Faturar(handle, primeiro), QStringLiteral("10"));
    EXPECT_TEXTO(Slot(handle, primeiro), QStringLiteral("TOTAL"));
    EXPECT_TEXTO(Faturar(handle, segundo), QStringLiteral("5"));
    EXPECT_TEXTO(Slot(handle, segundo), QStringLiteral("PARCIAL"));
    handle.Itens()->First();
    // Itens follows the current order. Slot last located the second order, so this is the second
    // order's item.
    EXPECT_EQ(handle.SituacaoItem(), TPedidoSaidaAtendimentoHandle::SituacaoParcial);

    VaiParaPedido(handle, primeiro);
    // CancelaAtendimento acts on the current row of Pedidos, hence the locate just before it.
    handle.CancelaAtendimento();
    EXPECT_TEXTO(Faturar(handle, primeiro), QStringLiteral("0"));
    EXPECT_TEXTO(Slot(handle, primeiro), QStringLiteral("NÃO ATENDIDO"));

    VaiParaPedido(handle, segundo);
    handle.TentaAtenderPedido();
    EXPECT_TEXTO(Faturar(handle, segundo), QStringLiteral("10"));
    EXPECT_TEXTO(Slot(handle, segundo), QStringLiteral("TOTAL"));
    handle.Itens()->First();
    EXPECT_EQ(handle.SituacaoItem(), TPedidoSaidaAtendimentoHandle::SituacaoSuficiente);
    EXPECT_TRUE(handle.ExisteItemAFaturar());
}

// Typing 4 on the first order's item and re-serving it returns 6 units to stock. That leaves 15 −
// 4 = 11 free, enough for the second order's 10.
TEST_F(ServirPedidosTest, ATypedSmallerQuantityGivesTheDifferenceBackToStock)
{
    const qint64 primeiro = Pedido({{}});
    const qint64 segundo = Pedido({{}});
    TPedidoSaidaAtendimentoHandle handle;
    handle.PesquisarPedidos();
    VaiParaPedido(handle, primeiro);
    handle.Itens()->First();
    handle.Itens()->Edit();
    handle.Itens()->FieldByName(QStringLiteral("quantFaturar"))->SetAsBCD(Dec("4"));
    // ReatendeItem recalculates from the value just typed into the item row, which is still being
    // edited.
    handle.ReatendeItem();
    EXPECT_TEXTO(Faturar(handle, primeiro), QStringLiteral("4"));
    EXPECT_TEXTO(Slot(handle, primeiro), QStringLiteral("PARCIAL"));

    VaiParaPedido(handle, segundo);
    handle.TentaAtenderPedido();
    EXPECT_TEXTO(Faturar(handle, segundo), QStringLiteral("10"));
}

TEST_F(ServirPedidosTest, NegativeStockProductsAndItemsWithoutPlaceAreServedWhole)
{
    // The items are 30 of P1 from place 1, 40 of P2 at 50 each, and 25 of P1 under operation 2.
    const qint64 pedido = Pedido({{"P1", "30"}, {"P2", "40", "50"}, {"P1", "25", "82", 2}});
    TPedidoSaidaAtendimentoHandle handle;
    handle.PesquisarPedidos();
    // The first item gets only the 15 units in stock. P2 may go negative, so its 40 is served
    // whole. Operation 2 moves no stock, so its 25 is served whole without drawing on the 15.
    EXPECT_TEXTO(Faturar(handle, pedido), QStringLiteral("15 40 25"));
    EXPECT_TEXTO(Slot(handle, pedido), QStringLiteral("PARCIAL"));
    QVector<int> situacoes;
    for (handle.Itens()->First(); !handle.Itens()->Eof(); handle.Itens()->Next())
        situacoes << handle.SituacaoItem();
    // The third item is served whole yet reported as without stock, because its operation takes
    // nothing from a place.
    EXPECT_EQ(situacoes, (QVector<int>{TPedidoSaidaAtendimentoHandle::SituacaoParcial,
                                       TPedidoSaidaAtendimentoHandle::SituacaoSuficiente,
                                       TPedidoSaidaAtendimentoHandle::SituacaoSemEstoque}));
}

// Mirror printing is on and the order has a net margin of 30. For both model 55 and model 1, the
// item's net unit price stays at the full 100.
TEST_F(AtendimentoTest, MirrorBillingNeverSplitsThePriceOfTheFiscalNote)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET ATIVAIMPRESPELHO = '1'"});
    const qint64 pedido = Pedido({{"P1", "1", "100"}});
    m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET MARGEMLIQUIDA = 30 WHERE PK_PEDIDONOTA = %1").arg(pedido)});
    for (const char* modelo : {"55", "1"}) {
        SCOPED_TRACE(modelo);
        TPedidoSaidaAtendimentoHandle handle;
        handle.SetModeloDocto(QString::fromLatin1(modelo));
        handle.PesquisarPedidos();
        ASSERT_TRUE(VaiParaPedido(handle, pedido));
        handle.Itens()->First();
        EXPECT_EQ(handle.Itens()->FieldByName(QStringLiteral("vlrUnitarioLiquido"))->AsBCD(), Dec("100"));
    }
}

// With every stock movement deleted, the item gets 0, the order stays unserved, and nothing is
// left to bill.
TEST_F(AtendimentoTest, AnOrderWithNothingInStockIsNotServed)
{
    m_db.Execute({"DELETE FROM FATMOVESTOQUE"});
    const qint64 pedido = Pedido({{}});
    TPedidoSaidaAtendimentoHandle handle;
    handle.PesquisarPedidos();
    EXPECT_TEXTO(Faturar(handle, pedido), QStringLiteral("0"));
    EXPECT_TEXTO(Slot(handle, pedido), QStringLiteral("NÃO ATENDIDO"));
    EXPECT_FALSE(handle.ExisteItemAFaturar());
}

// Both orders of blocked client 300 are dropped from the list. The warning about that client is
// sent once, not once per order.
TEST_F(AtendimentoTest, OrdersOfABlockedClientAreLeftOutAndTheClientNamedOnce)
{
    Cliente(300, "B");
    const qint64 liberado = Pedido({{"P1", "1"}});
    Pedido({{"P1", "1"}}, 300);
    Pedido({{"P1", "1"}}, 300);
    // Declared before the search so that it records the message the search sends.
    TKxScriptedMessageSink mensagens;
    TPedidoSaidaAtendimentoHandle handle;
    handle.PesquisarPedidos();
    ASSERT_EQ(handle.Pedidos()->RecordCount(), 1);
    EXPECT_TRUE(VaiParaPedido(handle, liberado));
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TEXTO(mensagens.Last().Text,
                 QStringLiteral("Cliente: 300-CLIENTE 300 Está Bboqueado. Seus pedidos não estarão na lista.\r\n"));
}

// The client search lists both 100 and 301. Turning off all-clients without choosing any makes the
// order search fail with a message.
TEST_F(AtendimentoTest, ChosenClientsOnlyAndNoneChosenIsRefused)
{
    Cliente(301);
    Pedido({{"P1", "1"}});
    const qint64 outro = Pedido({{"P1", "1"}}, 301);
    TPedidoSaidaAtendimentoHandle handle;
    handle.PesquisarClientes();
    EXPECT_EQ(handle.Clientes()->RecordCount(), 2);
    handle.SetTodosClientes(false);
    EXPECT_TEXTO(MensagemDe([&] { handle.PesquisarPedidos(); }), QStringLiteral("-Cliente não Informado!"));
    handle.SelecionaCliente(301, true);
    // Choosing the same client twice still counts as one selection.
    handle.SelecionaCliente(301, true);
    EXPECT_EQ(handle.QtdClientesSelecionados(), 1);
    handle.PesquisarPedidos();
    ASSERT_EQ(handle.Pedidos()->RecordCount(), 1);
    // After choosing 301, only that client's order is listed.
    EXPECT_TRUE(VaiParaPedido(handle, outro));
}

} // namespace
} // namespace atendimento_test
