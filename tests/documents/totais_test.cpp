// The totals run of orders and notes: header totals that are exact sums of
// the item rows, expense shares that add up to the header, the tax row, the
// total's formula, and the fiscal messages the run writes itself.
#include "documentos_fixture.h"

#include "calculoimpostositem.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "pedidonotatotais.h"

#include "kxrounding.h"

#include <vector>

namespace {

// One item of a case: what is typed, and the tax values the engine (or, for
// "R" and "D" items, the user or the imported file) puts in its tax row.
struct TItemCaso {
    // Product key passed to NovoItem; the totals check below counts a key starting with "S" as a
    // service and every other key as goods.
    const char* produto;
    // Quantity and unit price are decimal text for Dec; Item multiplies them to get the base of
    // "R" and "D" tax rows, e.g. "1" × "100" gives 100.
    const char* quantidade;
    const char* unitario;
    // Item discount percentage; 3.333 % of 30 gives 0.9999, which the first case expects as a 1.00
    // item discount.
    const char* percDesconto = "0";
    // Macro key written into fk_macro; the totals check counts only keys starting with "T1" into
    // the document total and leaves "T3" out of the goods total.
    const char* formula = "T1";
    // "C" lets TCalculoTabela::Calcula write the tax row; "R" and "D" rows are written once by
    // Item, and "D" rows stay out of the header tax sums and of the total.
    const char* status = "C";
    // Sets descZfm; the item's vlrICMS then counts as its free-zone discount, and its ST and FCP
    // stay out of the total.
    bool zfm = false;
    // From here on, the values Escreve puts in the tax row, except aliqICMS, which Calcula writes
    // into the item row itself.
    const char* vlrIPI = "0";
    const char* vlrSubst = "0";
    const char* fcpSt = "0";
    const char* vlrICMS = "0";
    // ICMS rate written on the item; the free-zone refusal test compares these rates between
    // items.
    const char* aliqICMS = "0";
    const char* deson = "0";
    const char* vlrDif = "0";
    const char* opPropria = "0";
};

// Writes the case's tax values into the tax row of the item it is asked for,
// found by its number; items whose taxes were not computed by the system are
// left as they are, as the real engine leaves them.
class TCalculoTabela final : public TCalculoImpostosItem {
public:
    // Keeps a pointer to the fixture's m_itens rather than a copy, so the case set by Monta, or
    // the list cleared by the import test, is what the next Calcula sees; the vector must outlive
    // this object.
    TCalculoTabela(TItemPedidoNota* item, const std::vector<TItemCaso>* itens) : m_item(item), m_itens(itens) {}
    void Calcula() override
    {
        // "R" and "D" items keep the tax values Item wrote for them.
        if (m_item->GetFieldAsString(TItemPedidoNota::statusCalc) != QLatin1String("C"))
            return;
        // Item numbers start at one, so item 2 reads the case's second entry.
        const int indice = m_item->GetFieldAsInteger(TItemPedidoNota::numeroItem) - 1;
        // An empty or shorter list leaves the row untouched, which is how clearing m_itens makes
        // engine calls write nothing.
        if (indice < 0 || indice >= int(m_itens->size()))
            return;
        const TItemCaso& caso = (*m_itens)[size_t(indice)];
        // Joins an edit the caller already opened instead of opening another one.
        if (!m_item->IsEditing())
            m_item->Edit();
        m_item->SetFieldDecimal(TItemPedidoNota::aliqICMS, Dec(caso.aliqICMS));
        // The rate is posted before the tax row is edited; the ICMS base is then the item's posted
        // totalBruto.
        m_item->Post();
        Escreve(m_item->GetImposto(), caso, m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto));
    }

    // Static so Item and the import test can write a tax row without the engine; the caller must
    // first locate the item's tax row with LocalizaImposto and chooses the ICMS base: Calcula
    // passes totalBruto, while Item passes quantity times unit price. Only the eight columns below
    // are set, so isentoICMS, vlrII, BaseII and the IR columns keep whatever they held.
    static void Escreve(TPedidoNotaImposto* imposto, const TItemCaso& caso, const TKxDecimal& base)
    {
        if (!imposto->IsEditing())
            imposto->Edit();
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseICMS, base);
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, Dec(caso.vlrICMS));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, Dec(caso.vlrIPI));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrSubst, Dec(caso.vlrSubst));
        imposto->SetFieldDecimal(TPedidoNotaImposto::VlrFundoPobrezaSt, Dec(caso.fcpSt));
        imposto->SetFieldDecimal(TPedidoNotaImposto::VlrIcmsDeson, Dec(caso.deson));
        imposto->SetFieldDecimal(TPedidoNotaImposto::VlrDif, Dec(caso.vlrDif));
        imposto->SetFieldDecimal(TPedidoNotaImposto::valorIcmsOpPropria, Dec(caso.opPropria));
        imposto->Post();
    }

private:
    // The item dataset the engine was created for, read at whatever row is current when Calcula
    // runs.
    TItemPedidoNota* m_item;
    const std::vector<TItemCaso>* m_itens;
};

// One document case: header values as text for Dec or as field strings, its items in list order,
// and hand-worked expectations that only the first test compares; cases built inline elsewhere
// leave those as empty strings, which nothing reads.
struct TCasoTotais {
    const char* nome;
    const char* tipoDocumento;
    // Value written into FATPREFERENCIA.RATEIODESPESAS by Rateio before the document is built.
    const char* rateio;
    const char* percDesconto;
    const char* percEncargo;
    const char* frete;
    // Freight kind; the formula check adds the header freight to the total only for "1" and "2",
    // so "9" keeps it out.
    const char* tipoFrete;
    const char* seguro;
    const char* outras;
    // When true, Monta types gross and net weights of 99 and 88 and marks them as typed, and the
    // run must keep them.
    bool pesoManual;
    std::vector<TItemCaso> itens;
    // Expected, worked out by hand.
    const char* totalProduto;
    const char* totalServico;
    const char* totalDescontoItem;
    const char* totalGeral;
    const char* totalGeralFinanceiro;
    // Expected freight share and accounting value per item, indexed by row order, so each needs
    // one entry per item.
    std::vector<const char*> fretes;
    std::vector<const char*> valoresContabeis;
};

