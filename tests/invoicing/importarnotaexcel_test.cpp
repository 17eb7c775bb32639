// The incoming note built from an import-declaration workbook: what each
// column gives the note, its items and their taxes; a bad sheet stops at its
// first bad cell naming column and row, with the note left empty and no
// closing message.
#include "planilhanotaexcel_fixture.h"

#include "importarnotaexcelhandle.h"
#include "itemnotaentrada.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "pedidonotaimposto.h"

#include <gtest/gtest.h>

namespace {

using planilhanotaexcel::Grava;
using planilhanotaexcel::PlanilhaBoa;
using planilhanotaexcel::TPlanilha;

class ImportarNotaExcelTest : public NotaExcelTest {
protected:
    void SetUp() override
    {
        NotaExcelTest::SetUp();
        // The replacement wait sink records each opening text in order and counts it as open; the
        // middle callback does nothing; the closing callback lowers the count but never below
        // zero. The sink it replaces is kept so TearDown can put it back.
        m_espera = KxSetWaitSink({[this](const QString& texto, int) { m_caixas << texto; ++m_abertas; },
                                  [] {},
                                  [this] {
                                      if (m_abertas > 0)
                                          --m_abertas;
                                  }});
        // Each test starts from the note loaded with key -1, the same start the outgoing-note
        // tests use before Append; the error cases later check IsEmpty against this state.
        m_nota.LoadByPk(-1);
    }

    void TearDown() override
    {
        // The saved sink goes back before the base teardown, so later tests stop writing into this
        // fixture's members.
        KxSetWaitSink(m_espera);
        NotaExcelTest::TearDown();
    }

    // The messages shown by the import.
    QStringList Importa(const QString& arquivo)
    {
        // The scripted sink is built before the handle so it is in place for the whole of Importa;
        // its Texts are returned once the import ends.
        TKxScriptedMessageSink caixas;
        TImportarNotaExcelHandle importacao;
        importacao.SetNota(&m_nota);
        importacao.SetArquivo(arquivo);
        importacao.Importa();
        return caixas.Texts();
    }

    // Reads a column by its database name as BCD, for the note's columns that the tests reach only
    // by name.
    TKxDecimal Decimal(TBusiness& objeto, const char* coluna)
    {
        return objeto.FieldByName(QString::fromLatin1(coluna))->AsBCD();
    }

