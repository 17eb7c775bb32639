// Notes built from released orders: header, items with their links,
// cost-centre shares, salesman shares, commissions and delivery-schedule
// links, and the order's status after billing.
#include "vendas_fixture.h"

#include "itemcentrocusto.h"
#include "itemnotasaida.h"
#include "itempedidonotalink.h"
#include "itempedidonotavendedor.h"
#include "itempedidonotavendedorparc.h"
#include "itemprogentreganotalink.h"
#include "notasaida.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomissaoitem.h"
#include "pedidonotacondpagto.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "pedidonotavendedor.h"
#include "produto.h"

#include "kxdataset.h"
#include "kxfield.h"

namespace pedidonota_geracao_test {
namespace {

// Texts compared as standard strings, so a failure prints them.
#define EXPECT_TEXTO(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())
// Same comparison as EXPECT_TEXTO, but a mismatch ends the test at once, for checks after which
// the test would go on to use what the compared call built.
#define ASSERT_TEXTO(a, b) ASSERT_EQ(QString(a).toStdString(), QString(b).toStdString())

// Helpers shared by the billing tests. PedidoLiberado builds and saves an order, ItensDoPedido
// reads its item keys back, Fatura runs the billing steps in the order the handle needs, and
// Linhas flattens a business object's rows into one string so a single comparison covers them all.
class GeracaoNotaTest : public VendasTest {
protected:
    // A released order of client 100 with one item of P1 per quantity; its key.
    qint64 PedidoLiberado(std::initializer_list<const char*> quantidades = {"10"})
    {
        // Header and items are built with the fixture's helpers, each item at unit price 82, and
        // saved with Salva before the status is changed.
        TPedidoSaida pedido;
        NovoCabecalho(pedido);
        for (const char* quantidade : quantidades)
            NovoItem(pedido, "P1", quantidade, "82");
        Salva(pedido);
        // The key is read after Salva, once the save has assigned it.
        const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        // The status is written by SQL and not through the order object. The tests below treat 3
        // as the released status that GerarNotaDoPedido accepts.
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 3 WHERE PK_PEDIDONOTA = %1")
                          .arg(chave)});
        return chave;
    }

    // Item keys come back in key order, so index 0 is the item with the lowest key. Tests that
    // create several quantities use this index to reach one given item.
    QVector<qint64> ItensDoPedido(qint64 pedido)
    {
        QVector<qint64> itens;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT PK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1 "
                                          "ORDER BY PK_ITEMPEDIDONOTA")
                               .arg(pedido),
                           {}))
            itens << linha[0].toLongLong();
        return itens;
    }

    // The order's items as the billing does it: one note item per order
    // item, the whole quantity unless given.
    std::unique_ptr<TNotaSaida> Fatura(TPedidoSaida& pedido, const QDate& dataPagto = {},
                                       const TKxDecimal& quantidade = {})
    {
        // The note header comes first: each item step appends to the note's item set, and the
        // commission step needs the note as its target.
        std::unique_ptr<TNotaSaida> nota = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, dataPagto);
        // One list for all items. Each item's commission step receives the same list, so a header
        // recorded for one item is still there when a later item of the same salesman is handled.
        // ItemsOfOneCommissionHeaderShareOneHeaderOnTheNote depends on this.
        QStringList cabecalhos;
        TItemPedidoSaida* itens = pedido.GetItems();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            // The default quantity counts as zero and means bill everything. With no quantity
            // given, an item of 10 bills 10; with Dec("4"), every item bills 4 whatever it
            // ordered.
            const TKxDecimal faturar =
                quantidade.IsZero() ? itens->GetFieldAsDecimal(TItemPedidoNota::quantidade) : quantidade;
            // Every note item is priced at 82, the price the order items were saved with, and gets
            // an empty description. The returned key ties this item's commission rows to the new
            // note item.
            const qint64 itemNota = TPedidoSaidaHandle::GerarItemNotaDoItemPedido(*itens, *nota->GetItems(), {},
                                                                                  faturar, Dec("82"));
            TPedidoSaidaHandle::GerarItemComissaoNotaParaItemComissaoPedido(
                pedido, itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), cabecalhos, itemNota, *nota);
            // Schedule links use the same billed quantity. Billing 12 against two rows of 5 links
            // 5, 5 and an excess of 2, as ScheduleRowsAreLinkedAndAnExcessBecomesARowDueNow
            // checks.
            TPedidoSaidaHandle::VincularProgramacaoEntrega(*itens, *nota->GetItems(), faturar);
        }
        // Salesmen are copied once per note, after the loop over items, not once per item.
        TPedidoSaidaHandle::CopiarVendedoresPedido(pedido, *nota);
        return nota;
    }

    static QString Linhas(TBusiness* objeto, std::initializer_list<int> colunas)
    {
        QStringList linhas;
        // An inactive object gives an empty string and is not walked, so a detail that was never
        // opened compares as "".
        if (!objeto->Active())
            return {};
        // Walking the rows moves the object's cursor and leaves it past the last row. A caller
        // that reads the current row afterwards must call First again.
        for (objeto->First(); !objeto->Eof(); objeto->Next()) {
            QStringList campos;
            for (const int coluna : colunas)
                campos << objeto->GetFieldAsString(coluna);
            linhas << campos.join(QLatin1Char(' '));
        }
        // A row's columns are joined by spaces and the rows by '|'. Two cost centres, for example,
        // give "10 2.8000|11 1.2000".
        return linhas.join(QLatin1Char('|'));
    }
};

