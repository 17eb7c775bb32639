// What the orders and earlier notes behind a note follow when it is billed or
// cancelled: billed quantities and statuses of order items, the delivery
// schedule, and the returned quantities of referenced note items.
#include "lancamentos_fixture.h"

#include "notahandle.h"

#include "itemnota.h"
#include "itemnotaentrada.h"
#include "itemnotasaida.h"
#include "itemnotalink.h"
#include "notaentrada.h"
#include "notasaida.h"

namespace {

// Adds to the posting fixture the products, operations and price data the orders and notes below
// refer to, plus helpers that insert orders, order items and links and read back billed quantities
// and statuses.
class QuantidadesTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        // Operation 6 is flagged as a return and is what the incoming return notes use; currency
        // R$ and price table 1 are what outgoing orders reference.
        m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
                      "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, DEVOLUCAO) VALUES (6, 'DEVOLUCAO', '1')",
                      "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('R$', 'REAL') MATCHING (PK_INDICE)",
                      "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'R$', 'TABELA') MATCHING (PK_TABPRECO)"});
    }

    // An order whose header and items carry what their objects require.
    void InserePedido(int pk, bool saida, int status = 3)
    {
        // Order tax rows use 900000 + pk and item tax rows 800000 + pk, so order 100 and item
        // 10001 never claim the same tax key.
        Insere(QStringLiteral("PEDIDONOTAIMPOSTO"), {{QStringLiteral("PK_PEDIDONOTAIMPOSTO"), 900000 + pk}});
        Insere(QStringLiteral("PEDIDONOTA"), {{QStringLiteral("PK_PEDIDONOTA"), pk},
                                               {QStringLiteral("FK_PEDIDONOTAIMPOSTO"), 900000 + pk},
                                               {QStringLiteral("DESDOBRAMENTOIPI"), QStringLiteral("1")},
                                               {QStringLiteral("DESDOBRAMENTOSUBSTRIB"), QStringLiteral("1")},
                                               {QStringLiteral("FK_ENDCOMERCIAL"), 1001},
                                               {QStringLiteral("FK_EMPRESA"), 1},
                                               {QStringLiteral("FK_CLIFOR"), 100},
                                               {QStringLiteral("FK_OPERNOTA"), 1},
                                               {QStringLiteral("FK_CONDPAGTO"), 1},
                                               {QStringLiteral("NUMERO"), QString::number(pk)},
                                               {QStringLiteral("TIPODOCUMENTO"), QStringLiteral("2")}});
        // The order row carries currency R$, inserted in SetUp.
        Insere(QStringLiteral("PEDIDO"), {{QStringLiteral("PK_PEDIDONOTA"), pk}, {QStringLiteral("FK_INDICE"), QStringLiteral("R$")}});
        // Outgoing orders get PEDIDOSAIDA with status, delivery address, price table and validity;
        // incoming ones only PEDIDOENTRADA with status. Status defaults to 3, the value read back
        // when nothing is billed.
        if (saida)
            Insere(QStringLiteral("PEDIDOSAIDA"),
                   {{QStringLiteral("PK_PEDIDONOTA"), pk},
                    {QStringLiteral("FK_PEDIDOSAIDASTATUS"), status},
                    {QStringLiteral("FK_ENDENTREGA"), 1002},
                    {QStringLiteral("FK_TABPRECO"), 1},
                    {QStringLiteral("DATAVALIDADE"), QDate(2026, 12, 31)}});
        else
            Insere(QStringLiteral("PEDIDOENTRADA"),
                   {{QStringLiteral("PK_PEDIDONOTA"), pk}, {QStringLiteral("FK_PEDIDOENTRADASTATUS"), status}});
    }

    // quantidade is the ordered amount and faturada the amount already in
    // ITEMPEDIDO.QUANTFATURADA; NUMEROITEM is pk % 100, so 10001 is item 1.
    void InsereItemPedido(int pk, int pedido, bool saida, const char* quantidade, const char* faturada)
    {
        Insere(QStringLiteral("PEDIDONOTAIMPOSTO"), {{QStringLiteral("PK_PEDIDONOTAIMPOSTO"), 800000 + pk}});
        Insere(QStringLiteral("ITEMPEDIDONOTA"), {{QStringLiteral("PK_ITEMPEDIDONOTA"), pk},
                                                   {QStringLiteral("FK_PEDIDONOTA"), pedido},
                                                   {QStringLiteral("FK_PRODUTO"), QStringLiteral("P1")},
                                                   {QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("UN")},
                                                   {QStringLiteral("NUMEROITEM"), pk % 100},
                                                   {QStringLiteral("FK_OPERNOTA"), 1},
                                                   {QStringLiteral("FK_MACRO"), QStringLiteral("M1")},
                                                   {QStringLiteral("FK_OPERFISICA"), 1},
                                                   {QStringLiteral("FK_PEDIDONOTAIMPOSTO"), 800000 + pk},
                                                   {QStringLiteral("STATUSCALC"), QStringLiteral("N")},
                                                   {QStringLiteral("DESCZFM"), QStringLiteral("0")},
                                                   {QStringLiteral("GRUPOIMPRESSAO"), QStringLiteral("0")},
                                                   {QStringLiteral("DESCRICAO"), QStringLiteral("PARAFUSO")},
                                                   {QStringLiteral("DESCRICAORED"), QStringLiteral("PARAFUSO")},
                                                   {QStringLiteral("QUANTIDADE"), D(quantidade)},
                                                   {QStringLiteral("VLRUNITARIO"), D("10")}});
        Insere(QStringLiteral("ITEMPEDIDO"), {{QStringLiteral("PK_ITEMPEDIDONOTA"), pk},
                                               {QStringLiteral("QUANTFATURADA"), D(faturada)}});
        // The subtype row follows the order's direction.
        Insere(saida ? QStringLiteral("ITEMPEDIDOSAIDA") : QStringLiteral("ITEMPEDIDOENTRADA"),
               {{QStringLiteral("PK_ITEMPEDIDONOTA"), pk}});
    }

    // A note item billing an order item.
    void ItemDoPedido(int item, int nota, bool saida, const char* quantidade, int itemPedido)
    {
        // The note item gets unit price 10 and an ITEMPEDIDONOTALINK whose key reuses the note
        // item's key, so through this helper a note item links to one order item only.
        InsereItem(item, nota, saida, "P1", quantidade, "10");
        Insere(QStringLiteral("ITEMPEDIDONOTALINK"), {{QStringLiteral("PK_ITEMPEDIDONOTALINK"), item},
                                                       {QStringLiteral("FK_ITEMNOTA"), item},
                                                       {QStringLiteral("FK_ITEMPEDIDO"), itemPedido}});
    }

    // Links a note item to the earlier note item it refers to, with the quantity it covers;
    // transformado sets MATERIALTRANSFORMADO to '1'.
    void Link(int pk, int item, int destino, const char* quantidade, bool transformado = false)
    {
        Insere(QStringLiteral("ITEMNOTALINK"), {{QStringLiteral("PK_ITEMNOTALINK"), pk},
                                                 {QStringLiteral("FK_ITEMNOTA"), item},
                                                 {QStringLiteral("FK_ITEMNOTADEST"), destino},
                                                 {QStringLiteral("QUANTIDADE"), D(quantidade)},
                                                 {QStringLiteral("MATERIALTRANSFORMADO"),
                                                  transformado ? QStringLiteral("1") : QStringLiteral("0")}});
    }

    // Rescaled to no decimals so 8.0000 reads '8'.
    QString Faturada(int item)
    {
        return Decimal(QStringLiteral("SELECT QUANTFATURADA FROM ITEMPEDIDO WHERE PK_ITEMPEDIDONOTA = :I"),
                       {{QStringLiteral("I"), item}})
            .Rescaled(0)
            .ToString();
    }

    // Status of the outgoing order as a number, compared with the codes each step expects.
    qint64 StatusSaida(int pedido)
    {
        return Valor(QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = :P"),
                     {{QStringLiteral("P"), pedido}});
    }

    // Runs one step inside a transaction and commits it before the following queries read the
    // result.
    template <class F>
    void NaTransacao(F acao)
    {
        TKxTransacao transacao;
        acao();
        transacao.Commit();
    }
};

