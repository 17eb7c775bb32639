// The monthly closing by service-order hours: the minutes of a time entry as
// the closing steps them, the text shown for minutes, and the billing row an
// item's closing writes and replaces.
#include "contratofechamentodao.h"
#include "contratofechamentohandle.h"
#include "contratos_fixture.h"

#include <QSet>

using namespace contratostest;

namespace {

// Parses "dd/MM/yyyy HH:mm" text into a QDateTime. Text in any other shape gives an invalid
// QDateTime, which would quietly spoil the cases built from it.
QDateTime DH(const char* texto)
{
    return QDateTime::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Builds a service-order time sheet with fixed bands: normal 08:00 to 18:00, first band 18:00 to
// 22:00, and second band 22:00 to 06:00 across midnight. The third band is "-", so every case
// expects zero minutes in it. Lunch and allowance are left for the caller to set.
TQuadroOS Quadro(const char* inicio, const char* fim)
{
    TQuadroOS q;
    q.PeriodoNormal = QStringLiteral("0800-1800");
    q.PeriodoFaixa1 = QStringLiteral("1800-2200");
    q.PeriodoFaixa2 = QStringLiteral("2200-0600");
    q.PeriodoFaixa3 = QStringLiteral("-");
    q.Inicio = DH(inicio);
    q.Fim = DH(fim);
    return q;
}

// One row of the minutes table. Empty lunch or allowance text means none. The integers after the
// holiday flag are the expected minutes, in the order total, normal, weekend, band 1, band 2,
// lunch, allowance.
struct CasoMinutos {
    const char* nome;
    const char* inicio;
    const char* fim;
    const char* almocoIni;
    const char* almocoFim;
    const char* abono;
    bool feriado;
    int totais, normais, fds, faixa1, faixa2, almoco, abonoMin;
};

} // namespace

// Steps of 0.000695 day from the start; a step counts when it lies after the
// band's start and not after its end (08/01/2024 is a Monday).
TEST(ContratoFechamentoMinutos, TabelaDeLancamentos)
{
    // Lunch and allowance come off the class the entry falls in, and the total never changes. For
    // the Saturday allowance, 240 - 30 = 210 weekend minutes. For the holiday lunch, 240 - 30 =
    // 210. The holiday flag moves a weekday entry wholly into weekend time.
    const CasoMinutos casos[] = {
        // The step at 08:00:00 is not after the band's start: 239, not 240.
        {"manha de segunda", "08/01/2024 08:00", "08/01/2024 12:00", "", "", "", false, 240, 239, 0, 0, 0, 0, 0},
        {"sabado", "06/01/2024 08:00", "06/01/2024 12:00", "", "", "", false, 240, 0, 240, 0, 0, 0, 0},
        {"sabado com abono", "06/01/2024 08:00", "06/01/2024 12:00", "", "", "00:30", false, 240, 0, 210, 0, 0, 0, 30},
        {"domingo com almoco", "07/01/2024 08:00", "07/01/2024 17:00", "12:00", "13:00", "", false, 540, 0, 480, 0, 0,
         60, 0},
        // 539 minutes stepped from 08:00 to 17:00, the lunch subtracted once.
        {"almoco no horario normal", "08/01/2024 08:00", "08/01/2024 17:00", "12:00", "13:00", "", false, 540, 479, 0,
         0, 0, 60, 0},
        {"abono no horario normal", "08/01/2024 08:00", "08/01/2024 12:00", "", "", "01:00", false, 240, 179, 0, 0, 0,
         0, 60},
        {"entra na primeira faixa", "08/01/2024 17:00", "08/01/2024 20:00", "", "", "", false, 180, 60, 0, 120, 0, 0, 0},
        // The band from 22:00 to 06:00 counts 60 steps on each day.
        {"faixa sobre a meia-noite", "08/01/2024 23:00", "09/01/2024 01:00", "", "", "", false, 120, 0, 0, 0, 120, 0,
         0},
        {"feriado em dia util", "08/01/2024 08:00", "08/01/2024 12:00", "12:00", "12:30", "", true, 240, 0, 210, 0, 0,
         30, 0},
    };
    for (const CasoMinutos& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a fresh sheet, so lunch or allowance text from one row never
        // carries into the next.
        TQuadroOS q = Quadro(c.inicio, c.fim);
        q.AlmocoIni = QString::fromLatin1(c.almocoIni);
        q.AlmocoFim = QString::fromLatin1(c.almocoFim);
        q.Abono = QString::fromLatin1(c.abono);
        // The holiday flag is passed in directly here. In the database test below it comes from
        // the municipality's holiday table.
        const TMinutosOS r = TContratoFechamentoHandle::CalculaMinutos(q, c.feriado);
        EXPECT_EQ(int(r.Totais), c.totais);
        EXPECT_EQ(int(r.Normais), c.normais);
        EXPECT_EQ(int(r.FDS), c.fds);
        EXPECT_EQ(int(r.Faixa1), c.faixa1);
        EXPECT_EQ(int(r.Faixa2), c.faixa2);
        EXPECT_EQ(int(r.Faixa3), 0);
        EXPECT_EQ(int(r.Almoco), c.almoco);
        EXPECT_EQ(int(r.Abono), c.abonoMin);
    }
}

// The arguments are the band's start and end, then the entry's end, then its start. This order
// matches DiferencaMinutos below.
TEST(ContratoFechamentoMinutos, FaixaSobreAMeiaNoiteNoMesmoDiaVaiAteOFimDoDia)
{
    // Same day: the band runs from its start to 23:59:59 only.
    EXPECT_EQ(TContratoFechamentoHandle::ContaMinutosFaixa(QStringLiteral("2200"), QStringLiteral("0600"),
                                                           DH("09/01/2024 05:00"), DH("09/01/2024 02:00")),
              0);
    // An entry from 22:30 to 23:30 counts all 60 minutes. An entry from 02:00 to 05:00 on one date
    // counts none, because only the part of the band from 22:00 on that date is used.
    EXPECT_EQ(TContratoFechamentoHandle::ContaMinutosFaixa(QStringLiteral("2200"), QStringLiteral("0600"),
                                                           DH("08/01/2024 23:30"), DH("08/01/2024 22:30")),
              60);
}

TEST(ContratoFechamentoMinutos, DiferencaEmMinutos)
{
    // The later time comes first and the result is positive minutes. Across midnight, 23:00 to
    // 01:00 gives 120.
    EXPECT_DOUBLE_EQ(TContratoFechamentoHandle::DiferencaMinutos(DH("08/01/2024 12:00"), DH("08/01/2024 08:00")), 240);
    EXPECT_DOUBLE_EQ(TContratoFechamentoHandle::DiferencaMinutos(DH("09/01/2024 01:00"), DH("08/01/2024 23:00")), 120);
}

TEST(ContratoFechamentoMinutos, FormataHoras)
{
    // Minutes shown as four digits, HHMM, with leading zeros. For example, 615 = 10 h 15 min gives
    // "1015". The table pins that 1440 minutes shows as "2400" while 1500 minutes (25 hours) shows
    // as "0100".
    const struct {
        int minutos;
        const char* texto;
    } casos[] = {{90, "0130"}, {1500, "0100"}, {0, "0000"}, {59, "0059"}, {6, "0006"},
                 {60, "0100"}, {1440, "2400"}, {239, "0359"}, {615, "1015"}};
    for (const auto& c : casos)
        EXPECT_EQ(TContratoFechamentoHandle::FormataHoras(c.minutos), QString::fromLatin1(c.texto)) << c.minutos;
}

// With MesesContrato 12 the item is billed as annual. Only the entries whose pk_osti is in the
// given set are summed, so the 600-minute entry 3 adds nothing.
TEST(ContratoFechamentoSoma, ItemAnualPonderaAsHorasExtras)
{
    TItemFechamento item;
    item.MesesContrato = 12;
    item.Qtde = TKxDecimal::FromInt(1);
    item.PercFDS = TKxDecimal::FromInt(100);
    item.VlrUnit = TKxDecimal::FromInt(100);
    QVector<TLancamentoOS> os(3);
    os[0].pk_osti = 1;
    os[0].HorasNormais = 60;
    os[1].pk_osti = 2;
    os[1].HorasNormais = 60;
    os[2].pk_osti = 3;
    os[2].HorasNormais = 600;  // not selected
    TResultadoFechamento r;
    // The two selected entries of 60 minutes make 2 hours. At a unit value of 100 this charges
    // 200, even though Qtde is only 1.
    TContratoFechamentoHandle::SomaFaturamento({1, 2}, os, item, r);
    EXPECT_EQ(r.HorasNormais, TKxDecimal::FromInt(2));
    // Annual items never bill additional hours.
    EXPECT_TRUE(r.HorasAdic.IsZero());
    EXPECT_EQ(r.ValorCobrado, TKxDecimal::FromInt(200));

    // 30 weekend minutes at 100% weigh as one hour.
    os[0].HorasFDS = 30;
    // The result object is reused, and the second call gives 3 hours, not 2 + 3. Each call
    // replaces the earlier figures instead of adding to them. The weekend minutes, 30 × (1 + 100%)
    // = 60, are folded into normal hours, so HorasFDS stays zero.
    TContratoFechamentoHandle::SomaFaturamento({1, 2}, os, item, r);
    EXPECT_EQ(r.HorasNormais, TKxDecimal::FromInt(3));
    EXPECT_TRUE(r.HorasFDS.IsZero());
}

// A monthly item with 10 hours contracted, of which 8 are already used by earlier billed closings.
TEST(ContratoFechamentoSoma, ItemMensalCobraAsHorasAlemDoContratado)
{
    TItemFechamento item;
    item.MesesContrato = 1;
    item.Qtde = TKxDecimal::FromInt(10);
    item.QtdeAcumulada = TKxDecimal::FromInt(8);
    item.VlrUnit = TKxDecimal::FromInt(100);
    item.VlrAdic = TKxDecimal::FromInt(150);
    item.VlrFDS = TKxDecimal::FromInt(200);
    item.VlrFaixa1 = TKxDecimal(1333, 1);  // 133.3
    QVector<TLancamentoOS> os(1);
    os[0].pk_osti = 7;
    os[0].HorasNormais = 240;
    os[0].HorasFDS = 90;
    os[0].HorasFaixa1 = 20;
    TResultadoFechamento r;
    // 240 normal minutes make 4 hours, and 8 + 4 - 10 = 2 hours fall beyond the contract. Weekend
    // is 90 min = 1.5 h, and band 1 is 20 min = 0.3333 h, kept to four places.
    TContratoFechamentoHandle::SomaFaturamento({7}, os, item, r);
    EXPECT_EQ(r.HorasNormais, TKxDecimal::FromInt(4));
    EXPECT_EQ(r.HorasAdic, TKxDecimal::FromInt(2));
    EXPECT_EQ(r.HorasFDS, TKxDecimal(15, 1));
    EXPECT_EQ(r.HorasFaixa1, TKxDecimal(3333, 4));
    // The 4 normal hours are charged in full at 100. The 2 extra hours are charged again, on top,
    // at VlrAdic 150. Weekend costs 1.5 × 200 = 300.
    EXPECT_EQ(r.TotalNormais, TKxDecimal::FromInt(400));
    EXPECT_EQ(r.TotalAdic, TKxDecimal::FromInt(300));
    EXPECT_EQ(r.TotalFDS, TKxDecimal::FromInt(300));
    // 0.3333 h x 133.30 = 44.42889, to the cent.
    EXPECT_EQ(r.TotalFaixa1, TKxDecimal(4443, 2));
    // 400 + 300 + 300 + 44.43 = 1044.43. The charged value is the sum of the rounded totals.
    EXPECT_EQ(r.ValorCobrado, TKxDecimal(104443, 2));
}

namespace {

// Runs on a real database. There is one active contract (status 8) of client 100, with time-sheet
// 1, a billing address in municipality 1, and a holiday on 25/01/2024 in that municipality. Its
// single item has quantity 10, price 100 and due day 10.
class ContratoFechamentoTest : public ContratosTest {
protected:
    void SetUp() override
    {
        ContratosTest::SetUp();
        // FATURAMENTO '1' marks address 500 as the client's billing address. Its municipality
        // decides which holidays count.
        m_db.Execute({
            "INSERT INTO QUADROHORARIO (PK_QUADROHORARIO, DESCRICAO, HORAINICIO, HORAFIM, PERCFDS, DE1, ATE1, PERC1, "
            "DE2, ATE2, PERC2) VALUES (1, 'COMERCIAL', '0800', '1800', 100, '1800', '2200', 50, '2200', '0600', 100)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, FATURAMENTO) "
            "VALUES (500, 100, 1, '1', '1')",
            "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (1, 1, '2024-01-25', "
            "'ANIVERSÁRIO DA CIDADE')",
        });
        m_contrato = NovoContrato(100, QStringLiteral("H-1"));
        // Billing period 5 is read back as MesesContrato 1, which is checked in
        // ConsultaSoOsContratosAtivosDaEmpresa. So the item is closed as monthly, with 10
        // contracted hours.
        m_db.Execute({
            QStringLiteral("UPDATE CONTRATO SET FK_QUADROHORARIO = 1, FK_CONTRATOSTATUS = 8 WHERE PK_CONTRATO = %1")
                .arg(m_contrato),
            QStringLiteral("UPDATE CONTRATOITEM SET FK_PERIODOCOBRANCA = 5, QUANTIDADE = 10, PRECOUNITARIO = 100, "
                           "PRECOCUSTO = 150, DIAVENCIMENTOFATURA = 10 WHERE FK_CONTRATO = %1")
                .arg(m_contrato),
        });
        // The contract has exactly one item here, so the single-value query gives its key.
        m_item = Texto(QStringLiteral("SELECT PK_CONTRATOITEM FROM CONTRATOITEM WHERE FK_CONTRATO = %1")
                           .arg(m_contrato))
                     .toLongLong();
    }