TEST_F(GeracaoNotaTest, TheHeaderComesFromTheOrderAndItsPaymentDate)
{
    // Carrier 300 is used as FK_TRANSP below. Payment condition 1 gets two instalments of 50 %,
    // typed with the 60-day one first and the 30-day one second.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (300, 'TRANSPORTES', '1')",
                  "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) "
                  "VALUES (1, 1, 60, 50)",
                  "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) "
                  "VALUES (2, 1, 30, 50)"});
    // Each case holds the order's freight type, the payment date passed to the billing, and what
    // the note must hold: its freight type, its date and its instalments as "percent date" rows.
    const struct {
        const char* TipoFrete;
        QDate Pagamento;
        const char* TipoFreteNota;
        const char* DataNota;
        const char* Parcelas;
    } casos[] = {
        // The first instalment is the 30-day one, whatever the order it was typed in.
        {"", QDate(2026, 5, 30), "1", "30/04/2026", "100.0000 30/05/2026"},
        {"2", QDate(2026, 5, 30), "2", "30/04/2026", "100.0000 30/05/2026"},
        // Without a date the order's own instalments go to the note.
        {"0", QDate(), "0", "", "40.0000 10/06/2026|60.0000 10/07/2026"},
    };
    // Each case bills a fresh order, so one case's instalment rows never add to the next case's.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.TipoFrete);
        const qint64 chave = PedidoLiberado();
        // Sets the values the note header must copy: the case's freight type, carrier 300, freight
        // 12.5 and a discount of 1.2345 that must arrive with all four decimals. It also sets
        // packing data and two instalments of the order's own, 40 % and 60 %, keyed chave*10 and
        // chave*10+1 so that different orders' keys never meet.
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET TIPOFRETE = '%1', FK_TRANSP = 300, VLRFRETE = 12.5, "
                                     "PERCDESCONTO = 1.2345 WHERE PK_PEDIDONOTA = %2")
                          .arg(QString::fromLatin1(caso.TipoFrete))
                          .arg(chave),
                      QStringLiteral("UPDATE PEDIDOSAIDA SET CARACESPECIE = 'CAIXA', CARACVOLUMES = 3 "
                                     "WHERE PK_PEDIDONOTA = %1")
                          .arg(chave),
                      QStringLiteral("INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, "
                                     "PERCENTUAL, DATAPAGTO) VALUES (%1, %2, 40, '2026-06-10')")
                          .arg(chave * 10)
                          .arg(chave),
                      QStringLiteral("INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, "
                                     "PERCENTUAL, DATAPAGTO) VALUES (%1, %2, 60, '2026-07-10')")
                          .arg(chave * 10 + 1)
                          .arg(chave)});
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        // Only the header is built; no item is billed in this test.
        std::unique_ptr<TNotaSaida> nota = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, caso.Pagamento);
        // A new, unsaved note has the number "00000".
        EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero), QStringLiteral("00000"));
        // A blank freight type on the order becomes "1" on the note; "2" and "0" pass through
        // unchanged.
        EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::tipoFrete), QString::fromLatin1(caso.TipoFreteNota));
        EXPECT_EQ(nota->GetFieldAsInteger(TNota::fk_transpNota), 300);
        EXPECT_EQ(nota->GetFieldAsDecimal(TPedidoNota::vlrFrete), Dec("12.5"));
        EXPECT_EQ(nota->GetFieldAsDecimal(TPedidoNota::percDesconto), Dec("1.2345"));
        EXPECT_EQ(nota->GetFieldAsString(TNota::caracEspecie), QStringLiteral("CAIXA"));
        EXPECT_EQ(nota->GetFieldAsDecimal(TNota::caracVolumes), Dec("3"));
        EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_endEntrega), pedido.GetFieldAsInteger(TPedidoSaida::fk_endEntrega));
        // With a payment date, the note's date is that date minus the shortest instalment term.
        // For 30/05/2026 that gives 30/04/2026, from the 30-day instalment, although the 60-day
        // one was typed first. Without a date, the note's date is not checked.
        if (caso.Pagamento.isValid()) {
            EXPECT_EQ(nota->GetFieldAsDateTime(TPedidoNota::dataGeracao).date().toString(QStringLiteral("dd/MM/yyyy")),
                      QString::fromLatin1(caso.DataNota));
        }
        // With a payment date, the whole amount falls due on it as a single 100 % instalment.
        // Without one, the order's own 40 % and 60 % instalments are copied with their dates.
        TPedidoNotaCondPagto* parcelas = nota->GetCondPagtoCustom();
        QStringList linhas;
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
            linhas << parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual).ToString() + QLatin1Char(' ')
                    + parcelas->GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto).date().toString(
                        QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(linhas.join(QLatin1Char('|')), QString::fromLatin1(caso.Parcelas));
    }
}

TEST_F(GeracaoNotaTest, OnlyReleasedOrdersOrOrdersBilledInPartAreBilled)
{
    // The billing accepts status 3, which PedidoLiberado sets, and status 5, which
    // StatusAfterBillingFollowsWhatWasBilled gives a part-billed order. Every other listed status
    // is refused with the same message.
    const struct {
        int Status;
        bool Aceito;
    } casos[] = {{1, false}, {2, false}, {3, true}, {4, false}, {5, true}, {7, false}};
    // One order serves every case. Only its status changes, and each case reloads the order so the
    // new status is read.
    const qint64 chave = PedidoLiberado();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Status);
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = %1 WHERE PK_PEDIDONOTA = %2")
                          .arg(caso.Status)
                          .arg(chave)});
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        // A refusal is thrown. MensagemDe turns the exception into its text, and a call that
        // returns gives "<no exception>".
        EXPECT_TEXTO(MensagemDe([&] { TPedidoSaidaHandle::GerarNotaDoPedido(pedido, {}); }),
                  caso.Aceito ? QStringLiteral("<no exception>")
                              : QStringLiteral("-Status de Pedido inválido para Faturamento!"));
    }
}

// The billed quantity over the order item's cost centres: the last row takes
// the rest, a single row all of it, and rows that total 0 keep their own
// quantity instead of dividing by zero.
TEST_F(GeracaoNotaTest, CostCentreSharesAddUpToTheBilledQuantity)
{
    // Faturado is the billed quantity. Centro10 and Centro11 are the order item's quantities on
    // centres 10 and 11, and a null Centro11 means no row for centre 11. Esperado lists the note's
    // rows as "centre quantity".
    const struct {
        const char* Faturado;
        const char* Centro10;
        const char* Centro11;
        const char* Esperado;
    } casos[] = {
        {"4", "7", "3", "10 2.8000|11 1.2000"},
        {"10", "7", "3", "10 7.0000|11 3.0000"},
        {"1", "1", "2", "10 0.3330|11 0.6670"},
        {"4", "0", "0", "11 4.0000"},
        {"4", "7", nullptr, "10 4.0000"},
        {"10", "0", nullptr, "10 10.0000"},
    };
    // Shares follow the order rows' proportions, and the last row takes the rest. Billing 4 over 7
    // and 3 gives 4*7/10 = 2.8 on centre 10 and 4-2.8 = 1.2 on centre 11. Billing 1 over 1 and 2
    // gives 0.333, and the last row takes 0.667, so the rounding lands on it.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Esperado);
        const qint64 chave = PedidoLiberado();
        const qint64 item = ItensDoPedido(chave).value(0);
        // Any centre rows the item already has are deleted first, so only this case's rows take
        // part in the split.
        m_db.Execute({QStringLiteral("DELETE FROM ITEMCENTROCUSTO WHERE FK_ITEMPEDIDONOTA = %1").arg(item),
                      QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, "
                                     "FK_ITEMPEDIDONOTA, QUANTIDADE) VALUES (%1, 10, %2, %3)")
                          .arg(item * 10)
                          .arg(item)
                          .arg(QString::fromLatin1(caso.Centro10))});
        // Centre 11 is left out in the single-row cases. There the one row takes the whole billed
        // quantity: billing 4 against a row of 7 gives 4, not 7.
        if (caso.Centro11)
            m_db.Execute({QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, "
                                         "FK_ITEMPEDIDONOTA, QUANTIDADE) VALUES (%1, 11, %2, %3)")
                              .arg(item * 10 + 1)
                              .arg(item)
                              .arg(QString::fromLatin1(caso.Centro11))});
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        std::unique_ptr<TNotaSaida> nota;
        // Fatura runs inside MensagemDe so that an exception from the split becomes text. ASSERT
        // stops the test before a note left null by a failure is used.
        ASSERT_TEXTO(MensagemDe([&] { nota = Fatura(pedido, {}, Dec(caso.Faturado)); }), QStringLiteral("<no exception>"));
        // The order has one item, so the note has one note item, and its cost-centre detail is
        // read where Fatura left the cursor.
        EXPECT_TEXTO(Linhas(nota->GetItems()->GetCentroCustos(), {TItemCentroCusto::fk_centroCusto, TItemCentroCusto::quantidade}),
                  QString::fromLatin1(caso.Esperado));
    }
}

