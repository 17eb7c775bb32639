// Cash flow by appropriation against the database: the cost-centre balance
// and the order forecasts.
#include "fluxoapropriacaohandle.h"
#include "fluxocontaspagar.h"
#include "fluxocontasreceber.h"
#include "razao_fixture.h"

#include "kxdateutils.h"
#include "kxfield.h"

#include "kxdataset.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace razaotest;

TEST(FluxoApropriacaoDb, SaldoCentroCusto)
{
    TKxTestDatabase db;
    GaranteContas(db);
    TKxConnection* c = db.Connection();
    NovaConta(c, 1, "001");
    InsereMov(c, {1, 1, QDate(2024, 3, 1), "C", "100"});
    InsereMov(c, {2, 1, QDate(2024, 3, 2), "D", "40"});
    InsereMov(c, {3, 1, QDate(2024, 3, 5), "C", "999"});  // on the day asked: left out
    db.Execute({"INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_CENTROCUSTO, VALORRATEIO) VALUES (1, 1, 7, 60)",
                "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_CENTROCUSTO, VALORRATEIO) VALUES (2, 1, 8, 40)",
                "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_CENTROCUSTO, VALORRATEIO) VALUES (3, 2, 7, 15.25)",
                "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_CENTROCUSTO, VALORRATEIO) VALUES (4, 3, 7, 999)"});
    TFluxoApropriacaoHandle h;
    EXPECT_EQ(h.SaldoCentroCusto(QDate(2024, 3, 5)), 0);  // no cost centre selected
    h.AdicionaCentroCusto(7);
    EXPECT_DOUBLE_EQ(h.SaldoCentroCusto(QDate(2024, 3, 5)), 44.75);
    h.AdicionaCentroCusto(8);
    EXPECT_EQ(h.CentrosCusto(), "7,8");
    EXPECT_DOUBLE_EQ(h.SaldoCentroCusto(QDate(2024, 3, 5)), 84.75);
    EXPECT_DOUBLE_EQ(h.SaldoCentroCusto(QDate(2024, 3, 1)), 0);
}

// A sales order of 300 in three instalments (0, 30 and 61 days) from its
// first delivery on 01/03; a purchase order of 50 in one; an order of
// another company and an order without a financial total.
TEST(FluxoApropriacaoDb, OrderForecastIncludesTheEndDate)
{
    TKxTestDatabase db;
    db.Execute({"INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, '0/30/61')",
                "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS) VALUES (1, 1, 0)",
                "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS) VALUES (2, 1, 30)",
                "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS) VALUES (3, 1, 61)",
                "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (2, 'A VISTA')",
                "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS) VALUES (4, 2, 0)",
                "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CONDPAGTO, NUMERO, TIPODOCUMENTO, TOTALGERALFINANCEIRO) VALUES (1, 1, 1, 'V1', '2', 300)",
                "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CONDPAGTO, NUMERO, TIPODOCUMENTO, TOTALGERALFINANCEIRO) VALUES (2, 1, 2, 'C1', '1', 50)",
                "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CONDPAGTO, NUMERO, TIPODOCUMENTO, TOTALGERALFINANCEIRO) VALUES (3, 2, 2, 'V2', '2', 70)",
                "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CONDPAGTO, NUMERO, TIPODOCUMENTO, TOTALGERALFINANCEIRO) VALUES (4, 1, 2, 'V3', '2', 0)",
                "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (1, 1)",
                "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (2, 1)",
                "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (3, 2)",
                "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (4, 3)",
                "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (5, 4)",
                "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (1, 1, '2024-03-05', 1)",
                "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (2, 1, '2024-03-01', 2)",
                "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (3, 1, '2024-03-31', 3)",
                "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (4, 1, '2024-03-10', 4)",
                "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (5, 1, '2024-03-10', 5)"});
    auto linhas = [&](const QString& tipo, bool mensal, const QString& empresas) {
        const auto r = kxsql::Select(
            db.Connection(),
            TFluxoApropriacaoHandle::SqlPrevisao(empresas, tipo, mensal, QDate(2024, 3, 1), QDate(2024, 3, 31))
                + " ORDER BY 8");
        QStringList s;
        for (const auto& l : r)
            s << l[7].toDate().toString("dd/MM") + "=" + QString::number(l[8].toDouble());
        return s;
    };
    // 01/03 + 30 = 31/03, the period's last day, is in; 01/03 + 61 is out
    EXPECT_EQ(linhas("S", false, "1"), (QStringList{"01/03=100", "31/03=100"}));
    EXPECT_EQ(linhas("S", false, ""), (QStringList{"01/03=100", "10/03=70", "31/03=100"}));
    EXPECT_EQ(linhas("E", false, "1"), QStringList{"31/03=50"});
    EXPECT_EQ(linhas("S", true, "1"), (QStringList{"01/03=100", "01/03=100"}));
    EXPECT_THROW(TFluxoApropriacaoHandle::SqlPrevisao("1; DROP TABLE X", "S", false, QDate(2024, 3, 1), QDate(2024, 3, 31)),
                 EKxError);
}