    // The note every import writes into, shared by all tests of the fixture.
    TNotaEntrada m_nota;
    TKxWaitSink m_espera;
    // The wait texts in the order they were opened.
    QStringList m_caixas;
    // Waits opened minus waits closed; zero after an import means every wait it opened was closed.
    int m_abertas = 0;
};

TEST_F(ImportarNotaExcelTest, AGoodSheetFillsTheNoteItsItemsAndTheirTaxes)
{
    // A good sheet shows only the closing message, with no error before it.
    EXPECT_EQ(Importa(Grava(PlanilhaBoa())), QStringList{TImportarNotaExcelHandle::MsgConcluido});
    // On failure the recorded wait texts are printed, to show which wait stayed open.
    EXPECT_EQ(m_abertas, 0) << m_caixas.join('|').toStdString();
    EXPECT_EQ(m_caixas, (QStringList{"Preparando para importar...", "Montando Nota Fiscal...", "Importando Itens..."}));

    // The import leaves the note in edit mode rather than posting it.
    ASSERT_TRUE(m_nota.IsEditing());
    EXPECT_EQ(m_nota.GetFieldAsDateTime(TNota::dataEmissao).date(), QDate(2026, 3, 10));
    // The entry date is the day of the run, not a date from the sheet.
    EXPECT_EQ(m_nota.GetFieldAsDateTime(TNotaEntrada::DataEntrada).date(), QDate::currentDate());
    // The quote in the name reaches the database as a value.
    EXPECT_EQ(m_nota.GetFieldAsInteger(TPedidoNota::fk_clifor), 310);
    EXPECT_TRUE(m_nota.GetFieldAsBoolean(TNotaEntrada::emissaoPropria));
    EXPECT_TRUE(m_nota.GetFieldAsBoolean(TNotaEntrada::ImportXml));
    EXPECT_EQ(m_nota.GetFieldAsString(TNota::fk_serieNota).trimmed(), "E");
    EXPECT_EQ(m_nota.GetFieldAsInteger(TPedidoNota::fk_operNota), 31);
    EXPECT_EQ(m_nota.GetFieldAsInteger(TPedidoNota::fk_condPagto), 2);
    // The customs expenses of the last row; the Siscomex fees summed.
    EXPECT_EQ(Decimal(m_nota, "DESPADU"), Dec("45"));
    EXPECT_EQ(Decimal(m_nota, "TXSISCOMEX"), Dec("254.23"));

    TItemNotaEntrada* itens = m_nota.GetItems();
    // One item for each data row of the good sheet.
    ASSERT_EQ(itens->RecordCount(), 2);
    struct Esperado {
        const char* Produto;
        const char* Quantidade;
        const char* Unitario;
        const char* Outras;   // N + AH
        const char* BaseII;   // K + AH
        const char* ValorII;
        const char* Siscomex;
    } esperados[] = {
        {"P1", "2", "500", "50", "1030", "100", "154.23"},
        {"P2", "4", "150", "45", "645", "60", "100"},
    };
    // Items are compared in sheet order; the Eof check stops the loop if fewer items were made
    // than expected rows.
    itens->First();
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.Produto);
        ASSERT_FALSE(itens->Eof());
        EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_produto), e.Produto);
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade), Dec(e.Quantidade));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec(e.Unitario));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp), Dec(e.Outras));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::TxSiscomex), Dec(e.Siscomex));
        EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed(), "M1");
        EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica), 13);
        EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::fk_operNota), 31);
        TPedidoNotaImposto* imposto = itens->GetImposto();
        // The item's taxes live in a separate record, found through the item's key to it.
        ASSERT_TRUE(imposto->LocatePK(itens->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto)));
        EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::BaseII), Dec(e.BaseII));
        EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrII), Dec(e.ValorII));
        itens->Next();
    }
    // The first row's other columns, each where the layout puts it.
    itens->First();
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::descricaoRed), "PARAFUSO IMPORTADO");
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::VlrFrete), Dec("10"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro), Dec("5"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::aliqIPI), Dec("10"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::aliqICMS), Dec("18"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::aliqPIS), Dec("1.65"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::aliqCOFINS), Dec("7.6"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("12.5"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::pesoLiquidoTotal), Dec("11"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemNotaEntrada::VlrAdicionalMarinha), Dec("25"));
    EXPECT_EQ(itens->GetFieldAsString(TItemNotaEntrada::NUMDI).trimmed(), "2601234567");
    TPedidoNotaImposto* imposto = itens->GetImposto();
    ASSERT_TRUE(imposto->LocatePK(itens->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto)));
    // Pairs of tax column index and expected value; a failure prints the field name for its index.
    const struct {
        int Coluna;
        const char* Valor;
    } impostos[] = {
        {TPedidoNotaImposto::vlrIPI, "110"},    {TPedidoNotaImposto::vlrICMS, "200"},
        {TPedidoNotaImposto::vlrPIS, "16.5"},   {TPedidoNotaImposto::vlrCOFINS, "76"},
        {TPedidoNotaImposto::basePIS, "1000"},  {TPedidoNotaImposto::baseCOFINS, "1000"},
        {TPedidoNotaImposto::baseICMS, "1200"}, {TPedidoNotaImposto::baseIPI, "1100"},
    };
    for (const auto& i : impostos)
        EXPECT_EQ(imposto->GetFieldAsDecimal(i.Coluna), Dec(i.Valor)) << imposto->getFieldName(i.Coluna).toStdString();
}