// Tax columns whose header value must be the sum of the item rows.
const std::vector<int> kColunasImposto = {TPedidoNotaImposto::vlrIPI, TPedidoNotaImposto::vlrSubst,
                                          TPedidoNotaImposto::VlrFundoPobrezaSt, TPedidoNotaImposto::vlrICMS,
                                          TPedidoNotaImposto::VlrIcmsDeson, TPedidoNotaImposto::VlrDif,
                                          TPedidoNotaImposto::baseICMS};

// Builds documents with a table-driven tax engine installed through TCalculoImpostosItem's
// factory, so each item's taxes come from its case entry.
class TotaisTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // T1 and T1B total and generate financials, with Simples credit rates 2 and 4 that the
        // ST/Simples test uses; T2 and T3 carry totalizers 2 and 3. P-A weighs 2 kg gross and 1.5
        // net, P-B 1 and 0.5, and S-1 is a service. Online calculation is switched off in the
        // preferences.
        m_db.Execute({
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO, PERCCREDSN) "
            "VALUES ('T1', 'VENDA', '1', '1', 2)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO, PERCCREDSN) "
            "VALUES ('T1B', 'VENDA B', '1', '1', 4)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO) "
            "VALUES ('T2', 'REMESSA', '2', '0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO) VALUES ('T3', 'OUTRA', '3', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PESOBRUTO, PESOLIQUIDO) "
            "VALUES ('P-A', 'PRODUTO A', 'P', 2, 1.5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PESOBRUTO, PESOLIQUIDO) "
            "VALUES ('P-B', 'PRODUTO B', 'P', 1, 0.5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('S-1', 'SERVICO', 'S')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0'",
        });
        // The previous factory is kept so TearDown can put it back for later tests.
        m_fabricaAnterior = TCalculoImpostosItem::Fabrica();
        // The lambda captures this and hands over &m_itens, so every engine built later reads the
        // current case's list.
        TCalculoImpostosItem::InstalaFabrica([this](TItemPedidoNota* item, const TKxDecimal&) {
            return std::make_unique<TCalculoTabela>(item, &m_itens);
        });
        // Reads the commercial preference again after the UPDATE above so the session's object
        // carries the new values; Rateio repeats this after each change.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Restores the factory saved in SetUp, also after tests that installed engines of their own.
    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabricaAnterior); }

    void Rateio(const char* regra)
    {
        // The rule is pasted into the SQL as text, so it must be a plain value from the case
        // table.
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET RATEIODESPESAS = '%1'").arg(QLatin1String(regra))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Order matters here: m_itens is replaced before any item exists so that an engine built for
    // an item finds its case entry, the expense rule is set before the header, and the header
    // values come before the items.
    void Monta(TPedidoNota& pedido, const TCasoTotais& caso)
    {
        m_itens = caso.itens;
        Rateio(caso.rateio);
        NovoCabecalho(pedido);
        pedido.SetFieldAsString(TPedidoNota::tipoDocumento, QString::fromLatin1(caso.tipoDocumento));
        pedido.SetFieldDecimal(TPedidoNota::percDesconto, Dec(caso.percDesconto));
        pedido.SetFieldDecimal(TPedidoNota::percEncargoFinan, Dec(caso.percEncargo));
        pedido.SetFieldDecimal(TPedidoNota::vlrFrete, Dec(caso.frete));
        pedido.SetFieldAsString(TPedidoNota::tipoFrete, QString::fromLatin1(caso.tipoFrete));
        pedido.SetFieldDecimal(TPedidoNota::vlrSeguro, Dec(caso.seguro));
        pedido.SetFieldDecimal(TPedidoNota::vlrOutrasDesp, Dec(caso.outras));
        if (caso.pesoManual) {
            pedido.SetFieldAsBoolean(TPedidoNota::informouPesoManualmente, true);
            // Values the run must leave untouched while informouPesoManualmente is set.
            pedido.SetFieldDecimal(TPedidoNota::pesobruto, Dec("99"));
            pedido.SetFieldDecimal(TPedidoNota::pesoliquido, Dec("88"));
        }
        // Items are appended in list order, which Calcula relies on to match item n with entry n -
        // 1.
        for (const TItemCaso& item : caso.itens)
            Item(pedido, item);
    }

    void Item(TPedidoNota& pedido, const TItemCaso& caso)
    {
        // NovoItem leaves the new item as the current row, which the edit below changes.
        NovoItem(pedido, caso.produto, caso.quantidade, caso.unitario);
        TItemPedidoNota* item = pedido.GetItems();
        item->Edit();
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QString::fromLatin1(caso.formula));
        item->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec(caso.percDesconto));
        item->SetFieldAsBoolean(TItemPedidoNota::descZfm, caso.zfm);
        item->SetFieldAsString(TItemPedidoNota::statusCalc, QString::fromLatin1(caso.status));
        item->Post();
        // Calcula skips items not in "C", so "R" and "D" rows get their tax values here; e.g. an
        // "R" item of 1 × 100 gets base 100 and IPI 5.
        if (QLatin1String(caso.status) != QLatin1String("C")) {
            // Positions the tax dataset on this item's own tax row before Escreve edits it.
            item->GetImposto()->LocalizaImposto(item->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            TCalculoTabela::Escreve(item->GetImposto(), caso, Dec(caso.quantidade) * Dec(caso.unitario));
        }
    }

    // Sum of a tax column over the rows of the items that are not "D".
    static TKxDecimal SomaImpostoItens(TPedidoNota& pedido, int coluna)
    {
        // Starts at zero with two decimals; the loop leaves the items at Eof and the tax dataset
        // on the last non-"D" item's row.
        TKxDecimal soma(0, 2);
        TItemPedidoNota* items = pedido.GetItems();
        for (items->First(); !items->Eof(); items->Next()) {
            if (items->GetFieldAsString(TItemPedidoNota::statusCalc) == QLatin1String("D"))
                continue;
            // The tax dataset is moved to each item's row first; without it the row of the
            // previous item would be added again.
            items->GetImposto()->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            soma += items->GetImposto()->GetFieldAsDecimal(coluna);
        }
        return soma;
    }

    // The current case's items, shared by pointer with every TCalculoTabela.
    std::vector<TItemCaso> m_itens;
    TCalculoImpostosItem::TFabrica m_fabricaAnterior;
};