// Contract items billed monthly (increment 1), quarterly (3) and weekly (7
// days: a period keyed below 5 counts days): the next billing is the latest
// active billing moved on by the period. Item 6's (05/03, 50) gives 12/03. Item 1's
// latest active billing (15/02, 200) gives 15/03; item 2's (31/12, 90) gives
// 31/03, the period's last day. An inactive later billing, an item not
// active, a contract not active and a contract of another company count not.
TEST(FluxoApropriacaoDb, ContractForecastIncludesTheEndDate)
{
    TKxTestDatabase db;
    // The fixture's own two periods, in place of the shipped ones.
    db.Execute({"DELETE FROM CONTRATOPERIODOCOBRANCA",
                "INSERT INTO CONTRATOPERIODOCOBRANCA (PK_CONTRATOPERIODOCOBRANCA, DESCRICAO, INCREMENTO) VALUES (5, 'MENSAL', 1)",
                "INSERT INTO CONTRATOPERIODOCOBRANCA (PK_CONTRATOPERIODOCOBRANCA, DESCRICAO, INCREMENTO) VALUES (7, 'TRIMESTRAL', 3)",
                "INSERT INTO CONTRATOPERIODOCOBRANCA (PK_CONTRATOPERIODOCOBRANCA, DESCRICAO, INCREMENTO) VALUES (2, 'SEMANAL', 7)",
                "INSERT INTO CONTRATO (PK_CONTRATO, NUMEROCONTRATO, FK_CONTRATOSTATUS, FK_EMPRESA) VALUES (1, 'C1', 8, 1)",
                "INSERT INTO CONTRATO (PK_CONTRATO, NUMEROCONTRATO, FK_CONTRATOSTATUS, FK_EMPRESA) VALUES (2, 'C2', 3, 1)",
                "INSERT INTO CONTRATO (PK_CONTRATO, NUMEROCONTRATO, FK_CONTRATOSTATUS, FK_EMPRESA) VALUES (3, 'C3', 8, 2)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_PERIODOCOBRANCA) VALUES (1, 1, 'A', 5)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_PERIODOCOBRANCA) VALUES (2, 1, 'A', 7)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_PERIODOCOBRANCA) VALUES (3, 1, 'C', 5)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_PERIODOCOBRANCA) VALUES (4, 2, 'A', 5)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_PERIODOCOBRANCA) VALUES (5, 3, 'A', 5)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_PERIODOCOBRANCA) VALUES (6, 1, 'A', 2)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (1, 1, '2024-01-15', '1', 180)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (2, 1, '2024-02-15', '1', 200)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (3, 1, '2024-02-20', '0', 999)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (4, 2, '2023-12-31', '1', 90)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (5, 3, '2024-02-15', '1', 11)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (6, 4, '2024-02-15', '1', 22)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (7, 5, '2024-02-10', '1', 33)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (8, 6, '2024-03-05', '1', 50)"});
    auto linhas = [&](bool mensal, const QString& empresas, const QDate& fim) {
        const auto r = kxsql::Select(
            db.Connection(),
            TFluxoApropriacaoHandle::SqlPrevisao(empresas, "C", mensal, QDate(2024, 3, 1), fim) + " ORDER BY 2, 1");
        QStringList s;
        for (const auto& l : r)
            s << l[0].toString() + "@" + l[1].toDate().toString("dd/MM") + "=" + QString::number(l[2].toDouble());
        return s;
    };
    EXPECT_EQ(linhas(false, "1", QDate(2024, 3, 31)), (QStringList{"1@12/03=50", "1@15/03=200", "1@31/03=90"}));
    EXPECT_EQ(linhas(false, "1", QDate(2024, 3, 30)), (QStringList{"1@12/03=50", "1@15/03=200"}));
    EXPECT_EQ(linhas(false, "", QDate(2024, 3, 31)), (QStringList{"3@10/03=33", "1@12/03=50", "1@15/03=200", "1@31/03=90"}));
    // monthly: both billings of the contract in the month's first day, summed
    EXPECT_EQ(linhas(true, "1", QDate(2024, 3, 31)), QStringList{"1@01/03=340"});
}

