// The cash-flow engine over small fixtures: which titles and movements feed
// a run, and what each presentation makes of them.
#include "fluxo_fixture.h"

#include "kxmessagesink.h"
#include "kxwaitsink.h"

#include <gtest/gtest.h>

namespace {

using namespace fluxotest;

// --- kind A

struct CasoConsumo {
    // Label passed to SCOPED_TRACE, so a failed expectation names the case it came from.
    const char* nome;
    // Date of the receipt movement; the cases put it before, on and after the title's forecast
    // day, Dia(10).
    QDate recebimento;
    // Amount of the receipt, used both as the movement's value and as its single apportionment
    // row.
    const char* valor;
    const char* aReceber;  // ValorReceber of the forecast row; "" when the row is gone
};

// A receivable of 100 due on day 10 meets a receipt of the same document. A receipt on or before
// that day lowers the forecast row (30 leaves 70.00, 150 removes the row). A receipt after it
// leaves the forecast at 100.00.
TEST_F(FluxoTest, AnaliticoReceiptConsumesTheForecastOnOrBeforeIt)
{
    const CasoConsumo casos[] = {
        {"partial receipt before", Dia(8), "30", "70.00"},
        {"larger receipt before", Dia(8), "150", ""},
        {"receipt on the forecast day", Dia(10), "30", "70.00"},
        {"receipt after the forecast", Dia(12), "30", "100.00"},
    };
    // Key shared by this case's title, settlement and movement; it grows by one per case so no two
    // cases reuse a key.
    int chave = 1;
    for (const CasoConsumo& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears every table the previous case wrote to, so only this case's title, settlement and
        // movement feed the run.
        Exec("DELETE FROM FINMOVCTACORR");
        Exec("DELETE FROM FINCRECDOCBAIXALINK");
        Exec("DELETE FROM FINCRECDOCBAIXA");
        Exec("DELETE FROM FINCRECAPROPRATEIO");
        Exec("DELETE FROM FINCREC");
        Receber({chave, Cliente, ContaBB, "NF1", Dia(10), "100", {{Vendas, "100"}}});
        // Settles the title under the same key; the movement below carries origin 50 and that key,
        // which is what ties the receipt to the forecast.
        BaixaReceber(chave, chave);
        Movimento({chave, ContaBB, caso.recebimento, "C", caso.valor, {{Vendas, caso.valor}}, 50, chave, "NF1"});
        auto motor = Motor("A");
        motor->GeraFluxo();
        TKxDataSet* ds = motor->qFluxoAnalitico;
        // Rows are found by the pair of date and document, so the forecast row (day 10) and the
        // receipt row can be checked apart.
        const bool achou = ds->Locate("Data;Documento", QVariantList{Dia(10), "NF1"});
        if (QString::fromLatin1(caso.aReceber).isEmpty()) {
            EXPECT_FALSE(achou) << "a forecast consumed to zero leaves no row";
        } else {
            ASSERT_TRUE(achou);
            EXPECT_EQ(Valor(ds, "ValorReceber"), caso.aReceber);
        }
        // The receipt always keeps its own row on its own date, whatever happened to the forecast.
        ASSERT_TRUE(ds->Locate("Data;Documento", QVariantList{caso.recebimento, "NF1"}));
        // The expected text is the case value at two decimals, e.g. "30" gives 30.0 and then
        // "30.00".
        EXPECT_EQ(Valor(ds, "ValorRecebido"), TKxDecimal::FromDouble(QString(caso.valor).toDouble(), 2).ToString());
        // The party's name is carried onto the receipt row as well.
        EXPECT_EQ(ds->FieldByName("Nome")->AsString(), "CLIENTE UM");
        ++chave;
    }
}

// Two receivables (40 and 60) and one payable (25) with the same day and document fold into a
// single row: ValorReceber 100.00 and ValorPagar 25.00.
TEST_F(FluxoTest, AnaliticoTwoTitlesOfOneDayAndDocumentAddTheirParcels)
{
    Receber({1, Cliente, ContaBB, "NF5", Dia(10), "40", {{Vendas, "40"}}});
    Receber({2, Cliente, ContaBB, "NF5", Dia(10), "60", {{Vendas, "60"}}});
    Pagar({3, Fornecedor, ContaBB, "NF5", Dia(10), "25", {{Compras, "25"}}});
    auto motor = Motor("A");
    motor->GeraFluxo();
    TKxDataSet* ds = motor->qFluxoAnalitico;
    EXPECT_EQ(ds->RecordCount(), 1);
    ASSERT_TRUE(ds->Locate("Data;Documento", QVariantList{Dia(10), "NF5"}));
    EXPECT_EQ(Valor(ds, "ValorReceber"), "100.00");
    EXPECT_EQ(Valor(ds, "ValorPagar"), "25.00");
}

// Start balance 500.00, a debit movement of 30 on day 5 and a receivable of 100 on day 10. The
// final balance is 470.00 without forecasts and 570.00 with them.
TEST_F(FluxoTest, AnaliticoBalanceMovesByForecastsOnlyWhenAsked)
{
    Receber({1, Cliente, ContaBB, "NF1", Dia(10), "100", {{Vendas, "100"}}});
    Movimento({1, ContaBB, Dia(5), "D", "30", {{Compras, "30"}}, 1000, 0, "CH1"});
    for (bool incide : {false, true}) {
        SCOPED_TRACE(incide);
        auto motor = Motor("A");
        // Scale 2, so 50000 stands for 500.00.
        motor->SaldoInicial = TKxDecimal(50000, 2);
        motor->IncideTitulosPrevisao = incide;
        motor->GeraFluxo();
        // 500 - 30 = 470; adding the forecast 100 gives 570.
        EXPECT_EQ(Texto(motor->SaldoFinal), incide ? "570.00" : "470.00");
        TKxDataSet* ds = motor->qFluxoAnalitico;
        // The first row is the day-5 movement, so its running balance is 470.00 in both runs.
        ds->First();
        EXPECT_EQ(ds->FieldByName("Data")->AsDate(), Dia(5));
        EXPECT_EQ(Valor(ds, "SaldoTotal"), "470.00");
        // With no payables, the payable total and the period balance stay zero in both runs.
        EXPECT_EQ(motor->TotalPagar.IsZero() && motor->SaldoPeriodo.IsZero(), true);
    }
}

// With no titles or movements, each kind ends on its own start value. A, S, SG and SD end on
// SaldoInicial (100), SB and AM on SaldoAnterior (10), and DL on both added (110).
TEST_F(FluxoTest, EmptyPeriodEndsOnTheStartBalanceOfEachKind)
{
    // Pairs a presentation kind with the text its final balance must show.
    struct Caso {
        const char* tipo;
        const char* final;
    };
    // SaldoInicial 100, SaldoAnterior 10.
    const Caso casos[] = {{"A", "100.00"}, {"S", "100.00"}, {"SG", "100.00"}, {"SB", "10.00"},
                          {"SD", "100.00"}, {"AM", "10.00"}, {"DL", "110.00"}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        auto motor = Motor(caso.tipo);
        motor->SaldoInicial = TKxDecimal(100, 0);
        motor->SaldoAnterior = TKxDecimal(10, 0);
        motor->PercInadimplencia = TKxDecimal(10, 0);
        motor->GeraFluxo();
        EXPECT_EQ(Texto(motor->SaldoFinal), caso.final);
    }
}

// OrigensFixas depends on the three source flags. Titles plus account movements without fixed
// entries give "0,40", fixed entries alone give "40", and fixed entries with either other source
// give "0".
TEST_F(FluxoTest, FixedOriginsFollowTheSources)
{
    struct Caso {
        bool pagarReceber, contaCorrente, fixos;
        const char* origens;
    };
    const Caso casos[] = {{true, true, false, "0,40"}, {false, false, true, "40"}, {true, false, true, "0"},
                          {false, true, true, "0"}};
    for (const Caso& caso : casos) {
        auto motor = Motor("A");
        motor->ConsideraPagarReceber = caso.pagarReceber;
        motor->ConsideraContaCorrente = caso.contaCorrente;
        motor->ConsideraLanctosFixos = caso.fixos;
        motor->GeraFluxo();
        EXPECT_EQ(motor->OrigensFixas, caso.origens);
    }
}

// --- sources

TEST_F(FluxoTest, TitleSelectionLeavesOutCancelledAndSettledInThePeriod)
{
    // An open title with no settlement: kept.
    Receber({1, Cliente, ContaBB, "ABERTO", Dia(10), "10", {{Vendas, "10"}}});
    // Same title with a different status value in the later field: left out.
    Receber({2, Cliente, ContaBB, "CANCEL", Dia(10), "20", {{Vendas, "20"}}, 0, 3});
    // Settled on day 20, inside the period: left out.
    Receber({3, Cliente, ContaBB, "LIQDENTRO", Dia(10), "30", {{Vendas, "30"}}, 0, 1, Dia(20)});
    // Settled on 2 April, after the period: still forecast, so kept.
    Receber({4, Cliente, ContaBB, "LIQDEPOIS", Dia(10), "40", {{Vendas, "40"}}, 0, 1, QDate(2025, 4, 2)});
    // Account 900 is not among the selected accounts: left out.
    Receber({5, Cliente, 900, "OUTRACONTA", Dia(10), "50", {{Vendas, "50"}}});
    // Due on 1 April, outside the period: left out.
    Receber({6, Cliente, ContaBB, "FORA", QDate(2025, 4, 1), "60", {{Vendas, "60"}}});
    auto motor = Motor("A");
    motor->GeraFluxo();
    QStringList documentos;
    TKxDataSet* ds = motor->qFluxoAnalitico;
    for (ds->First(); !ds->Eof(); ds->Next())
        documentos << ds->FieldByName("Documento")->AsString();
    // Only the open title and the one settled after the period survive.
    EXPECT_EQ(documentos, (QStringList{"ABERTO", "LIQDEPOIS"}));
}

TEST_F(FluxoTest, FixedEntriesAndPartyMarks)
{
    // Hand-entered titles of a marked and an unmarked party, and one made by a fixed revenue.
    Receber({1, ReceitaFixa, ContaBB, "MANUAL-R", Dia(10), "10", {{Vendas, "10"}}, 0});
    // Hand-entered title (origin 0) of an unmarked party.
    Receber({2, Cliente, ContaBB, "MANUAL", Dia(10), "20", {{Vendas, "20"}}, 0});
    // Origin 40 marks the title made by a fixed revenue.
    Receber({3, ReceitaFixa, ContaBB, "FIXO", Dia(10), "30", {{Vendas, "30"}}, 40});
    Receber({4, Cliente, ContaBB, "PEDIDO", Dia(10), "40", {{Vendas, "40"}}, 10});
    // The receipt of the fixed title, by the marked party, and one of an ordinary title.
    BaixaReceber(3, 3);
    // Settles title 4 so movement 12 can name it as its key.
    BaixaReceber(4, 4);
    // Settlement (origin 50, key 3) of the fixed title, made under the marked party.
    Movimento({11, ContaBB, Dia(5), "C", "5", {{Vendas, "5"}}, 50, 3, "RFIXO", ReceitaFixa});
    Movimento({12, ContaBB, Dia(5), "C", "6", {{Vendas, "6"}}, 50, 4, "RPEDIDO", Cliente});
    // An account movement of origin 1000 with no key.
    Movimento({13, ContaBB, Dia(5), "C", "7", {{Vendas, "7"}}, 1000, 0, "AVULSO"});
    // A movement whose origin is neither a title settlement nor an account movement, pointing at a
    // key no title has.
    Movimento({14, ContaBB, Dia(5), "C", "8", {{Vendas, "8"}}, 80, 99, "OUTRAORIGEM"});

    struct Caso {
        const char* nome;
        bool pagarReceber, contaCorrente, fixos;
        QStringList documentos;
    };
    // In each expected list the day-5 movements come before the day-10 titles. MANUAL-R appears
    // only when fixed entries are on, and OUTRAORIGEM and AVULSO only when account movements are
    // on.
    const Caso casos[] = {
        {"only fixed entries", false, false, true, {"RFIXO", "FIXO"}},
        {"fixed entries off", true, true, false, {"AVULSO", "OUTRAORIGEM", "RFIXO", "RPEDIDO", "MANUAL", "PEDIDO"}},
        // Without the accounts' own movements, only settlements of fixed entries by marked parties pass.
        {"titles and fixed entries", true, false, true, {"RFIXO", "FIXO", "MANUAL", "MANUAL-R", "PEDIDO"}},
        // Settlements of titles (origin 50/60 with a key) and no fixed entries.
        {"titles and their settlements", true, false, false, {"RPEDIDO", "MANUAL", "PEDIDO"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto motor = Motor("A");
        motor->ConsideraPagarReceber = caso.pagarReceber;
        motor->ConsideraContaCorrente = caso.contaCorrente;
        motor->ConsideraLanctosFixos = caso.fixos;
        motor->GeraFluxo();
        QStringList documentos;
        TKxDataSet* ds = motor->qFluxoAnalitico;
        for (ds->First(); !ds->Eof(); ds->Next())
            documentos << ds->FieldByName("Documento")->AsString();
        EXPECT_EQ(documentos, caso.documentos);
    }
}

// Situation "2" keeps only the movement marked 2. With titles and fixed entries both off, the
// receivable NF1 adds nothing, so one row remains.
TEST_F(FluxoTest, OnlyReconciledLoadsNoTitlesWithoutFixedEntries)
{
    Receber({1, Cliente, ContaBB, "NF1", Dia(10), "100", {{Vendas, "100"}}});
    Movimento({1, ContaBB, Dia(5), "C", "10", {{Vendas, "10"}}, 1000, 0, "ABERTO", 0, 1});
    Movimento({2, ContaBB, Dia(6), "C", "20", {{Vendas, "20"}}, 1000, 0, "CONCIL", 0, 2});
    auto motor = Motor("A");
    motor->SituacoesMovCtaCorr = "2";
    motor->ConsideraPagarReceber = false;
    motor->ConsideraLanctosFixos = false;
    motor->GeraFluxo();
    EXPECT_EQ(motor->qFluxoAnalitico->RecordCount(), 1);
    motor->qFluxoAnalitico->First();
    EXPECT_EQ(motor->qFluxoAnalitico->FieldByName("Documento")->AsString(), "CONCIL");
}

// A zero filter means "any". Appropriation Vendas keeps the Vendas title and the Vendas movement.
// Cost centre 6 keeps the two rows with centre 6. Both filters together keep only the movement,
// which alone matches both.
TEST_F(FluxoTest, AppropriationAndCostCentreFilters)
{
    Receber({1, Cliente, ContaBB, "V-LOJA", Dia(10), "10", {{Vendas, "10", 5}}});
    Receber({2, Cliente, ContaBB, "S-FAB", Dia(10), "20", {{Servicos, "20", 6}}});
    Movimento({1, ContaBB, Dia(5), "C", "30", {{Vendas, "30", 6}}, 1000, 0, "MV-FAB"});
    struct Caso {
        int aprop, centro;
        QStringList documentos;
    };
    const Caso casos[] = {{Vendas, 0, {"MV-FAB", "V-LOJA"}}, {0, 6, {"MV-FAB", "S-FAB"}}, {Vendas, 6, {"MV-FAB"}}};
    for (const Caso& caso : casos) {
        auto motor = Motor("A");
        motor->FiltroApropFinan = caso.aprop;
        motor->FiltroCentroCusto = caso.centro;
        motor->GeraFluxo();
        QStringList documentos;
        TKxDataSet* ds = motor->qFluxoAnalitico;
        for (ds->First(); !ds->Eof(); ds->Next())
            documentos << ds->FieldByName("Documento")->AsString();
        EXPECT_EQ(documentos, caso.documentos) << caso.aprop << "/" << caso.centro;
    }
}

// A title or movement stands for the appropriation of its first apportionment
// row and the cost centre of the first row that has one.
TEST_F(FluxoTest, FirstApportionmentRowsGiveAppropriationAndCostCentre)
{
    // Rows: Servicos with no centre, Vendas with centre 7, Compras with centre 8. The title stands
    // for Servicos and centre 7.
    Receber({1, Cliente, ContaBB, "T-1", Dia(10), "10", {{Servicos, "5"}, {Vendas, "3", 7}, {Compras, "2", 8}}});
    // Rows: Compras with no centre, Vendas with centre 8, Servicos with centre 9. The movement
    // stands for Compras and centre 8.
    Movimento({1, ContaBB, Dia(5), "C", "6", {{Compras, "3"}, {Vendas, "2", 8}, {Servicos, "1", 9}}, 1000, 0, "MV-1"});
    struct Caso {
        int centro;
        QStringList documentos;
    };
    // Centre 9 sits only on the movement's third row, after the first row with a centre, so it
    // matches nothing.
    const Caso casos[] = {{0, {"MV-1", "T-1"}}, {7, {"T-1"}}, {8, {"MV-1"}}, {9, {}}};
    for (const Caso& caso : casos) {
        auto motor = Motor("A");
        motor->FiltroCentroCusto = caso.centro;
        motor->GeraFluxo();
        QStringList documentos;
        TKxDataSet* ds = motor->qFluxoAnalitico;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            documentos << ds->FieldByName("Documento")->AsString();
            const bool titulo = ds->FieldByName("Documento")->AsString() == QLatin1String("T-1");
            // The appropriation always comes from the first row, even when that row has no cost
            // centre.
            EXPECT_EQ(ds->FieldByName("FK_ApropFinan")->AsInteger(), titulo ? int(Servicos) : int(Compras));
            if (titulo)
                EXPECT_EQ(ds->FieldByName("FK_CentroCusto")->AsInteger(), 7);
        }
        EXPECT_EQ(documentos, caso.documentos) << caso.centro;
    }
}

// A ContasCorrentes text that is not a list of keys must make GeraFluxo throw EKxError marked as a
// refusal instead of running.
TEST_F(FluxoTest, AccountListIsRefusedUnlessMadeOfKeys)
{
    auto motor = Motor("A");
    motor->ContasCorrentes = "1) OR (1=1";
    try {
        motor->GeraFluxo();
        // Reached only if GeraFluxo returned normally.
        FAIL() << "no refusal";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.IsRefusal()) << e.Message().toStdString();
    }
}

// Counts wait-box openings against hidings. After a run that throws, the count must be back at
// zero, so no box is left on screen.
TEST_F(FluxoTest, WaitBoxIsHiddenWhenARunFails)
{
    int abertas = 0;
    // KxSetWaitSink returns the previous sink. The first callback counts an opening, the third a
    // hiding, and the middle one is left empty.
    TKxWaitSink anterior = KxSetWaitSink({[&](const QString&, int) { ++abertas; }, [] {}, [&] { --abertas; }});
    auto motor = Motor("A");
    // "x" is not a list of keys, so the run throws.
    motor->ContasCorrentes = "x";
    EXPECT_THROW(motor->GeraFluxo(), EKxError);
    EXPECT_EQ(abertas, 0);
    // Restores the earlier sink so later tests don't count into this closure's stack variable.
    KxSetWaitSink(anterior);
}

// --- kinds S and SG

TEST_F(FluxoTest, SinteticoSpreadsApportionedTitlesAndMovements)
{
    // Payable 100 split 60/40 on day 10; debit movement 100 split 70/30 on day 12.
    Pagar({1, Fornecedor, ContaBB, "NF1", Dia(10), "100", {{Vendas, "60"}, {Servicos, "40"}}});
    Movimento({1, ContaBB, Dia(12), "D", "100", {{Vendas, "70"}, {Servicos, "30"}}, 1000, 0, "CH1"});
    auto motor = Motor("S");
    motor->GeraFluxo();
    TKxDataSet* ds = motor->qFluxoSintetico;
    // Each day gets a value column named VAL plus the date as yyyymmdd, labelled dd/MM/yyyy.
    ASSERT_NE(ds->FindField("VAL20250310"), nullptr);
    ASSERT_NE(ds->FindField("VAL20250312"), nullptr);
    EXPECT_EQ(ds->FieldByName("VAL20250310")->DisplayLabel, "10/03/2025");
    // One row per appropriation: Vendas and Servicos.
    EXPECT_EQ(ds->RecordCount(), 2);
    struct Esperado {
        int aprop;
        const char* dia10;
        const char* dia12;
        const char* total;
    };
    // Totals trace as Vendas 60 + 100 = 160 and Servicos 40 + 100 = 140, following the rule in the
    // comment below.
    for (const Esperado& e : {Esperado{Vendas, "60.00", "70.00", "160.00"}, Esperado{Servicos, "40.00", "30.00", "140.00"}}) {
        ASSERT_TRUE(ds->Locate("FK_ApropFinan", e.aprop));
        EXPECT_EQ(Valor(ds, "VAL20250310"), e.dia10);
        EXPECT_EQ(Valor(ds, "VAL20250312"), e.dia12);
        // The title adds its share, the movement its whole value.
        EXPECT_EQ(Valor(ds, "Total"), e.total);
        EXPECT_EQ(ds->FieldByName("TipoMovto")->AsString(), "S");
        EXPECT_EQ(ds->FieldByName("FK_ApropFinanGrupo")->AsInteger(), 1);
    }
    // -100 for the payable and -100 for the debit give -200.00.
    EXPECT_EQ(Texto(motor->SaldoFinal), "-200.00");
    // One balance row per day with activity: days 10 and 12.
    EXPECT_EQ(motor->qFluxoSaldo->RecordCount(), 2);
}

// Receivables of 100 (Vendas, day 10), 50 (Servicos, day 11) and 30 (Vendas, day 12). S and SG
// both end on 180.00.
TEST_F(FluxoTest, SinteticoGrupoMovesTheBalanceOnlyByLaterRowsOfAGroup)
{
    Receber({1, Cliente, ContaBB, "NF1", Dia(10), "100", {{Vendas, "100"}}});
    Receber({2, Cliente, ContaBB, "NF2", Dia(11), "50", {{Servicos, "50"}}});
    Receber({3, Cliente, ContaBB, "NF3", Dia(12), "30", {{Vendas, "30"}}});
    for (const char* tipo : {"S", "SG"}) {
        SCOPED_TRACE(tipo);
        auto motor = Motor(tipo);
        motor->GeraFluxo();
        TKxDataSet* ds = motor->qFluxoSintetico;
        ASSERT_TRUE(ds->Locate("FK_ApropFinan", Vendas));
        // Created first in its group and direction, then written again: "1".
        EXPECT_EQ(ds->FieldByName("OrdemGrupo")->AsInteger(), 1);
        ASSERT_TRUE(ds->Locate("FK_ApropFinan", Servicos));
        EXPECT_EQ(ds->FieldByName("OrdemGrupo")->AsInteger(), 1);
        EXPECT_EQ(Texto(motor->SaldoFinal), "180.00");
    }
    // Compras sits in a group of its own here, so its single row keeps OrdemGrupo 0 under SG and
    // its 7 does not reach the final balance.
    Receber({4, Cliente, ContaBB, "NF4", Dia(13), "7", {{Compras, "7"}}});
    auto motor = Motor("SG");
    motor->GeraFluxo();
    ASSERT_TRUE(motor->qFluxoSintetico->Locate("FK_ApropFinan", Compras));
    EXPECT_EQ(motor->qFluxoSintetico->FieldByName("OrdemGrupo")->AsInteger(), 0);
    EXPECT_EQ(Texto(motor->SaldoFinal), "180.00") << "the lone row of a group does not move the balance";
}

// With the filter on Servicos, only the movement's 30 share becomes a row; the Vendas share of 70
// is dropped.
TEST_F(FluxoTest, SinteticoFilterLeavesOutOtherApportionmentRows)
{
    Movimento({1, ContaBB, Dia(12), "D", "100", {{Vendas, "70"}, {Servicos, "30"}}, 1000, 0, "CH1"});
    auto motor = Motor("S");
    motor->FiltroApropFinan = Servicos;
    motor->GeraFluxo();
    EXPECT_EQ(motor->qFluxoSintetico->RecordCount(), 1);
    motor->qFluxoSintetico->First();
    EXPECT_EQ(motor->qFluxoSintetico->FieldByName("FK_ApropFinan")->AsInteger(), Servicos);
}

TEST_F(FluxoTest, DiasUteisSkipsWeekendAndTheMunicipalityHoliday)
{
    // Links a party's address to municipality 1, so the holiday inserted next applies through that
    // municipality.
    Exec("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO) VALUES (1, 1, 1)");
    Exec("INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (1, 1, :D, 'ANIVERSARIO')",
         {{"D", Dia(11)}});
    // Saturday 8, Sunday 9, Monday 10, holiday on Tuesday 11, Wednesday 12.
    for (int dia : {8, 9, 10, 11, 12})
        Receber({dia, Cliente, ContaBB, "NF", Dia(dia), "1", {{Vendas, "1"}}});
    // Of days 8 to 12, only Monday 10 and Wednesday 12 are working days.
    auto motor = Motor("S");
    motor->GeraFluxo();
    EXPECT_EQ(motor->DiasUteis, 2);
    // The balance table still has a row for each of the five days with titles, working or not.
    EXPECT_EQ(motor->qFluxoSaldo->RecordCount(), 5);
}

// Movements: account BB +100 on day 3 (situation 1), Bradesco +40 on day 5 (situation 2), BB -30
// on day 7 (situation 1).
TEST_F(FluxoTest, DayBalanceSumsTheLatestBalanceOfEverySelectedAccount)
{
    Movimento({1, ContaBB, Dia(3), "C", "100", {{Vendas, "100"}}, 1000, 0, "A", 0, 1});
    Movimento({2, ContaBradesco, Dia(5), "C", "40", {{Vendas, "40"}}, 1000, 0, "B", 0, 2});
    Movimento({3, ContaBB, Dia(7), "D", "30", {{Compras, "30"}}, 1000, 0, "C", 0, 1});
    struct Caso {
        const char* situacoes;
        QStringList saldos;
    };
    // Reconciled balances count at the reconciliation date; here none has one.
    const Caso casos[] = {{"1,2", {"100.00", "140.00", "110.00"}}, {"2", {"40.00"}}};
    // Situations "1,2" give 100, then 100 + 40 = 140, then 70 + 40 = 110. Situation "2" keeps only
    // Bradesco's 40.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.situacoes);
        auto motor = Motor("S");
        motor->SituacoesMovCtaCorr = caso.situacoes;
        motor->ConsideraPagarReceber = false;
        motor->ConsideraLanctosFixos = false;
        motor->GeraFluxo();
        QStringList saldos;
        TKxDataSet* ds = motor->qFluxoSaldo;
        for (ds->First(); !ds->Eof(); ds->Next())
            saldos << Valor(ds, "ValorSaldo");
        EXPECT_EQ(saldos, caso.saldos);
    }
}

