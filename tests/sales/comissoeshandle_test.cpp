/*
 * Drives TComissoesHandle end to end over the notes the fixture helpers build. Each test fills the
 * tables and creates a handle for company 1 in either item mode or note mode. It then calls
 * GeraComissoes over the fixture's period and reads the result back through Linhas or the handle's
 * datasets. Only Grava, inside a committed transaction, puts rows into COMISSAO and its link
 * tables. The handle's static rules are checked directly: the instalment parsed from a document
 * number, the base-day due date and the contract update statement. The last test checks the
 * readjustment of a saved commission.
 */
#include "comissoeshandle_fixture.h"

#include "kxconnection.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"

#include <functional>
#include <vector>

namespace {

// prepara receives the fixture as its base type and casts it back to reach the helpers. esperado
// lists the rows Linhas must give, in order.
struct TCasoGeracao {
    const char* nome;
    bool porNota;
    std::function<void(ComissoesHandleTest&)> prepara;
    QStringList esperado;
};

} // namespace

// Fixtures reach the helpers through this friend-free bridge.
class ComissoesGeracaoTest : public ComissoesHandleTest {
public:
    using ComissoesHandleTest::Executa;
    using ComissoesHandleTest::Item;
    using ComissoesHandleTest::Nota;
    using ComissoesHandleTest::PisDaNota;
    using ComissoesHandleTest::Titulo;
    using ComissoesHandleTest::VendedorItem;
    using ComissoesHandleTest::VendedorNota;

protected:
    // Generates without saving and returns the text from Linhas. The shown cases pass 0 for both
    // seller bounds and still get rows for sellers 200 and 201.
    QStringList Gera(bool porNota, qint64 vendedorIni = 0, qint64 vendedorFim = 0)
    {
        TComissoesHandle handle(porNota);
        handle.SetEmpresa(1);
        handle.GeraComissoes(vendedorIni, vendedorFim, m_ini, m_fim);
        return Linhas(handle.Comissoes());
    }

    void GeraEGrava(bool porNota)
    {
        TComissoesHandle handle(porNota);
        handle.SetEmpresa(1);
        handle.GeraComissoes(0, 0, m_ini, m_fim);
        // Grava runs inside a transaction that is committed, so the counts that follow read the
        // saved rows.
        TKxTransacao transacao(m_db.Connection());
        handle.Grava();
        transacao.Commit();
    }
};