TEST_F(GeracaoNotaTest, TheNoteItemCopiesTheOrderItemAndLinksToIt)
{
    const qint64 chave = PedidoLiberado();
    const qint64 item = ItensDoPedido(chave).value(0);
    // Sets the values the copy must carry: ICMS rate 18, a 2.5 % discount, item number '7' and a
    // null freight. It also adds one commission row for salesman 200 with scope '2', with
    // instalments 1 and 3.
    m_db.Execute({QStringLiteral("UPDATE ITEMPEDIDONOTA SET ALIQICMS = 18, PERCDESCONTO = 2.5, NUMITEMPED = '7', "
                                 "VLRFRETE = NULL WHERE PK_ITEMPEDIDONOTA = %1")
                      .arg(item),
                  QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                                 "FK_VENDEDOR, ESCOPOCOMISSAO, PERCCOMISSAO, PERCBASECOMISSAO) "
                                 "VALUES (%1, %2, 200, '2', 3, 100)")
                      .arg(item * 10)
                      .arg(item),
                  QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDORPARC (PK_ITEMPEDIDONOTAVENDEDORPARC, "
                                 "FK_ITEMPEDIDONOTAVENDEDOR, PARCELA) VALUES (1, %1, 1)")
                      .arg(item * 10),
                  QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDORPARC (PK_ITEMPEDIDONOTAVENDEDORPARC, "
                                 "FK_ITEMPEDIDONOTAVENDEDOR, PARCELA) VALUES (2, %1, 3)")
                      .arg(item * 10)});
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    std::unique_ptr<TNotaSaida> nota = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, {});
    TItemPedidoSaida* itemPedido = pedido.GetItems();
    itemPedido->First();
    TItemNotaSaida* itens = nota->GetItems();
    // Quantity 0 bills the item's whole 10, at 80 instead of the order's 82, under the description
    // "DO HISTORICO". The returned key is the new note item's, and the item set stays on that row
    // for the reads below.
    const qint64 chaveNota = TPedidoSaidaHandle::GerarItemNotaDoItemPedido(*itemPedido, *itens, QStringLiteral("DO HISTORICO"),
                                                                          Dec("0"), Dec("80"));
    EXPECT_EQ(itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), chaveNota);
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade), Dec("10"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("80"));
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::descricao), QStringLiteral("DO HISTORICO"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::aliqICMS), Dec("18"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::percDesconto), Dec("2.5"));
    // The null freight of the order item arrives on the note item as 0.
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::VlrFrete), Dec("0"));
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::NumItemPed), QStringLiteral("7"));
    // The totals and the converted quantity follow the values the copy
    // leaves (10 x 80, 2.5 % off), not those of a field set along the way.
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("800"));
    // 10 x 80 = 800 gross. A 2.5 % discount takes off 20, which leaves 780 net.
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec("780"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemNota::qtdconvcalc), Dec("10"));
    // The fiscal columns are the order item's, whatever the product's change
    // filled in between.
    for (const int coluna : {TItemPedidoNota::fk_macro, TItemPedidoNota::fk_operNota, TItemPedidoNota::Fk_OperFisica,
                             TItemPedidoNota::fk_unidadeFisica}) {
        SCOPED_TRACE(coluna);
        // The check that the order item's column is not blank stops two blank columns from passing
        // the equality below.
        EXPECT_FALSE(itemPedido->GetFieldAsString(coluna).trimmed().isEmpty());
        EXPECT_TEXTO(itens->GetFieldAsString(coluna), itemPedido->GetFieldAsString(coluna));
    }
    // A single link row joins the new note item to the order item it came from.
    EXPECT_TEXTO(Linhas(itens->GetItemPedidoNotaLink(), {TItemPedidoNotaLink::fk_itemNota, TItemPedidoNotaLink::fk_itemPedido}),
              QStringLiteral("%1 %2").arg(chaveNota).arg(item));
    TItemPedidoNotaVendedor* vendedores = itens->GetComissaoVendedor();
    // The commission row moves to the note item's key and keeps salesman 200 and scope 2.
    EXPECT_TEXTO(Linhas(vendedores, {TItemPedidoNotaVendedor::fk_itemPedidoNota, TItemPedidoNotaVendedor::fk_vendedor,
                                  TItemPedidoNotaVendedor::escopoComissao}),
              QStringLiteral("%1 200 2").arg(chaveNota));
    // Positions on the commission row so that GetParcelas reads that row's instalments.
    vendedores->First();
    EXPECT_TEXTO(Linhas(vendedores->GetParcelas(), {TItemPedidoNotaVendedorParc::parcela}), QStringLiteral("1|3"));

    // A blank description takes the order item's.
    TPedidoSaidaHandle::GerarItemNotaDoItemPedido(*itemPedido, *itens, QStringLiteral("  "), Dec("1"), Dec("80"));
    // "  " trims to empty, so the order item's description is used. The note item appended by this
    // second call is now the current row.
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::descricao), QStringLiteral("Produto P1"));
    // 1 x 80 = 80 gross, and the 2.5 % discount leaves 78.
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("80"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec("78"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemNota::qtdconvcalc), Dec("1"));
}