    // Inserts a time entry with start and end only, so its hour columns are null until
    // CalculaHorasOS fills them. A contract of 0 means the fixture's contract.
    void Lancamento(qint64 pk, const char* inicio, const char* fim, qint64 contrato = 0)
    {
        m_db.Execute({QStringLiteral("INSERT INTO OSTI (PK_OSTI, FK_CONTRATO, DTHORAINICIO, DTHORAFIM) "
                                     "VALUES (%1, %2, '%3', '%4')")
                          .arg(pk)
                          .arg(contrato ? contrato : m_contrato)
                          .arg(QString::fromLatin1(inicio), QString::fromLatin1(fim))});
    }

    // Loads the fixture's item as the January 2024 closing query returns it, including
    // QtdeAcumulada. If the item is missing, the test fails and a default item is returned.
    TItemFechamento Item()
    {
        TContratoFechamentoHandle handle;
        TFiltroFechamento filtro;
        filtro.DataInicial = D("01/01/2024");
        filtro.DataFim = D("31/01/2024");
        const QVector<TItemFechamento> itens = handle.ItensDosContratos(filtro);
        for (const TItemFechamento& i : itens)
            if (i.pk_contratoitem == m_item)
                return i;
        ADD_FAILURE() << "item fora da consulta";
        return {};
    }

