// The tax rows of headers and items, and the seam through which items reach
// the tax engine.
#include "documentos_fixture.h"

#include "calculoimpostositem.h"
#include "pedidonotaimposto.h"

#include "kxrounding.h"

#include <QSet>

namespace {

// Puts back the engine a test found.
class TRestauraFabrica {
public:
    // Copies the factory installed when the test starts, and the destructor reinstalls it. A test
    // that installs an empty or fake factory therefore leaves the global engine as it found it,
    // even when an ASSERT ends the test early.
    TRestauraFabrica() : m_anterior(TCalculoImpostosItem::Fabrica()) {}
    ~TRestauraFabrica() { TCalculoImpostosItem::InstalaFabrica(m_anterior); }

private:
    TCalculoImpostosItem::TFabrica m_anterior;
};

// An engine writing a given ICMS rate and the ICMS of the item's gross total,
// and noting what it was made with.
class TCalculoFalso final : public TCalculoImpostosItem {
public:
    // The log list belongs to the test and is written through this pointer, so it must outlive
    // every engine the installed factory makes.
    TCalculoFalso(TItemPedidoNota* item, TKxDecimal descontoZfm, QStringList* registro)
        : m_item(item), m_descontoZfm(descontoZfm), m_registro(registro)
    {
    }
    // Logs "product/discount", sets an 18% ICMS rate, and takes the item's gross total as the
    // base. ICMS is base times 18 over 100, rounded to two places. For 3 units at 10 the gross is
    // 30, so ICMS is 30 × 18 / 100 = 5.40.
    void Calcula() override
    {
        *m_registro << m_item->GetFieldAsString(TItemPedidoNota::fk_produto) + QLatin1Char('/') +
                           m_descontoZfm.ToString();
        const TKxDecimal aliquota = Dec("18");
        m_item->SetFieldDecimal(TItemPedidoNota::aliqICMS, aliquota);
        const TKxDecimal base = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
        TPedidoNotaImposto* imposto = m_item->GetImposto();
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseICMS, base);
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS,
                                 RoundDecimals(base * aliquota / TKxDecimal::FromInt(100), 2));
        imposto->Post();
    }

private:
    TItemPedidoNota* m_item;
    TKxDecimal m_descontoZfm;
    QStringList* m_registro;
};

} // namespace

TEST_F(DocumentosTest, TaxCalculationIsRefusedWithoutAnEngineAndRunsTheInstalledOne)
{
    TRestauraFabrica restaura;
    // With an empty factory no engine is available, so CalculaImpostos must refuse with the
    // message below rather than compute anything.
    TCalculoImpostosItem::InstalaFabrica({});
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P-1", "3", "10");
    TItemPedidoNota* item = pedido.GetItems();
    EXPECT_EQ(MensagemDe([&] { item->CalculaImpostos(TKxDecimal()); }),
              QStringLiteral("-Cálculo de impostos não disponível nesta instalação."));

    QStringList registro;
    // The factory receives the item and the discount given to CalculaImpostos and builds a fake
    // engine around them; the lambda writes to registro by reference.
    TCalculoImpostosItem::InstalaFabrica([&registro](TItemPedidoNota* alvo, const TKxDecimal& descontoZfm) {
        return std::make_unique<TCalculoFalso>(alvo, descontoZfm, &registro);
    });
    item->CalculaImpostos(Dec("1.25"));
    EXPECT_EQ(registro, QStringList{QStringLiteral("P-1/1.25")});
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::aliqICMS), Dec("18"));
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS), Dec("5.40"));
    // The item's foreign key must name the tax row the engine wrote into.
    EXPECT_EQ(item->GetImposto()->PKValue().toLongLong(),
              item->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto));

    // An item outside a document has no one to compute for.
    TItemPedidoNota solto;
    EXPECT_EQ(MensagemDe([&] { solto.CalculaImpostos(TKxDecimal()); }),
              QStringLiteral("-Pedido não encontrado com \"pai\" do item."));
}

