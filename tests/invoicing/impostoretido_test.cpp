// The PIS, COFINS and CSLL a note retains once the month of a client's firm
// passes the company's minimum, over notes written into the tables.
#include "lancamentos_fixture.h"

#include "calcimpostosretservicoshandle.h"
#include "notahandle.h"

#include "notasaida.h"
#include "pedidonotaimposto.h"

namespace {

// Fixture for the PCC retention: client 100 gets a firm number, the company a PCC minimum of 10,
// and a service and a goods product are added; tests write an earlier note with an open
// accumulation and note 700 with its item and instalments, then run the calculation on m_nota.
class ImpostoRetidoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, since it provides the database the statements below run on.
        LancamentosTest::SetUp();
        // Client 100's CPF column takes a fourteen-digit firm number whose first eight digits
        // client 101 shares in SameFirmOtherCnpjCountsAndOtherFirmDoesNot; 'S' and 'P' in
        // PRODUTOSERVICO tell the service product from the goods product.
        m_db.Execute({
            "UPDATE ALLCLIFOR SET CPF = '12345678000190' WHERE PK_CLIFOR = 100",
            "UPDATE FATPREFERENCIA SET VALORMINIMOPCC = 10",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('SERV', 'SERVICO', 'S')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('MERC', 'MERCADORIA', 'P')",
        });
        // Reloads the commercial preferences so the session reads the minimum of 10 just written;
        // the case loop below that changes preferences reloads the same way.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // An earlier billed note of the client with one open accumulation of
    // the given PCC (PIS, COFINS, CSLL) due on the date.
    void NotaAnterior(int pk, const QDate& vencto, const char* pis, const char* cofins, const char* csll,
                      int cliente = 100, int status = 2)
    {
        // Status defaults to 2; a case passes 4 to show an earlier note whose accumulation no
        // longer counts.
        InsereNota(pk, true, {{QStringLiteral("FK_CLIFOR"), cliente}}, status);
        // The accumulation takes the note's key, so PK_IMPOSTOACUM 600 is the row a test can
        // update later; its service value of 120 plus note 700's 100 gives the 220 base checked in
        // RetainedValuesGoToTheNotesTaxTotals.
        Insere(QStringLiteral("IMPOSTOACUM"), {{QStringLiteral("PK_IMPOSTOACUM"), pk},
                                                {QStringLiteral("FK_NOTAFISCAL"), pk},
                                                {QStringLiteral("VENCTO"), vencto},
                                                {QStringLiteral("VALORSERVICO"), D("120")},
                                                {QStringLiteral("VALORPIS"), D(pis)},
                                                {QStringLiteral("VALORCOFINS"), D(cofins)},
                                                {QStringLiteral("VALORCSLL"), D(csll)}});
    }

    // Note 700: one service item of 100,00 with 1,00 PIS, 3,00 COFINS and
    // 1,00 CSLL (5,00), due in the typed instalments (date, percentage).
    void NotaNova(const QVector<QPair<QDate, const char*>>& parcelas, const char* produto = "SERV")
    {
        // Payment condition 5 with a financial total of 100; the instalment rows below carry the
        // due dates and percentages.
        InsereNota(700, true, {{QStringLiteral("FK_CONDPAGTO"), 5}, {QStringLiteral("TOTALGERALFINANCEIRO"), D("100")}});
        InsereItem(70001, 700, true, produto, "1", "100", {}, {},
                   {{QStringLiteral("VLRPIS"), D("1")}, {QStringLiteral("VLRCOFINS"), D("3")},
                    {QStringLiteral("VLRCSLL"), D("1")}});
        // Instalment keys run from 7001 upwards, one per entry in parcelas.
        int chave = 7000;
        for (const auto& parcela : parcelas)
            Insere(QStringLiteral("PEDIDONOTACONDPAGTO"), {{QStringLiteral("PK_PEDIDONOTACONDPAGTO"), ++chave},
                                                            {QStringLiteral("FK_PEDIDONOTA"), 700},
                                                            {QStringLiteral("DATAPAGTO"), parcela.first},
                                                            {QStringLiteral("PERCENTUAL"), D(parcela.second)}});
        // The rows were written straight into the tables, so the note object is loaded only once
        // all of them exist.
        m_nota.LoadByPk(700);
        // A failed fatal assertion here returns only from this helper, not from the calling test.
        ASSERT_FALSE(m_nota.IsEmpty());
    }