// Built once on first call and kept for the process. In the first case P-A is 3 × 10 less 3.333 %,
// giving 30 gross, a 1.00 item discount and 29.00 net; P-B is 50; the 10 % header discount then
// gives 26.10 and 45.00 per item and 71.10 in all. In the second, freight 100 over three equal
// items gives 33.33, 33.33 and the remaining cent in 33.34, and freight, insurance and other
// expenses raise the total to 160 while the financial total is 60.
const std::vector<TCasoTotais>& Casos()
{
    // Third case: freight 90 by gross weight, 4 kg against 1 kg, shares 72 and 18. Fourth: the 10
    // of other expenses all go to the goods item, so P-A is 30 + 10 + 0.75 of the 2.5 % charge =
    // 40.75 and the service 102.50; total 143.25. Fifth: 100 + IPI 10 + ST 18 + FCP 2 less relief
    // 3 gives 127, T2 and T3 adding nothing. Sixth: free-zone ICMS comes off, 93 + 46.50. Seventh:
    // the "D" item stays out, 105 + 11 = 116.
    static const std::vector<TCasoTotais> casos = {
        {"item and header discounts", "4", "3", "10", "0", "0", "9", "0", "0", false,
         {{"P-A", "3", "10", "3.333"}, {"P-B", "1", "50"}},
         "80.00", "0.00", "1.00", "71.10", "71.10", {"0.00", "0.00"}, {"26.10", "45.00"}},
        {"freight, insurance and other expenses over three equal items", "4", "3", "0", "0", "100", "1", "10", "20",
         false, {{"P-A", "1", "10"}, {"P-A", "1", "10"}, {"P-A", "1", "10"}},
         "30.00", "0.00", "0.00", "160.00", "60.00", {"33.33", "33.33", "33.34"}, {"10.00", "10.00", "10.00"}},
        {"freight by gross weight, weights typed by hand", "4", "1", "0", "0", "90", "2", "0", "0", true,
         {{"P-A", "2", "10"}, {"P-B", "1", "10"}},
         "30.00", "0.00", "0.00", "120.00", "120.00", {"72.00", "18.00"}, {"20.00", "10.00"}},
        {"other expenses by quantity among goods on a purchase order, with a service", "1", "2", "0", "2.5", "0",
         "9", "0", "10", false, {{"P-A", "3", "10"}, {"S-1", "1", "100"}},
         "30.00", "100.00", "0.00", "143.25", "143.25", {"0.00", "0.00"}, {"40.75", "102.50"}},
        {"IPI, ST, FCP, DIFAL and relief; totalizers 2 and 3", "4", "3", "0", "0", "0", "9", "0", "0", false,
         {{"P-A", "1", "100", "0", "T1", "C", false, "10", "18", "2", "0", "0", "3", "5"},
          {"P-B", "1", "50", "0", "T2"},
          {"P-B", "1", "20", "0", "T3"}},
         "150.00", "0.00", "0.00", "127.00", "127.00", {"0.00", "0.00", "0.00"}, {"130.00", "50.00", "20.00"}},
        {"free-zone goods and a free-zone service", "4", "3", "0", "0", "0", "9", "0", "0", false,
         {{"P-A", "1", "100", "0", "T1", "C", true, "0", "0", "0", "7", "7"},
          {"S-1", "1", "50", "0", "T1", "C", true, "0", "0", "0", "3.5", "7"}},
         "100.00", "46.50", "0.00", "139.50", "139.50", {"0.00", "0.00"}, {"93.00", "46.50"}},
        {"taxes typed by hand and taxes imported", "4", "3", "0", "0", "0", "9", "0", "0", false,
         {{"P-A", "1", "100", "0", "T1", "R", false, "5"},
          {"P-B", "1", "40", "0", "T1", "D", false, "4"},
          {"P-A", "1", "10", "0", "T1", "C", false, "1"}},
         "150.00", "0.00", "0.00", "116.00", "116.00", {"0.00", "0.00", "0.00"}, {"105.00", "44.00", "11.00"}},
        {"no items: only the header expenses", "2", "3", "0", "0", "0", "9", "15", "0", false, {},
         "0.00", "0.00", "0.00", "15.00", "0.00", {}, {}},
    };
    return casos;
}

} // namespace