// Each case builds its notes on a fresh database and expects the generated
// rows: "seller collected base rate value instalment due-date".
TEST_F(ComissoesGeracaoTest, GeraAsLinhasDeCadaCaso)
{
    const std::vector<TCasoGeracao> casos = {
        {"1.000,00 a 5 %", false,
         [](ComissoesHandleTest& t) {
             // The cast holds because the loop below always calls prepara with *this, which is a
             // ComissoesGeracaoTest.
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             f.Nota(900, QStringLiteral("900"), "1000");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "1000");
             f.Item(910, 900, "2", "500");
             // The item's 2 × 500 gives a base of 1000, and 5 % of it is 50.00. No seller has a
             // base day after the reset, so the due date prints "-".
             f.VendedorItem(920, 910, 200, "5");
         },
         {"200 1000.00 1000.00 5.00 50.00 1 -"}},
        {"frete 2 fora do valor da nota", true,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             // A freight of 100 with freight type "2" is left out of the 1100 total, so the base
             // is 1000 and the commission 50.00.
             f.Nota(900, QStringLiteral("900"), "1100", "2026-03-10", "2", "100");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "1100");
             f.VendedorNota(920, 900, 200, "5");
         },
         {"200 1000.00 1000.00 5.00 50.00 1 -"}},
        {"descontos sobre o valor bruto", false,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             // Both discounts come off the gross 2 × 100 = 200: 200 − 5 % − 10 % = 170, rather
             // than the 171 that applying them one after another would give. 5 % of 170 is 8.50.
             f.Nota(900, QStringLiteral("900"), "170", "2026-03-10", "1", "0", "10");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "170");
             f.Item(910, 900, "2", "100", "5");
             f.VendedorItem(920, 910, 200, "5");
         },
         {"200 170.00 170.00 5.00 8.50 1 -"}},
        {"três títulos e PIS da nota", true,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             // With DEDUZCOMPIS on, the note's PIS of 30 is split over the three titles at 10
             // each. Each base is then 300 − 10 = 290 and each commission 14.50.
             f.Executa(QStringLiteral("UPDATE FATPREFERENCIA SET DEDUZCOMPIS = '1' WHERE PK_PREFERENCIA = 1"));
             f.Nota(900, QStringLiteral("900"), "900");
             f.PisDaNota(900, "30");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "300");
             f.Titulo(902, 900, QStringLiteral("900/02"), "2026-05-10", "300");
             f.Titulo(903, 900, QStringLiteral("900/03"), "2026-06-10", "300");
             f.VendedorNota(920, 900, 200, "5");
         },
         {"200 300.00 290.00 5.00 14.50 1 -", "200 300.00 290.00 5.00 14.50 2 -",
          "200 300.00 290.00 5.00 14.50 3 -"}},
        {"dia base 10 com três títulos", true,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             // Seller 201 has base day 10, and 5 % of 1200 is 60. The 30 falls due on day 10 of
             // the month after the emission. Each 10 falls due on day 10 of the month after its
             // own title's due month.
             f.Executa(QStringLiteral("UPDATE FATCLIFORVEND SET DIABASECOMISSAO = 10 WHERE FK_CLIFOR = 201"));
             f.Nota(900, QStringLiteral("900"), "1200");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-20", "400");
             f.Titulo(902, 900, QStringLiteral("900/02"), "2026-05-20", "400");
             f.Titulo(903, 900, QStringLiteral("900/03"), "2026-06-20", "400");
             f.VendedorNota(920, 900, 201, "5");
         },
         // Half of the 60,00 in the month after the emission, the rest spread over the titles.
         {"201 600.00 600.00 5.00 30.00 1 10/04/2026", "201 200.00 200.00 5.00 10.00 1 10/05/2026",
          "201 200.00 200.00 5.00 10.00 2 10/06/2026", "201 200.00 200.00 5.00 10.00 3 10/07/2026"}},
        {"dia base 10 e título no mês da emissão", true,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             f.Executa(QStringLiteral("UPDATE FATCLIFORVEND SET DIABASECOMISSAO = 10 WHERE FK_CLIFOR = 201"));
             f.Nota(900, QStringLiteral("900"), "1000");
             // A single title due in the emission month gives one line for the whole 50.00 on day
             // 10 of the following month, with no separate half.
             f.Titulo(901, 900, QStringLiteral("900"), "2026-03-25", "1000");
             f.VendedorNota(920, 900, 201, "5");
         },
         {"201 1000.00 1000.00 5.00 50.00 1 10/04/2026"}},
        {"valor fixo de 80,00", false,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             f.Nota(900, QStringLiteral("900"), "1000");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "1000");
             f.Item(910, 900, "2", "500");
             // A fixed value of 80 replaces the 5 % rate: the rate prints "-" and the value is
             // 80.00 instead of 50.00.
             f.VendedorItem(920, 910, 200, "5", "80");
         },
         {"200 1000.00 1000.00 - 80.00 1 -"}},
        {"escopo com as marcas 1 e 3 por item", false,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             f.Nota(900, QStringLiteral("900"), "900");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "300");
             f.Titulo(902, 900, QStringLiteral("900/02"), "2026-05-10", "300");
             f.Titulo(903, 900, QStringLiteral("900/03"), "2026-06-10", "300");
             f.Item(910, 900, "9", "100");
             // Scope "1" with marks 1 and 3 limits the share to those instalments. Title 2 gets no
             // line, and titles 1 and 3 each get 5 % of 300.
             f.VendedorItem(920, 910, 200, "5", "0", "1", {1, 3});
         },
         {"200 300.00 300.00 5.00 15.00 1 -", "200 300.00 300.00 5.00 15.00 3 -"}},
        {"escopo com as marcas 1 e 3 por nota", true,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             f.Nota(900, QStringLiteral("900"), "900");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "300");
             f.Titulo(902, 900, QStringLiteral("900/02"), "2026-05-10", "300");
             f.Titulo(903, 900, QStringLiteral("900/03"), "2026-06-10", "300");
             f.VendedorNota(920, 900, 200, "5", "1", {1, 3});
         },
         {"200 300.00 300.00 5.00 15.00 1 -", "200 300.00 300.00 5.00 15.00 3 -"}},
        {"nota de total 0 não divide por zero", true,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             // A zero total still yields one line, with zero collected, zero base and zero value.
             f.Nota(900, QStringLiteral("900"), "0");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "0");
             f.VendedorNota(920, 900, 200, "5");
         },
         {"200 0.00 0.00 5.00 0.00 1 -"}},
        {"vendedor sem pagamento de comissão", false,
         [](ComissoesHandleTest& t) {
             auto& f = static_cast<ComissoesGeracaoTest&>(t);
             // PAGTOCOMISSAO '5' on seller 200 leaves this otherwise ordinary note with no rows.
             // The other cases run with '2', which the reset below sets back.
             f.Executa(QStringLiteral("UPDATE FATCLIFORVEND SET PAGTOCOMISSAO = '5' WHERE FK_CLIFOR = 200"));
             f.Nota(900, QStringLiteral("900"), "1000");
             f.Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "1000");
             f.Item(910, 900, "2", "500");
             f.VendedorItem(920, 910, 200, "5");
         },
         {}},
    };
    for (const TCasoGeracao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from empty note tables. Rows that point at others are deleted before
        // the rows they point at, and the PIS and seller flags that some cases change are set
        // back.
        Executa(QStringLiteral("DELETE FROM ITEMPEDIDONOTAVENDEDORPARC"));
        Executa(QStringLiteral("DELETE FROM ITEMPEDIDONOTAVENDEDOR"));
        Executa(QStringLiteral("DELETE FROM PEDIDONOTAVENDEDORPARC"));
        Executa(QStringLiteral("DELETE FROM PEDIDONOTAVENDEDOR"));
        Executa(QStringLiteral("DELETE FROM ITEMPEDIDONOTA"));
        Executa(QStringLiteral("DELETE FROM FINCREC"));
        Executa(QStringLiteral("DELETE FROM NOTASAIDA"));
        Executa(QStringLiteral("DELETE FROM NOTA"));
        Executa(QStringLiteral("DELETE FROM PEDIDONOTA"));
        Executa(QStringLiteral("DELETE FROM PEDIDONOTAIMPOSTO"));
        Executa(QStringLiteral("UPDATE FATPREFERENCIA SET DEDUZCOMPIS = '0'"));
        Executa(QStringLiteral("UPDATE FATCLIFORVEND SET DIABASECOMISSAO = 0, PAGTOCOMISSAO = '2'"));
        caso.prepara(*this);
        EXPECT_EQ(Gera(caso.porNota), caso.esperado);
    }
}