// The note item as a copy that sets every column of the order item, in the
// order the billing copies them, leaves it: the handle spares the sets that
// would change nothing, and must end with the same row whatever the change
// handlers did along the way.
qint64 CopiaCadaColuna(TItemPedidoSaida& de, TItemNotaSaida& para, const TKxDecimal& quantidade,
                       const TKxDecimal& unitario, const QString& descricao)
{
    // The target is opened only when it is closed, so a note whose items are already open keeps
    // the rows it has.
    if (!para.Active())
        para.Open();
    para.UsaRelacionadosDe(de);
    // Each call appends one new row, and every set below goes to that row.
    para.Append();
    // Lives across every set below: Conclui runs after the last set and before Post.
    TItemPedidoNota::TPreenchimento preenchimento(para);
    // A null text column stays null on the copy instead of becoming an empty string.
    const auto texto = [&](int coluna) {
        if (de.IsFieldNull(coluna))
            para.SetFieldNull(coluna);
        else
            para.SetFieldAsString(coluna, de.GetFieldAsString(coluna));
    };
    // Integer columns are copied through GetFieldAsLargeInt, and a null stays null here too.
    const auto inteiro = [&](int coluna) {
        if (de.IsFieldNull(coluna))
            para.SetFieldNull(coluna);
        else
            para.SetFieldAsInteger(coluna, de.GetFieldAsLargeInt(coluna));
    };
    // The product is set first, so every later set lands on a row that already names its product.
    // Then come the fiscal text keys, the integer keys, the two flags, the decimals, and quantity,
    // price and description last.
    for (const int coluna : {TItemPedidoNota::fk_produto, TItemPedidoNota::fk_unidadeFisica, TItemPedidoNota::fk_macro,
                             TItemPedidoNota::Fk_OperFisica, TItemPedidoNota::fk_cfop, TItemPedidoNota::descricaoRed,
                             TItemPedidoNota::sitTributaria, TItemPedidoNota::grupoImpressao,
                             TItemPedidoNota::NumItemPed})
        texto(coluna);
    for (const int coluna : {TItemPedidoNota::fk_operNota, TItemPedidoNota::fk_clasFiscal, TItemPedidoNota::fk_Os,
                             TItemPedidoNota::Fk_ApropFinan})
        inteiro(coluna);
    texto(TItemPedidoNota::consumo);
    texto(TItemPedidoNota::descZfm);
    // Decimal columns, freight included, are copied through GetFieldAsDecimal with no null branch.
    for (const int coluna : {TItemPedidoNota::percDesconto, TItemPedidoNota::aliqIR, TItemPedidoNota::aliqISS,
                             TItemPedidoNota::aliqICMS, TItemPedidoNota::aliqIPI, TItemPedidoNota::aliqINSS,
                             TItemPedidoNota::aliqCOFINS, TItemPedidoNota::aliqPIS, TItemPedidoNota::aliqCSLL,
                             TItemPedidoNota::aliqRedICMS, TItemPedidoNota::VlrFrete})
        para.SetFieldDecimal(coluna, de.GetFieldAsDecimal(coluna));
    // Same zero rule as Fatura: quantity 0 takes the order item's own, so the "0" case copies 10.
    para.SetFieldDecimal(TItemPedidoNota::quantidade,
                         quantidade.IsZero() ? de.GetFieldAsDecimal(TItemPedidoNota::quantidade) : quantidade);
    para.SetFieldDecimal(TItemPedidoNota::vlrUnitario, unitario);
    // A blank description such as "  " trims to empty and is replaced by the order item's.
    para.SetFieldAsString(TItemPedidoNota::descricao, descricao.trimmed().isEmpty()
                                                          ? de.GetFieldAsString(TItemPedidoNota::descricao)
                                                          : descricao);
    preenchimento.Conclui();
    para.Post();
    // Returns the key that Post leaves on the new row.
    return para.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
}

// Every column of the current row but its keys, each with the kind of
// value it holds.
QString Retrato(TBusiness& objeto)
{
    // Reads the data set under the business object, so every field is listed, including fields
    // with no column constant.
    TKxDataSet* dados = objeto.GetInternalDataSet();
    QStringList campos;
    for (int i = 0; i < dados->FieldCount(); ++i) {
        TKxField* campo = dados->Fields(i);
        const QString nome = campo->FieldName().toUpper();
        // These keys always differ between the two notes being compared, so they are skipped;
        // every other column must match.
        if (nome == QLatin1String("PK_ITEMPEDIDONOTA") || nome == QLatin1String("FK_PEDIDONOTA") ||
            nome == QLatin1String("FK_PEDIDONOTAIMPOSTO"))
            continue;
        const QVariant valor = campo->Value();
        // The value's QVariant type name is written before its text. Two columns whose texts agree
        // but whose types differ still compare unequal.
        campos << nome + QLatin1Char('=') + QString::fromLatin1(valor.typeName()) + QLatin1Char(':') +
                      campo->AsString();
    }
    // One column per line, so a failing comparison shows the column that differs.
    return campos.join(QLatin1Char('\n'));
}

TEST_F(GeracaoNotaTest, TheNoteItemEndsAsACopyOfEveryColumnWouldLeaveIt)
{
    // A second physical operation, a formula M2 tied to it and a sale operation 3, so the cases
    // can move the item off the operations it is saved with.
    m_db.Execute({"INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (2, 'OUTRA', 1)",
                  "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_OPERFISICA) "
                  "VALUES ('M2', 'OUTRA', '1', '1', 2)",
                  "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, VENDA) VALUES (3, 'OUTRA VENDA', '1')"});
    // Each case gives a label, the SQL run before loading (%1 the order, %2 its item), the billed
    // quantity and the description passed to both builders.
    const struct {
        const char* Caso;
        QStringList Sql;  // %1: the order, %2: its item
        const char* Quantidade;
        const char* Descricao;
    } casos[] = {
        {"as saved, with the price table", {}, "10", "DO HISTORICO"},
        {"without a price table", {"UPDATE PEDIDOSAIDA SET FK_TABPRECO = NULL WHERE PK_PEDIDONOTA = %1"}, "4", ""},
        {"discount, rates, freight and print group",
         {"UPDATE PEDIDOSAIDA SET FK_TABPRECO = NULL WHERE PK_PEDIDONOTA = %1",
          "UPDATE ITEMPEDIDONOTA SET PERCDESCONTO = 2.5, ALIQICMS = 18, ALIQIPI = 0, ALIQPIS = NULL, "
          "ALIQISS = 2, VLRFRETE = NULL, NUMITEMPED = '7', GRUPOIMPRESSAO = '2', DESCZFM = '1', "
          "SITTRIBUTARIA = '00' WHERE PK_ITEMPEDIDONOTA = %2"},
         "0", "  "},
        {"a formula and physical operation of its own",
         {"UPDATE PEDIDOSAIDA SET FK_TABPRECO = NULL WHERE PK_PEDIDONOTA = %1",
          "UPDATE ITEMPEDIDONOTA SET FK_MACRO = 'M2', FK_OPERFISICA = 1 WHERE PK_ITEMPEDIDONOTA = %2"},
         "10", ""},
        {"another operation, with the price table",
         {"UPDATE ITEMPEDIDONOTA SET FK_OPERNOTA = 3, FK_MACRO = 'M2', FK_OPERFISICA = 2 WHERE PK_ITEMPEDIDONOTA = %2"},
         "3", ""},
        {"a consumer's item with the product's short description",
         {"UPDATE PEDIDOSAIDA SET FK_TABPRECO = NULL WHERE PK_PEDIDONOTA = %1",
          "UPDATE ITEMPEDIDONOTA SET CONSUMO = '1', DESCRICAORED = 'P UM' WHERE PK_ITEMPEDIDONOTA = %2"},
         "10", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        const qint64 chave = PedidoLiberado();
        const qint64 item = ItensDoPedido(chave).value(0);
        // The placeholders are filled by plain text replacement, not by arg. arg would put the
        // order key into the lowest placeholder present, so a statement holding only %2 would get
        // the wrong key.
        for (QString sql : caso.Sql)
            m_db.Execute({sql.replace(QLatin1String("%1"), QString::number(chave))
                              .replace(QLatin1String("%2"), QString::number(item))});
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        TItemPedidoSaida* itemPedido = pedido.GetItems();
        itemPedido->First();
        const TKxDecimal quantidade = Dec(caso.Quantidade);
        const QString descricao = QString::fromLatin1(caso.Descricao);
        // Two headers built from the same order. One receives the handle's item and the other the
        // column-by-column copy, both priced at 81.5.
        std::unique_ptr<TNotaSaida> nota = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, {});
        std::unique_ptr<TNotaSaida> referencia = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, {});
        // Both builds run in one MensagemDe, so an exception from either one fails the assertion
        // before the rows are compared.
        ASSERT_TEXTO(MensagemDe([&] {
                         TPedidoSaidaHandle::GerarItemNotaDoItemPedido(*itemPedido, *nota->GetItems(), descricao,
                                                                      quantidade, Dec("81.5"));
                         CopiaCadaColuna(*itemPedido, *referencia->GetItems(), quantidade, Dec("81.5"), descricao);
                     }),
                     QStringLiteral("<no exception>"));
        // The comparison covers every column but the keys, so a column the handle sets differently
        // from the plain copy shows up by name.
        EXPECT_TEXTO(Retrato(*nota->GetItems()), Retrato(*referencia->GetItems()));
    }
}

