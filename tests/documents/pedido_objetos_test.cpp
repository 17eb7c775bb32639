// The order objects: the order's number and index, its items' index price,
// quantity check and billing state; the document links and the commission
// lines saved and read back with what owns them.
#include "documentos_fixture.h"

#include "comissoes.h"
#include "comissoesitemnotalink.h"
#include "comissoeslinkcpag.h"
#include "comissoeslinkcrec.h"
#include "indice.h"
#include "itemnotalink.h"
#include "itemlink.h"
#include "itemnotasaida.h"
#include "itempedido.h"
#include "itempedidonotalink.h"
#include "itempedidonotavendedor.h"
#include "itempedidonotavendedorparc.h"
#include "itemprogentreganotalink.h"
#include "itemprogramacaoentrega.h"
#include "notalink.h"
#include "notasaida.h"
#include "pedido.h"
#include "pedidonotavendedor.h"
#include "pedidonotavendedorparc.h"

#include <functional>
#include <vector>

namespace pedidoobjetostest {

// An order whose items are plain order items.
class TPedidoTeste final : public TPedido {
public:
    // The order gets no owner and a factory that builds a plain TItemPedido for whatever owner it
    // is handed, so GetItems in these tests yields TItemPedido rows.
    TPedidoTeste()
        : TPedido(nullptr, [](QObject* owner) { return new TItemPedido(owner); })
    {
    }
};

// The text MensagemDe returns when the call throws nothing; table rows that expect success use it
// as their expected message.
const QString kSemErro = QStringLiteral("<no exception>");
// The validation text for a required column left blank or zero; the tests look for it with
// contains, since other messages may share the text.
const QString kObrigatorio = QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!");

} // namespace pedidoobjetostest

class PedidoObjetosTest : public DocumentosTest {
protected:
    // Runs the shared fixture first, then makes sure both indexes the order tests switch between
    // exist.
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // R$ uses UPDATE OR INSERT … MATCHING so the row may already be in the base database,
        // while US$ is a plain INSERT and so assumes no US$ row exists yet.
        m_db.Execute({"UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('R$', 'REAL') MATCHING (PK_INDICE)",
                      "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('US$', 'DOLAR')"});
    }

    // Sets the company's item schedule preference to the given flag; the tests use "1" when the
    // company schedules deliveries and "0" when it does not.
    void PrazoEntregaItem(const char* valor)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET PRAZOENTREGAITEM = '%1'").arg(QLatin1String(valor))});
        // The reload brings the table's new value into the session's commercial preferences;
        // without it the objects keep the value loaded earlier.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // A new order of client 100 in reais, numbered.
    void NovoPedido(TPedido& pedido)
    {
        // The index and number are set after the header because the order's validation refuses a
        // blank number or index, as the first test's cases show.
        NovoCabecalho(pedido);
        pedido.SetFieldAsString(TPedido::fk_indice, QStringLiteral("R$"));
        pedido.SetFieldAsString(TPedido::numero, QStringLiteral("000001"));
    }

    // An item with every column the item requires, not yet posted, and its
    // schedule rows.
    TItemPedido* ItemAberto(TPedido& pedido, const char* quantidade, const std::vector<const char*>& programacao)
    {
        // GetItems returns the item object itself, which works as a cursor: Append opens a new row
        // and every setter below writes that current row.
        TItemPedido* item = pedido.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
        item->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("Produto P1"));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("P1"));
        // The gross total is kept consistent with quantity times the unit price of 10, e.g.
        // quantity "10" gives 100.
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(quantidade));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("10"));
        item->SetFieldDecimal(TItemPedidoNota::totalBruto, Dec(quantidade) * Dec("10"));
        // Schedule rows are appended and posted one by one while the item row is still open; an
        // empty list leaves the item with no schedule rows.
        TItemProgramacaoEntrega* linhas = item->GetProgramacaoEntrega();
        for (const char* linha : programacao) {
            linhas->Append();
            linhas->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec(linha));
            linhas->Post();
        }
        // The item is returned unposted, so each test decides when Post runs and checks what Post
        // does.
        return item;
    }
};