// Two appropriations of group 1.1 (under 1) and account 1; `mov` writes a
// movement split whole to one appropriation.
struct TBaseFluxo {
    TKxTestDatabase db;
    TBaseFluxo()
    {
        InstalaFluxoContasReceber();
        InstalaFluxoContasPagar();
        GaranteContas(db);
        NovaConta(db.Connection(), 1, "111");
        db.Execute({"INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (51, '1.1', 'VENDAS', '1')",
                    "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (52, '1', 'RECEITAS', '1')",
                    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, OPERACIONAL) "
                    "VALUES (10, 'A10', 'PRODUTOS', 'C', 51, '1')",
                    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, OPERACIONAL) "
                    "VALUES (20, 'A20', 'FRETES', 'D', 51, '1')"});
    }
    void mov(int k, const QDate& d, const char* tipo, const char* valor, int aprop, const QDate& conciliacao = {})
    {
        // situation 2: reconciled
        InsereMov(db.Connection(), {k, 1, d, tipo, valor, conciliacao.isValid() ? 2 : 1, conciliacao});
        kxsql::Exec(db.Connection(),
                    "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                    "VALORRATEIO) VALUES (:K, :K, :A, CAST(:V AS NUMERIC(18,4)))",
                    {{"K", k}, {"A", aprop}, {"V", QString::fromLatin1(valor)}});
    }
    // An open title of account 1 forecast for the day, whole to one appropriation.
    void titulo(bool receber, int k, const QDate& previsao, const char* valor, int aprop)
    {
        const QString t = receber ? "FINCREC" : "FINCPAG";
        const QString pk = receber ? "PK_CREC" : "PK_CPAG";
        const QString prev = receber ? "DTPREVISAOREC" : "DTPREVISAOPAG";
        kxsql::Exec(db.Connection(),
                    QStringLiteral("INSERT INTO %1 (%2, FK_EMPRESAS, FK_CONTACORRENTE, NUMDOCTO, FK_TIPODOC, FK_SITUACAO, "
                                   "DTVENCIMENTO, %3, VALORPARCELA) VALUES (:K, 1, 1, :N, 1, 1, :D, :D, "
                                   "CAST(:V AS NUMERIC(18,4)))")
                        .arg(t, pk, prev),
                    {{"K", k}, {"N", QStringLiteral("T%1").arg(k)}, {"D", previsao}, {"V", QString::fromLatin1(valor)}});
        kxsql::Exec(db.Connection(),
                    QStringLiteral("INSERT INTO %1APROPRATEIO (PK_%2APROPRATEIO, FK_%2, FK_APROPFINAN, VALORRATEIO) "
                                   "VALUES (:K, :K, :A, CAST(:V AS NUMERIC(18,4)))")
                        .arg(t, t.mid(3)),
                    {{"K", k}, {"A", aprop}, {"V", QString::fromLatin1(valor)}});
    }
    QDate hoje() { return db.Connection()->DATE(); }
};

