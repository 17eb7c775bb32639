// Payable titles of received incoming notes: the withheld taxes come off the
// first title and become titles of their own, payable to the tax's creditor.
#include "notaentrada_fixture.h"

#include "itemnotaentrada.h"
#include "pedidonotacondpagto.h"

namespace {

// Each case buys a fresh note with the case's IR and ISS withheld, runs the fiscal receipt and
// reads back four things: the supplier's titles, the creditor's tax titles, the tax rows on the
// supplier's first title and the deduction settlements. In the first case 1000,00 splits into two
// titles of 500,00, and the first loses 15,00 + 20,00, leaving 465,00. In the third case the first
// title of 50,00 cannot bear 55,00 of taxes, so it stays whole and one title is counted as settled
// by deduction.
TEST_F(NotaEntradaTest, WithheldTaxesComeOffTheFirstTitle)
{
    struct TCaso {
        const char* nome;
        const char* ir;
        const char* iss;
        const char* total;
        const char* fornecedor;  // the supplier's titles
        const char* impostos;    // "tax:value" titles of the creditor
        const char* retidos;     // "tax:value" rows on the first title
        int deducoes;            // titles settled by deduction
    };
    const TCaso casos[] = {
        {"IR and ISS withheld", "15", "20", "1000", "465.00|500.00", "2:15.00 7:20.00", "2:15.00 7:20.00", 0},
        {"IR of exactly 10,00 stays with the supplier", "10", "0", "1000", "500.00|500.00", "", "", 0},
        {"first title smaller than its taxes: full and settled", "15", "40", "100", "50.00|50.00",
         "2:15.00 7:40.00", "2:15.00 7:40.00", 1},
    };
    // The key is pre-incremented before each use, so the cases write notes 801, 802 and 803. Every
    // query below filters on FK_ORIGEMDOCID, so titles of an earlier case never count in a later
    // one.
    int chave = 800;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Compra(++chave, caso.total,
               {{QStringLiteral("VLRIR"), D(caso.ir)}, {QStringLiteral("VLRISSRETIDO"), D(caso.iss)}});
        auto nota = Carrega(chave);
        // The fiscal receipt is what creates the payable titles that all the checks below read.
        TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
        EXPECT_EQ(TitulosFornecedor(chave), QString::fromLatin1(caso.fornecedor));

        QStringList impostos;
        // FK_CLIFOR 50 picks the titles owed to the tax creditor. Ordering by FK_TIPODOC and
        // rescaling to two places makes the joined text fixed, such as "2:15.00 7:20.00", and
        // empty when there is no tax title.
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT FK_TIPODOC, VALORPARCELA FROM FINCPAG WHERE FK_ORIGEMDOCID = :N "
                                          "AND FK_CLIFOR = 50 ORDER BY FK_TIPODOC"),
                           {{QStringLiteral("N"), chave}}))
            impostos << linha[0].toString() + QLatin1Char(':') + linha[1].value<TKxDecimal>().Rescaled(2).ToString();
        EXPECT_EQ(impostos.join(QLatin1Char(' ')), QString::fromLatin1(caso.impostos));

        QStringList retidos;
        // Joins the tax rows to the titles of supplier 300, which hold what was withheld on the
        // first title, ordered by tax.
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT I.FK_IMPOSTO, I.VALOR FROM FINCPAGIMPOSTO I JOIN FINCPAG T ON "
                                          "T.PK_CPAG = I.FK_CPAG WHERE T.FK_ORIGEMDOCID = :N AND T.FK_CLIFOR = 300 "
                                          "ORDER BY I.FK_IMPOSTO"),
                           {{QStringLiteral("N"), chave}}))
            retidos << linha[0].toString() + QLatin1Char(':') + linha[1].value<TKxDecimal>().Rescaled(2).ToString();
        EXPECT_EQ(retidos.join(QLatin1Char(' ')), QString::fromLatin1(caso.retidos));

        // Counts links from this note's titles to settlements of FK_TIPODOC 70; only the case
        // whose first title is smaller than its taxes expects one.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINCPAGDOCBAIXA B JOIN FINCPAGDOCBAIXALINK L ON "
                                       "L.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA JOIN FINCPAG T ON T.PK_CPAG = L.FK_CPAG "
                                       "WHERE T.FK_ORIGEMDOCID = %1 AND B.FK_TIPODOC = 70")
                            .arg(chave)),
                  caso.deducoes);
        // Every title is apportioned whole.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINCPAG T WHERE T.FK_ORIGEMDOCID = %1 AND "
                                       "T.VALORPARCELA <> (SELECT COALESCE(SUM(R.VALORRATEIO), 0) FROM "
                                       "FINCPAGAPROPRATEIO R WHERE R.FK_CPAG = T.PK_CPAG)")
                            .arg(chave)),
                  0);
    }
}