TEST_F(PedidoObjetosTest, OrderNeedsANumberAndStartsEachIndexAtOne)
{
    pedidoobjetostest::TPedidoTeste pedido;
    NovoPedido(pedido);
    // A new order starts its fixed index value at 1.
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedido::vlrFixoIndice), Dec("1"));
    pedido.SetFieldDecimal(TPedido::vlrFixoIndice, Dec("5.25"));
    // Changing the index resets the fixed value to 1 even after it was set to 5.25.
    pedido.SetFieldAsString(TPedido::fk_indice, QStringLiteral("US$"));
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedido::vlrFixoIndice), Dec("1"));
    ASSERT_NE(pedido.GetIndice(), nullptr);
    // GetIndice follows fk_indice to the US$ row inserted in SetUp.
    EXPECT_EQ(pedido.GetIndice()->GetFieldAsString(TIndice::descricao), QStringLiteral("DOLAR"));

    // A number of only spaces fails like an empty one, so blanks count as no number; an empty
    // index gives the required-column message instead.
    const struct {
        const char* Numero;
        const char* Indice;
        QString Mensagem;
    } casos[] = {
        {"   ", "R$", QStringLiteral("Número do pedido inválido!")},
        {"", "R$", QStringLiteral("Número do pedido inválido!")},
        {"000001", "", pedidoobjetostest::kObrigatorio},
    };
    // One order is reused; each case sets both fields, so no value from an earlier case carries
    // over.
    for (const auto& caso : casos) {
        pedido.SetFieldAsString(TPedido::numero, QString::fromLatin1(caso.Numero));
        pedido.SetFieldAsString(TPedido::fk_indice, QString::fromLatin1(caso.Indice));
        EXPECT_FALSE(pedido.IsValid()) << caso.Numero << "/" << caso.Indice;
        EXPECT_TRUE(pedido.ValidationMessages()->GetText().contains(caso.Mensagem))
            << pedido.ValidationMessages()->GetText().toStdString();
    }
}

// The unit price follows the price in the index, at the order's fixed index
// value, to five decimals.
TEST_F(PedidoObjetosTest, IndexPriceBecomesTheUnitPrice)
{
    pedidoobjetostest::TPedidoTeste pedido;
    NovoPedido(pedido);
    // Unit price = fixed value × index price, rounded to five decimals, not cut: 3 × 3.333333 =
    // 9.999999 becomes 10, not 9.99999.
    const struct {
        const char* Fixo;
        const char* PrecoIndice;
        const char* Unitario;
    } casos[] = {
        {"1", "12.5", "12.5"},
        {"5.4321", "2", "10.8642"},
        {"3", "3.333333", "10"},           // 9,999999 to five decimals
        {"1.5", "0.0000033", "0.00000"},   // 0,00000495
        {"1.5", "0.0000034", "0.00001"},   // 0,0000051
    };
    // The fixed value is set before the index price in each case, so the unit price read back is
    // computed with that case's fixed value.
    TItemPedido* item = ItemAberto(pedido, "1", {});
    for (const auto& caso : casos) {
        pedido.SetFieldDecimal(TPedido::vlrFixoIndice, Dec(caso.Fixo));
        item->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, Dec(caso.PrecoIndice));
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec(caso.Unitario))
            << caso.Fixo << " x " << caso.PrecoIndice;
    }
}