// The cell of a row (kind, and appropriation code when given); NaN when the row is missing.
double Celula(TFluxoApropriacaoHandle& h, const QString& tipo, const QString& codigo, const QString& campo)
{
    TKxDataSet* ds = h.GetDados();
    const bool achou = codigo.isEmpty() ? ds->Locate("tipo", tipo) : ds->Locate("codigo;tipo", QVariantList{codigo, tipo});
    return achou ? ds->FieldByName(campo)->AsFloat() : std::nan("");
}

QString Coluna(const QDate& d, const QString& sufixo = QString())
{
    return "dia_" + d.toString("yyyyMMdd") + sufixo;
}

// A past period read whole: movements by movement date, no titles, opening
// at zero; rows, totals, result and group rows come out of the database.
TEST(FluxoApropriacaoDb, GeraFluxoOverAPastPeriod)
{
    TBaseFluxo b;
    auto mov = [&b](int k, const QDate& d, const char* t, const char* v, int a) { b.mov(k, d, t, v, a); };
    mov(1, QDate(2026, 3, 2), "C", "100", 10);
    mov(2, QDate(2026, 3, 3), "D", "30.5", 20);
    mov(3, QDate(2026, 3, 3), "C", "20", 10);

    TFluxoApropriacaoHandle h;
    h.AdicionaEmpresa(1);
    h.AdicionaConta(1);
    TEntradasFluxoApropriacao e;
    e.DataInicial = QDate(2026, 3, 1);
    e.DataFinal = QDate(2026, 3, 5);
    e.PorDataMovimento = true;
    e.SaldoZerado = true;
    h.GeraFluxo(e, QDate(2026, 3, 10));
    TKxDataSet* ds = h.GetDados();
    QStringList linhas;
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas << ds->FieldByName("tipo")->AsString() + " " + ds->FieldByName("descricao")->AsString() + " "
                      + QString::number(ds->FieldByName("Total")->AsFloat());
    EXPECT_EQ(linhas.join(" | ").toStdString(),
              QStringList({"A SALDO INICIAL DO DIA 0", "B 1-Receitas 120", "B 1.1-Vendas 120",
                           "B -A10-Produtos 120", "C TOTAL ENTRADA 120", "D 1-Receitas 30.5", "D 1.1-Vendas 30.5",
                           "D -A20-Fretes 30.5", "E TOTAL SAÍDA 30.5", "F SLD. OPERACIONAL (ENTRADAS - SAÍDAS) 89.5",
                           "H TOTAL NÃO OPERACIONAL 0", "I SALDO FINAL DO DIA 0",
                           "K RESULTADO DIA: (LUCRO NO PERÍODO)    89.5"})
                  .join(" | ")
                  .toStdString());
    EXPECT_EQ(h.Colunas(), (QStringList{"dia_20260302", "dia_20260303"}));
}

// By reconciliation date with the unreconciled movement summarised: the
// reconciled movement counts on its reconciliation day, the other one in
// "ENTRADAS NÃO CONCILIADAS".
TEST(FluxoApropriacaoDb, GeraFluxoSummarisesUnreconciled)
{
    TBaseFluxo b;
    b.mov(1, QDate(2026, 3, 1), "C", "100", 10, QDate(2026, 3, 2));
    b.mov(2, QDate(2026, 3, 3), "C", "40", 10);
    TFluxoApropriacaoHandle h;
    h.AdicionaEmpresa(1);
    h.AdicionaConta(1);
    TEntradasFluxoApropriacao e;
    e.DataInicial = QDate(2026, 3, 1);
    e.DataFinal = QDate(2026, 3, 5);
    e.PorDataConciliacao = true;
    e.NaoConciliados = 0;
    e.SaldoInformadoManual = true;
    e.SaldoInformado = 10;
    e.Agrupamento = 3;
    h.GeraFluxo(e, QDate(2026, 3, 10));
    TKxDataSet* ds = h.GetDados();
    ASSERT_TRUE(ds->Locate("codigo;tipo", QVariantList{"A10", "B"}));
    EXPECT_DOUBLE_EQ(ds->FieldByName("dia_20260302")->AsFloat(), 100);
    ASSERT_TRUE(ds->Locate("codigo;tipo", QVariantList{"EEEEEEE", "B"}));
    EXPECT_DOUBLE_EQ(ds->FieldByName("dia_20260303")->AsFloat(), 40);
    ASSERT_TRUE(ds->Locate("tipo", "I"));
    EXPECT_DOUBLE_EQ(ds->FieldByName("dia_20260303")->AsFloat(), 150);
    // appropriations only: no group row passes the filter
    for (ds->First(); !ds->Eof(); ds->Next())
        EXPECT_NE(ds->FieldByName("codigo")->AsString() + ds->FieldByName("tipo")->AsString(), "  .GRUPOB");
}