    qint64 m_contrato = 0;
    qint64 m_item = 0;
};

} // namespace

TEST_F(ContratoFechamentoTest, CalculaEGravaOsMinutosDoLancamento)
{
    Lancamento(1, "2024-01-08 08:00:00", "2024-01-08 17:00:00");
    m_db.Execute({"UPDATE OSTI SET ALMOCOINI = '12:00', ALMOCOFIM = '13:00' WHERE PK_OSTI = 1"});
    // A holiday of the company's municipality counts as weekend time.
    Lancamento(2, "2024-01-25 08:00:00", "2024-01-25 12:00:00");
    Lancamento(3, "2024-01-09 23:00:00", "2024-01-10 01:00:00");

    TContratoFechamentoHandle handle;
    // Each entry is computed and written separately, and each returns true when its minutes were
    // written.
    for (qint64 os : {1, 2, 3})
        EXPECT_TRUE(handle.CalculaHorasOS(os));
    // Texto joins columns with spaces and rows with "|". Entry 1 matches the table case with
    // lunch: 479 normal minutes and 60 lunch. Entry 3 puts 120 minutes in band 2 across midnight.
    EXPECT_EQ(Texto("SELECT HORASTOTAIS, HORASNORMAIS, HORASFDS, HORASFAIXA1, HORASFAIXA2, HORASFAIXA3, HORASALMOCO, "
                    "HORASJANTAR, HORASABONO FROM OSTI ORDER BY PK_OSTI"),
              QStringLiteral("540 479 0 0 0 0 60 0 0|240 0 240 0 0 0 0 0 0|120 0 0 0 120 0 0 0 0"));
}

TEST_F(ContratoFechamentoTest, LancamentoSemEnderecoDeFaturamentoFicaDeFora)
{
    m_db.Execute({"UPDATE ALLENDCLIFOR SET FATURAMENTO = '0' WHERE PK_ENDCLIFOR = 500"});
    Lancamento(1, "2024-01-08 08:00:00", "2024-01-08 12:00:00");
    TContratoFechamentoHandle handle;
    // Without a billing address the entry is not computed: the call returns false and HORASTOTAIS
    // stays null, which COALESCE shows as -1.
    EXPECT_FALSE(handle.CalculaHorasOS(1));
    EXPECT_EQ(Texto("SELECT COALESCE(HORASTOTAIS, -1) FROM OSTI"), QStringLiteral("-1"));
}

TEST_F(ContratoFechamentoTest, ConsultaSoOsContratosAtivosDaEmpresa)
{
    const qint64 outro = NovoContrato(101, QStringLiteral("H-2"));
    // Contract H-2 of client 101 is set to status 3, so the January query leaves it out and
    // returns only the fixture's status-8 item.
    Status(outro, 3);
    TContratoFechamentoHandle handle;
    TFiltroFechamento filtro;
    filtro.DataInicial = D("01/01/2024");
    filtro.DataFim = D("31/01/2024");
    const QVector<TItemFechamento> itens = handle.ItensDosContratos(filtro);
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0].pk_contratoitem, m_item);
    // For a unit price of 100, the weekend and band-1 values come back as 200 and 150.
    EXPECT_EQ(itens[0].VlrFDS, TKxDecimal::FromInt(200));
    EXPECT_EQ(itens[0].VlrFaixa1, TKxDecimal::FromInt(150));
    EXPECT_EQ(itens[0].MesesContrato, 1);
    // Client 101 has no item in the query, so filtering on it gives an empty list.
    filtro.fk_clifor = 101;
    EXPECT_TRUE(handle.ItensDosContratos(filtro).isEmpty());
}