// The item's quantity against the open total of its schedule.
TEST_F(PedidoObjetosTest, ItemQuantityMustMatchItsScheduleWhenTheCompanySchedules)
{
    // Expected text when the schedule rows do not add up to the item's quantity.
    const QString diferente = QStringLiteral("-Quantidade do item diferente do total da Programacao de Entrega!");
    // With the preference "1", rows 8 against 10 or no rows fail and 6 + 4 passes. With "0" no
    // check runs and the single row of 8 ends at the item's quantity, 10. Quantity 0 is refused
    // for document type 2 and accepted for type 6.
    const struct {
        const char* Prazo;
        const char* TipoDocumento;
        const char* Quantidade;
        std::vector<const char*> Programacao;
        QString Mensagem;
        const char* LinhaDepois;  // the current schedule row after the post
    } casos[] = {
        {"1", "2", "10", {"8"}, diferente, "8"},
        {"1", "2", "10", {"6", "4"}, pedidoobjetostest::kSemErro, "4"},
        {"1", "2", "10", {}, diferente, nullptr},
        {"0", "2", "10", {"8"}, pedidoobjetostest::kSemErro, "10"},
        {"1", "2", "0", {}, QStringLiteral("-Quantidade inválida!"), nullptr},
        {"1", "6", "0", {}, pedidoobjetostest::kSemErro, nullptr},
    };
    // The preference is written before the order is built, and each case gets a fresh order.
    for (const auto& caso : casos) {
        PrazoEntregaItem(caso.Prazo);
        pedidoobjetostest::TPedidoTeste pedido;
        NovoPedido(pedido);
        pedido.SetFieldAsString(TPedidoNota::tipoDocumento, QString::fromLatin1(caso.TipoDocumento));
        TItemPedido* item = ItemAberto(pedido, caso.Quantidade, caso.Programacao);
        // MensagemDe runs the post and returns the exception text, or kSemErro when nothing is
        // thrown.
        const QString mensagem = MensagemDe([&] { item->Post(); });
        EXPECT_TRUE(mensagem.contains(caso.Mensagem))
            << caso.Prazo << " " << caso.Quantidade << ": " << mensagem.toStdString();
        // Cases with no schedule rows have no current row to check.
        if (caso.LinhaDepois) {
            EXPECT_EQ(item->GetProgramacaoEntrega()->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade),
                      Dec(caso.LinhaDepois))
                << caso.Prazo << " " << caso.Quantidade;
        }
    }
}

TEST_F(PedidoObjetosTest, BillingStateOfTheItemList)
{
    // No rows or nothing billed is sfNaoFaturado. Every item billed at or over its quantity is
    // sfTotal (12 of 10 counts). Any mix is sfParcial, including one item fully billed beside one
    // not billed at all.
    const struct {
        std::vector<std::pair<const char*, const char*>> Itens;  // quantity, billed
        int Situacao;
    } casos[] = {
        {{}, TItemPedido::sfNaoFaturado},
        {{{"10", "0"}}, TItemPedido::sfNaoFaturado},
        {{{"10", "4"}}, TItemPedido::sfParcial},
        {{{"10", "10"}}, TItemPedido::sfTotal},
        {{{"10", "12"}}, TItemPedido::sfTotal},
        {{{"10", "10"}, {"5", "0"}}, TItemPedido::sfParcial},
        {{{"10", "0"}, {"5", "0"}}, TItemPedido::sfNaoFaturado},
        {{{"10", "10"}, {"5", "5"}}, TItemPedido::sfTotal},
        {{{"10", "3"}, {"5", "5"}}, TItemPedido::sfParcial},
    };
    for (const auto& caso : casos) {
        pedidoobjetostest::TPedidoTeste pedido;
        NovoPedido(pedido);
        TItemPedido* items = pedido.GetItems();
        // Validation is off only while the rows are built, so each row posts with the billed
        // quantity given; it is back on before the state is read.
        pedido.DisableValidation();
        for (const auto& [quantidade, faturada] : caso.Itens) {
            ItemAberto(pedido, quantidade, {});
            // items is the same object ItemAberto appended to, so the billed quantity lands on the
            // row just opened.
            items->SetFieldDecimal(TItemPedido::QuantFaturada, Dec(faturada));
            items->Post();
        }
        pedido.EnableValidation();
        // The count and the first-row position are noted so the checks below can show
        // SituacaoFaturamento walks the rows without adding rows or leaving the cursor elsewhere.
        const int linhas = items->RecordCount();
        if (linhas > 0)
            items->First();
        EXPECT_EQ(items->SituacaoFaturamento(), caso.Situacao) << "items " << caso.Itens.size();
        EXPECT_EQ(items->RecordCount(), linhas);
        if (linhas > 1) {
            // With two rows the cursor must still be on the first row, so the first row's billed
            // quantity is read back.
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedido::QuantFaturada), Dec(caso.Itens[0].second));
        }
    }
}