// Order item of 10 with 2 already billed, billed by a note for 6; in the readings status 5 goes
// with a partly billed item and 4 with one billed to at least its 10.
TEST_F(QuantidadesTest, BillingAddsToTheOrderItemAndCancellingTakesItBack)
{
    InserePedido(100, true);
    InsereItemPedido(10001, 100, true, "10", "2");
    InsereNota(600, true);
    ItemDoPedido(60001, 600, true, "6", 10001);
    TNotaSaida nota;
    nota.LoadByPk(600);

    struct Passo {
        const char* Nome;
        std::function<void()> Acao;
        const char* Faturada;
        int Status;
    };
    // Cancelling with true takes the 6 back (8 to 2), with false it leaves the billed quantity
    // alone; billing adds 6 each time with no cap, so 14 of 10 gives status 4.
    const Passo passos[] = {
        {"billed: 6 of 10 after 2", [&] { TNotaHandle::AtualizaPedidos(&nota); }, "8", 5},
        {"cancelled", [&] { TNotaHandle::EstornaPedidos(&nota, true); }, "2", 5},
        {"cancelled without the billed quantity", [&] { TNotaHandle::EstornaPedidos(&nota, false); }, "2", 5},
        {"billed again", [&] { TNotaHandle::AtualizaPedidos(&nota); }, "8", 5},
        {"billed once more: all of it", [&] { TNotaHandle::AtualizaPedidos(&nota); }, "14", 4},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.Nome);
        NaTransacao(passo.Acao);
        EXPECT_EQ(Faturada(10001), QString::fromLatin1(passo.Faturada));
        EXPECT_EQ(StatusSaida(100), passo.Status);
    }
}