TEST_F(TotaisTest, HeaderTotalsAreExactSumsOfTheItemRowsAndFollowTheFormula)
{
    // Each case gets a fresh document, so nothing carries over between cases except the preference
    // row Rateio rewrites.
    for (const TCasoTotais& caso : Casos()) {
        SCOPED_TRACE(caso.nome);
        TPedidoNota pedido;
        Monta(pedido, caso);
        // Stale values that the run must replace.
        TPedidoNotaImposto* cabecalho = pedido.GetImposto();
        cabecalho->Edit();
        cabecalho->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, Dec("999"));
        cabecalho->Post();

        pedido.CalculaTotais();

        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalProduto), Dec(caso.totalProduto));
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalServico), Dec(caso.totalServico));
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalDescontoItem), Dec(caso.totalDescontoItem));
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec(caso.totalGeral));
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro), Dec(caso.totalGeralFinanceiro));

        // The same totals as sums of what the item rows now hold.
        TItemPedidoNota* items = pedido.GetItems();
        // Money accumulators carry two decimals; the gross weight keeps four.
        TKxDecimal produtos(0, 2), servicos(0, 2), descontos(0, 2), fretes(0, 2), seguros(0, 2), outras(0, 2);
        TKxDecimal valorItens(0, 2), pesoBruto(0, 4);
        size_t indice = 0;
        // Rows are read in the order they were appended, so indice matches the case's item list.
        for (items->First(); !items->Eof(); items->Next(), ++indice) {
            const TItemCaso& item = caso.itens[indice];
            const TKxDecimal bruto = items->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
            const TKxDecimal liquido = items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido);
            items->GetImposto()->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            TPedidoNotaImposto* imposto = items->GetImposto();
            // For a free-zone item its ICMS value is the free-zone discount; it lowers a service's
            // total and is kept out of the item discounts.
            const TKxDecimal descontoZfm =
                item.zfm ? TKxDecimal::FromInt(0) + Dec(item.vlrICMS) : TKxDecimal(0, 2);
            const bool servico = QLatin1String(item.produto).startsWith(QLatin1String("S"));
            if (servico)
                servicos += bruto - descontoZfm;
            else if (QLatin1String(item.formula) != QLatin1String("T3"))
                produtos += bruto;
            // Item discount is gross less net, without the free-zone part; in the first case 30 -
            // 29 = 1.00 for P-A.
            descontos += bruto - liquido - descontoZfm;
            fretes += items->GetFieldAsDecimal(TItemPedidoNota::VlrFrete);
            seguros += items->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro);
            outras += items->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
            pesoBruto += items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal);
            const bool totaliza = QLatin1String(item.formula).startsWith(QLatin1String("T1"));
            // Only computed or typed items of a totalizing macro count; a free-zone item adds its
            // IPI but not its ST and FCP.
            if (QLatin1String(item.status) != QLatin1String("D") && totaliza) {
                valorItens += liquido + imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI);
                if (!item.zfm)
                    valorItens += imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst) +
                                  imposto->GetFieldAsDecimal(TPedidoNotaImposto::VlrFundoPobrezaSt);
            }
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::VlrFrete), Dec(caso.fretes[indice]));
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::valorContabil), Dec(caso.valoresContabeis[indice]));
            EXPECT_EQ(items->GetFieldAsString(TItemPedidoNota::statusCalc), QString::fromLatin1(item.status));
        }
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalProduto), produtos);
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalServico), servicos);
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalDescontoItem), descontos);
        // With no items there are no shares, so the header expenses are not compared with sums.
        if (!caso.itens.empty()) {
            // Shares add up to the header's values.
            EXPECT_EQ(fretes, pedido.GetFieldAsDecimal(TPedidoNota::vlrFrete));
            EXPECT_EQ(seguros, pedido.GetFieldAsDecimal(TPedidoNota::vlrSeguro));
            EXPECT_EQ(outras, pedido.GetFieldAsDecimal(TPedidoNota::vlrOutrasDesp));
        }
        // SomaImpostoItens moves the items cursor, so the row loop above has to be finished before
        // this check.
        for (int coluna : kColunasImposto)
            EXPECT_EQ(cabecalho->GetFieldAsDecimal(coluna), SomaImpostoItens(pedido, coluna))
                << "tax column " << coluna;

        // totalGeral = items + charge - discount + other + insurance + freight (kinds 1 and 2) - relief.
        TKxDecimal esperado = valorItens + pedido.GetValorEncargoFinan() - pedido.GetValorDesconto() +
                              pedido.GetFieldAsDecimal(TPedidoNota::vlrOutrasDesp) +
                              pedido.GetFieldAsDecimal(TPedidoNota::vlrSeguro) -
                              cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::VlrIcmsDeson);
        // Header freight enters the total for freight kinds "1" and "2" only; the second case
        // ("1") adds 100 and the third ("2") adds 90.
        const QString tipoFrete = QString::fromLatin1(caso.tipoFrete);
        if (tipoFrete == QLatin1String("1") || tipoFrete == QLatin1String("2"))
            esperado += pedido.GetFieldAsDecimal(TPedidoNota::vlrFrete);
        // Rounded to two places before comparing with the header.
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), RoundByMask(QStringLiteral("0.00"), esperado));

        // Weights typed by hand survive the run; otherwise the header gross weight is the sum of
        // the items'.
        if (caso.pesoManual) {
            EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::pesobruto), Dec("99"));
            EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::pesoliquido), Dec("88"));
        } else {
            EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::pesobruto), pesoBruto);
        }
        // A full run leaves no recalculation pending.
        EXPECT_FALSE(items->RecalcularTotais);
    }
}

// Items whose formulas alternate between no tax situation and one that
// defers the ICMS: each item's formula answers for it, run after run.
TEST_F(TotaisTest, DeferredIcmsStaysOutOfTheHeaderWhateverTheItemsOrder)
{
    // Two tax situations, one with deferred ICMS, and macros TD and TT that total like T1 but
    // carry them.
    m_db.Execute({
        "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, ICMSDIFERIDO) VALUES ('051', 'DIFERIDO', '1') MATCHING (PK_SITTRIBUTARIA)",
        "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, ICMSDIFERIDO) VALUES ('000', 'TRIBUTADO', '0') MATCHING (PK_SITTRIBUTARIA)",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO, FK_SITTRIBUTARIA) "
        "VALUES ('TD', 'DIFERIDO', '1', '1', '051')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO, FK_SITTRIBUTARIA) "
        "VALUES ('TT', 'TRIBUTADO', '1', '1', '000')",
    });
    // Each item is 100 of goods; the one without a situation has ICMS 1, the deferred one 10 and
    // the taxed one 100.
    const TItemCaso semSituacao{"P-A", "1", "100", "0", "T1", "C", false, "0", "0", "0", "1"};
    const TItemCaso diferido{"P-A", "1", "100", "0", "TD", "C", false, "0", "0", "0", "10"};
    const TItemCaso tributado{"P-B", "1", "100", "0", "TT", "C", false, "0", "0", "0", "100"};
    TPedidoNota pedido;
    Monta(pedido, {"deferred", "4", "3", "0", "0", "0", "9", "0", "0", false,
                   {semSituacao, diferido, semSituacao, tributado, diferido},
                   "", "", "", "", "", {}, {}});
    // Header ICMS 102 is 1 + 1 + 100 and base 300 the three non-deferred items, the two deferred
    // items' 20 staying out. A second run must give the same values, so nothing from one item's
    // situation or one run carries into the next.
    for (int vez = 0; vez < 2; ++vez) {
        pedido.CalculaTotais();
        EXPECT_EQ(pedido.GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS), Dec("102")) << vez;
        EXPECT_EQ(pedido.GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS), Dec("300")) << vez;
    }
}