// With only reconciled movements selected and fixed entries on, the fixed title of day 10 still
// gets its VAL20250310 column (30.00). The run must raise no message.
TEST_F(FluxoTest, OnlyReconciledWithFixedEntriesGivesTitleDaysTheirColumns)
{
    Receber({1, ReceitaFixa, ContaBB, "FIXO", Dia(10), "30", {{Vendas, "30"}}, 40});
    // Captures messages raised during the run so the test can require that none appear.
    TKxScriptedMessageSink mensagens;
    auto motor = Motor("S");
    motor->SituacoesMovCtaCorr = "2";
    motor->ConsideraPagarReceber = false;
    motor->ConsideraContaCorrente = false;
    motor->GeraFluxo();
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join('\n').toStdString();
    ASSERT_TRUE(motor->qFluxoSintetico->Locate("FK_ApropFinan", Vendas));
    EXPECT_EQ(Valor(motor->qFluxoSintetico, "VAL20250310"), "30.00");
}

// --- kinds SB and SD

TEST_F(FluxoTest, PorBancoAddsTitlesOfOneBankAndDayAndTotalsThePeriod)
{
    // Bank "001" has payables 100 + 50 on day 10; bank "237" has a receivable of 300 on day 10 and
    // a deposit of 20 on day 11, giving three bank-and-day rows.
    Pagar({1, Fornecedor, ContaBB, "P1", Dia(10), "100", {{Compras, "100"}}});
    Pagar({2, Fornecedor, ContaBB, "P2", Dia(10), "50", {{Compras, "50"}}});
    Receber({3, Cliente, ContaBradesco, "R1", Dia(10), "300", {{Vendas, "300"}}});
    Movimento({1, ContaBradesco, Dia(11), "C", "20", {{Vendas, "20"}}, 1000, 0, "DEP"});
    auto motor = Motor("SB");
    motor->IncideTitulosPrevisao = true;
    motor->GeraFluxo();
    TKxDataSet* ds = motor->qFluxoSinteticoBanco;
    EXPECT_EQ(ds->RecordCount(), 3);
    ASSERT_TRUE(ds->Locate("FK_Bancos;Data", QVariantList{"001", Dia(10)}));
    EXPECT_EQ(Valor(ds, "ValorPagar"), "150.00");
    // Each bank-day row carries a history text naming the bank code.
    EXPECT_EQ(ds->FieldByName("Historico")->AsString(), "SALDO BCO 001 STA");
    EXPECT_EQ(Texto(motor->TotalPagar), "150.00");
    EXPECT_EQ(Texto(motor->TotalReceber), "300.00");
    EXPECT_EQ(Texto(motor->TotalRecebido), "20.00");
    // Period balance 300 - 150 = 150 leaves out the 20 already received; the final 170.00 adds
    // that 20 to it.
    EXPECT_EQ(Texto(motor->SaldoPeriodo), "150.00");
    EXPECT_EQ(Texto(motor->SaldoFinal), "170.00");
    // The payable detail holds P1 and P2; the receivable detail holds R1 and the deposit.
    EXPECT_EQ(motor->qFluxoAnaliticoCPagar_SB->RecordCount(), 2);
    EXPECT_EQ(motor->qFluxoAnaliticoCReceber_SB->RecordCount(), 2);
}