// Item 60003 has no order link and touches no order item, and 10003 is on the order but not the
// note, so it stays 0; with 10 of 10, 4 of 10 and 0 of 5 the order is 5, and cancelling with true
// brings it back to 3.
TEST_F(QuantidadesTest, TwoItemsOfOneOrderAndAnItemWithoutOrder)
{
    InserePedido(100, true);
    InsereItemPedido(10001, 100, true, "10", "0");
    InsereItemPedido(10002, 100, true, "10", "0");
    InsereItemPedido(10003, 100, true, "5", "0");
    InsereNota(600, true);
    ItemDoPedido(60001, 600, true, "10", 10001);
    ItemDoPedido(60002, 600, true, "4", 10002);
    InsereItem(60003, 600, true, "P2", "3", "10");
    TNotaSaida nota;
    nota.LoadByPk(600);
    NaTransacao([&] { TNotaHandle::AtualizaPedidos(&nota); });
    EXPECT_EQ(Faturada(10001), QStringLiteral("10"));
    EXPECT_EQ(Faturada(10002), QStringLiteral("4"));
    EXPECT_EQ(Faturada(10003), QStringLiteral("0"));
    EXPECT_EQ(StatusSaida(100), 5);
    NaTransacao([&] { TNotaHandle::EstornaPedidos(&nota, true); });
    EXPECT_EQ(StatusSaida(100), 3);
}