// An order with an item, its schedule and the item's salesman share is
// written and read back whole.
TEST_F(PedidoObjetosTest, OrderIsSavedWithItsItemsScheduleAndShares)
{
    // The company schedules, so the schedule 6 + 4 must match the quantity 10 for the item to
    // post.
    PrazoEntregaItem("1");
    pedidoobjetostest::TPedidoTeste pedido;
    NovoPedido(pedido);
    pedido.SetFieldAsString(TPedido::seuPedido, QStringLiteral("SP-77"));
    TItemPedido* item = ItemAberto(pedido, "10", {"6", "4"});
    // At the fixed value 1 this index price gives a unit price of 10.
    item->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, Dec("10"));
    item->Post();
    // The salesman share hangs off the posted item, and its instalments hang off the share.
    TItemPedidoNotaVendedor* cota = item->GetComissaoVendedor();
    cota->Append();
    cota->SetFieldAsInteger(TItemPedidoNotaVendedor::fk_vendedor, 200);
    cota->SetFieldAsString(TItemPedidoNotaVendedor::escopoComissao, QStringLiteral("1"));
    cota->Post();
    cota->GetParcelas()->Append();
    cota->GetParcelas()->SetFieldAsInteger(TItemPedidoNotaVendedorParc::parcela, 2);
    cota->GetParcelas()->Post();
    Salva(pedido);
    // One order, one item and one instalment row, with two schedule rows.
    for (const char* tabela : {"PEDIDO", "ITEMPEDIDO", "ITEMPEDIDONOTAVENDEDORPARC"})
        EXPECT_EQ(Conta(QString::fromLatin1(tabela)), 1) << tabela;
    EXPECT_EQ(Conta(QStringLiteral("ITEMPROGRAMACAOENTREGA")), 2);

    pedidoobjetostest::TPedidoTeste lido;
    // A fresh object loaded by the saved key must bring back the items, schedule and shares with
    // the order.
    ASSERT_TRUE(lido.LoadByPk(pedido.PKValue()));
    EXPECT_EQ(lido.GetFieldAsString(TPedido::seuPedido), QStringLiteral("SP-77"));
    EXPECT_EQ(lido.GetFieldAsDecimal(TPedido::vlrFixoIndice), Dec("1"));
    TItemPedido* itens = lido.GetItems();
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedido::vlrUnitarioIndice), Dec("10"));
    EXPECT_EQ(itens->GetProgramacaoEntrega()->RecordCount(), 2);
    // TotalProgramado sums the read rows: 6 + 4 = 10.
    EXPECT_EQ(itens->GetProgramacaoEntrega()->TotalProgramado(), Dec("10"));
    ASSERT_EQ(itens->GetComissaoVendedor()->RecordCount(), 1);
    EXPECT_EQ(itens->GetComissaoVendedor()->GetParcelas()->GetFieldAsInteger(TItemPedidoNotaVendedorParc::parcela),
              2);
}