// GetComissaoDoItem's answer: the first header that holds the item, wherever
// the order's headers stand when it is asked.
TEST_F(GeracaoNotaTest, AnItemUnderTwoHeadersGoesUnderTheFirstWhereverTheOrderStands)
{
    // A second salesman, 201, lets the order hold two commission headers.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'OUTRO VENDEDOR', '1')"});
    const qint64 chave = PedidoLiberado({"1", "2"});
    const QVector<qint64> itens = ItensDoPedido(chave);
    // All commission rows already in the tables are deleted, so the two headers below are the only
    // ones. Header 901 is salesman 200 at 3 %, and header 902 is salesman 201 at 5 %.
    m_db.Execute({"DELETE FROM PEDIDONOTACOMISSAOITEM",
                  "DELETE FROM PEDIDONOTACOMISSAO",
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, FK_VENDEDOR, "
                                 "PERCBASE, PERCCOMISSAO, REFACTORY) VALUES (901, %1, 200, 100, 3, '0')")
                      .arg(chave),
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, FK_VENDEDOR, "
                                 "PERCBASE, PERCCOMISSAO, REFACTORY) VALUES (902, %1, 201, 100, 5, '0')")
                      .arg(chave),
                  // The first item is the second salesman's only; the second
                  // item both salesmen's.
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOITEM (PK_PEDIDONOTACOMISSAOITEM, FK_PEDIDONOTACOMISSAO, "
                                 "FK_COMISSAOPRIOR, FK_PEDIDOITEM, PERCBASE, PERCCOMISSAO) VALUES (1, 902, 11, %1, 100, 5)")
                      .arg(itens[0]),
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOITEM (PK_PEDIDONOTACOMISSAOITEM, FK_PEDIDONOTACOMISSAO, "
                                 "FK_COMISSAOPRIOR, FK_PEDIDOITEM, PERCBASE, PERCCOMISSAO) VALUES (2, 902, 12, %1, 100, 5)")
                      .arg(itens[1]),
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOITEM (PK_PEDIDONOTACOMISSAOITEM, FK_PEDIDONOTACOMISSAO, "
                                 "FK_COMISSAOPRIOR, FK_PEDIDOITEM, PERCBASE, PERCCOMISSAO) VALUES (3, 901, 13, %1, 100, 3)")
                      .arg(itens[1])});
    const struct {
        const char* Caso;
        QVector<int> Itens;  // billed in this order
        const char* Cabecalhos;
    } casos[] = {
        // The order stands on the second header after the first item.
        {"after the second salesman's item", {0, 1}, "200 13/201 11"},
        {"with the order on its first header", {1, 0}, "200 13/201 11"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        // The order is reloaded for each case, so no cursor position from the previous case
        // carries over.
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        std::unique_ptr<TNotaSaida> nota = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, {});
        // A new header list for each case, shared by that case's two items.
        QStringList cabecalhos;
        // Item 1 sits under both 901 and 902. Whichever item is billed first, item 1 must land
        // under 901 (salesman 200, prior 13), and 201's header holds only item 0's prior 11.
        for (const int i : caso.Itens)
            TPedidoSaidaHandle::GerarItemComissaoNotaParaItemComissaoPedido(pedido, itens[i], cabecalhos, 1000 + i,
                                                                           *nota);
        TPedidoNotaComissao* comissoes = nota->GetComissoes();
        QStringList porCabecalho;
        for (comissoes->First(); !comissoes->Eof(); comissoes->Next())
            porCabecalho << comissoes->GetFieldAsString(TPedidoNotaComissao::fk_vendedor) + QLatin1Char(' ') +
                                Linhas(comissoes->GetItems(), {TPedidoNotaComissaoItem::fk_comissaoprior});
        // Sorted, so the order the note's headers were added in makes no difference; only which
        // items each header holds is compared.
        porCabecalho.sort();
        EXPECT_TEXTO(porCabecalho.join(QLatin1Char('/')), QString::fromLatin1(caso.Cabecalhos));
    }
}

TEST_F(GeracaoNotaTest, ScheduleRowsAreLinkedAndAnExcessBecomesARowDueNow)
{
    // Faturado is the quantity billed out of the 12 ordered, and Links the quantities on the
    // note's schedule links. Programacao gives the schedule rows by due date as "quantity
    // delivered excess".
    const struct {
        const char* Faturado;
        const char* Links;
        const char* Programacao;
    } casos[] = {
        {"12", "5.0000|5.0000|2.0000", "5 0 0|5 0 0|2 0 1"},
        {"7", "5.0000|2.0000", "5 0 0|5 0 0"},
        // A finished row is passed over.
        {"3", "3.0000", "5 0 0|5 0 0"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Faturado);
        // An order of 12 against two schedule rows of 5, due in June and July, so 2 of the 12 are
        // not scheduled.
        const qint64 chave = PedidoLiberado({"12"});
        const qint64 item = ItensDoPedido(chave).value(0);
        // Only in the "3" case is the June row marked finished, so all 3 must go to the July row.
        const bool finalizada = QByteArray(caso.Faturado) == "3";
        // QString::arg fills the lowest placeholder first: %1 takes the row key, %2 the item and
        // %3 the finished flag, although %3 comes earlier in the text.
        m_db.Execute({QStringLiteral("DELETE FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = %1").arg(item),
                      QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                                     "QUANTENTREGUE, DATAPREVENTREGA, FINALIZADO, FK_ITEMPEDIDONOTA) "
                                     "VALUES (%1, 5, 0, '2026-06-01', '%3', %2)")
                          .arg(item * 10)
                          .arg(item)
                          .arg(finalizada ? 1 : 0),
                      QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                                     "QUANTENTREGUE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) "
                                     "VALUES (%1, 5, 0, '2026-07-01', %2)")
                          .arg(item * 10 + 1)
                          .arg(item)});
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        std::unique_ptr<TNotaSaida> nota;
        {
            // The SQL checks below read the table, so the billing's writes are committed before
            // them.
            TKxTransacao transacao;
            nota = Fatura(pedido, {}, Dec(caso.Faturado));
            transacao.Commit();
        }
        // Billing 12 fills both rows with 5 and puts 2 on a new excess row. Billing 7 gives 5,
        // then 2. Billing 3 skips the finished June row and puts 3 on July. The delivered column
        // stays 0 in every case, since the links carry the billed amounts and this note is never
        // saved.
        EXPECT_TEXTO(Linhas(nota->GetItems()->GetItemProgEntregaNotaLink(), {TItemProgEntregaNotaLink::quantEntregue}),
                  QString::fromLatin1(caso.Links));
        // The excess row is written at once, due today.
        EXPECT_TEXTO(Texto(QStringLiteral("SELECT CAST(QUANTIDADE AS INTEGER), CAST(QUANTENTREGUE AS INTEGER), EXCEDENTE "
                                       "FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = %1 "
                                       "ORDER BY DATAPREVENTREGA")
                            .arg(item)),
                  QString::fromLatin1(caso.Programacao));
        // Only the 12 case makes an excess, and its due date is checked against the database's
        // CURRENT_DATE.
        if (QByteArray(caso.Faturado) == "12") {
            EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = %1 "
                                           "AND EXCEDENTE = '1' AND CAST(DATAPREVENTREGA AS DATE) = CURRENT_DATE")
                              .arg(item)),
                      1);
        }
    }
}