// Titles are read only for a period that reaches past today (or today
// itself with today's unrealised movement asked for).
TEST(FluxoApropriacaoDb, TitlesOnlyForAPeriodReachingPastToday)
{
    TBaseFluxo b;
    const QDate hoje = b.hoje();
    b.titulo(true, 1, hoje, "100", 10);
    struct TCaso {
        int fimDesdeHoje;
        bool demonstrarHoje;
        bool leTitulos;
    };
    for (const TCaso& c : {TCaso{-1, true, false}, TCaso{0, false, false}, TCaso{0, true, true}, TCaso{1, false, true}}) {
        TFluxoApropriacaoHandle h;
        h.AdicionaEmpresa(1);
        h.AdicionaConta(1);
        TEntradasFluxoApropriacao e;
        e.DataInicial = hoje.addDays(-3);
        e.DataFinal = hoje.addDays(c.fimDesdeHoje);
        e.DemonstrarMovNaoRealizadoDataCorrente = c.demonstrarHoje;
        e.SaldoZerado = true;
        h.GeraFluxo(e);
        EXPECT_EQ(h.Colunas().contains(Coluna(hoje)), c.leTitulos) << c.fimDesdeHoje << c.demonstrarHoje;
    }
}

// A period wholly ahead: titles due in it land on their days; an overdue
// title (within the days of delay) lands today in the overdue row, a column before the start,
// hidden, that still feeds the opening; one beyond the delay is left out.
// Every column first met among the titles is marked " *".
TEST(FluxoApropriacaoDb, DailyFlowOfAFuturePeriod)
{
    TBaseFluxo b;
    const QDate hoje = b.hoje();
    b.titulo(true, 1, hoje.addDays(12), "100", 10);
    b.titulo(true, 2, hoje.addDays(-5), "40", 10);
    b.titulo(true, 3, hoje.addDays(-200), "999", 10);
    b.titulo(false, 4, hoje.addDays(15), "30.25", 20);
    b.titulo(false, 5, hoje.addDays(25), "777", 20);  // after the end
    TFluxoApropriacaoHandle h;
    h.AdicionaEmpresa(1);
    h.AdicionaConta(1);
    TEntradasFluxoApropriacao e;
    e.DataInicial = hoje.addDays(10);
    e.DataFinal = hoje.addDays(20);
    e.SaldoConciliado = true;
    e.DiasAtrasoRec = 120;
    e.DiasAtrasoPag = 120;
    h.GeraFluxo(e);
    EXPECT_EQ(h.Colunas(), (QStringList{Coluna(hoje), Coluna(hoje.addDays(12)), Coluna(hoje.addDays(15))}));
    TKxDataSet* ds = h.GetDados();
    EXPECT_FALSE(ds->FieldByName(Coluna(hoje))->Visible);
    EXPECT_TRUE(ds->FieldByName(Coluna(hoje.addDays(12)))->DisplayLabel.endsWith(" *"));
    EXPECT_EQ(h.Marca(Coluna(hoje.addDays(15))), 1);
    EXPECT_DOUBLE_EQ(Celula(h, "B", "YYYYYYY", Coluna(hoje)), 40);
    EXPECT_EQ(h.GetDados()->FieldByName("descricao")->AsString(), "TÍTULOS À RECEBER VENCIDOS");
    EXPECT_DOUBLE_EQ(Celula(h, "B", "A10", "Total"), 100);  // the hidden day is out of the row's total
    EXPECT_DOUBLE_EQ(Celula(h, "A", "", Coluna(hoje.addDays(12))), 40);
    EXPECT_DOUBLE_EQ(Celula(h, "I", "", Coluna(hoje.addDays(12))), 140);
    EXPECT_DOUBLE_EQ(Celula(h, "I", "", Coluna(hoje.addDays(15))), 109.75);
    EXPECT_EQ(h.MenorData(), hoje);
}