// Required columns of the commission lines and the salesman shares.
TEST_F(PedidoObjetosTest, CommissionLinesAndSharesRefuseTheirRequiredColumnsBlank)
{
    // Loading key -1 opens the object on no existing row, giving an empty set to append to.
    TComissoes comissao;
    comissao.LoadByPk(-1);
    comissao.Append();
    // The server's time is the reference, since the generated date and hour are compared with it.
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    // Generated before anything else is set.
    EXPECT_EQ(comissao.GetFieldAsInteger(TComissoes::parcela), 1);
    EXPECT_EQ(comissao.GetFieldAsDateTime(TComissoes::dataGeracao).date(), agora.date());
    const QString hora = comissao.GetFieldAsString(TComissoes::horaGeracao);
    // The hour is stored as "hh:mm", five characters. The 120-second window allows for the dropped
    // seconds and the time between the two reads.
    EXPECT_EQ(hora.size(), 5);
    EXPECT_LE(qAbs(QTime::fromString(hora, QStringLiteral("hh:mm")).secsTo(agora.time())), 120)
        << hora.toStdString();
    // Cancel drops the appended row so the same object can be reused in the cases below.
    comissao.Cancel();

    TPedidoNota pedido;
    NovoCabecalho(pedido);
    TPedidoNotaVendedor* cotas = pedido.GetVendedores();
    // The shares object is opened so Append has a set to add to.
    cotas->Open();
    // Each object comes from a lambda, so the instalments object is fetched from the shares only
    // when its case runs.
    const struct {
        const char* Caso;
        std::function<TBusiness*()> Objeto;
        std::vector<int> Obrigatorias;
    } casos[] = {
        {"commission line",
         [&] { return &comissao; },
         {TComissoes::referencia, TComissoes::dataCobranca, TComissoes::valorCobranca,
          TComissoes::valorBaseComissao, TComissoes::valorComissao, TComissoes::fk_vendedor}},
        {"share", [&] { return cotas; }, {TPedidoNotaVendedor::fk_vendedor, TPedidoNotaVendedor::escopoComissao}},
        {"instalment", [&] { return cotas->GetParcelas(); }, {TPedidoNotaVendedorParc::parcela}},
    };
    for (const auto& caso : casos) {
        TBusiness* objeto = caso.Objeto();
        objeto->Append();
        EXPECT_FALSE(objeto->IsValid()) << caso.Caso;
        // Every required column must appear among the messages. Field names are compared
        // case-insensitively with getFieldName, so the message's spelling of the name may differ
        // in case.
        for (int coluna : caso.Obrigatorias) {
            bool achou = false;
            for (int i = 0; i < objeto->ValidationMessages()->Count(); ++i)
                achou = achou || objeto->ValidationMessages()->Item(i)->FieldName().compare(
                                     objeto->getFieldName(coluna), Qt::CaseInsensitive) == 0;
            EXPECT_TRUE(achou) << caso.Caso << " column " << coluna;
        }
        EXPECT_TRUE(objeto->ValidationMessages()->GetText().contains(pedidoobjetostest::kObrigatorio));
        // Cancel discards the blank row before the next object is tried.
        objeto->Cancel();
    }
}