TEST_F(GeracaoNotaTest, ItemsOfOneCommissionHeaderShareOneHeaderOnTheNote)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'OUTRO VENDEDOR', '1')"});
    // Three items, so one salesman's two items are billed with the other salesman's item between
    // them.
    const qint64 chave = PedidoLiberado({"1", "2", "3"});
    const QVector<qint64> itens = ItensDoPedido(chave);
    m_db.Execute({"DELETE FROM PEDIDONOTACOMISSAOITEM",
                  "DELETE FROM PEDIDONOTACOMISSAO",
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, FK_VENDEDOR, "
                                 "PERCBASE, PERCCOMISSAO, REFACTORY) VALUES (901, %1, 200, 100, 3, '0')")
                      .arg(chave),
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, FK_VENDEDOR, "
                                 "PERCBASE, PERCCOMISSAO, REFACTORY) VALUES (902, %1, 201, 100, 5, '0')")
                      .arg(chave),
                  // Items 1 and 3 are the first salesman's, item 2 the other's.
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOITEM (PK_PEDIDONOTACOMISSAOITEM, FK_PEDIDONOTACOMISSAO, "
                                 "FK_COMISSAOPRIOR, FK_PEDIDOITEM, PERCBASE, PERCCOMISSAO) VALUES (1, 901, 11, %1, 100, 3)")
                      .arg(itens[0]),
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOITEM (PK_PEDIDONOTACOMISSAOITEM, FK_PEDIDONOTACOMISSAO, "
                                 "FK_COMISSAOPRIOR, FK_PEDIDOITEM, PERCBASE, PERCCOMISSAO) VALUES (2, 902, 12, %1, 100, 5)")
                      .arg(itens[1]),
                  QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOITEM (PK_PEDIDONOTACOMISSAOITEM, FK_PEDIDONOTACOMISSAO, "
                                 "FK_COMISSAOPRIOR, FK_PEDIDOITEM, PERCBASE, PERCCOMISSAO) VALUES (3, 901, 13, %1, 100, 3)")
                      .arg(itens[2])});
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    // All three items share one header list, so item 3 finds 901's header already on the note even
    // though 902's was added after it.
    std::unique_ptr<TNotaSaida> nota = Fatura(pedido);
    TPedidoNotaComissao* comissoes = nota->GetComissoes();
    // One note header per salesman, each with the order header's rate.
    EXPECT_TEXTO(Linhas(comissoes, {TPedidoNotaComissao::fk_vendedor, TPedidoNotaComissao::percComissao,
                                 TPedidoNotaComissao::refactory}),
              QStringLiteral("200 3.0000 0|201 5.0000 0"));
    // Each commission item sits under its own salesman, the third too, though
    // the other salesman's header was added in between.
    QStringList porCabecalho;
    for (comissoes->First(); !comissoes->Eof(); comissoes->Next())
        porCabecalho << Linhas(comissoes->GetItems(), {TPedidoNotaComissaoItem::fk_comissaoprior});
    EXPECT_EQ(porCabecalho.join(QLatin1Char('/')), QStringLiteral("11|13/12"));

    // An item no header holds has no commission on the note.
    m_db.Execute({"DELETE FROM PEDIDONOTACOMISSAOITEM WHERE PK_PEDIDONOTACOMISSAOITEM = 3"});
    // Reloaded after the delete, so the order no longer ties item 3 to any header.
    TPedidoSaida quebrado;
    quebrado.LoadByPk(chave);
    std::unique_ptr<TNotaSaida> outra = TPedidoSaidaHandle::GerarNotaDoPedido(quebrado, {});
    QStringList cabecalhos;
    EXPECT_TEXTO(MensagemDe([&] {
                  TPedidoSaidaHandle::GerarItemComissaoNotaParaItemComissaoPedido(quebrado, itens[2], cabecalhos, 1, *outra);
              }),
              QStringLiteral("<no exception>"));
    // An item with no header adds nothing to the list, and no exception is thrown.
    EXPECT_TRUE(cabecalhos.isEmpty());
}