// P1 forecast 100 and paid 40 on day 10; P2 forecast 80 on day 12; on day 12 a payment of 10
// settles P3, which is due in April.
TEST_F(FluxoTest, PorDiaSettlementsOnAndOffTheForecastDay)
{
    // P1 forecast for the 10th and paid 40 that day; P2 forecast for the 12th,
    // paid 10 on the 12th by a payment that settles another title.
    Pagar({1, Fornecedor, ContaBB, "P1", Dia(10), "100", {{Compras, "100"}}});
    Pagar({2, Fornecedor, ContaBB, "P2", Dia(12), "80", {{Compras, "80"}}});
    Pagar({3, Fornecedor, ContaBB, "P3", QDate(2025, 4, 20), "10", {{Compras, "10"}}});
    BaixaPagar(1, 1);
    BaixaPagar(3, 3);
    Movimento({1, ContaBB, Dia(10), "D", "40", {{Compras, "40"}}, 60, 1, "P1"});
    Movimento({2, ContaBB, Dia(12), "D", "10", {{Compras, "10"}}, 60, 3, "P3"});
    auto motor = Motor("SD");
    motor->GeraFluxo();
    TKxDataSet* ds = motor->qFluxoSinteticoDiario;
    ASSERT_TRUE(ds->Locate("Data", Dia(10)));
    // Day 10: 100 forecast less 40 paid leaves 60.00 to pay.
    EXPECT_EQ(Valor(ds, "ValorPagar"), "60.00");
    EXPECT_EQ(Valor(ds, "ValorPago"), "40.00");
    ASSERT_TRUE(ds->Locate("Data", Dia(12)));
    // Day 12 shows nothing to pay and 10.00 paid.
    EXPECT_EQ(Valor(ds, "ValorPagar"), "0.00");
    EXPECT_EQ(Valor(ds, "ValorPago"), "10.00");
    // The payable total is the 60 of day 10; the period balance is its negative.
    EXPECT_EQ(Texto(motor->TotalPagar), "60.00");
    EXPECT_EQ(Texto(motor->SaldoPeriodo), "-60.00");
    // The detail keeps one row per direction, day and document.
    TKxDataSet* pagos = motor->qFluxoAnaliticoCPagar_SB;
    int p1 = 0;
    for (pagos->First(); !pagos->Eof(); pagos->Next())
        p1 += pagos->FieldByName("Documento")->AsString() == "P1" && pagos->FieldByName("Data")->AsDate() == Dia(10);
    EXPECT_EQ(p1, 1);
}

