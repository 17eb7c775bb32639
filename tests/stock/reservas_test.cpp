// Stock reserved for sales-order items: normal and product-tree modes, the
// requisitions of short items, settling and giving back, cancelling, and the
// reservation queries, on the embedded database with the reservation triggers.
#include "reservas_fixture.h"

#include "reservaprodutodao.h"
#include "rmgeradaservico.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace reservas {
namespace {

TEST_F(ReservasTest, ReservingAnItemInNormalMode)
{
    struct Caso {
        const char* Nome;
        const char* Produto;
        const char* Quantidade;
        int Operacao;
        const char* GeraRm;
        const char* Mensagem;
        const char* Reservas;   // rows left
        int ItensRm;            // items of the collected requisition
    };
    // P1 has 5 and may not go negative, so 8 is refused, unless short items become requisitions;
    // then nothing is reserved and one requisition item is made instead. PN may go negative and
    // gets all 8 reserved. PV's blank flag, the service and operation 2 reserve nothing and raise
    // nothing.
    const Caso casos[] = {
        {"short, may not go negative", "P1", "8", 1, "0",
         "-Atenção, não foi possivel reservar o produto P1 - PARAFUSO\r\nNão há saldo suficiente.", "", 0},
        {"short, becomes a requisition", "P1", "8", 1, "1", "<no exception>", "", 1},
        {"enough stock", "P1", "4", 1, "0", "<no exception>", "P1 4.000000 0.000000", 0},
        {"short, may go negative", "PN", "8", 1, "0", "<no exception>", "PN 8.000000 0.000000", 0},
        {"short, negative not set", "PV", "8", 1, "0", "<no exception>", "", 0},
        {"service", "SRV", "8", 1, "0", "<no exception>", "", 0},
        {"operation without places", "P1", "8", 2, "0", "<no exception>", "", 0},
    };
    // Each case adds a fresh item key from 101 upward. Earlier items stay in the order; only
    // reservations and requisitions are cleared.
    qint64 chave = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM PRODUTORESERVAITEM", "DELETE FROM RMITEMPROGENTREGA", "DELETE FROM RMITEM",
                      "DELETE FROM RM"});
        Preferencias(QStringLiteral("GERARMITEMSEMSALDO = '%1'").arg(QLatin1String(caso.GeraRm)));
        AdicionaItem(m_db, ++chave, caso.Produto, caso.Quantidade, caso.Operacao);
        TPedidoAberto pedido;
        // Reservation and requisition run inside this transaction, which the case never commits.
        TKxTransacao transacao;
        EXPECT_EQ(MensagemDe([&] { TReservaProdutoHandle::ReservaItemPedido(pedido.Item(chave)); }),
                  QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(Reservas(), QString::fromLatin1(caso.Reservas));
        // Writes the requisition collected for the order, if any, so that its rows can be counted.
        TReservaProdutoHandle::FinalizaRMGerada(pedido.Item(chave));
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM RMITEM"), caso.ItensRm);
        if (caso.ItensRm > 0) {
            // The whole item quantity, with the item's own key and unit.
            EXPECT_EQ(Texto("SELECT FK_PRODUTO, CAST(QUANTIDADE AS VARCHAR(30)), FK_UNIDADEFISICA, FK_ITEMPEDIDONOTA "
                            "FROM RMITEM"),
                      QStringLiteral("P1 8.000000 UN %1").arg(chave));
            // The header holds order 1, status 1, purpose 1 and cost centre 10 from the
            // preferences, the login as requester, and a remark made of the order number and the
            // client name.
            EXPECT_EQ(Texto("SELECT FK_PEDIDONOTA, FK_RMSTATUS, FK_RMFINALIDADE, FK_CENTROCUSTO, SOLICITANTE, "
                            "OBSERVACAO FROM RM"),
                      "1 1 1 10 VEND Pedido: 700\r\nCliente: CLIENTE");
        }
        // Dropped each time, so the next case starts without a collected requisition.
        TReservaProdutoHandle::DescartaRMGerada();
    }
}