TEST_F(GeracaoNotaTest, TheNoteIsSavedWithEverythingBuiltFromTheOrder)
{
    const qint64 chave = PedidoLiberado({"10", "2"});
    const qint64 item = ItensDoPedido(chave).value(0);
    // Adds note series '1', a cost-centre row that holds all 10 of the first item, and an order
    // salesman whose observation must reach the note.
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
                  QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, "
                                 "QUANTIDADE) VALUES (%1, 10, %2, 10)")
                      .arg(item * 10)
                      .arg(item),
                  QStringLiteral("INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, "
                                 "ESCOPOCOMISSAO, PERCCOMISSAO, OBSERVACAO) VALUES (%1, %2, 200, '0', 3, 'CONTA')")
                      .arg(chave * 10)
                      .arg(chave)});
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    std::unique_ptr<TNotaSaida> nota;
    // Billing and saving run in one transaction inside MensagemDe. Validation is off for the Post
    // and switched back on after ApplyUpdates.
    const QString mensagem = MensagemDe([&] {
        TKxTransacao transacao;
        nota = Fatura(pedido, QDate(2026, 5, 30));
        // The series must be set before Post, and it needs the row inserted above.
        nota->SetFieldAsString(TNota::fk_serieNota, QStringLiteral("1"));
        nota->DisableValidation();
        nota->Post();
        nota->ApplyUpdates(0);
        nota->EnableValidation();
        transacao.Commit();
    });
    ASSERT_TEXTO(mensagem, QStringLiteral("<no exception>"));
    // The key is read after the save, and the SQL checks use it to find the note's rows in the
    // tables.
    const qint64 chaveNota = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // One order link per note item: two items, two links.
    EXPECT_TEXTO(Texto(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTALINK L INNER JOIN ITEMPEDIDONOTA I ON "
                                   "(I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) WHERE I.FK_PEDIDONOTA = %1")
                        .arg(chaveNota)),
              QStringLiteral("2"));
    // The single centre row keeps its whole 10, since the whole quantity was billed.
    EXPECT_TEXTO(Texto(QStringLiteral("SELECT C.FK_CENTROCUSTO, CAST(C.QUANTIDADE AS INTEGER) FROM ITEMCENTROCUSTO C "
                                   "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = C.FK_ITEMPEDIDONOTA) "
                                   "WHERE I.FK_PEDIDONOTA = %1")
                        .arg(chaveNota)),
              QStringLiteral("10 10"));
    EXPECT_TEXTO(Texto(QStringLiteral("SELECT FK_VENDEDOR, OBSERVACAO FROM PEDIDONOTAVENDEDOR WHERE FK_PEDIDONOTA = %1")
                        .arg(chaveNota)),
              QStringLiteral("200 CONTA"));
    // Two schedule links, one for each billed item.
    EXPECT_TEXTO(Texto(QStringLiteral("SELECT COUNT(*) FROM ITEMPROGENTREGANOTALINK L INNER JOIN ITEMPEDIDONOTA I ON "
                                   "(I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) WHERE I.FK_PEDIDONOTA = %1")
                        .arg(chaveNota)),
              QStringLiteral("2"));
}

// The note's items take the product rows their order items read, while the
// order keeps them; the note's save reads them anew, and the order's own are
// never changed from the note.
TEST_F(GeracaoNotaTest, TheNoteUsesTheProductsItsOrderReadAndTheSaveReadsThemAnew)
{
    const qint64 chave = PedidoLiberado({"10"});
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')"});
    // A null or empty product reads as "-", so a missing product is told apart from a described
    // one.
    const auto descricao = [](TProduto* produto) {
        return produto && !produto->IsEmpty() ? produto->GetFieldAsString(TProduto::descricao) : QStringLiteral("-");
    };
    auto pedido = std::make_unique<TPedidoSaida>();
    pedido->LoadByPk(chave);
    std::unique_ptr<TNotaSaida> nota = Fatura(*pedido);
    TItemPedidoSaida* itemPedido = pedido->GetItems();
    itemPedido->First();
    TItemNotaSaida* itens = nota->GetItems();
    itens->First();
    TProduto* doPedido = itemPedido->GetProduto();
    // Same pointer: the note item uses the very product object its order item read.
    EXPECT_EQ(itens->GetProduto(), doPedido);
    const QString antes = descricao(doPedido);
    ASSERT_NE(antes, QStringLiteral("-"));

    // The description is changed in the database before the save, so a fresh read can be told
    // apart from the shared object.
    m_db.Execute({"UPDATE FATPRODUTO SET DESCRICAO = 'LIDO NA GRAVACAO' WHERE PK_PRODUTO = 'P1'"});
    const QString mensagem = MensagemDe([&] {
        TKxTransacao transacao;
        nota->SetFieldAsString(TNota::fk_serieNota, QStringLiteral("1"));
        nota->DisableValidation();
        nota->Post();
        nota->ApplyUpdates(0);
        nota->EnableValidation();
        transacao.Commit();
    });
    ASSERT_TEXTO(mensagem, QStringLiteral("<no exception>"));
    itens->First();
    // After the save, the note item holds its own object, read with the new text, while the
    // order's object keeps the old one.
    EXPECT_NE(itens->GetProduto(), doPedido);
    EXPECT_TEXTO(descricao(itens->GetProduto()), QStringLiteral("LIDO NA GRAVACAO"));
    EXPECT_TEXTO(descricao(itemPedido->GetProduto()), antes);

    // An order let go before its note is done: the note reads its own.
    std::unique_ptr<TNotaSaida> outra = Fatura(*pedido);
    // The order is destroyed while the second note still exists. That note must then read a
    // product of its own, as the check below shows.
    pedido.reset();
    TItemNotaSaida* outros = outra->GetItems();
    outros->First();
    EXPECT_TEXTO(descricao(outros->GetProduto()), QStringLiteral("LIDO NA GRAVACAO"));
}

// The note uses the company its order read, with its preferences, until its
// save, which reads one of its own; the order keeps its own object.
TEST_F(GeracaoNotaTest, TheNoteUsesItsOrdersCompanyUntilItsSave)
{
    const qint64 chave = PedidoLiberado({"10"});
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')"});
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    std::unique_ptr<TNotaSaida> nota = Fatura(pedido);
    TEmpresa* doPedido = pedido.GetEmpresa();
    ASSERT_TRUE(doPedido && !doPedido->IsEmpty());
    // Same pointer: before its save, the note uses the company object its order read.
    EXPECT_EQ(nota->GetEmpresa(), doPedido);

    const QString mensagem = MensagemDe([&] {
        TKxTransacao transacao;
        nota->SetFieldAsString(TNota::fk_serieNota, QStringLiteral("1"));
        nota->DisableValidation();
        nota->Post();
        nota->ApplyUpdates(0);
        nota->EnableValidation();
        transacao.Commit();
    });
    ASSERT_TEXTO(mensagem, QStringLiteral("<no exception>"));
    TEmpresa* daNota = nota->GetEmpresa();
    ASSERT_NE(daNota, nullptr);
    // After the save, the note holds a company object of its own, parented to the note and with
    // the same key. The order still returns the object it had.
    EXPECT_NE(daNota, doPedido);
    EXPECT_EQ(daNota->parent(), nota.get());
    EXPECT_TRUE(TBusiness::SameKey(daNota->PKValue(), doPedido->PKValue()));
    EXPECT_EQ(pedido.GetEmpresa(), doPedido);
}