// What was saved is not generated again: the lines' seller and item (or note)
// already have a commission.
TEST_F(ComissoesGeracaoTest, SegundaExecucaoNadaAcrescenta)
{
    // Both modes run on the same data: one item share and one note share of seller 200 over two
    // titles. Saving gives two commissions, two title links and two links of the active mode, one
    // per title. A second generation then finds them and returns nothing.
    for (bool porNota : {false, true}) {
        SCOPED_TRACE(porNota ? "por nota" : "por item");
        // COMISSAO is cleared too; otherwise the commissions saved in the first mode would add to
        // the counts of the second.
        Executa(QStringLiteral("DELETE FROM COMISSAO"));
        Executa(QStringLiteral("DELETE FROM ITEMPEDIDONOTAVENDEDOR"));
        Executa(QStringLiteral("DELETE FROM PEDIDONOTAVENDEDOR"));
        Executa(QStringLiteral("DELETE FROM ITEMPEDIDONOTA"));
        Executa(QStringLiteral("DELETE FROM FINCREC"));
        Executa(QStringLiteral("DELETE FROM NOTASAIDA"));
        Executa(QStringLiteral("DELETE FROM NOTA"));
        Executa(QStringLiteral("DELETE FROM PEDIDONOTA"));
        Nota(900, QStringLiteral("900"), "1000");
        Titulo(901, 900, QStringLiteral("900/01"), "2026-04-10", "500");
        Titulo(902, 900, QStringLiteral("900/02"), "2026-05-10", "500");
        Item(910, 900, "2", "500");
        VendedorItem(920, 910, 200, "5");
        VendedorNota(921, 900, 200, "5");
        GeraEGrava(porNota);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM COMISSAO")), 2);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM COMISSAOLINKCREC")), 2);
        EXPECT_EQ(Valor(porNota ? QStringLiteral("SELECT COUNT(*) FROM COMISSAONOTALINK")
                                : QStringLiteral("SELECT COUNT(*) FROM COMISSAOITEMNOTALINK")),
                  2);
        EXPECT_TRUE(Gera(porNota).isEmpty());
    }
}

