// An order item keeps the purchase request and quotation it came from, and
// its schedule rows the request and quotation schedule rows they serve.
#include "documentos_fixture.h"

#include "cotacaoitemlinkitempedido.h"
#include "cotacaoitemprogitempedido.h"
#include "itempedido.h"
#include "itemprogramacaoentrega.h"
#include "pedido.h"
#include "scitemlinkitempedido.h"
#include "scitemprogentlinkitempedido.h"

namespace vinculoscomprastest {

// Test order that passes nullptr as the first TPedido argument and a factory lambda that creates
// each item as a TItemPedido owned by the object it receives, so GetItems can be cast to
// TItemPedido below.
class TPedidoTeste final : public TPedido {
public:
    TPedidoTeste()
        : TPedido(nullptr, [](QObject* owner) { return new TItemPedido(owner); })
    {
    }
};

} // namespace vinculoscomprastest

// Saves an order with one item that carries a request link (501) and a quotation link (601), plus
// one schedule row of 10 split 4 to request schedule 502 and 6 to quotation schedule 602. It then
// reloads the order by key and checks that each link came back attached to its parent.
TEST_F(DocumentosTest, OrderItemSavesAndLoadsItsRequestAndQuotationLinks)
{
    // The header's fk_indice points at index 'R$', so the index row must exist first; UPDATE OR
    // INSERT ... MATCHING keeps the statement from failing when the row is already there.
    m_db.Execute({"UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('R$', 'REAL') MATCHING (PK_INDICE)"});
    vinculoscomprastest::TPedidoTeste pedido;
    NovoCabecalho(pedido);
    pedido.SetFieldAsString(TPedido::fk_indice, QStringLiteral("R$"));
    pedido.SetFieldAsString(TPedido::numero, QStringLiteral("000001"));
    // GetItems returns the base item type; the cast holds only because TPedidoTeste's factory
    // builds TItemPedido objects.
    auto* item = static_cast<TItemPedido*>(pedido.GetItems());
    item->Append();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
    item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
    item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
    item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
    item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
    item->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("Produto P1"));
    item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("P1"));
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("10"));
    item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("2"));
    item->SetFieldDecimal(TItemPedidoNota::totalBruto, Dec("20"));
    // The request link is looked up as a child of the item by object name; the ASSERT ends the
    // test before a null pointer is used.
    auto* sc = item->FindChild<TScItemLinkItemPedido>(QStringLiteral("ScItemLinkItemPedido"));
    ASSERT_NE(sc, nullptr);
    EXPECT_NO_THROW(sc->Append());
    sc->SetFieldAsInteger(TScItemLinkItemPedido::fk_ScItem, 501);
    EXPECT_NO_THROW(sc->Post());
    TCotacaoItemLinkItemPedido* cotacao = item->GetCotacaoItemLinkItemPedido();
    ASSERT_NE(cotacao, nullptr);
    EXPECT_NO_THROW(cotacao->Append());
    cotacao->SetFieldAsInteger(TCotacaoItemLinkItemPedido::fk_cotacaoItem, 601);
    EXPECT_NO_THROW(cotacao->Post());

    // The schedule row is appended and posted before its two links are added, so both links belong
    // to that posted row.
    TItemProgramacaoEntrega* programacao = item->GetProgramacaoEntrega();
    programacao->Append();
    programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec("10"));
    EXPECT_NO_THROW(programacao->Post());
    TScItemProgEntLinkItemPedido* scProg = programacao->GetScItemProgEntLinkItemPedido();
    EXPECT_NO_THROW(scProg->Append());
    scProg->SetFieldAsInteger(TScItemProgEntLinkItemPedido::fk_ScItemProgEntrega, 502);
    scProg->SetFieldDecimal(TScItemProgEntLinkItemPedido::Quantidade, Dec("4"));
    EXPECT_NO_THROW(scProg->Post());
    TCotacaoItemProgItemPedido* cotProg = programacao->GetCotacaoItemProgItemPedido();
    EXPECT_NO_THROW(cotProg->Append());
    cotProg->SetFieldAsInteger(TCotacaoItemProgItemPedido::fk_CotacaoItemProgEntrega, 602);
    cotProg->SetFieldDecimal(TCotacaoItemProgItemPedido::Quantidade, Dec("6"));
    EXPECT_NO_THROW(cotProg->Post());
    // The item is posted only after all its child links and its schedule row have been posted.
    EXPECT_NO_THROW(item->Post());
    Salva(pedido);

    // A second order object is loaded by key, so the checks read what was stored, not the objects
    // filled in above.
    vinculoscomprastest::TPedidoTeste lido;
    ASSERT_TRUE(lido.LoadByPk(pedido.PKValue()));
    auto* itemLido = static_cast<TItemPedido*>(lido.GetItems());
    // The item key exists only after saving; the request link's fk_ItemPedidoNota must equal it,
    // which shows the link was written against this item.
    const qint64 chaveItem = itemLido->PKValue().toLongLong();
    auto* scLido = itemLido->FindChild<TScItemLinkItemPedido>(QStringLiteral("ScItemLinkItemPedido"));
    ASSERT_EQ(scLido->RecordCount(), 1);
    EXPECT_EQ(scLido->GetFieldAsInteger(TScItemLinkItemPedido::fk_ScItem), 501);
    EXPECT_EQ(scLido->GetFieldAsLargeInt(TScItemLinkItemPedido::fk_ItemPedidoNota), chaveItem);
    ASSERT_EQ(itemLido->GetCotacaoItemLinkItemPedido()->RecordCount(), 1);
    EXPECT_EQ(itemLido->GetCotacaoItemLinkItemPedido()->GetFieldAsInteger(TCotacaoItemLinkItemPedido::fk_cotacaoItem),
              601);
    TItemProgramacaoEntrega* progLida = itemLido->GetProgramacaoEntrega();
    ASSERT_EQ(progLida->RecordCount(), 1);
    ASSERT_EQ(progLida->GetScItemProgEntLinkItemPedido()->RecordCount(), 1);
    EXPECT_EQ(progLida->GetScItemProgEntLinkItemPedido()->GetFieldAsDecimal(TScItemProgEntLinkItemPedido::Quantidade),
              Dec("4"));
    // In the same way, the request-schedule link must point at the key of the reloaded schedule
    // row.
    EXPECT_EQ(progLida->GetScItemProgEntLinkItemPedido()->GetFieldAsLargeInt(
                  TScItemProgEntLinkItemPedido::fk_ItemProgramacaoEntrega),
              progLida->PKValue().toLongLong());
    ASSERT_EQ(progLida->GetCotacaoItemProgItemPedido()->RecordCount(), 1);
    EXPECT_EQ(progLida->GetCotacaoItemProgItemPedido()->GetFieldAsInteger(
                  TCotacaoItemProgItemPedido::fk_CotacaoItemProgEntrega),
              602);
}