TEST_F(TotaisTest, FirstItemImportedKeepsTheHeaderTaxRowAndAddsNothing)
{
    TPedidoNota pedido;
    // An imported first item of 100 with IPI 5, followed by a computed item of 10 with IPI 1.
    const TCasoTotais caso{"imported", "3", "3", "0", "0", "0", "9", "0", "0", false,
                           {{"P-A", "1", "100", "0", "T1", "D", false, "5"},
                            {"P-B", "1", "10", "0", "T1", "C", false, "1"}},
                           "", "", "", "", "", {}, {}};
    Monta(pedido, caso);
    TPedidoNotaImposto* cabecalho = pedido.GetImposto();
    // Header IPI of 9.99 set by hand, which both runs must keep.
    cabecalho->Edit();
    cabecalho->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, Dec("9.99"));
    cabecalho->Post();

    // Run twice, so a second pass that added the imported item again would show.
    pedido.CalculaTotais();
    pedido.CalculaTotais();

    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI), Dec("9.99"));
    // Goods total takes both items, 100 + 10.
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalProduto), Dec("110"));
    // The imported item counts in no document total; the computed one does.
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec("11"));
}

TEST_F(TotaisTest, ImportNoteRunTwiceDoesNotCountItsItemsTwiceAndKeepsItsCustomsTax)
{
    // Operation 3 marks the note as an import.
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, NOTAIMPORTACAO) "
                  "VALUES (3, 'IMPORTACAO', '1', '1')"});
    TPedidoNota pedido;
    const TCasoTotais caso{"import", "3", "3", "0", "0", "0", "9", "0", "0", false,
                           {{"P-A", "1", "100"}, {"P-B", "1", "50"}}, "", "", "", "", "", {}, {}};
    Monta(pedido, caso);
    pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, 3);
    // Taxes of an import note are not computed: they stand in the rows.
    TItemPedidoNota* items = pedido.GetItems();
    int indice = 0;
    // IPI of 10 and 5 written straight into the item tax rows, each with its gross total as base.
    for (items->First(); !items->Eof(); items->Next(), ++indice) {
        items->GetImposto()->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
        TItemCaso valores = caso.itens[size_t(indice)];
        valores.vlrIPI = indice == 0 ? "10" : "5";
        TCalculoTabela::Escreve(items->GetImposto(), valores, items->GetFieldAsDecimal(TItemPedidoNota::totalBruto));
    }
    TPedidoNotaImposto* cabecalho = pedido.GetImposto();
    // Customs tax and its base live only on the header and must come out of both runs unchanged.
    cabecalho->Edit();
    cabecalho->SetFieldDecimal(TPedidoNotaImposto::vlrII, Dec("12"));
    cabecalho->SetFieldDecimal(TPedidoNotaImposto::BaseII, Dec("100"));
    cabecalho->Post();
    m_itens.clear(); // an engine call would find nothing to write

    pedido.CalculaTotais();
    pedido.CalculaTotais();

    // 10 + 5 once, not doubled by the second run; the total is 150 + 15 = 165.
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI), Dec("15"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrII), Dec("12"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::BaseII), Dec("100"));
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec("165"));
}

TEST_F(TotaisTest, FreeZoneNoteGetsItsMessagesAndItsIcmsPisCofinsBecomeExempt)
{
    TPedidoNota pedido;
    // Two free-zone items at 7 %: 100 with ICMS 7 and 2 × 50 with ICMS 7.
    const TCasoTotais caso{"zfm", "4", "3", "0", "0", "0", "9", "0", "0", false,
                           {{"P-A", "1", "100", "0", "T1", "C", true, "0", "0", "0", "7", "7"},
                            {"P-B", "2", "50", "0", "T1", "C", true, "0", "0", "0", "7", "7"}},
                           "", "", "", "", "", {}, {}};
    Monta(pedido, caso);
    pedido.CalculaTotais();

    // 200 of goods less the 14 of ICMS taken off.
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec("186"));
    QStringList mensagens;
    TPedidoNotaMensagem* linhas = pedido.GetMensagens();
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        mensagens << QString::number(linhas->GetFieldAsInteger(TPedidoNotaMensagem::ordem)) + QLatin1Char(' ') +
                         linhas->GetFieldAsString(TPedidoNotaMensagem::mensagem);
    // Sorted as text; each ordem here has one digit, so text order is also order by ordem.
    std::sort(mensagens.begin(), mensagens.end());
    // The values are those before the exemption.
    EXPECT_EQ(mensagens, (QStringList{QStringLiteral("1 7 % ICMS - 14,00"), QStringLiteral("2 0 % PIS - 0,00"),
                                      QStringLiteral("3 0 % COFINS - 0,00"),
                                      QStringLiteral("4 TOTAL MERCADORIA: 200,00"),
                                      QStringLiteral("5 VALOR TOTAL : 186,00")}));

    // After the run the ICMS is exempt: value and base zero, and 14 exempt on the header and as
    // the sum of the items.
    TPedidoNotaImposto* cabecalho = pedido.GetImposto();
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS), Dec("0"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS), Dec("0"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::isentoICMS), Dec("14"));
    TItemPedidoNota* items = pedido.GetItems();
    TKxDecimal isentoItens(0, 2);
    for (items->First(); !items->Eof(); items->Next()) {
        items->GetImposto()->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
        EXPECT_EQ(items->GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS), Dec("0"));
        isentoItens += items->GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::isentoICMS);
    }
    EXPECT_EQ(isentoItens, Dec("14"));
}