// The note uses the client its order read while the order keeps it; once
// the order is gone (or the save lets it go) the note reads its own, standing
// on the address the borrowed one stood on, so the fiscal context is the same.
TEST_F(GeracaoNotaTest, TheNoteUsesItsOrdersClientWhileTheOrderKeepsIt)
{
    // An address before the commercial one, in another state.
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COBRANCA, ENDDEFAULT, ENDERECO, "
                  "FK_UF) VALUES (999, 100, 1, '1', '1', 'RUA DA COBRANCA', 'SP')"});
    const qint64 chave = PedidoLiberado({"10"});
    auto pedido = std::make_unique<TPedidoSaida>();
    pedido->LoadByPk(chave);
    std::unique_ptr<TNotaSaida> nota = Fatura(*pedido);
    TCliForGeneric* doPedido = pedido->GetCliFor();
    ASSERT_TRUE(doPedido && !doPedido->IsEmpty());
    EXPECT_EQ(nota->GetCliFor(), doPedido);
    // The order's client stands on address 1001, not on 999, although 999 was inserted first.
    const QString endereco = doPedido->GetEnderecos()->GetFieldAsString(TCliForEndereco::pk_endCliFor);
    EXPECT_TEXTO(endereco, QStringLiteral("1001"));
    // Read now, to compare with a note built from a fresh order below.
    const QString idDest = nota->GetFieldAsString(TPedidoNota::IdDest);

    // Once the order is destroyed, the note's next GetCliFor returns a client of its own, parented
    // to the note.
    pedido.reset();
    TCliForGeneric* proprio = nota->GetCliFor();
    ASSERT_TRUE(proprio && !proprio->IsEmpty());
    EXPECT_EQ(proprio->parent(), nota.get());
    // The client of its own must stand on 1001, like the borrowed one, and not on 999 in another
    // state.
    EXPECT_TEXTO(proprio->GetEnderecos()->GetFieldAsString(TCliForEndereco::pk_endCliFor), endereco);

    // A note built from a fresh order of the same client gets the same header.
    TPedidoSaida outroPedido;
    outroPedido.LoadByPk(chave);
    std::unique_ptr<TNotaSaida> outra = Fatura(outroPedido);
    // A fresh order of the same client must lead to the same IdDest and delivery address on its
    // note.
    EXPECT_TEXTO(outra->GetFieldAsString(TPedidoNota::IdDest), idDest);
    EXPECT_TEXTO(outra->GetFieldAsString(TNotaSaida::fk_endEntrega), nota->GetFieldAsString(TNotaSaida::fk_endEntrega));
}

// The note's items share what their order's items looked up (here a unit
// factor) while the order keeps them; the note's save, or an order let go,
// makes the note read its own again.
TEST_F(GeracaoNotaTest, TheNoteSharesItsOrdersLookUpsUntilItsSave)
{
    // UPDATE OR INSERT sets unit CX to factor 12 whether or not a CX row already exists.
    m_db.Execute({"UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) MATCHING (PK_UNIDADEFISICA)",
                  "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')"});
    const qint64 chave = PedidoLiberado({"10"});
    auto pedido = std::make_unique<TPedidoSaida>();
    pedido->LoadByPk(chave);
    EXPECT_EQ(pedido->GetItems()->FatorUnidade(QStringLiteral("CX")), Dec("12"));
    std::unique_ptr<TNotaSaida> nota = Fatura(*pedido);
    std::unique_ptr<TNotaSaida> outra = Fatura(*pedido);
    // The factor changes to 6 in the database only, so a fresh read would give 6 while a shared
    // lookup still gives 12.
    m_db.Execute({"UPDATE FATUNIDADEFISICA SET FATOR = 6 WHERE PK_UNIDADEFISICA = 'CX'"});
    // Still 12: the note shares the order's lookup.
    EXPECT_EQ(nota->GetItems()->FatorUnidade(QStringLiteral("CX")), Dec("12"));

    const QString mensagem = MensagemDe([&] {
        TKxTransacao transacao;
        nota->SetFieldAsString(TNota::fk_serieNota, QStringLiteral("1"));
        nota->DisableValidation();
        nota->Post();
        nota->ApplyUpdates(0);
        nota->EnableValidation();
        transacao.Commit();
    });
    ASSERT_TEXTO(mensagem, QStringLiteral("<no exception>"));
    // After its save, the note reads the lookup again and gets 6.
    EXPECT_EQ(nota->GetItems()->FatorUnidade(QStringLiteral("CX")), Dec("6"));
    // The order and the other note still share theirs, until the order goes.
    EXPECT_EQ(outra->GetItems()->FatorUnidade(QStringLiteral("CX")), Dec("12"));
    pedido.reset();
    // With the order gone, the other note no longer shares the order's lookup and reads 6 as well.
    EXPECT_EQ(outra->GetItems()->FatorUnidade(QStringLiteral("CX")), Dec("6"));
}

TEST_F(GeracaoNotaTest, StatusAfterBillingFollowsWhatWasBilled)
{
    // Quantities already billed of the two items, which ordered 10 and 2, with the status
    // expected. Nothing billed keeps 3, part billed gives 5 and everything billed gives 4. 10 and
    // 1 is still part billed.
    const struct {
        const char* Primeiro;
        const char* Segundo;
        int Status;
    } casos[] = {{"0", "0", 3}, {"4", "0", 5}, {"10", "2", 4}, {"10", "1", 5}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Status);
        const qint64 chave = PedidoLiberado({"10", "2"});
        const QVector<qint64> itens = ItensDoPedido(chave);
        // Billed quantities are written straight to ITEMPEDIDO, so AtualizaStatusFaturamento works
        // from the stored values.
        m_db.Execute({QStringLiteral("UPDATE ITEMPEDIDO SET QUANTFATURADA = %1 WHERE PK_ITEMPEDIDONOTA = %2")
                          .arg(QString::fromLatin1(caso.Primeiro))
                          .arg(itens[0]),
                      QStringLiteral("UPDATE ITEMPEDIDO SET QUANTFATURADA = %1 WHERE PK_ITEMPEDIDONOTA = %2")
                          .arg(QString::fromLatin1(caso.Segundo))
                          .arg(itens[1])});
        // An empty result is expected from the call; the status is then read from the database.
        EXPECT_EQ(Executa(chave, [](TPedidoSaida& pedido) { TPedidoSaidaHandle::AtualizaStatusFaturamento(pedido); }),
                  QString());
        EXPECT_EQ(StatusGravado(chave), caso.Status);
    }
}

TEST_F(GeracaoNotaTest, StatusIsWrittenWithoutTheOrdersRulesAndHistoryTextIsRead)
{
    const qint64 chave = PedidoLiberado();
    // The change is committed inside a transaction, so StatusGravado reads it.
    TKxTransacao transacao;
    // Status 6, which GerarNotaDoPedido refuses, is still written here.
    TPedidoSaidaHandle::AlteraStatusPedido(chave, 6);
    transacao.Commit();
    EXPECT_EQ(StatusGravado(chave), 6);
    // A key with no order throws, and the key appears in the message.
    EXPECT_TEXTO(MensagemDe([] { TPedidoSaidaHandle::AlteraStatusPedido(987654, 6); }),
              QStringLiteral("-Pedido 987654 não encontrado."));

    m_db.Execute({"INSERT INTO HISTORICOITEM (PK_HISTORICO, DESCRICAO) VALUES (5, 'SERVICOS PRESTADOS')"});
    QString descricao = QStringLiteral("anterior");
    // A history found replaces the variable's text with its description.
    TPedidoSaidaHandle::DescricaoHistoricoItem(5, descricao);
    EXPECT_EQ(descricao, QStringLiteral("SERVICOS PRESTADOS"));
    // A history not found clears the variable instead of leaving its previous text.
    TPedidoSaidaHandle::DescricaoHistoricoItem(6, descricao);
    EXPECT_EQ(descricao, QString());
}

} // namespace
} // namespace pedidonota_geracao_test