// Item already billed at 6, with a schedule of 6 delivered and finalised plus 4 pending, and the
// note's item linked to the first entry for 6.
TEST_F(QuantidadesTest, CancellingGivesBackWhatTheNoteDeliveredOfTheSchedule)
{
    InserePedido(100, true);
    InsereItemPedido(10001, 100, true, "10", "6");
    InsereNota(600, true);
    ItemDoPedido(60001, 600, true, "6", 10001);
    m_db.Execute({"INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
                  "QUANTENTREGUE, FINALIZADO, DATAPREVENTREGA) VALUES (1, 10001, 6, 6, '1', '2026-03-01')",
                  "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
                  "QUANTENTREGUE, FINALIZADO, DATAPREVENTREGA) VALUES (2, 10001, 4, 0, '0', '2026-04-01')",
                  "INSERT INTO ITEMPROGENTREGANOTALINK (PK_ITEMPROGENTREGANOTALINK, FK_ITEMNOTA, "
                  "FK_ITEMPROGRAMACAOENTREGA, QUANTENTREGUE) VALUES (1, 60001, 1, 6)"});
    TNotaSaida nota;
    nota.LoadByPk(600);
    // With false the billed 6 stays, yet the 6 the note delivered of entry 1 goes back to 0 and no
    // entry remains finalised.
    NaTransacao([&] { TNotaHandle::EstornaPedidos(&nota, false); });
    EXPECT_EQ(Faturada(10001), QStringLiteral("6"));
    EXPECT_EQ(Decimal(QStringLiteral("SELECT QUANTENTREGUE FROM ITEMPROGRAMACAOENTREGA WHERE PK_ITEMPROGRAMACAOENTREGA = 1")),
              Dec("0"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPROGRAMACAOENTREGA WHERE FINALIZADO = '1'")), 0);
}

// Incoming note 700 gets status 3 through the fourth argument; billing all 10 moves purchase order
// 200 from 3 to 4 and cancelling brings it back.
TEST_F(QuantidadesTest, IncomingNoteMovesThePurchaseOrderStatus)
{
    InserePedido(200, false);
    InsereItemPedido(20001, 200, false, "10", "0");
    InsereNota(700, false, {}, 3);
    ItemDoPedido(70001, 700, false, "10", 20001);
    TNotaEntrada nota;
    nota.LoadByPk(700);
    auto status = [&] {
        return Valor(QStringLiteral("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA WHERE PK_PEDIDONOTA = 200"));
    };
    NaTransacao([&] { TNotaHandle::AtualizaPedidos(&nota); });
    EXPECT_EQ(Faturada(20001), QStringLiteral("10"));
    EXPECT_EQ(status(), 4);
    NaTransacao([&] { TNotaHandle::EstornaPedidos(&nota, true); });
    EXPECT_EQ(status(), 3);
}

// With centralised purchase on and operation 7 marked future delivery and not purchase, both items
// keep 0 billed, yet the purchase order still moves to status 4.
TEST_F(QuantidadesTest, CentralisedPurchaseKeepsTheBilledQuantityOfEveryItem)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET PEDIDOCOMPRACENTRALIZADO = '1'",
                  "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, ENTREGAFUTURA, COMPRA) VALUES (7, 'FUTURA', '1', '0')"});
    InserePedido(200, false);
    InsereItemPedido(20001, 200, false, "10", "0");
    InsereItemPedido(20002, 200, false, "10", "0");
    InsereNota(700, false, {{QStringLiteral("FK_OPERNOTA"), 7}}, 3);
    ItemDoPedido(70001, 700, false, "10", 20001);
    ItemDoPedido(70002, 700, false, "10", 20002);
    TNotaEntrada nota;
    nota.LoadByPk(700);
    NaTransacao([&] { TNotaHandle::AtualizaPedidos(&nota); });
    EXPECT_EQ(Faturada(20001), QStringLiteral("0"));
    EXPECT_EQ(Faturada(20002), QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA WHERE PK_PEDIDONOTA = 200")), 4);
}

TEST_F(QuantidadesTest, ReturnedQuantitiesOfReferencedNotes)
{
    // Outgoing note 800 sold 10 and 5; incoming return 810 gives back 4 of
    // the first item through two links and 2 of the second.
    InsereNota(800, true);
    InsereItem(80001, 800, true, "P1", "10", "10");
    InsereItem(80002, 800, true, "P2", "5", "10");
    InsereNota(810, false, {{QStringLiteral("FK_OPERNOTA"), 6}}, 3);
    // The return items carry operation 6 on the item as well as on the note.
    InsereItem(81001, 810, false, "P1", "4", "10", {{QStringLiteral("FK_OPERNOTA"), 6}});
    InsereItem(81002, 810, false, "P2", "2", "10", {{QStringLiteral("FK_OPERNOTA"), 6}});
    Link(1, 81001, 80001, "3");
    Link(2, 81001, 80001, "1");
    Link(3, 81002, 80002, "2");
    TNotaEntrada devolucao;
    devolucao.LoadByPk(810);

    TNotaHandle::TNotasReferenciadas lista;
    // The factory gives the type each referenced note is loaded into, here outgoing notes; note
    // 800 is the one entry.
    TNotaHandle::GetNotasReferenciadas(&devolucao, [] { return std::make_unique<TNotaSaida>(); }, lista);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]->PKValue().toInt(), 800);
    // Sums the quantities of this return's links that point at 80001: 3 + 1.
    EXPECT_EQ(TNotaHandle::QuantidadeReferenciada(80001, &devolucao), Dec("4"));

    // Moves the referenced note's item cursor to the item, then reads its returned quantity.
    auto devolvida = [&](int item) {
        TItemNota* itens = lista[0]->GetItems();
        itens->LocatePK(item);
        return itens->GetFieldAsDecimal(TItemNota::qtdDevolvida);
    };
    // false applies the return: 4 goes back on 80001 and 2 on 80002.
    TNotaHandle::AtualizaQtdDevolvida(&devolucao, lista, false);
    EXPECT_EQ(devolvida(80001), Dec("4"));
    EXPECT_EQ(devolvida(80002), Dec("2"));

    // A reversal of a return still typed (status 1) returns nothing, but
    // its links are cleared all the same.
    devolucao.DisableValidation();
    devolucao.Edit();
    // Validation is off only around this edit, so status 1 can be written on a note loaded at
    // status 3.
    devolucao.SetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus, 1);
    devolucao.Post();
    devolucao.EnableValidation();
    TNotaHandle::AtualizaQtdDevolvida(&devolucao, lista, true);
    EXPECT_EQ(devolvida(80001), Dec("4"));
    EXPECT_EQ(TNotaHandle::QuantidadeReferenciada(80001, &devolucao), Dec("0"));
    // Frees the loaded notes and leaves the list empty.
    TNotaHandle::LiberaNotasReferenciadas(lista);
    EXPECT_TRUE(lista.empty());
}