// Reserving twice updates the item's one row rather than adding a second: after 4 and then 5, the
// row holds 5. SaldoReservaItemPedido returns that 5, and 0 for an item (999) that has none.
TEST_F(ReservasTest, ReservingAgainKeepsOneRowOfTheLatestQuantity)
{
    AdicionaItem(m_db, 1, "P1", "4");
    {
        TPedidoAberto pedido;
        EmTransacao([&] { TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1)); });
    }
    // 5 free: the item's own 4 count as free for it, so 5 fit.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 5 WHERE PK_ITEMPEDIDONOTA = 1"});
    TPedidoAberto pedido;
    EmTransacao([&] { TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1)); });
    EXPECT_EQ(Reservas(), "P1 5.000000 0.000000");
    EXPECT_EQ(TReservaProdutoHandle::SaldoReservaItemPedido(1), Dec("5"));
    EXPECT_EQ(TReservaProdutoHandle::SaldoReservaItemPedido(999), Dec("0"));
    ConfereTotais();

    // Another item still finds nothing free.
    AdicionaItem(m_db, 2, "P1", "1");
    TPedidoAberto outro;
    // EmTransacao sits inside MensagemDe, so the refusal skips its Commit and is still turned into
    // the message.
    EXPECT_TRUE(MensagemDe([&] { EmTransacao([&] { TReservaProdutoHandle::ReservaItemPedido(outro.Item(2)); }); })
                    .startsWith("-Atenção, não foi possivel reservar o produto P1"));

    // Cancelling frees it.
    EmTransacao([&] { TReservaProdutoHandle::CancelaReservaItemPedido(pedido.Item(1)); });
    EXPECT_EQ(Reservas(), "");
    ConfereTotais();
}

TEST_F(ReservasTest, SettlingAndGivingBack)
{
    // Normal mode (2) reserves PN 8 directly, since PN may go negative. Tree mode (1) reserves KIT
    // 3 as its components: 2×3 = 6 of A and 1×3 = 3 of B. Settling the whole item consumes every
    // reserved unit, so the open balance becomes 0.
    for (const char* modo : {"2", "1"}) {
        SCOPED_TRACE(modo);
        // ITEMPEDIDONOTA is cleared too, so item key 1 can be added again with the other product.
        m_db.Execute({"DELETE FROM PRODUTORESERVAITEM", "DELETE FROM ITEMPEDIDONOTA"});
        Preferencias(QStringLiteral("RESERVAPRODUTO = '%1'").arg(QLatin1String(modo)));
        const bool arvore = QByteArray(modo) == "1";
        AdicionaItem(m_db, 1, arvore ? "KIT" : "PN", arvore ? "3" : "8");
        TPedidoAberto pedido;
        TItemPedidoSaida* item = pedido.Item(1);
        EmTransacao([&] { TReservaProdutoHandle::ReservaItemPedido(item); });
        // No collected requisition is finished here; it is dropped before settling.
        TReservaProdutoHandle::DescartaRMGerada();
        const TKxDecimal total = arvore ? Dec("3") : Dec("8");

        EmTransacao([&] { TReservaProdutoHandle::BaixaReservaItemPedido(item, total); });
        EXPECT_EQ(Reservas(), arvore ? "A 6.000000 6.000000 | B 3.000000 3.000000" : "PN 8.000000 8.000000");
        EXPECT_EQ(TReservaProdutoHandle::SaldoReservaItemPedido(1), Dec("0"));
        ConfereTotais();

        // Giving back works by item key and quantity, without the order handle, and returns the
        // consumed amount to 0.
        EmTransacao([&] { TReservaProdutoHandle::EstornaBaixaReservaItemPedido(1, total); });
        EXPECT_EQ(Reservas(), arvore ? "A 6.000000 0.000000 | B 3.000000 0.000000" : "PN 8.000000 0.000000");
        ConfereTotais();

        // Giving back past what was consumed stops at nothing consumed.
        EmTransacao([&] { TReservaProdutoHandle::EstornaBaixaReservaItemPedido(1, total); });
        EXPECT_EQ(Reservas(), arvore ? "A 6.000000 0.000000 | B 3.000000 0.000000" : "PN 8.000000 0.000000");
        ConfereTotais();
    }
}