// Payables on two different accounts on the same day add up in one daily row: 100 + 50 = 150.00.
TEST_F(FluxoTest, PorDiaAddsTitlesOfOneDay)
{
    Pagar({1, Fornecedor, ContaBB, "P1", Dia(10), "100", {{Compras, "100"}}});
    Pagar({2, Fornecedor, ContaBradesco, "P2", Dia(10), "50", {{Compras, "50"}}});
    auto motor = Motor("SD");
    motor->GeraFluxo();
    ASSERT_TRUE(motor->qFluxoSinteticoDiario->Locate("Data", Dia(10)));
    EXPECT_EQ(Valor(motor->qFluxoSinteticoDiario, "ValorPagar"), "150.00");
}

// --- kind AM

TEST_F(FluxoTest, MensalNetsEachPartyPerBank)
{
    // The same party receives 500 and pays 200 at account BB, and receives 25 at Bradesco.
    Receber({1, Cliente, ContaBB, "R1", Dia(10), "500", {{Vendas, "500"}}});
    Pagar({2, Cliente, ContaBB, "P1", Dia(11), "200", {{Compras, "200"}}});
    Receber({3, Cliente, ContaBradesco, "R2", Dia(12), "25", {{Vendas, "25"}}});
    // An account movement, which this kind leaves out of the bank columns.
    Movimento({1, ContaBB, Dia(5), "C", "999", {{Vendas, "999"}}, 1000, 0, "X"});
    auto motor = Motor("AM");
    motor->SaldoAnterior = TKxDecimal(7, 0);
    motor->GeraFluxo();
    TKxDataSet* ds = motor->qFluxoAnaliticoMensal;
    EXPECT_EQ(ds->FieldByName("VAL001")->DisplayLabel, "BANCO DO BRASIL");
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->First();
    // 500 - 200 nets to 300.00 in BB's column; Bradesco's column holds 25.00, and the row total is
    // 325.00.
    EXPECT_EQ(Valor(ds, "VAL001"), "300.00");
    EXPECT_EQ(Valor(ds, "VAL237"), "25.00");
    EXPECT_EQ(Valor(ds, "Total"), "325.00");
    // The final balance is just SaldoAnterior, 7.00.
    EXPECT_EQ(Texto(motor->SaldoFinal), "7.00");
}