TEST_F(ContratoFechamentoTest, SegundoFechamentoSubstituiOPrimeiro)
{
    Lancamento(1, "2024-01-08 08:00:00", "2024-01-08 12:00:00");
    Lancamento(2, "2024-01-09 08:00:00", "2024-01-09 18:00:00");
    // An entry of the period outside the dates and one not finished are never read.
    Lancamento(3, "2024-02-01 08:00:00", "2024-02-01 12:00:00");
    // Entry 4 has no end time, so it is not finished.
    m_db.Execute({QStringLiteral("INSERT INTO OSTI (PK_OSTI, FK_CONTRATO, DTHORAINICIO) VALUES (4, %1, "
                                 "'2024-01-10 08:00:00')")
                      .arg(m_contrato)});
    TContratoFechamentoHandle handle;
    handle.CalculaHorasOS(1);
    handle.CalculaHorasOS(2);
    // Only entries 1 and 2 are read. They hold 239 and 599 normal minutes, the table's stepping
    // applied to 4 h and 10 h.
    const QVector<TLancamentoOS> os = handle.LancamentosDoContrato(m_contrato, D("01/01/2024"), D("31/01/2024"));
    ASSERT_EQ(os.size(), 2);
    EXPECT_EQ(os[0].HorasNormais, 239);
    EXPECT_EQ(os[1].HorasNormais, 599);

    const TItemFechamento item = Item();
    TResultadoFechamento primeiro;
    // Closing with entry 1 only: 239 min = 3.9833 h, times 100 gives 398.33. This is under the 10
    // contracted hours, so there is no extra charge.
    handle.GeraFaturamento({1}, os, item, primeiro);
    // No billed row yet: the due day in the month of the last entry, one month on.
    EXPECT_EQ(primeiro.DataCobranca, D("10/02/2024"));
    EXPECT_EQ(Texto("SELECT C.VALORCOBRADO, A.HORASNORMAIS, A.TOTALNORMAIS FROM CONTRATOITEMCOBRANCA C "
                    "JOIN CONTRATOITEMAPURACAO A ON A.FK_CONTRATOITEMCOBRANCA = C.PK_CONTRATOITEMCOBRANCA"),
              QStringLiteral("398.33 3.9833 398.33"));

    // The second closing of the same item and period drops the first closing's row and detail, and
    // writes new ones.
    TResultadoFechamento segundo;
    handle.GeraFaturamento({1, 2}, os, item, segundo);
    // The replacement gets a new key instead of reusing the old one.
    EXPECT_NE(segundo.pk_CONTRATOITEMCOBRANCA, primeiro.pk_CONTRATOITEMCOBRANCA);
    // 239 and 599 minutes: 3.9833 + 9.9833 hours (each entry to four places),
    // 3.9666 beyond the 10 contracted.
    EXPECT_EQ(Texto("SELECT C.PK_CONTRATOITEMCOBRANCA, C.ATIVO, C.FK_ITEMPEDIDONOTA, A.HORASNORMAIS, A.HORASADIC, "
                    "A.TOTALNORMAIS, A.TOTALADIC, C.VALORCOBRADO FROM CONTRATOITEMCOBRANCA C "
                    "JOIN CONTRATOITEMAPURACAO A ON A.FK_CONTRATOITEMCOBRANCA = C.PK_CONTRATOITEMCOBRANCA"),
              QStringLiteral("%1 1 0 13.9666 3.9666 1396.66 594.99 1991.65").arg(segundo.pk_CONTRATOITEMCOBRANCA));
    // Only one detail row remains, so the first closing's detail went with its billing row. The
    // 594.99 is 3.9666 × 150.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMAPURACAO"), QStringLiteral("1"));
}