// In every case KIT 3 reserves 6 of A and 3 of B, and the requisitions list components in their
// own units, KG and MT, not the item's UN. Per-unit generation makes one requisition per kit, with
// 2 of A and 1 of B each. Adding whole-tree collection leaves one requisition for the order,
// written by FinalizaRMGerada.
TEST_F(ReservasTest, TreeModeReservesTheComponentsForTheWholeItem)
{
    struct Caso {
        const char* Nome;
        const char* Preferencias;
        // "quantity of A/quantity of B" per requisition, by key.
        QStringList Requisicoes;
        // Requester and remark of the first requisition: the ones made at
        // once name the user, the collected one the login.
        const char* Cabecalho;
    };
    const Caso casos[] = {
        {"one requisition", "GERARMPORQTDE = '0', GERARMTODAARVORE = '0'", {"A 6.000000 KG/B 3.000000 MT"},
         "VENDEDOR Pedido: 700\r\nNum. Serie: \r\nProduto: KIT\r\nCliente: CLIENTE"},
        {"one per unit", "GERARMPORQTDE = '1', GERARMTODAARVORE = '0'",
         {"A 2.000000 KG/B 1.000000 MT", "A 2.000000 KG/B 1.000000 MT", "A 2.000000 KG/B 1.000000 MT"},
         "VENDEDOR Pedido: 700\r\nNum. Serie: \r\nProduto: KIT\r\nCliente: CLIENTE"},
        {"collected for the order", "GERARMPORQTDE = '1', GERARMTODAARVORE = '1'", {"A 6.000000 KG/B 3.000000 MT"},
         "VEND Pedido: 700\r\nNum. Serie: \r\nCliente: CLIENTE"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // RMPRIORIDADE is emptied along with RM, so the priorities checked below start again at 1.
        m_db.Execute({"DELETE FROM PRODUTORESERVAITEM", "DELETE FROM RMPRIORIDADE", "DELETE FROM RM",
                      "DELETE FROM ITEMPEDIDONOTA"});
        Preferencias(QStringLiteral("RESERVAPRODUTO = '1', ") + QLatin1String(caso.Preferencias));
        AdicionaItem(m_db, 1, "KIT", "3");
        TPedidoAberto pedido;
        EmTransacao([&] {
            TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1));
            TReservaProdutoHandle::FinalizaRMGerada(pedido.Item(1));
        });
        EXPECT_EQ(Reservas(), "A 6.000000 0.000000 | B 3.000000 0.000000");
        ConfereTotais();

        QStringList requisicoes;
        // Builds one entry per requisition in key order, its items joined by "/" as "product
        // quantity unit".
        for (const kxsql::TRow& rm : Linhas("SELECT PK_RM FROM RM ORDER BY PK_RM")) {
            QStringList itens;
            for (const kxsql::TRow& item :
                 Linhas("SELECT FK_PRODUTO, CAST(QUANTIDADE AS VARCHAR(30)), FK_UNIDADEFISICA FROM RMITEM "
                        "WHERE FK_RM = :RM ORDER BY PK_RMITEM",
                        {{"RM", rm[0]}}))
                itens << QStringLiteral("%1 %2 %3").arg(kxsql::Text(item[0]).trimmed(), kxsql::Text(item[1]),
                                                        kxsql::Text(item[2]).trimmed());
            requisicoes << itens.join(QLatin1Char('/'));
        }
        EXPECT_EQ(requisicoes, caso.Requisicoes);
        EXPECT_EQ(Texto("SELECT FIRST 1 SOLICITANTE, OBSERVACAO FROM RM ORDER BY PK_RM"),
                  QString::fromLatin1(caso.Cabecalho));
        // Each requisition gets the next priority.
        QStringList prioridades;
        for (int n = 1; n <= caso.Requisicoes.size(); ++n)
            prioridades << QString::number(n);
        // For example, three per-unit requisitions must hold 1, 2 and 3 in key order.
        EXPECT_EQ(Texto("SELECT P.PRIORIDADE FROM RMPRIORIDADE P ORDER BY P.FK_RM").split(" | "), prioridades);
    }
}