// --- kind DL

TEST_F(FluxoTest, DistribuicaoOpeningRowOfTheWorkedExample)
{
    // A credit of 200 in situation 2 dated the day before the period starts.
    Movimento({1, ContaBB, Dia(1).addDays(-1), "C", "200", {{Vendas, "200"}}, 1000, 0, "DEP", 0, 2});
    auto motor = Motor("DL");
    motor->SaldoInicial = TKxDecimal(1000, 0);
    motor->PercInadimplencia = TKxDecimal(10, 0);
    motor->GeraFluxo();
    TKxDataSet* ds = motor->qFluxoAnalitico_DL;
    ASSERT_TRUE(ds->Locate("TipoMovto", "SI"));
    EXPECT_EQ(Valor(ds, "ValorCreditoReal"), "1000.00");
    // The expected 180.00 equals the 200 credit less the 10 percent.
    EXPECT_EQ(Valor(ds, "ValorCreditoEfet"), "180.00");
    EXPECT_EQ(Valor(ds, "ValorSaldoReal"), "1000.00");
    // 1000 real plus 180 effective gives 1180.00.
    EXPECT_EQ(Valor(ds, "ValorSaldoEfet"), "1180.00");
}

// A receivable of 1000 in band "2". The forecast credit is 1000 less the percentage: 10% gives
// 900.00, 2.5% gives 975.00. A receipt of 400 on the forecast day makes the effective credit
// 400.00 and leaves 600.00 open.
TEST_F(FluxoTest, DistribuicaoCreditsOfAReceivable)
{
    struct Caso {
        const char* percentual;
        const char* recebido;  // on the forecast day; "" for none
        const char* previsto;
        const char* efetivo;
        const char* aberto;
    };
    const Caso casos[] = {
        {"10", "", "900.00", "900.00", "0.00"},
        {"10", "400", "900.00", "400.00", "600.00"},
        // The percentage as typed, not rounded to a whole one.
        {"2.5", "", "975.00", "975.00", "0.00"},
    };
    // Titles pile up across cases because nothing is deleted. Each case uses a new key, document
    // R<n> and day 10 + n, and locates only its own row.
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.percentual);
        ++n;
        Receber({n, Cliente, ContaBB, qPrintable(QStringLiteral("R%1").arg(n)), Dia(10 + n), "1000", {{Vendas, "1000"}}});
        if (*caso.recebido) {
            BaixaReceber(n, n);
            // The receipt goes to the Bradesco account but is keyed, with origin 50, to this
            // title's settlement.
            Movimento({n, ContaBradesco, Dia(10 + n), "C", caso.recebido, {{Vendas, caso.recebido}}, 50, n, "OUTRO"});
        }
        auto motor = Motor("DL");
        motor->ContasCorrentes = "1";
        TKxDecimal p;
        // The percentage is parsed from text, so 2.5 reaches the engine as typed.
        TKxDecimal::TryParse(caso.percentual, &p);
        motor->PercInadimplencia = p;
        motor->GeraFluxo();
        TKxDataSet* ds = motor->qFluxoAnalitico_DL;
        ASSERT_TRUE(ds->Locate("NumDocto", QStringLiteral("R%1").arg(n)));
        EXPECT_EQ(ds->FieldByName("Faixa")->AsString(), "2");
        EXPECT_EQ(Valor(ds, "ValorCreditoReal"), "1000.00");
        EXPECT_EQ(Valor(ds, "ValorCreditoPrev"), caso.previsto);
        EXPECT_EQ(Valor(ds, "ValorCreditoEfet"), caso.efetivo);
        EXPECT_EQ(Valor(ds, "ValorDuplAberto"), caso.aberto);
    }
}