    // Runs the calculation for m_nota inside a committed transaction, so the counts read
    // afterwards see the rows it wrote, and returns what it retained.
    TValorImpostoRetidoServico Calcula()
    {
        TValorImpostoRetidoServico resultado;
        TKxTransacao transacao;
        TCalcImpostosRetServicosHandle::CalculaImpostosRetidos(&m_nota, resultado);
        transacao.Commit();
        return resultado;
    }

    // Counts only note 700's rows; rows of the earlier notes are not included.
    qint64 Retidos() { return Valor(QStringLiteral("SELECT COUNT(*) FROM IMPOSTORETIDO WHERE FK_NOTAFISCAL = 700")); }
    qint64 Acumulados() { return Valor(QStringLiteral("SELECT COUNT(*) FROM IMPOSTOACUM WHERE FK_NOTAFISCAL = 700")); }

    // Shared by the helpers: NotaNova loads it, Calcula hands it to the calculation, and a test
    // that changes its tax row loads it again.
    TNotaSaida m_nota;
};

TEST_F(ImpostoRetidoTest, NoteRetainsTheMonthsOpenPccOnceItPassesTheMinimum)
{
    struct Caso {
        const char* Nome;
        const char* PisAnterior;
        const char* CofinsAnterior;
        const char* CsllAnterior;
        int StatusAnterior;
        const char* Retido;
        int Linhas;
    };
    // Each case starts from empty tables, so the earlier note's open sum and the note's own 5,00
    // are the only amounts in the month.
    const Caso casos[] = {
        // 6,00 open + 5,00 = 11,00 > 10,00: both are retained.
        {"over the minimum", "2", "3", "1", 2, "11", 2},
        // 4,00 + 5,00 = 9,00: nothing is retained, the note's share stays open.
        {"under the minimum", "1", "2", "1", 2, "0", 0},
        // A cancelled note's accumulation no longer counts.
        {"earlier note cancelled", "2", "3", "1", 4, "0", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Notes 600 and 700 reuse their keys in every pass, so every table they touch is emptied
        // first.
        m_db.Execute({"DELETE FROM IMPOSTORETIDO", "DELETE FROM IMPOSTOACUM", "DELETE FROM PEDIDONOTACONDPAGTO",
                      "DELETE FROM ITEMNOTASAIDA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM NOTASAIDA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO"});
        NotaAnterior(600, QDate(2026, 3, 5), caso.PisAnterior, caso.CofinsAnterior, caso.CsllAnterior, 100,
                     caso.StatusAnterior);
        NotaNova({{QDate(2026, 3, 25), "100"}});
        const TValorImpostoRetidoServico resultado = Calcula();
        EXPECT_EQ(resultado.TotalPcc(), Dec(caso.Retido));
        EXPECT_EQ(Retidos(), caso.Linhas);
        // The note stores its own accumulation row in every case, whether it retains or not.
        EXPECT_EQ(Acumulados(), 1);
    }
}

TEST_F(ImpostoRetidoTest, RetainedValuesGoToTheNotesTaxTotals)
{
    NotaAnterior(600, QDate(2026, 3, 5), "2", "3", "1");
    NotaNova({{QDate(2026, 3, 25), "100"}});
    Calcula();
    TPedidoNotaImposto* imposto = m_nota.GetImposto();
    // Each total adds the earlier accumulation to the note's own: PIS 2 + 1 = 3, COFINS 3 + 3 = 6,
    // CSLL 1 + 1 = 2.
    EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrPIS), Dec("3"));
    EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrCOFINS), Dec("6"));
    EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrCSLL), Dec("2"));
    // The bases add the earlier service value to this note's: 120 + 100 = 220.
    EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::basePIS), Dec("220"));
    EXPECT_EQ(imposto->GetFieldAsDecimal(TPedidoNotaImposto::baseCSLL), Dec("220"));
}

TEST_F(ImpostoRetidoTest, TwoInstalmentsInOneMonthRetainOnce)
{
    NotaAnterior(600, QDate(2026, 3, 5), "2", "3", "1");
    NotaNova({{QDate(2026, 3, 10), "50"}, {QDate(2026, 3, 25), "50"}});
    const TValorImpostoRetidoServico resultado = Calcula();
    // Both instalments fall in the same month, so the 11,00 is retained once rather than once per
    // instalment.
    EXPECT_EQ(resultado.TotalPcc(), Dec("11"));
    // The result lists three accumulations, while note 700 itself stores two rows, one per
    // instalment.
    EXPECT_EQ(resultado.Acumulados.size(), 3);
    EXPECT_EQ(Retidos(), 3);
    EXPECT_EQ(Acumulados(), 2);
}