// Two kit items, 3 and 1, each get a requisition, and components are reserved for both: 8 of A and
// 4 of B. While one requisition has status 3, cancelling item 1 changes nothing. Once all are back
// at status 1, every requisition row goes, the second item's included, while reservations for item
// 2 remain.
TEST_F(ReservasTest, CancellingATreeItemTakesAllOpenRequisitionsOrNothing)
{
    Preferencias(QStringLiteral("RESERVAPRODUTO = '1'"));
    AdicionaItem(m_db, 1, "KIT", "3");
    AdicionaItem(m_db, 2, "KIT", "1");
    TPedidoAberto pedido;
    EmTransacao([&] {
        TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1));
        TReservaProdutoHandle::ReservaItemPedido(pedido.Item(2));
    });
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM RM WHERE FK_PEDIDONOTA = 1"), 2);
    const QString antes = Reservas();

    // The second requisition is already being served: nothing changes, the first included.
    m_db.Execute({"UPDATE RM SET FK_RMSTATUS = 3 WHERE PK_RM = (SELECT MAX(PK_RM) FROM RM)"});
    EmTransacao([&] { TReservaProdutoHandle::CancelaReservaItemPedido(pedido.Item(1)); });
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RM"), 2);
    // Two requisitions of two components each make 4 items.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RMITEM"), 4);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RMPRIORIDADE"), 2);
    EXPECT_EQ(Reservas(), antes);

    // With every requisition back at status 1, cancelling item 1 empties all four requisition
    // tables.
    m_db.Execute({"UPDATE RM SET FK_RMSTATUS = 1"});
    EmTransacao([&] { TReservaProdutoHandle::CancelaReservaItemPedido(pedido.Item(1)); });
    for (const char* tabela : {"RM", "RMITEM", "RMITEMPROGENTREGA", "RMPRIORIDADE"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)), 0);
    }
    // Only the cancelled item's components are freed.
    EXPECT_EQ(Reservas(), "A 2.000000 0.000000 | B 1.000000 0.000000");
    ConfereTotais();
}

// Items of 8 and 6 of P1, both beyond the 5 in stock, are collected into one requisition, finished
// once through item 2. Each requisition item takes the whole item quantity, nothing is reserved,
// and the task, follow-up and priority 1 all refer to the new requisition's key.
TEST_F(ReservasTest, TheCollectedRequisitionIsFinishedOnceAndAnnounced)
{
    m_db.Execute({
        "INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO) VALUES (95, '1', 0, 7)",
        "INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO) VALUES (75, '1', 0, 7)",
    });
    Preferencias(QStringLiteral("GERARMITEMSEMSALDO = '1'"));
    AdicionaItem(m_db, 1, "P1", "8");
    AdicionaItem(m_db, 2, "P1", "6");
    // Item 1's two delivery lines, 5 and 3, add up to its quantity of 8.
    m_db.Execute({"INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
                  "DATAPREVENTREGA) VALUES (1, 1, 5, '2027-01-10')",
                  "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
                  "DATAPREVENTREGA) VALUES (2, 1, 3, '2027-02-10')"});
    TPedidoAberto pedido;
    EmTransacao([&] {
        TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1));
        TReservaProdutoHandle::ReservaItemPedido(pedido.Item(2));
        TReservaProdutoHandle::FinalizaRMGerada(pedido.Item(2));
    });
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RM"), 1);
    EXPECT_EQ(Texto("SELECT FK_ITEMPEDIDONOTA, CAST(QUANTIDADE AS VARCHAR(30)) FROM RMITEM ORDER BY PK_RMITEM"),
              "1 8.000000 | 2 6.000000");
    // The sales item's delivery lines become the requisition item's.
    EXPECT_EQ(Texto("SELECT CAST(E.QUANTIDADE AS VARCHAR(30)), E.DATAPREVENTREGUE FROM RMITEMPROGENTREGA E "
                    "INNER JOIN RMITEM I ON (I.PK_RMITEM = E.FK_RMITEM) WHERE I.FK_ITEMPEDIDONOTA = 1 "
                    "ORDER BY E.DATAPREVENTREGUE"),
              "5.000000 2027-01-10 | 3.000000 2027-02-10");
    const qint64 rm = Valor("SELECT PK_RM FROM RM");
    EXPECT_EQ(Valor("SELECT PRIORIDADE FROM RMPRIORIDADE WHERE FK_RM = :RM", {{"RM", rm}}), 1);
    EXPECT_EQ(Texto("SELECT COMENTARIOS FROM WFTAREFA"),
              QStringLiteral("Nova Requisição de Material gerada: %1").arg(rm));
    EXPECT_EQ(Texto("SELECT CAST(OBS AS VARCHAR(100)) FROM ALLFOLLOWUP"), QStringLiteral("Nova Rm Gerada%1").arg(rm));
    EXPECT_EQ(Reservas(), "");

    // Finished and forgotten: a second finish does nothing.
    EmTransacao([&] { TReservaProdutoHandle::FinalizaRMGerada(pedido.Item(2)); });
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RM"), 1);
}