// Monthly: titles not yet due fall in their month; overdue ones (read apart)
// in the current month's overdue row, marked; none when overdue receivables
// are disregarded.
TEST(FluxoApropriacaoDb, MonthlyOverdueTitles)
{
    TBaseFluxo b;
    const QDate hoje = b.hoje();
    const QDate mes(hoje.year(), hoje.month(), 1);
    const QDate proximo = mes.addMonths(1);
    b.titulo(true, 1, hoje.addDays(-40), "70", 10);
    b.titulo(true, 2, proximo.addDays(9), "50", 10);
    b.titulo(true, 3, hoje.addDays(-200), "999", 10);
    for (bool desconsiderar : {false, true}) {
        TFluxoApropriacaoHandle h;
        h.AdicionaEmpresa(1);
        h.AdicionaConta(1);
        TEntradasFluxoApropriacao e;
        e.DataInicial = mes;
        e.DataFinal = proximo.addDays(proximo.daysInMonth() - 1);
        e.Mensal = true;
        e.SaldoZerado = true;
        e.DiasAtrasoRec = 120;
        e.DesconsiderarTitulosRecVencidos = desconsiderar;
        h.GeraFluxo(e);
        if (desconsiderar) {
            EXPECT_EQ(h.Colunas(), QStringList{Coluna(proximo)});
            continue;
        }
        EXPECT_EQ(h.Colunas(), (QStringList{Coluna(mes), Coluna(proximo)}));
        EXPECT_EQ(h.Marca(Coluna(mes)), 1);
        EXPECT_EQ(h.Marca(Coluna(proximo)), 0);
        EXPECT_TRUE(h.GetDados()->FieldByName(Coluna(mes))->DisplayLabel.endsWith(mes.toString("yyyy") + " *"));
        EXPECT_DOUBLE_EQ(Celula(h, "B", "YYYYYYY", Coluna(mes)), 70);
        EXPECT_DOUBLE_EQ(Celula(h, "B", "A10", Coluna(proximo)), 50);
        EXPECT_DOUBLE_EQ(Celula(h, "K", "", "Total"), 120);
    }
}