// A billing row that already has an invoice item (FK_ITEMPEDIDONOTA 77) counts as billed. Its 8
// hours feed QtdeAcumulada, and its date sets the next due date.
TEST_F(ContratoFechamentoTest, FechamentoFaturadoContaNoAcumuladoEDaADataSeguinte)
{
    m_db.Execute({
        QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, "
                       "VALORCOBRADO, FK_ITEMPEDIDONOTA) VALUES (-5, %1, '2024-01-15', 800, 77)")
            .arg(m_item),
        "INSERT INTO CONTRATOITEMAPURACAO (PK_CONTRATOITEMAPURACAO, FK_CONTRATOITEMCOBRANCA, HORASNORMAIS) "
        "VALUES (-5, -5, 8)",
    });
    Lancamento(1, "2024-01-20 08:00:00", "2024-01-20 12:00:00");  // a Saturday
    // Normal minutes are set directly and CalculaHorasOS is not called. So the Saturday date does
    // not move them into weekend time.
    m_db.Execute({"UPDATE OSTI SET HORASNORMAIS = 240 WHERE PK_OSTI = 1"});
    const TItemFechamento item = Item();
    EXPECT_EQ(item.QtdeAcumulada, TKxDecimal::FromInt(8));
    TContratoFechamentoHandle handle;
    TResultadoFechamento r;
    handle.GeraFaturamento({1}, handle.LancamentosDoContrato(m_contrato, D("01/01/2024"), D("31/01/2024")), item, r);
    // 8 accumulated + 4 new - 10 contracted = 2 extra hours.
    EXPECT_EQ(r.HorasAdic, TKxDecimal::FromInt(2));
    // One month after the billed row's 15/01/2024. In this case the item's due day of 10 is not
    // used.
    EXPECT_EQ(r.DataCobranca, D("15/02/2024"));
    // The billed closing is kept.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA"), QStringLiteral("2"));
}