// Payables fall in band "3". The summary row ST is dated 1 April with debits 300 + 50 = 350.00,
// and the distribution row DI is dated 2 April.
TEST_F(FluxoTest, DistribuicaoBalancesKeepTheirSign)
{
    // Opening 100,00, then debits of 300,00 and 50,00: -200,00 and -250,00,
    // not the absolute values 200,00 and 150,00.
    Pagar({1, Fornecedor, ContaBB, "P1", Dia(10), "300", {{Compras, "300"}}});
    Pagar({2, Fornecedor, ContaBB, "P2", Dia(11), "50", {{Compras, "50"}}});
    auto motor = Motor("DL");
    motor->SaldoInicial = TKxDecimal(100, 0);
    motor->PercInadimplencia = TKxDecimal(10, 0);
    motor->GeraFluxo();
    TKxDataSet* ds = motor->qFluxoAnalitico_DL;
    struct Esperado {
        const char* documento;
        const char* saldo;
    };
    for (const Esperado& e : {Esperado{"P1", "-200.00"}, Esperado{"P2", "-250.00"}}) {
        ASSERT_TRUE(ds->Locate("NumDocto", e.documento));
        EXPECT_EQ(ds->FieldByName("Faixa")->AsString(), "3");
        EXPECT_EQ(Valor(ds, "ValorSaldoReal"), e.saldo) << e.documento;
        EXPECT_EQ(Valor(ds, "ValorSaldoEfet"), e.saldo) << e.documento;
    }
    ASSERT_TRUE(ds->Locate("TipoMovto", "ST"));
    EXPECT_EQ(ds->FieldByName("Data")->AsDate(), QDate(2025, 4, 1));
    EXPECT_EQ(Valor(ds, "ValorDebito"), "350.00");
    // Titles take part in the distribution unless told otherwise.
    ASSERT_TRUE(ds->Locate("TipoMovto", "DI"));
    EXPECT_EQ(ds->FieldByName("Data")->AsDate(), QDate(2025, 4, 2));
    EXPECT_EQ(Texto(motor->SaldoFinal), "-250.00");
}