TEST_F(TotaisTest, ValidationOffOnlyClearsTheRecalculationMark)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P-A", "1", "10");
    // A pending mark and a hand-set total; with validation off the run only clears the mark and
    // leaves 1.23.
    pedido.GetItems()->RecalcularTotais = true;
    pedido.SetFieldDecimal(TPedidoNota::totalGeral, Dec("1.23"));
    pedido.DisableValidation();
    pedido.CalculaTotais();
    // Validation is enabled again before the checks, so ValidationDisabled shows this call's
    // effect.
    pedido.EnableValidation();
    EXPECT_FALSE(pedido.GetItems()->RecalcularTotais);
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec("1.23"));
    EXPECT_FALSE(pedido.ValidationDisabled());
}

TEST_F(TotaisTest, FreeZoneItemsWithDifferentRatesAreRefusedAndTheRunLeavesThingsAsTheyWere)
{
    // The rates of both items and the text MensagemDe should give back for the run.
    struct TCasoZfm {
        const char* aliq1;
        const char* aliq2;
        const char* mensagem;
    };
    // Rates 7 and 12 are refused; a zero rate on one item is not compared, and equal rates pass.
    const std::vector<TCasoZfm> casos = {
        {"7", "12", "-Existem Itens com alíquotas diferentes para Impostos no Pedido/Nota ZFM!"},
        {"0", "12", "<no exception>"},
        {"7", "7", "<no exception>"},
    };
    for (const TCasoZfm& c : casos) {
        SCOPED_TRACE(std::string(c.aliq1) + "/" + c.aliq2);
        TPedidoNota pedido;
        const TCasoTotais caso{"zfm", "4", "3", "0", "0", "0", "9", "0", "0", false,
                               {{"P-A", "1", "100", "0", "T1", "C", true, "0", "0", "0", "1", c.aliq1},
                                {"P-B", "1", "100", "0", "T1", "C", true, "0", "0", "0", "1", c.aliq2}},
                               "", "", "", "", "", {}, {}};
        Monta(pedido, caso);
        // The cursor is left on item 2, so the checks below show the run puts it back there, with
        // the tax dataset on that item's row, also after a refusal.
        pedido.GetItems()->First();
        pedido.GetItems()->Next();
        EXPECT_EQ(MensagemDe([&] { pedido.CalculaTotais(); }), QString::fromUtf8(c.mensagem));
        // Validation comes back on even when the run stops with the message.
        EXPECT_FALSE(pedido.ValidationDisabled());
        EXPECT_EQ(pedido.GetItems()->GetFieldAsInteger(TItemPedidoNota::numeroItem), 2);
        EXPECT_EQ(pedido.GetItems()->GetImposto()->PKValue().toLongLong(),
                  pedido.GetItems()->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto));
    }
}

TEST_F(TotaisTest, StAndSimplesMessagesAreAllKeptInOrderAndTheRatePrintedIsTheNotesRate)
{
    // The company opts for Simples and client 100 is set as a contributor.
    m_db.Execute({
        "UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '1' WHERE PK_EMPRESAS = 1",
        "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (100, '1')",
    });
    TPedidoNota pedido;
    // Credit 2 % of 100 and 4 % of 300: 14,00 over 400,00, a rate of 3,5 %.
    const TCasoTotais caso{"st simples", "4", "3", "0", "0", "0", "9", "0", "0", false,
                           {{"P-A", "1", "100", "0", "T1", "C", false, "0", "10", "0", "18", "18", "0", "0", "18"},
                            {"P-B", "1", "300", "0", "T1B", "C", false, "0", "15", "0", "54", "18", "0", "0", "54"}},
                           "", "", "", "", "", {}, {}};
    Monta(pedido, caso);
    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();
    // A typed message (obs 1) and an old fiscal one (obs 4) are added first; the run must keep the
    // typed one and drop the old one, which is not among the expected lines.
    for (const auto& [obs, texto] : {std::pair{"1", "MENSAGEM DIGITADA"}, std::pair{"4", "MENSAGEM ANTIGA"}}) {
        mensagens->Append();
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_pedidonota, pedido.PKValue().toLongLong());
        mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QString::fromLatin1(obs));
        mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QString::fromLatin1(texto));
        mensagens->Post();
    }

    // ST of 10 and 15 gives the 25; the credit of 14 and its 3.5 % rate follow from the macros'
    // credit rates, as worked above the case.
    const QStringList esperadas = {
        QStringLiteral("1 VALOR ICMS SUBST. - 25,00"),
        QStringLiteral("2 DOCUMENTO EMITIDO POR ME OU OPTANTE PELO SIMPLES NACIONAL. NAO GERA DIREITO AO CREDITO "
                       "FISCAL DE IPI"),
        QStringLiteral("3 PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 14,00"),
        QStringLiteral("4 CORRESPONDENTE À ALIQUOTA DE 3,5%, NOS TERMOS DO ART. 23 DA LC 123 "),
    };
    // Collects the obs "4" lines as "ordem text" and checks the typed message is still there; it
    // reads whatever mensagens points to when called.
    auto fiscais = [&] {
        QStringList linhas;
        bool digitada = false;
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
            const QString texto = mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem);
            if (mensagens->GetFieldAsString(TPedidoNotaMensagem::obs) == QLatin1String("4"))
                linhas << QString::number(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem)) +
                              QLatin1Char(' ') + texto;
            else
                digitada = digitada || texto == QLatin1String("MENSAGEM DIGITADA");
        }
        EXPECT_TRUE(digitada);
        std::sort(linhas.begin(), linhas.end());
        return linhas;
    };

    pedido.CalculaTotais();
    EXPECT_EQ(fiscais(), esperadas);
    // A second run writes the same messages, not another set.
    pedido.CalculaTotais();
    EXPECT_EQ(fiscais(), esperadas);

    // Saved and read back as computed.
    Salva(pedido);
    TPedidoNota lido;
    ASSERT_TRUE(lido.LoadByPk(pedido.PKValue()));
    // 400 of goods plus 25 of ST.
    EXPECT_EQ(lido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec("425"));
    EXPECT_EQ(lido.GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst), Dec("25"));
    // The lambda captured mensagens by reference, so reassigning it makes fiscais read the loaded
    // document's messages.
    mensagens = lido.GetMensagens();
    EXPECT_EQ(fiscais(), esperadas);
}