// With a note given, only that note's lines of the period are generated.
TEST_F(ComissoesGeracaoTest, PedidoNotaGeraSoAquelaNota)
{
    // Each note's rows are keyed by offsets from the note: title +1, item +10 and share +20. Note
    // 930's item is therefore 940.
    for (int nota : {900, 930}) {
        Nota(nota, QString::number(nota), "1000");
        Titulo(nota + 1, nota, QStringLiteral("%1/01").arg(nota), "2026-04-10", "1000");
        Item(nota + 10, nota, "2", "500");
        VendedorItem(nota + 20, nota + 10, 200, "5");
    }
    TComissoesHandle handle(false);
    handle.SetEmpresa(1);
    // Restricts the run to note 930. Its reference joins the product, the note number and the
    // title document.
    handle.SetPedidoNota(930);
    handle.GeraComissoes(0, 0, m_ini, m_fim);
    ASSERT_EQ(handle.Comissoes()->RecordCount(), 1);
    handle.Comissoes()->First();
    EXPECT_EQ(handle.Comissoes()->FieldByName(QStringLiteral("REFERENCIA"))->AsString(),
              QStringLiteral("P3 NF:930 FATURA.:930/01"));
    handle.LinksItemNota()->First();
    EXPECT_EQ(handle.LinksItemNota()->FieldByName(QStringLiteral("FK_ITEMPEDIDONOTA"))->AsLargeInt(), 940);
}

// Cancel pressed during the walk stops it at the next line; what was made
// stays in the handle and nothing reaches the database.
TEST_F(ComissoesGeracaoTest, CancelarNoMeioGuardaOQueFezENadaGrava)
{
    for (int nota : {900, 930, 960}) {
        Nota(nota, QString::number(nota), "1000");
        Titulo(nota + 1, nota, QStringLiteral("%1/01").arg(nota), "2026-04-10", "1000");
        Item(nota + 10, nota, "2", "500");
        VendedorItem(nota + 20, nota + 10, 200, "5");
    }
    TComissoesHandle handle(false);
    handle.SetEmpresa(1);
    int passos = 0;
    // The sink's second callback counts steps and sets the cancel flag on the first one, so one of
    // the three notes' lines is made. The previous sink returned here is put back afterwards so
    // later tests keep it.
    TKxWaitSink anterior = KxSetWaitSink({[](const QString&, int) {},
                                          [&] {
                                              if (++passos == 1)
                                                  handle.SetCancelar(true);
                                          },
                                          [] {}});
    handle.GeraComissoes(0, 0, m_ini, m_fim);
    KxSetWaitSink(anterior);
    EXPECT_EQ(handle.Comissoes()->RecordCount(), 1);
    // Grava is never called, so COMISSAO stays empty.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM COMISSAO")), 0);
}