TEST_F(FluxoTest, TextsLongerThanTheirColumnAreCut)
{
    // Gives the party with key 2 a name longer than 20 characters.
    Exec("UPDATE ALLCLIFOR SET NOME = 'FORNECEDOR DE NOME MUITO COMPRIDO LTDA' WHERE PK_CLIFOR = 2");
    for (int k = 1; k <= 4; ++k)
        Pagar({k, Fornecedor, ContaBB, qPrintable(QStringLiteral("NOTA-%1").arg(k)), Dia(10), "10", {{Compras, "10"}}});
    TKxScriptedMessageSink mensagens;
    auto analitico = Motor("A");
    analitico->GeraFluxo();
    ASSERT_TRUE(analitico->qFluxoAnalitico->Locate("Documento", "NOTA-1"));
    // Cut to its first 20 characters.
    EXPECT_EQ(analitico->qFluxoAnalitico->FieldByName("Nome")->AsString(), "FORNECEDOR DE NOME M");
    auto sintetico = Motor("S");
    sintetico->GeraFluxo();
    ASSERT_TRUE(sintetico->qFluxoSintetico->Locate("FK_ApropFinan", Compras));
    // Four payables of 10 on day 10 add to 40.00.
    EXPECT_EQ(Valor(sintetico->qFluxoSintetico, "VAL20250310"), "40.00");
    // The joined document list is also cut to 20 characters: "NOTA-1, NOTA-2, NOTA".
    EXPECT_EQ(sintetico->qFluxoSintetico->FieldByName("Documentos")->AsString(), "NOTA-1, NOTA-2, NOTA");
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join('\n').toStdString();
}

// Outgoing codes P, D and S map to "S"; incoming codes R, C and E map to "E".
TEST_F(FluxoTest, SentidoDoMovimento)
{
    for (const char* saida : {"P", "D", "S"})
        EXPECT_EQ(TdmFlx::SentidoDoMovimento(saida), "S") << saida;
    for (const char* entrada : {"R", "C", "E"})
        EXPECT_EQ(TdmFlx::SentidoDoMovimento(entrada), "E") << entrada;
}

} // namespace