TEST_F(ImpostoRetidoTest, InstalmentsInTwoMonthsAreTestedEachInItsMonth)
{
    // March passes the minimum (6,00 + 2,50), April does not (2,50 alone)...
    NotaAnterior(600, QDate(2026, 3, 5), "3", "3", "2");
    NotaNova({{QDate(2026, 3, 25), "50"}, {QDate(2026, 4, 25), "50"}});
    const TValorImpostoRetidoServico resultado = Calcula();
    // Only the March half of the note's 5,00 counts there: 8,00 + 2,50 = 10,50; the April 2,50
    // stays open.
    EXPECT_EQ(resultado.TotalPcc(), Dec("10.5"));
    EXPECT_EQ(Retidos(), 2);
}

TEST_F(ImpostoRetidoTest, ARerunLeavesOneSetOfRows)
{
    NotaAnterior(600, QDate(2026, 3, 5), "2", "3", "1");
    NotaNova({{QDate(2026, 3, 10), "50"}, {QDate(2026, 3, 25), "50"}});
    Calcula();
    // A second calculation gives the same total and row counts, so a rerun replaces the note's
    // rows instead of adding to them.
    const TValorImpostoRetidoServico segunda = Calcula();
    EXPECT_EQ(segunda.TotalPcc(), Dec("11"));
    EXPECT_EQ(Acumulados(), 2);
    EXPECT_EQ(Retidos(), 3);

    // Rebuilt after its PCC went away, the note keeps none of its old rows.
    m_db.Execute({"UPDATE PEDIDONOTAIMPOSTO SET VLRPIS = 0, VLRCOFINS = 0, VLRCSLL = 0 "
                  "WHERE PK_PEDIDONOTAIMPOSTO = 870001"});
    // Loads the note again so the calculation reads the zeroed tax row, not the values loaded
    // before.
    m_nota.LoadByPk(700);
    EXPECT_EQ(Calcula().TotalPcc(), Dec("0"));
    EXPECT_EQ(Acumulados(), 0);
    EXPECT_EQ(Retidos(), 0);
}

TEST_F(ImpostoRetidoTest, SameFirmOtherCnpjCountsAndOtherFirmDoesNot)
{
    // Client 101 shares the first eight digits of client 100's number; client 102 does not.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (101, 'FILIAL', '1', '12345678000270')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (102, 'OUTRA', '1', '99345678000270')"});
    NotaAnterior(600, QDate(2026, 3, 5), "1", "2", "1", 101);
    NotaAnterior(601, QDate(2026, 3, 5), "5", "5", "5", 102);
    NotaNova({{QDate(2026, 3, 25), "100"}});
    // 4,00 of the same firm + 5,00 = 9,00: the other firm's 15,00 does not count.
    EXPECT_EQ(Calcula().TotalPcc(), Dec("0"));
    // 6,00 + 5,00 passes it.
    m_db.Execute({"UPDATE IMPOSTOACUM SET VALORPIS = 3 WHERE PK_IMPOSTOACUM = 600"});
    // Raising the earlier PIS from 1 to 3 lifts the firm's open sum to 6,00, and with the note's
    // 5,00 the month reaches 11,00.
    EXPECT_EQ(Calcula().TotalPcc(), Dec("11"));
}

TEST_F(ImpostoRetidoTest, GoodsCountOnlyForClientsThatRetainOnGoods)
{
    NotaAnterior(600, QDate(2026, 3, 5), "2", "3", "1");
    NotaNova({{QDate(2026, 3, 25), "100"}}, "MERC");
    // With the goods product the note retains nothing and stores no accumulation of its own.
    EXPECT_EQ(Calcula().TotalPcc(), Dec("0"));
    EXPECT_EQ(Acumulados(), 0);

    // Flagging client 100 to retain on goods makes the same note count, without m_nota being
    // reloaded.
    m_db.Execute({"INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, RETERPCCPROD) VALUES (100, '1')"});
    EXPECT_EQ(Calcula().TotalPcc(), Dec("11"));
}

TEST_F(ImpostoRetidoTest, ExcluiImpostosRetidosRemovesTheNotesRows)
{
    NotaAnterior(600, QDate(2026, 3, 5), "2", "3", "1");
    NotaNova({{QDate(2026, 3, 25), "100"}});
    Calcula();
    // A fatal check: with no retained rows the removal below would prove nothing.
    ASSERT_EQ(Retidos(), 2);
    {
        TKxTransacao transacao;
        TNotaHandle::ExcluiImpostosRetidos(&m_nota);
        transacao.Commit();
    }
    EXPECT_EQ(Retidos(), 0);
    EXPECT_EQ(Acumulados(), 0);
    // The earlier note's accumulation remains; only note 700's rows are removed.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM IMPOSTOACUM")), 1);
}