TEST_F(ReservasTest, ShortComponentsAreAnnounced)
{
    m_db.Execute({"INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO) "
                  "VALUES (75, '1', 0, 7)"});
    Preferencias(QStringLiteral("RESERVAPRODUTO = '1'"));
    // 6 of A (10 free) and 12 of B... with 10 of B: 2 short.
    AdicionaItem(m_db, 1, "KIT", "12");
    // The tree row is changed before the order handle loads, so the reservation reads 0.5 of A per
    // kit.
    m_db.Execute({"UPDATE FATARVOREPROD SET QUANTIDADE = 0.5 WHERE FK_PRODUTOFILHO = 'A'"});
    TPedidoAberto pedido;
    EmTransacao([&] { TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1)); });
    const QString tarefa = Texto("SELECT COMENTARIOS FROM WFTAREFA");
    // The task names the order and client, then the short component B by its short name FIO, with
    // 2 pending.
    EXPECT_EQ(tarefa, "Pedido: 700 Cliente: CLIENTE\r\nProduto: B - FIO Qtde Pendente: 2") << tarefa.toStdString();
}

TEST_F(ReservasTest, WithoutPurchasingARequisitionIsRefused)
{
    // SetUp installed the requisition service, and this removes it. A short item that would become
    // a requisition is then refused with a message naming purchasing.
    InstalaRmGeradaServico(nullptr);
    Preferencias(QStringLiteral("GERARMITEMSEMSALDO = '1'"));
    AdicionaItem(m_db, 1, "P1", "8");
    TPedidoAberto pedido;
    TKxTransacao transacao;
    EXPECT_EQ(MensagemDe([&] { TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1)); }),
              "-As requisições de material não estão disponíveis: o módulo de compras não foi carregado.");
}

// Three reservation rows go in directly: P1 3 at DEPOSITO and PN 2 at LOJA for item 1 from the
// order ('PV'), and P1 4 at DEPOSITO for requisition item 60 ('RM').
TEST_F(ReservasTest, Queries)
{
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
                  "INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA, ORIGEM) "
                  "VALUES (1, 'P1', 1, 3, 'PV')",
                  "INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA, ORIGEM) "
                  "VALUES (1, 'PN', 2, 2, 'PV')",
                  "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, SOLICITANTE) VALUES (50, 1, 2, 'X')",
                  "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, QUANTIDADE) VALUES (60, 50, 'P1', 4)",
                  "INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA, ORIGEM) "
                  "VALUES (60, 'P1', 1, 4, 'RM')"});
    AdicionaItem(m_db, 1, "P1", "3");
    // Takes the product and the place description, from the fourth column when the result has four
    // and the third otherwise, then sorts, so row order does not matter.
    const auto produtos = [](std::unique_ptr<TKxDataSet> consulta) {
        QStringList linhas;
        for (consulta->First(); !consulta->Eof(); consulta->Next())
            linhas << consulta->Fields(0)->AsString().trimmed() + QLatin1Char(' ')
                          + consulta->Fields(consulta->FieldCount() == 4 ? 3 : 2)->AsString().trimmed();
        linhas.sort();
        return linhas;
    };
    // The place narrows only a range of products.
    EXPECT_EQ(produtos(TReservaProdutoHandle::ConsultaReservas(QString(), QString(), 2)),
              QStringList({"P1 DEPOSITO", "PN LOJA"}));
    EXPECT_EQ(produtos(TReservaProdutoHandle::ConsultaReservas("A", "Z", 2)), QStringList({"PN LOJA"}));

    // Only item 1's row belongs to an order item, so P1 at place 1 gives order 700 of CLIENTE
    // once; place 2 holds no P1.
    std::unique_ptr<TKxDataSet> pedidos = TReservaProdutoHandle::ConsultaReservasPedidos("P1", 1);
    ASSERT_EQ(pedidos->RecordCount(), 1);
    EXPECT_EQ(pedidos->FieldByName("NUMERO")->AsString().trimmed(), "700");
    EXPECT_EQ(pedidos->FieldByName("NOME")->AsString().trimmed(), "CLIENTE");
    EXPECT_EQ(TReservaProdutoHandle::ConsultaReservasPedidos("P1", 2)->RecordCount(), 0);

    // Requisition 50 is found through its item 60's reservation, and its third column reads
    // LIBERADA.
    std::unique_ptr<TKxDataSet> requisicoes = TReservaProdutoHandle::ConsultaReservasRM("P1", 0);
    ASSERT_EQ(requisicoes->RecordCount(), 1);
    EXPECT_EQ(requisicoes->FieldByName("PK_RM")->AsInteger(), 50);
    EXPECT_EQ(requisicoes->Fields(2)->AsString().trimmed(), "LIBERADA");
}

