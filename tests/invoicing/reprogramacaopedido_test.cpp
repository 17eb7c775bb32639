// Replanning the deliveries of a purchase-order item: the items and open
// rows the wizard lists, the quantity offered to the new rows, and the
// closed and new rows kept or dropped together.
#include "reprogramacao_fixture.h"

#include "reprogramacaopedidohandle.h"

#include "kxdataset.h"
#include "kxfield.h"

namespace {

TKxDecimal Dec(const char* texto)
{
    return DecReprogramacao(texto);
}

TEST_F(ReprogramacaoPedidoTest, WizardListsTheItemsAndTheOpenRowsOfTheCurrentItem)
{
    TReprogramacaoPedidoHandle handle;
    handle.CarregaPedido(50);
    ASSERT_EQ(handle.Itens()->RecordCount(), 2);
    QList<qint64> linhas;
    for (handle.Programacoes()->First(); !handle.Programacoes()->Eof(); handle.Programacoes()->Next())
        linhas << handle.Programacoes()->FieldByName(QStringLiteral("pk_itemProgramacaoEntrega"))->AsLargeInt();
    EXPECT_EQ(linhas, (QList<qint64>{901, 902}));
    handle.Itens()->Next();
    EXPECT_EQ(handle.Programacoes()->RecordCount(), 1);
    EXPECT_EQ(handle.Programacoes()->FieldByName(QStringLiteral("pk_itemProgramacaoEntrega"))->AsLargeInt(), 904);

    // A number typed without the search finds no order: an empty list.
    handle.CarregaPedido(0);
    EXPECT_EQ(handle.Itens()->RecordCount(), 0);
}

TEST_F(ReprogramacaoPedidoTest, OutstandingQuantityIsOfferedUntilNothingIsLeft)
{
    TReprogramacaoEntregaItem item;
    item.Inicia(50, 501);
    EXPECT_EQ(item.QuantidadeAReprogramar(), Dec("11"));
    EXPECT_EQ(item.Programacoes()->RecordCount(), 0);  // only the new rows show

    ASSERT_TRUE(item.Nova());
    EXPECT_EQ(item.Programacoes()->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade), Dec("11"));
    item.Programacoes()->Cancel();

    NovaLinha(item, "6");
    ASSERT_TRUE(item.Nova());
    EXPECT_EQ(item.Programacoes()->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade), Dec("5"));
    item.Programacoes()->Cancel();

    // An edit of a saved new row counts as it stands.
    item.Programacoes()->First();
    item.VerificaEdicao();
    item.Programacoes()->Edit();
    item.Programacoes()->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec("4"));
    item.Programacoes()->Post();
    EXPECT_EQ(item.QuantidadeReprogramada(), Dec("4"));
    NovaLinha(item);
    EXPECT_EQ(item.QuantidadeReprogramada(), Dec("11"));

    TKxScriptedMessageSink caixas;
    EXPECT_FALSE(item.Nova());
    EXPECT_EQ(caixas.Texts(), QStringList{TReprogramacaoEntregaItem::MsgSemQuantidade});
    EXPECT_FALSE(item.Programacoes()->IsEditing());
    item.Descarta();
}

TEST_F(ReprogramacaoPedidoTest, ClosedAndNewRowsAreKeptOrDroppedTogether)
{
    const QString antes = Programacao();
    struct Caso {
        const char* Nome;
        bool NovaLinha;
        bool Aplica;
    };
    const Caso casos[] = {{"No drops both", true, false}, {"closing without new rows", false, true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TReprogramacaoEntregaItem item;
        item.Inicia(50, 501);
        if (caso.NovaLinha)
            NovaLinha(item, "6");
        if (item.PossuiNovas() && caso.Aplica)
            item.Aplica();
        else
            item.Descarta();
        EXPECT_FALSE(GetDefaultConnection()->InTransaction());
        EXPECT_EQ(Programacao(), antes);
    }

    TReprogramacaoEntregaItem item;
    item.Inicia(50, 501);
    NovaLinha(item, "6");
    NovaLinha(item);
    ASSERT_TRUE(item.PossuiNovas());
    item.Aplica();
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    EXPECT_EQ(Programacao(), QStringLiteral("3/3 1 fechada|10/4 1 fechada|5/0 1 fechada|6/0 0 aberta|5/0 0 aberta"));
}

} // namespace