// Mode 3 by reconciliation date over a past month: the reconciled movement
// on its reconciliation day, the period's unreconciled movement in today's
// "B" column, the earlier one in today's "C" column, labelled "NCP" (the
// second column of today); neither carries the balance on.
TEST(FluxoApropriacaoDb, UnreconciledSummarisedInTheNcpColumn)
{
    TBaseFluxo b;
    const QDate hoje = b.hoje();
    const QDate ini = QDate(hoje.year(), hoje.month(), 1).addMonths(-2);
    const QDate fim = ini.addDays(ini.daysInMonth() - 1);
    b.mov(1, ini.addDays(1), "C", "100", 10, ini.addDays(3));
    b.mov(2, ini.addDays(2), "C", "40", 10);
    b.mov(3, ini.addDays(-5), "C", "7", 10);
    b.mov(4, ini.addDays(-20), "C", "1000", 10);  // before the earlier date asked
    TFluxoApropriacaoHandle h;
    h.AdicionaEmpresa(1);
    h.AdicionaConta(1);
    h.NaoConciliadosAnteriores = true;
    h.NaoConciliadosAPartirDe = ini.addDays(-10);
    TEntradasFluxoApropriacao e;
    e.DataInicial = ini;
    e.DataFinal = fim;
    e.PorDataConciliacao = true;
    e.NaoConciliados = 3;
    e.SaldoConciliado = true;
    h.GeraFluxo(e);
    EXPECT_EQ(h.Colunas(), (QStringList{Coluna(ini.addDays(3)), Coluna(hoje, "B"), Coluna(hoje, "C")}));
    TKxDataSet* ds = h.GetDados();
    EXPECT_EQ(ds->FieldByName(Coluna(hoje, "B"))->DisplayLabel,
              hoje.toString("dd") + "-" + MonthName(hoje.month()).left(3).toLower());
    EXPECT_EQ(ds->FieldByName(Coluna(hoje, "C"))->DisplayLabel, "NCP");
    EXPECT_DOUBLE_EQ(Celula(h, "B", "A10", Coluna(ini.addDays(3))), 100);
    EXPECT_DOUBLE_EQ(Celula(h, "B", "A10", Coluna(hoje, "B")), 40);
    EXPECT_DOUBLE_EQ(Celula(h, "B", "A10", Coluna(hoje, "C")), 7);
    // the "B" column carries its closing on; the "NCP" one does not
    EXPECT_DOUBLE_EQ(Celula(h, "I", "", Coluna(hoje, "B")), 140);
    EXPECT_DOUBLE_EQ(Celula(h, "A", "", Coluna(hoje, "C")), 140);
    EXPECT_DOUBLE_EQ(Celula(h, "I", "", Coluna(hoje, "C")), 147);
}

// With a plan, rows are the plan's groups and an appropriation the plan does
// not place is left out of every source.
TEST(FluxoApropriacaoDb, PlanKeyLeavesUnplacedAppropriationsOut)
{
    TBaseFluxo b;
    const QDate hoje = b.hoje();
    b.db.Execute({"INSERT INTO FINAPROPPLANO (PK_APROPPLANO, DESCRICAO) VALUES (1, 'GERENCIAL')",
                  "INSERT INTO FINAPROPPLANOGRUPO (PK_APROPPLANOGRUPO, FK_APROPPLANO, CODIGO, DESCRICAO) VALUES (7, 1, '9', 'RESULTADO')",
                  "INSERT INTO FINAPROPPLANOAPROP (PK_APROPPLANOAPROP, FK_APROPPLANOGRUPO, FK_APROPFINAN) VALUES (1, 7, 10)"});
    b.mov(1, QDate(2026, 3, 2), "C", "100", 10);
    b.mov(2, QDate(2026, 3, 2), "D", "30", 20);
    b.titulo(true, 1, hoje.addDays(2), "55", 10);
    b.titulo(false, 2, hoje.addDays(2), "66", 20);
    for (int plano : {0, 1}) {
        TFluxoApropriacaoHandle h;
        h.AdicionaEmpresa(1);
        h.AdicionaConta(1);
        TEntradasFluxoApropriacao e;
        e.DataInicial = QDate(2026, 3, 1);
        e.DataFinal = hoje.addDays(5);
        e.PorDataMovimento = true;
        e.SaldoZerado = true;
        e.PlanoAprop = plano;
        h.GeraFluxo(e);
        QStringList linhas;
        TKxDataSet* ds = h.GetDados();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (QString("BDG").contains(ds->FieldByName("tipo")->AsString()))
                linhas << ds->FieldByName("tipo")->AsString() + " " + ds->FieldByName("descricao")->AsString() + " "
                              + QString::number(ds->FieldByName("Total")->AsFloat());
        if (plano == 0)
            EXPECT_EQ(linhas, (QStringList{"B 1-Receitas 155", "B 1.1-Vendas 155", "B -A10-Produtos 155",
                                           "D 1-Receitas 96", "D 1.1-Vendas 96", "D -A20-Fretes 96"}));
        else
            EXPECT_EQ(linhas, (QStringList{"B 9-Resultado 155", "B -A10-Produtos 155"}));
    }
}

} // namespace