// The failing closing must leave the first closing in place even though its own billing row was
// already written.
TEST_F(ContratoFechamentoTest, FalhaDepoisDaExclusaoMantemOFechamentoAnterior)
{
    Lancamento(1, "2024-01-08 08:00:00", "2024-01-08 12:00:00");
    TContratoFechamentoHandle handle;
    handle.CalculaHorasOS(1);
    QVector<TLancamentoOS> os = handle.LancamentosDoContrato(m_contrato, D("01/01/2024"), D("31/01/2024"));
    const TItemFechamento item = Item();
    TResultadoFechamento primeiro;
    handle.GeraFaturamento({1}, os, item, primeiro);

    // The detail of the next closing is refused after its billing row went in.
    m_db.Execute({"ALTER TABLE CONTRATOITEMAPURACAO ADD CONSTRAINT CK_TESTE_HORAS CHECK (HORASNORMAIS < 100)"});
    // 12000 minutes = 200 hours, which breaks the test's CHECK (HORASNORMAIS < 100) when the
    // detail row is inserted.
    os[0].HorasNormais = 6000 * 2;
    TResultadoFechamento segundo;
    // The error reaches the caller as an exception, and the connection is left with no open
    // transaction.
    EXPECT_NE(MensagemDe([&] { handle.GeraFaturamento({1}, os, item, segundo); }), QStringLiteral("<no exception>"));
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    // The first closing's row and its 3.9833-hour detail are still the only ones. Removing the old
    // row and writing the new one are undone together.
    EXPECT_EQ(Texto("SELECT C.PK_CONTRATOITEMCOBRANCA, A.HORASNORMAIS FROM CONTRATOITEMCOBRANCA C "
                    "JOIN CONTRATOITEMAPURACAO A ON A.FK_CONTRATOITEMCOBRANCA = C.PK_CONTRATOITEMCOBRANCA"),
              QStringLiteral("%1 3.9833").arg(primeiro.pk_CONTRATOITEMCOBRANCA));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA"), QStringLiteral("1"));
}