TEST_F(QuantidadesTest, ReferencedQuantityGoesToTheFirstLinkOnly)
{
    InsereNota(800, true);
    InsereItem(80001, 800, true, "P1", "10", "10");
    InsereNota(810, false, {{QStringLiteral("FK_OPERNOTA"), 6}}, 3);
    InsereItem(81001, 810, false, "P1", "2", "10", {{QStringLiteral("NUMEROITEM"), 7}, {QStringLiteral("FK_OPERNOTA"), 6}});
    InsereItem(81002, 810, false, "P1", "1", "10", {{QStringLiteral("NUMEROITEM"), 9}, {QStringLiteral("FK_OPERNOTA"), 6}});
    // Three links to 80001 spread over items numbered 7 and 9, one unit each, 3 in all.
    Link(1, 81001, 80001, "1");
    Link(2, 81001, 80001, "1");
    Link(3, 81002, 80001, "1");
    TNotaEntrada devolucao;
    devolucao.LoadByPk(810);
    // The return wizard edits the note's quantities afterwards: the items'
    // own checks of returned totals wait for that.
    devolucao.DisableValidation();
    // Asking for 5 leaves the referenced total at 5, the items renumbered 1 and 2, and all 5 on
    // the first link of the first item.
    TNotaHandle::DistribuiQuantidadeReferenciada(devolucao.GetItems(), 80001, Dec("5"));
    EXPECT_EQ(TNotaHandle::QuantidadeReferenciada(80001, &devolucao), Dec("5"));
    TItemNota* itens = devolucao.GetItems();
    QStringList numeros;
    // Items are read in cursor order from First to Eof.
    for (itens->First(); !itens->Eof(); itens->Next())
        numeros << itens->GetFieldAsString(TItemPedidoNota::numeroItem);
    EXPECT_EQ(numeros, (QStringList{"1", "2"}));
    itens->First();
    TItemNotaLink* links = itens->GetItemNotaLink();
    links->First();
    EXPECT_EQ(links->GetFieldAsDecimal(TItemNotaLink::quantidade), Dec("5"));
}

// ConverteQuantidadeItem multiplies by the unit's factor: 2 of CX with factor 12 give 24, while ZR
// with factor 0 gives 2, as if the factor were 1.
TEST_F(QuantidadesTest, ConvertedQuantityCountsAFactorOfZeroAsOne)
{
    m_db.Execute({"UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
                  "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) MATCHING (PK_UNIDADEFISICA)",
                  "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('ZR', 'ZERO', 0)"});
    InsereNota(800, true);
    InsereItem(80001, 800, true, "P1", "2", "10", {{QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("CX")}});
    InsereItem(80002, 800, true, "P1", "2", "10", {{QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("ZR")}});
    TNotaSaida nota;
    nota.LoadByPk(800);
    // The item cursor decides whose unit the conversion uses, so each call is preceded by
    // LocatePK.
    TItemNota* itens = nota.GetItems();
    itens->LocatePK(80001);
    EXPECT_EQ(TNotaHandle::ConverteQuantidadeItem(itens, Dec("2")), Dec("24"));
    itens->LocatePK(80002);
    EXPECT_EQ(TNotaHandle::ConverteQuantidadeItem(itens, Dec("2")), Dec("2"));
}

} // namespace