TEST_F(DocumentosTest, EachItemHasItsOwnTaxRowAndLosesItWhenDeleted)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P-1", "1", "10");
    NovoItem(pedido, "P-2", "1", "20");
    NovoItem(pedido, "P-3", "1", "30");
    TItemPedidoNota* items = pedido.GetItems();
    // The item tax set follows the items cursor: inside the loop, its current row is the one whose
    // key the current item holds. It counts only the items' rows, not the header's row.
    TPedidoNotaImposto* impostos = items->GetImposto();
    EXPECT_EQ(impostos->RecordCount(), 3);
    QSet<qint64> chaves;
    for (items->First(); !items->Eof(); items->Next()) {
        EXPECT_EQ(impostos->PKValue().toLongLong(), items->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto));
        EXPECT_EQ(impostos->GetFieldAsString(TPedidoNotaImposto::IndProdEscala), QStringLiteral("S"));
        chaves.insert(items->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto));
    }
    EXPECT_EQ(chaves.size(), 3);
    Salva(pedido);

    items->First();
    // Deleting the first item also removes its tax row, so the count goes from 3 to 2. The
    // remaining items are renumbered from 1.
    items->Delete();
    EXPECT_EQ(impostos->RecordCount(), 2);
    QStringList numeros;
    for (items->First(); !items->Eof(); items->Next())
        numeros << items->GetFieldAsString(TItemPedidoNota::fk_produto) + QLatin1Char('=') +
                       QString::number(items->GetFieldAsInteger(TItemPedidoNota::numeroItem));
    EXPECT_EQ(numeros, (QStringList{"P-2=1", "P-3=2"}));
    Salva(pedido);
    EXPECT_EQ(Conta(QStringLiteral("ITEMPEDIDONOTA")), 2);
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTAIMPOSTO")), 3);  // the header's and two items'
}

TEST_F(DocumentosTest, HeaderTaxRowAddsItemRowsExactlyAndClearsOnlyTheSummedColumns)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    TPedidoNotaImposto* cabecalho = pedido.GetImposto();
    cabecalho->SetFieldDecimal(TPedidoNotaImposto::VlrDespAdu, Dec("7.00"));
    cabecalho->SetFieldDecimal(TPedidoNotaImposto::VlrIof, Dec("1.50"));
    cabecalho->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, Dec("9.99"));
    // ZeraValores clears the columns that item rows are summed into, such as vlrIPI. It keeps the
    // customs expense and IOF typed on the header.
    cabecalho->ZeraValores();
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::VlrDespAdu), Dec("7"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::VlrIof), Dec("1.5"));
    EXPECT_TRUE(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI).IsZero());

    NovoItem(pedido, "P-1", "1", "10");
    NovoItem(pedido, "P-2", "1", "10");
    TItemPedidoNota* items = pedido.GetItems();
    TPedidoNotaImposto* doItem = items->GetImposto();
    // Each item gets a different ICMS value, which shows whose ICMS reached the header: 0.01 is
    // the first item's, so the second's 0.02 was left out.
    const char* icms[] = {"0.01", "0.02"};
    int i = 0;
    for (items->First(); !items->Eof(); items->Next(), ++i) {
        doItem->SetFieldDecimal(TPedidoNotaImposto::baseICMS, Dec("10.00"));
        doItem->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, Dec(icms[i]));
        doItem->SetFieldDecimal(TPedidoNotaImposto::vlrPIS, Dec("0.07"));
        doItem->SetFieldDecimal(TPedidoNotaImposto::vlrCOFINS, Dec("0.30"));
        doItem->SetFieldDecimal(TPedidoNotaImposto::vlrII, Dec("4.00"));
        doItem->Post();
    }
    // AcumulaImpostoItem adds the row current in doItem, which follows the items cursor, so the
    // cursor is moved to each item before it is added.
    items->First();
    cabecalho->AcumulaImpostoItem(doItem, true);
    // With false, GetValorDescontoZFM gives the ICMS alone (0.01). With true, it gives PIS plus
    // COFINS without the ICMS: 0.07 + 0.30 = 0.37.
    EXPECT_EQ(TPedidoNotaImposto::GetValorDescontoZFM(doItem, false), Dec("0.01"));
    EXPECT_EQ(TPedidoNotaImposto::GetValorDescontoZFM(doItem, true), Dec("0.37"));
    items->Next();
    cabecalho->AcumulaImpostoItem(doItem, false);  // deferred ICMS
    // Base and ICMS come only from the first item, added with true. PIS and COFINS come from both:
    // 0.07 × 2 = 0.14 and 0.30 × 2 = 0.6.
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS), Dec("10"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS), Dec("0.01"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrPIS), Dec("0.14"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrCOFINS), Dec("0.6"));
    EXPECT_TRUE(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrII).IsZero());  // the import's own total
}