TEST_F(ImportarNotaExcelTest, TheFirstBadCellStopsNamingColumnAndRowAndLeavesTheNoteEmpty)
{
    const struct {
        const char* Nome;
        int Linha;
        const char* Coluna;
        QVariant Valor;
        QString Motivo;
    } casos[] = {
        {"quantity zero", 4, "G", 0, "Coluna G: a quantidade deve ser maior que zero.\r\nVerifique linha: 4"},
        {"text in K", 2, "K", "mil", "Coluna K: \"mil\" não é um número.\r\nVerifique linha: 2"},
        {"B2 not a date", 2, "B", "ontem", "Coluna B: \"ontem\" não é uma data de emissão.\r\nVerifique linha: 2"},
        {"unknown product", 4, "D", "XYZ", "Coluna D: o produto \"XYZ\" não está cadastrado.\r\nVerifique linha: 4"},
        {"row without product", 4, "D", "", "Coluna D: o produto não foi informado.\r\nVerifique linha: 4"},
    };
    // Each case below loads note 10 before importing, so that record is prepared once here.
    Compra(10);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TPlanilha planilha = PlanilhaBoa();
        // Rows are indexed by the same number the message reports: row 4, column G set to 0 gives
        // "Coluna G: ... Verifique linha: 4".
        planilha[caso.Linha][QString::fromLatin1(caso.Coluna)] = caso.Valor;
        // A note on screen before the import is replaced whatever happens.
        m_nota.LoadByPk(10);
        // The only message is the handle's error prefix followed by the reason; the closing
        // message never appears.
        EXPECT_EQ(Importa(Grava(planilha)), QStringList{TImportarNotaExcelHandle::MsgErro + caso.Motivo});
        EXPECT_TRUE(m_nota.IsEmpty());
        // On failure the note is left empty and out of edit mode, and every wait opened has been
        // closed.
        EXPECT_FALSE(m_nota.IsEditing());
        EXPECT_EQ(m_abertas, 0);
    }
}

TEST_F(ImportarNotaExcelTest, OldWorkbooksAreRefusedWithTheReadersMessage)
{
    const QString arquivo = QDir(planilhanotaexcel::Pasta()).filePath(QStringLiteral("antiga.xls"));
    QFile velho(arquivo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    // Writes a short binary header followed by text; only the refusal message of the old-format
    // reader is expected.
    velho.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 old workbook");
    velho.close();
    const QStringList mensagens = Importa(arquivo);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(TImportarNotaExcelHandle::MsgErro + "Planilhas no formato antigo .xls"))
        << mensagens[0].toStdString();
    // Row 0 in the message, since the refusal comes before any row is read.
    EXPECT_TRUE(mensagens[0].endsWith("\r\nVerifique linha: 0"));
    EXPECT_TRUE(m_nota.IsEmpty());
}

// A sheet saved as text: dates and numbers as the program writes them; a
// name matching nobody leaves the supplier for the note's own validation.
TEST_F(ImportarNotaExcelTest, ACsvSheetIsReadTheSameWay)
{
    const QString arquivo = QDir(planilhanotaexcel::Pasta()).filePath(QStringLiteral("di.csv"));
    QFile csv(arquivo);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Thirty-seven columns, indexed from 0: 1 is B, 3 is D, 6 is G, 10 is K, 25 is Z and 33 is AH.
    QStringList cabecalho(37), linha(37);
    cabecalho[0] = "Item";
    linha[0] = "1";
    linha[1] = "10/03/2026";
    linha[3] = "P1";
    linha[6] = "3";
    // Comma as the decimal separator and dot as the thousands separator: 1.234,50 is read as
    // 1234.50.
    linha[10] = "1.234,50";
    linha[25] = "NINGUEM";
    linha[33] = "0,50";
    csv.write((cabecalho.join(';') + "\n" + linha.join(';') + "\n").toUtf8());
    csv.close();
    EXPECT_EQ(Importa(arquivo), QStringList{TImportarNotaExcelHandle::MsgConcluido});
    // "NINGUEM" in column Z matches no supplier, so the supplier stays 0 and the import still
    // succeeds.
    EXPECT_EQ(m_nota.GetFieldAsInteger(TPedidoNota::fk_clifor), 0);
    EXPECT_EQ(m_nota.GetFieldAsDateTime(TNota::dataEmissao).date(), QDate(2026, 3, 10));
    TItemNotaEntrada* itens = m_nota.GetItems();
    ASSERT_EQ(itens->RecordCount(), 1);
    // The unit price is column K over the quantity in G: 1234.50 / 3 = 411.5.
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("411.5"));
    // No description in E: the product's own stays.
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::descricaoRed).trimmed(), "PARAFUSO");
    TPedidoNotaImposto* imposto = itens->GetImposto();
    ASSERT_TRUE(imposto->LocatePK(itens->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto)));
    // BaseII is K plus AH: 1234.50 + 0.50 = 1235.
    EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::BaseII), Dec("1235"));
}

} // namespace