// Incoming notes received twice (2 then 4 units) post both into stock and
// the average cost of the product.
TEST_F(NotaEntradaTest, TwoReceiptsAddUpInStockAndAverageCost)
{
    Compra(820, "20");  // 2 units at 10,00
    // Rewrites note 820's only item as 4 units of 10,00, in both the order item and the note
    // item's converted quantity, so the stock posting reads 4 and not 2.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 4, VLRUNITARIO = 10, TOTALBRUTO = 40, TOTALLIQUIDO = 40 "
                  "WHERE PK_ITEMPEDIDONOTA = 8201",
                  "UPDATE ITEMNOTA SET QTDCONVREAL = 4 WHERE PK_ITEMPEDIDONOTA = 8201"});
    Compra(821, "40");  // 2 units at 20,00
    // Receipts run in key order, so the average cost is figured first on 4 units at 10,00 and then
    // on adding 2 at 20,00, ending at a total cost of 40 + 40 = 80,0000.
    for (int chave : {820, 821}) {
        auto nota = Carrega(chave);
        TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
    }
    // 4 units from note 820 plus 2 from note 821.
    EXPECT_EQ(Saldo("P1"), Dec("6"));
    // 4 at 10,00 and 2 at 20,00.
    EXPECT_EQ(fintestes::Coluna(m_db.Connection(),
                                QStringLiteral("SELECT FIRST 1 CUSTOMEDIOTOTAL FROM FATPRECOMEDIO WHERE FK_PRODUTO = 'P1' "
                                               "ORDER BY DATA DESC, PK_PRECOMEDIO DESC")),
              QStringLiteral("80.0000"));
}

} // namespace

namespace {

// A copy is a new note: typed status and no number, entered today and
// emitted on the server's date, whatever the source had; a condition of typed
// instalments gets one instalment of 100 % due today.
TEST_F(NotaEntradaTest, CopyIsANewNoteOfTheSourceSupplierAndItems)
{
    // The source's payment condition is 5; the last checks expect the copy to replace its
    // instalments with a single one of 100 % due today.
    Compra(890, "1000", {}, {{QStringLiteral("FK_CONDPAGTO"), 5}});
    // Setting status 4 and a past entry date on the source lets the copy's status 1 and today's
    // entry date show that neither is carried over.
    m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 4, DATAENTRADA = '2025-01-02' "
                  "WHERE PK_PEDIDONOTA = 890"});
    TNotaEntrada copia;
    const QVariant chave = TNotaEntradaHandle::CopiaNota(890, &copia);
    EXPECT_NE(chave.toInt(), 890);
    EXPECT_EQ(copia.GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus), 1);
    // The copy carries the placeholder number, not the source's; trimming drops any padding of the
    // field.
    EXPECT_EQ(copia.GetFieldAsString(TPedidoNota::numero).trimmed(), QStringLiteral("######"));
    EXPECT_EQ(copia.GetFieldAsInteger(TPedidoNota::fk_clifor), 300);
    EXPECT_EQ(copia.GetFieldAsDateTime(TNotaEntrada::DataEntrada).date(), QDate::currentDate());
    // The emission date comes from the server's DATE(), while the entry date above is the local
    // current date.
    EXPECT_EQ(copia.GetFieldAsDateTime(TNota::dataEmissao).date(), m_db.Connection()->DATE());
    TItemNota* itens = copia.GetItems();
    ASSERT_EQ(itens->RecordCount(), 1);
    itens->First();
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), QStringLiteral("P1"));
    // The source's total of 1000,00 over 2 units gives the unit value of 500,00 checked next.
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade), Dec("2"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("500"));
    TPedidoNotaCondPagto* parcelas = copia.GetCondPagtoCustom();
    ASSERT_EQ(parcelas->RecordCount(), 1);
    parcelas->First();
    EXPECT_EQ(parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual), Dec("100"));
    EXPECT_EQ(parcelas->GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto).date(), QDate::currentDate());
}

} // namespace