// A title number without "/" is instalment 1; two digits after the first "/"
// name it; anything else is 1.
TEST(ComissoesHandleRegras, ParcelaDoDocumento)
{
    // As worked examples, "123/10/1" reads 10 after the first "/", "123/AB" has no number there
    // and gives 1, and an empty document also gives 1.
    const std::vector<std::pair<const char*, int>> casos = {
        {"123/02", 2}, {"123/2", 2}, {"123", 1}, {"123/AB", 1}, {"123/10/1", 10}, {"", 1}};
    for (const auto& [documento, parcela] : casos)
        EXPECT_EQ(TComissoesHandle::ParcelaDoDocumento(QString::fromLatin1(documento)), parcela) << documento;
}

// A base day past the end of the month falls on the month's last day.
TEST(ComissoesHandleRegras, DiaBase31CaiNoUltimoDiaDoMes)
{
    // The base day falls in the month after the reference and is clamped to that month's length.
    // Day 31 after a mid-January reference gives February's 28, day 30 before a leap February
    // gives 29, and a December reference with day 10 moves into January of the next year.
    const std::vector<std::tuple<QDate, int, QDate>> casos = {
        {QDate(2026, 1, 15), 31, QDate(2026, 2, 28)}, {QDate(2028, 1, 31), 30, QDate(2028, 2, 29)},
        {QDate(2026, 3, 10), 31, QDate(2026, 4, 30)}, {QDate(2026, 12, 5), 10, QDate(2027, 1, 10)},
        {QDate(2026, 4, 1), 31, QDate(2026, 5, 31)},
    };
    for (const auto& [referencia, dia, esperado] : casos)
        EXPECT_EQ(TComissoesHandle::VencimentoDiaBase(referencia, dia), esperado)
            << referencia.toString(Qt::ISODate).toStdString() << " " << dia;
}

// A contract readjustment gives one commission its new rate and value on its
// base, writes the change log and reports old and new values.
TEST_F(ComissoesGeracaoTest, ReajusteDeComissaoRegistraEAvisa)
{
    // Commission 1 starts with a base of 1000, a rate of 5 and a value of 50.
    Executa(QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, FK_PRODUTO, REFERENCIA, DATACOBRANCA, "
                           "VALORCOBRANCA, VALORBASECOMISSAO, PERCCOMISSAO, VALORCOMISSAO, DATAGERACAO, HORAGERACAO, "
                           "PARCELA, FK_EMPRESA) VALUES (1, 200, 'P3', 'CTR.:9', '2026-03-10', 1000, 1000, 5, 50, "
                           "'2026-03-11', '10:00', 1, 1)"));
    TComissoesHandle handle(false);
    QStringList relatorio;
    // The new rate 6 on base 1000 gives 60. The value is multiplied by 100 and cast to an integer
    // so the check compares 6000 exactly.
    handle.ReajustaComissao(1, relatorio, 6);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(VALORCOMISSAO * 100 AS INTEGER) FROM COMISSAO")), 6000);
    // Exactly one change-log row is written for table Comissao with key 1.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE TABLENAME = 'Comissao' AND PK = '1'")), 1);
    // The report opens with a rule of 73 dashes, followed by the old and new rate, the seller and
    // product, and the old and new value.
    EXPECT_EQ(relatorio, (QStringList{QString(73, QLatin1Char('-')), QStringLiteral("Reajustando Comissão de 5, para 6"),
                                      QStringLiteral("Vend.: 200, Prod.:P3"), QStringLiteral("De R$:50"),
                                      QStringLiteral("Para R$:60")}));
    // The contract item's seller row is changed by key, the rate bound.
    EXPECT_EQ(TComissoesHandle::SqlAtualizaPercContrato(),
              QStringLiteral("UPDATE CONTRATOITEMVENDEDOR SET PERCCOMISSAO = :PERCCOMISSAO "
                             "WHERE PK_CONTRATOITEMVENDEDOR = :CHAVE"));
}