TEST_F(TotaisTest, NonContributorOfASimplesCompanyGetsTheShortMessageWhenTheCompanyAsksForIt)
{
    // MSGSIMPLES asks for the short Simples message.
    m_db.Execute({"UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '1', MSGSIMPLES = '1' WHERE PK_EMPRESAS = 1"});
    TPedidoNota pedido;
    const TCasoTotais caso{"simples", "4", "3", "0", "0", "0", "9", "0", "0", false, {{"P-A", "1", "100"}},
                           "", "", "", "", "", {}, {}};
    Monta(pedido, caso);
    pedido.CalculaTotais();
    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();
    // Exactly one message comes out, marked obs 4.
    ASSERT_EQ(mensagens->RecordCount(), 1);
    mensagens->First();
    EXPECT_EQ(mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem),
              QStringLiteral("DOCUMENTO EMITIDO POR ME OU OPTANTE PELO SIMPLES NACIONAL. NAO GERA DIREITO AO "
                             "CREDITO FISCAL DE ICMS, ISS E DE IPI"));
    EXPECT_EQ(mensagens->GetFieldAsString(TPedidoNotaMensagem::obs), QStringLiteral("4"));
}

TEST_F(TotaisTest, WithheldIrAtMostTheMinimumIsDroppedFromHeaderAndItems)
{
    struct TCasoIr {
        const char* minimo;
        const char* cpf;
        const char* dispensaAcumulo;
        const char* esperado;
        int acumulos;
    };
    // With an item IR of 7.5: a minimum of 10 drops it and, accumulation waived, AcumulaIR is not
    // called; a minimum of 7.5 drops it too but accumulates once; 5 keeps it; an empty CPF leaves
    // it whatever the minimum.
    const std::vector<TCasoIr> casos = {
        {"10", "11222333000181", "1", "0", 0},  // at most the minimum: dropped
        {"7.5", "11222333000181", "0", "0", 1}, // the minimum itself, recorded first
        {"5", "11222333000181", "0", "7.5", 1}, // above it: kept
        {"10", "", "0", "7.5", 0},              // no CPF/CNPJ: untouched
    };
    // The hooks are saved by value and put back after the loop.
    const TPedidoNotaTotais::THooks ganchos = TPedidoNotaTotais::Hooks;
    int acumulos = 0;
    // Counts the calls instead of running the accumulation.
    TPedidoNotaTotais::Hooks.AcumulaIR = [&acumulos](TPedidoNota*) { ++acumulos; };
    for (const TCasoIr& c : casos) {
        SCOPED_TRACE(std::string(c.minimo) + "/" + c.cpf);
        acumulos = 0;
        // Preferences and the client's CPF are rewritten for each case before a fresh document is
        // built.
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET VALORMINIMOIR = %1, DISPENSARACUMIR = '%2'")
                          .arg(QLatin1String(c.minimo), QLatin1String(c.dispensaAcumulo)),
                      QStringLiteral("UPDATE ALLCLIFOR SET CPF = '%1' WHERE PK_CLIFOR = 100")
                          .arg(QLatin1String(c.cpf))});
        TPedidoNota pedido;
        const TCasoTotais caso{"ir", "4", "3", "0", "0", "0", "9", "0", "0", false, {{"P-A", "1", "500"}},
                               "", "", "", "", "", {}, {}};
        Monta(pedido, caso);
        // The item's tax dataset, read again after the run to see the item's own IR.
        TPedidoNotaImposto* impostoItem = pedido.GetItems()->GetImposto();
        // The IR of the item as the engine would give it.
        TCalculoImpostosItem::InstalaFabrica([](TItemPedidoNota* item, const TKxDecimal&) {
            struct TCalculoIr final : TCalculoImpostosItem {
                TItemPedidoNota* m_item;
                explicit TCalculoIr(TItemPedidoNota* item) : m_item(item) {}
                void Calcula() override
                {
                    TPedidoNotaImposto* imposto = m_item->GetImposto();
                    imposto->Edit();
                    imposto->SetFieldDecimal(TPedidoNotaImposto::baseIR, Dec("500"));
                    imposto->SetFieldDecimal(TPedidoNotaImposto::vlrIR, Dec("7.5"));
                    imposto->Post();
                }
            };
            return std::make_unique<TCalculoIr>(item);
        });
        pedido.CalculaTotais();
        EXPECT_EQ(pedido.GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::vlrIR), Dec(c.esperado));
        pedido.GetItems()->First();
        EXPECT_EQ(impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrIR), Dec(c.esperado));
        EXPECT_EQ(acumulos, c.acumulos);
        // The table engine goes back for the next case; TearDown still restores the factory saved
        // in SetUp.
        TCalculoImpostosItem::InstalaFabrica([this](TItemPedidoNota* item, const TKxDecimal&) {
            return std::make_unique<TCalculoTabela>(item, &m_itens);
        });
    }
    TPedidoNotaTotais::Hooks = ganchos;
}