// The paths beside the minimum: a company that stores no accumulation, a
// public-body client and an import note.
TEST_F(ImpostoRetidoTest, NoAccumulationPublicBodyAndImportNotes)
{
    // One setting of the preference, client and operation flags, with the expected total, retained
    // rows and own accumulation rows.
    struct Caso {
        const char* Nome;
        bool Dispensa;
        bool OrgaoPublico;
        bool Importacao;
        const char* PccAnterior; // COFINS of the earlier open accumulation
        const char* Retido;
        int Linhas;
        int Proprios; // accumulation rows the note stores
    };
    // With DISPENSARACUMPCC on, the note's own 5,00 is left out of the month; a public-body client
    // retains the note's PCC even under the minimum, unless accumulation is dispensed, when only
    // the earlier 1,00 is retained.
    const Caso casos[] = {
        // Without its own 5,00 the month holds 6,00: under the minimum.
        {"no accumulation, earlier under the minimum", true, false, false, "6", "0", 0, 0},
        // Earlier notes left 11,00 open: the note retains only theirs.
        {"no accumulation, earlier over the minimum", true, false, false, "11", "11", 1, 0},
        // 1,00 + 5,00 is far under 10,00, yet a public body retains it all.
        {"public body under the minimum", false, true, false, "1", "6", 2, 1},
        {"public body storing no accumulation", true, true, false, "1", "1", 1, 0},
        // An import note is left alone even over the minimum.
        {"import note", false, false, true, "11", "0", 0, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM IMPOSTORETIDO", "DELETE FROM IMPOSTOACUM", "DELETE FROM PEDIDONOTACONDPAGTO",
                      "DELETE FROM ITEMNOTASAIDA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM NOTASAIDA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO"});
        // The flags are written as '1' or '0' strings, and the preferences are reloaded below so
        // the calculation sees them.
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE FATPREFERENCIA SET DISPENSARACUMPCC = :D"),
                    {{QStringLiteral("D"), caso.Dispensa ? QStringLiteral("1") : QStringLiteral("0")}});
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE ALLCLIFOR SET ORGAOPUBLICO = :O WHERE PK_CLIFOR = 100"),
                    {{QStringLiteral("O"), caso.OrgaoPublico ? QStringLiteral("1") : QStringLiteral("0")}});
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE FATOPERNOTA SET NOTAIMPORTACAO = :I WHERE PK_OPERNOTA = 1"),
                    {{QStringLiteral("I"), caso.Importacao ? QStringLiteral("1") : QStringLiteral("0")}});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // Only COFINS carries the earlier amount, so PccAnterior alone sets the month's open sum.
        NotaAnterior(600, QDate(2026, 3, 5), "0", caso.PccAnterior, "0");
        NotaNova({{QDate(2026, 3, 25), "100"}});
        // A note of its own: the client and operation change between cases.
        TNotaSaida nota;
        // LoadByPk returns true when the note exists; false stops the case.
        ASSERT_TRUE(nota.LoadByPk(700));
        TValorImpostoRetidoServico resultado;
        if (caso.Importacao)
            resultado.ValorPIS = Dec("7"); // an import note does not touch it at all
        {
            TKxTransacao transacao;
            TCalcImpostosRetServicosHandle::CalculaImpostosRetidos(&nota, resultado);
            transacao.Commit();
        }
        // For the import note the preset 7 must come back untouched; the other cases compare with
        // Retido.
        EXPECT_EQ(resultado.TotalPcc(), Dec(caso.Importacao ? "7" : caso.Retido));
        EXPECT_EQ(Retidos(), caso.Linhas);
        EXPECT_EQ(Acumulados(), caso.Proprios);
    }
}

TEST_F(ImpostoRetidoTest, ReterPccProdReadsTheClientsConfiguration)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'RETEM', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (102, 'NAO RETEM', '1')",
        "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, RETERPCCPROD) VALUES (101, '1')",
        "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, RETERPCCPROD) VALUES (102, '0')",
    });
    const struct {
        int Cliente;
        bool Retem;
    } casos[] = {{101, true}, {102, false}, {100, false}};
    // Client 100 has no configuration row and reads as not retaining; the streamed client key
    // names the failing case.
    for (const auto& caso : casos)
        EXPECT_EQ(TCalcImpostosRetServicosHandle::ReterPccProd(caso.Cliente), caso.Retem) << caso.Cliente;
}

} // namespace