// A commission line is written with its three links and read back with
// them; deleting the line deletes the links.
TEST_F(PedidoObjetosTest, CommissionLineIsSavedAndDeletedWithItsLinks)
{
    TComissoes comissao;
    comissao.LoadByPk(-1);
    comissao.Append();
    comissao.SetFieldAsString(TComissoes::referencia, QStringLiteral("NF 000123/1"));
    comissao.SetFieldAsDateTime(TComissoes::dataCobranca, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    comissao.SetFieldDecimal(TComissoes::valorCobranca, Dec("1000"));
    comissao.SetFieldDecimal(TComissoes::valorBaseComissao, Dec("900"));
    comissao.SetFieldDecimal(TComissoes::percComissao, Dec("3"));
    comissao.SetFieldDecimal(TComissoes::valorComissao, Dec("27"));
    comissao.SetFieldAsInteger(TComissoes::fk_vendedor, 200);
    comissao.Post();
    // Each of the three links has its own foreign column and a distinct value, so the read-back
    // loop can tell them apart.
    const struct {
        TBusiness* Link;
        int Coluna;
        int Valor;
    } links[] = {
        {comissao.GetLinkCPag(), TComissoesLinkCPag::fk_CPag, 41},
        {comissao.GetLinkCRec(), TComissoesLinkCRec::fk_CRec, 21},
        {comissao.GetItemNotaLink(), TComissoesItemNotaLink::fk_itemPedidoNota, 11},
    };
    for (const auto& link : links) {
        link.Link->Append();
        link.Link->SetFieldAsInteger(link.Coluna, link.Valor);
        link.Link->Post();
        // For each link type, column 1 is its own key and column 2 its parent's key; both are
        // filled on post from the posted commission line.
        EXPECT_EQ(link.Link->GetFieldAsLargeInt(2), comissao.PKValue().toLongLong());  // fk_Comissao
        EXPECT_GT(link.Link->GetFieldAsInteger(1), 0);
    }
    {
        TKxTransacao transacao;
        // Inserts and changes reach the database only through ApplyUpdates, run inside the
        // transaction that is then committed.
        comissao.ApplyUpdates(0);
        transacao.Commit();
    }
    TComissoes lida;
    ASSERT_TRUE(lida.LoadByPk(comissao.PKValue()));
    EXPECT_EQ(lida.GetFieldAsDecimal(TComissoes::valorComissao), Dec("27"));
    // The instalment number generated on append is stored and read back as 1.
    EXPECT_EQ(lida.GetFieldAsInteger(TComissoes::parcela), 1);
    // Same order as links, so index i pairs each read link with the column and value written for
    // it.
    const TBusiness* lidos[] = {lida.GetLinkCPag(), lida.GetLinkCRec(), lida.GetItemNotaLink()};
    for (int i = 0; i < 3; ++i) {
        TBusiness* link = const_cast<TBusiness*>(lidos[i]);
        ASSERT_EQ(link->RecordCount(), 1) << i;
        EXPECT_EQ(link->GetFieldAsInteger(links[i].Coluna), links[i].Valor) << i;
    }

    // Only the line is deleted; the test removes no link itself, yet all three link tables must
    // end empty.
    lida.Delete();
    {
        TKxTransacao transacao;
        lida.ApplyUpdates(0);
        transacao.Commit();
    }
    for (const char* tabela : {"COMISSAO", "COMISSAOLINKCPAG", "COMISSAOLINKCREC", "COMISSAOITEMNOTALINK"})
        EXPECT_EQ(Conta(QString::fromLatin1(tabela)), 0) << tabela;
}

// The links a return note and its item keep, written and read back with
// the note: each takes its key and its parent's key when added.
TEST_F(PedidoObjetosTest, NoteLinksAreSavedAndReadBackWithTheNote)
{
    // Operation 1 is marked as a return. Product P001's fiscal automation maps operation 1 from SP
    // to RJ onto the VENDAPJ formula used by the item.
    m_db.Execute({
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')",
        "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
        "UPDATE FATPREFERENCIA SET FK_SERIENOTASAIDA = '1', FK_SERIENOTA = '1'",
        "UPDATE FATOPERNOTA SET DEVOLUCAO = '1' WHERE PK_OPERNOTA = 1",
        // The item's formula comes from the product's fiscal automation.
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (3, 'SAIDA')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_OPERFISICA, FK_SITTRIBUTARIA, "
        "FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO) VALUES ('VENDAPJ', 'VENDA PJ', '1', '1', 3, '100', '01', "
        "'01', '0')",
        "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (10, 'REVENDA')",
        "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
        "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (1, 10, 1, 'SP', 'RJ', 'VENDAPJ', 'VENDAPJ')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_AUTOMACAOMACRO, "
        "FK_UNIDADEVENDA, PESOLIQUIDO, PESOBRUTO, PRODATIVO, CST1DIGITO) "
        "VALUES ('P001', 'PRODUTO UM', 'P UM', 'P', 10, 'UN', 1.5, 2, '1', '0')",
    });
    // Reloaded so the series set in FATPREFERENCIA just above reaches the session.
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    TNotaSaida nota;
    NovoCabecalho(nota);
    nota.SetFieldAsString(TPedidoNota::tipoDocumento, QStringLiteral("4"));
    TNotaLink* notaLinks = nota.GetNotaLinks();
    notaLinks->Append();
    // A note link without its order is refused with the required message. The row stays open, so
    // setting the order and posting again succeeds.
    EXPECT_TRUE(MensagemDe([&] { notaLinks->Post(); }).contains(pedidoobjetostest::kObrigatorio));
    notaLinks->SetFieldAsInteger(TNotaLink::fk_PedidoNota, 77);
    notaLinks->Post();
    TItemNotaSaida* item = nota.GetItems();
    item->Append();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("5"));
    item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("10"));
    item->Post();
    // The item's key exists once it is posted and is kept to check the link below.
    const qint64 chaveItem = item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);

    item->GetItemPedidoNotaLink()->Append();
    item->GetItemPedidoNotaLink()->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemPedido, 999);
    item->GetItemPedidoNotaLink()->Post();
    TItemProgEntregaNotaLink* entregas = item->GetItemProgEntregaNotaLink();
    entregas->Append();
    entregas->SetFieldAsInteger(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega, 55);
    entregas->SetFieldDecimal(TItemProgEntregaNotaLink::quantEntregue, Dec("3"));
    entregas->Post();
    // On post the delivery link takes the item's key as its parent and gets a key of its own.
    EXPECT_EQ(entregas->GetFieldAsLargeInt(TItemProgEntregaNotaLink::fk_itemNota), chaveItem);
    EXPECT_GT(entregas->GetFieldAsInteger(TItemProgEntregaNotaLink::pk_ItemProgEntregaNotaLink), 0);
    TItemNotaLink* devolucoes = item->GetItemNotaLink();
    for (const auto& [quantidade, transformado] : {std::pair{"3", false}, std::pair{"2", true}}) {
        devolucoes->Append();
        // Each new return link starts with materialTransformado "0" before the case sets it.
        EXPECT_EQ(devolucoes->GetFieldAsString(TItemNotaLink::materialTransformado), QStringLiteral("0"));
        devolucoes->SetFieldAsInteger(TItemNotaLink::fk_itemNotaDest, 500);
        devolucoes->SetFieldDecimal(TItemNotaLink::quantidade, Dec(quantidade));
        devolucoes->SetFieldAsBoolean(TItemNotaLink::materialTransformado, transformado);
        devolucoes->Post();
    }
    bool algumTransformado = false;
    // QuantidadeTotal adds every link's quantity, 3 + 2 = 5, and sets the flag passed in when any
    // link is transformed.
    EXPECT_EQ(devolucoes->QuantidadeTotal(algumTransformado), Dec("5"));
    EXPECT_TRUE(algumTransformado);
    EXPECT_EQ(devolucoes->GetFieldAsDecimal(TItemNotaLink::quantidade), Dec("2"));  // the current link is kept
    Salva(nota);

    TNotaSaida lida;
    ASSERT_TRUE(lida.LoadByPk(nota.PKValue()));
    ASSERT_EQ(lida.GetNotaLinks()->RecordCount(), 1);
    EXPECT_EQ(lida.GetNotaLinks()->GetFieldAsInteger(TNotaLink::fk_PedidoNota), 77);
    TItemNotaSaida* itens = lida.GetItems();
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(itens->GetItemPedidoNotaLink()->GetFieldAsInteger(TItemPedidoNotaLink::fk_itemPedido), 999);
    EXPECT_EQ(itens->GetItemProgEntregaNotaLink()->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue),
              Dec("3"));
    bool transformadoLido = false;
    // The total and the flag are rebuilt from the rows read back with the note.
    EXPECT_EQ(itens->GetItemNotaLink()->QuantidadeTotal(transformadoLido), Dec("5"));
    EXPECT_TRUE(transformadoLido);
}