TEST(TotaisFormatoTest, ValuesAndRatesReadAsTheMessagesPrintThem)
{
    // Money prints with dots between thousands, a comma and two places, 2.675 rounding to 2,68.
    const std::vector<std::pair<const char*, const char*>> valores = {
        {"1234567.891", "1.234.567,89"}, {"0", "0,00"}, {"2.675", "2,68"}, {"-3.5", "-3,50"}};
    for (const auto& [valor, texto] : valores)
        EXPECT_EQ(TPedidoNotaTotais::FormataValor(Dec(valor)), QString::fromLatin1(texto)) << valor;
    // Rates drop trailing zeros, keep up to four places after a comma and get no thousands
    // separator.
    const std::vector<std::pair<const char*, const char*>> aliquotas = {
        {"18.0000", "18"}, {"2.5", "2,5"}, {"3.3333", "3,3333"}, {"0", "0"}, {"1000", "1000"}};
    for (const auto& [aliquota, texto] : aliquotas)
        EXPECT_EQ(TPedidoNotaTotais::FormataAliquota(Dec(aliquota)), QString::fromLatin1(texto)) << aliquota;
}

TEST_F(TotaisTest, StaleItemTotalsAndStatusAreBroughtUpToDateByTheRun)
{
    // First case: P-A 3 × 10 with 3.333 % off, then P-B 1 × 50.
    const TCasoTotais& caso = Casos().front();
    TPedidoNota pedido;
    Monta(pedido, caso);
    // Totals and status left behind by a row written elsewhere.
    TItemPedidoNota* items = pedido.GetItems();
    // The first item's totals and weight are spoiled and its status set to X, as if the row was
    // written elsewhere.
    items->First();
    items->Edit();
    items->SetFieldDecimal(TItemPedidoNota::totalBruto, Dec("1"));
    items->SetFieldDecimal(TItemPedidoNota::totalLiquido, Dec("1"));
    items->SetFieldNull(TItemPedidoNota::pesoBrutoTotal);
    items->SetFieldAsString(TItemPedidoNota::statusCalc, QStringLiteral("X"));
    items->Post();

    pedido.CalculaTotais();
    // The header totals come out as if nothing had been spoiled.
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalProduto), Dec(caso.totalProduto));
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec(caso.totalGeral));
    // The item row is back to gross 30, status C and 3 × 2 = 6 kg, and no longer in edit.
    items->First();
    EXPECT_FALSE(items->IsEditing());
    EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("30"));
    EXPECT_EQ(items->GetFieldAsString(TItemPedidoNota::statusCalc), QStringLiteral("C"));
    // Three of product A at 2 kg.
    EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("6"));
}

// Items that already agree are read where they stand; one out of step,
// wherever it is in the list, has every item brought up to date before the
// freight is shared by their weights.
TEST_F(TotaisTest, AnItemOutOfStepAnywhereIsUpdatedBeforeTheSharesAreWeighed)
{
    struct TDesvio {
        const char* nome;
        int item;
        int coluna;
        const char* valor;  // nullptr: the column emptied
    };
    // Each entry spoils one column of one item, either item of the two.
    const std::vector<TDesvio> desvios = {
        {"gross weight of the first item", 0, TItemPedidoNota::pesoBrutoTotal, "9"},
        {"gross weight of the last item", 1, TItemPedidoNota::pesoBrutoTotal, "9"},
        {"gross weight of the last item emptied", 1, TItemPedidoNota::pesoBrutoTotal, nullptr},
        {"net weight of the last item", 1, TItemPedidoNota::pesoLiquidoTotal, "7"},
        {"net total of the last item", 1, TItemPedidoNota::totalLiquido, "1"},
        {"gross total of the last item", 1, TItemPedidoNota::totalBruto, "1"},
        {"status of the last item", 1, TItemPedidoNota::statusCalc, "X"},
    };
    // Freight of 90 by gross weight: 2 x 2 kg of A against 1 x 1 kg of B.
    const TCasoTotais& caso = Casos()[2];
    // Each deviation gets a fresh document, so only one item is out of step per run.
    for (const TDesvio& desvio : desvios) {
        SCOPED_TRACE(desvio.nome);
        TPedidoNota pedido;
        Monta(pedido, caso);
        TItemPedidoNota* items = pedido.GetItems();
        items->First();
        // Moves to the item the deviation names.
        for (int i = 0; i < desvio.item; ++i)
            items->Next();
        items->Edit();
        if (!desvio.valor)
            items->SetFieldNull(desvio.coluna);
        else if (desvio.coluna == TItemPedidoNota::statusCalc)
            items->SetFieldAsString(desvio.coluna, QString::fromLatin1(desvio.valor));
        else
            items->SetFieldDecimal(desvio.coluna, Dec(desvio.valor));
        items->Post();
        // The cursor goes back to the first item before the run, which must still find the changed
        // item wherever it is.
        items->First();

        pedido.CalculaTotais();

        struct TEsperado {
            const char *bruto, *liquido, *pesoBruto, *pesoLiquido, *frete;
        };
        // P-A 2 × 10: gross 20, 4 kg gross and 3 net; P-B 1 × 10: 1 kg and 0.5; freight 90 shared
        // 4 : 1 gives 72 and 18.
        const TEsperado esperados[] = {{"20", "20", "4", "3", "72"}, {"10", "10", "1", "0.5", "18"}};
        int indice = 0;
        for (items->First(); !items->Eof(); items->Next(), ++indice) {
            const TEsperado& esperado = esperados[indice];
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec(esperado.bruto)) << indice;
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec(esperado.liquido)) << indice;
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec(esperado.pesoBruto)) << indice;
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::pesoLiquidoTotal), Dec(esperado.pesoLiquido))
                << indice;
            EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::VlrFrete), Dec(esperado.frete)) << indice;
            EXPECT_EQ(items->GetFieldAsString(TItemPedidoNota::statusCalc), QStringLiteral("C")) << indice;
        }
        // Exactly the two items are seen.
        EXPECT_EQ(indice, 2);
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalProduto), Dec("30"));
    }
}