// Another workstation is reserving 4 of the 5 free units of P1 at place 1
// and has not committed yet: this one waits for it before it reads what is
// free. When the reserved total's row existed, it then meets an update
// conflict and its repeated save is refused; when the other workstation
// created the row, it reads the committed total at once and is refused.
TEST_F(ReservasTest, ASecondWorkstationWaitsForTheFirst)
{
    // Each pass clears reservations and totals. In the first pass the P1 total row exists at 0
    // beforehand; in the second it does not. Once the other's 4 are committed only 1 is free, so
    // this item's 4 cannot fit either way.
    for (const bool existia : {true, false}) {
        SCOPED_TRACE(existia ? "total row existed" : "total row created by the other");
        m_db.Execute({"DELETE FROM PRODUTORESERVAITEM", "DELETE FROM PRODUTORESERVA", "DELETE FROM ITEMPEDIDONOTA"});
        if (existia)
            m_db.Execute({"INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P1', 1, 0)"});
        AdicionaItem(m_db, 1, "P1", "4");
        AdicionaItem(m_db, 2, "P1", "4");
        // A second connection plays the other workstation; its transaction stays open until the
        // thread commits it.
        TKxConnection* outra = m_db.NewConnection();
        outra->StartTransaction();
        kxsql::Exec(outra, "INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
                           "QTDRESERVA, ORIGEM) VALUES (2, 'P1', 1, 4, 'PV')");
        // Written by this thread and read by the other, hence atomic.
        std::atomic<bool> terminou{false};
        std::thread estacao([&] {
            // After 400 ms the reservation must still be blocked; had it already finished, it did
            // not wait for the other transaction.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            EXPECT_FALSE(terminou) << "the reservation did not wait for the other workstation";
            outra->Commit();
        });
        TPedidoAberto pedido;
        const auto reserva = [&] {
            TKxTransacao transacao;
            TReservaProdutoHandle::ReservaItemPedido(pedido.Item(1));
            transacao.Commit();
        };
        bool conflito = false;
        QString mensagem;
        try {
            // An update conflict is kept apart from a plain refusal, since only the conflict is
            // retried below.
            reserva();
        } catch (const EKxDatabaseError& e) {
            conflito = e.IsUpdateConflict();
            mensagem = e.Message();
        } catch (const EKxError& e) {
            mensagem = e.Message();
        }
        terminou = true;
        // Joined first, so the other transaction is committed before the retry and the checks run.
        estacao.join();
        // Whether the second workstation meets an update conflict or, when the
        // first committed before it reached the total row, the committed total,
        // depends on timing; either way it reserves nothing.
        if (conflito)
            mensagem = MensagemDe(reserva);
        EXPECT_TRUE(mensagem.startsWith("-Atenção, não foi possivel reservar o produto P1")) << mensagem.toStdString();
        // Only the other workstation's 4 for item 2 remain.
        EXPECT_EQ(Reservas(), "P1 4.000000 0.000000");
        ConfereTotais();
    }
}

}  // namespace
}  // namespace reservas