// An item is the origin of one link: a second link from the same item is
// refused by the database and the first one stays.
TEST_F(PedidoObjetosTest, ItemIsTheOriginOfOneLink)
{
    // Writes one link in its own transaction and returns its key.
    const auto grava = [](int origem, int destino) {
        TItemLink link;
        link.LoadByPk(-1);
        link.Append();
        link.SetFieldAsInteger(TItemLink::fk_origem, origem);
        link.SetFieldAsInteger(TItemLink::fk_destino, destino);
        link.Post();
        TKxTransacao transacao;
        link.ApplyUpdates(0);
        transacao.Commit();
        return link.GetFieldAsLargeInt(TItemLink::PK_ItemLink);
    };
    const qint64 chave = grava(10, 20);
    EXPECT_GT(chave, 0);
    // A second link from origin 10 is refused when written, so MensagemDe returns an exception
    // text.
    EXPECT_NE(MensagemDe([&] { grava(10, 21); }), QStringLiteral("<no exception>"));
    // Destination 21 is accepted from another origin, so only the origin has to be unique.
    grava(11, 21);
    TItemLink lido;
    ASSERT_TRUE(lido.LoadByPk(chave));
    EXPECT_EQ(lido.GetFieldAsInteger(TItemLink::fk_destino), 20);
    // Only the first link and the one from origin 11 are stored.
    EXPECT_EQ(Conta(QStringLiteral("ITEMLINK")), 2);
}
