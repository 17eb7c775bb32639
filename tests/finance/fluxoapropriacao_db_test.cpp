// Cash flow by appropriation against the database: the cost-centre balance
// and the order forecasts.
#include "fluxoapropriacaohandle.h"
#include "fluxocontaspagar.h"
#include "fluxocontasreceber.h"
#include "razao_fixture.h"

#include "kxfield.h"

#include "kxdataset.h"

#include <gtest/gtest.h>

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

// Contract items billed monthly (increment 1) and quarterly (3): the next
// billing is the latest active billing moved on by the period. Item 1's
// latest active billing (15/02, 200) gives 15/03; item 2's (31/12, 90) gives
// 31/03, the period's last day. An inactive later billing, an item not
// active, a contract not active and a contract of another company count not.
TEST(FluxoApropriacaoDb, ContractForecastIncludesTheEndDate)
{
    TKxTestDatabase db;
    db.Execute({"INSERT INTO CONTRATOPERIODOCOBRANCA (PK_CONTRATOPERIODOCOBRANCA, DESCRICAO, INCREMENTO) VALUES (1, 'MENSAL', 1)",
                "INSERT INTO CONTRATOPERIODOCOBRANCA (PK_CONTRATOPERIODOCOBRANCA, DESCRICAO, INCREMENTO) VALUES (2, 'TRIMESTRAL', 3)",
                "INSERT INTO CONTRATO (PK_CONTRATO, NUMEROCONTRATO, FK_CONTRATOSTATUS, FK_EMPRESA) VALUES (1, 'C1', 8, 1)",
                "INSERT INTO CONTRATO (PK_CONTRATO, NUMEROCONTRATO, FK_CONTRATOSTATUS, FK_EMPRESA) VALUES (2, 'C2', 3, 1)",
                "INSERT INTO CONTRATO (PK_CONTRATO, NUMEROCONTRATO, FK_CONTRATOSTATUS, FK_EMPRESA) VALUES (3, 'C3', 8, 2)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_CONTRATOPERIODOCOBRANCA) VALUES (1, 1, 'A', 1)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_CONTRATOPERIODOCOBRANCA) VALUES (2, 1, 'A', 2)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_CONTRATOPERIODOCOBRANCA) VALUES (3, 1, 'C', 1)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_CONTRATOPERIODOCOBRANCA) VALUES (4, 2, 'A', 1)",
                "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, SITUACAO, FK_CONTRATOPERIODOCOBRANCA) VALUES (5, 3, 'A', 1)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_CONTRATOITEM, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (1, 1, '2024-01-15', '1', 180)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_CONTRATOITEM, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (2, 1, '2024-02-15', '1', 200)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_CONTRATOITEM, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (3, 1, '2024-02-20', '0', 999)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_CONTRATOITEM, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (4, 2, '2023-12-31', '1', 90)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_CONTRATOITEM, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (5, 3, '2024-02-15', '1', 11)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_CONTRATOITEM, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (6, 4, '2024-02-15', '1', 22)",
                "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_CONTRATOITEM, DATACOBRANCA, ATIVO, VALORCOBRADO) VALUES (7, 5, '2024-02-10', '1', 33)"});
    auto linhas = [&](bool mensal, const QString& empresas, const QDate& fim) {
        const auto r = kxsql::Select(
            db.Connection(),
            TFluxoApropriacaoHandle::SqlPrevisao(empresas, "C", mensal, QDate(2024, 3, 1), fim) + " ORDER BY 2, 1");
        QStringList s;
        for (const auto& l : r)
            s << l[0].toString() + "@" + l[1].toDate().toString("dd/MM") + "=" + QString::number(l[2].toDouble());
        return s;
    };
    EXPECT_EQ(linhas(false, "1", QDate(2024, 3, 31)), (QStringList{"1@15/03=200", "1@31/03=90"}));
    EXPECT_EQ(linhas(false, "1", QDate(2024, 3, 30)), QStringList{"1@15/03=200"});
    EXPECT_EQ(linhas(false, "", QDate(2024, 3, 31)), (QStringList{"3@10/03=33", "1@15/03=200", "1@31/03=90"}));
    // monthly: both billings of the contract in the month's first day, summed
    EXPECT_EQ(linhas(true, "1", QDate(2024, 3, 31)), QStringList{"1@01/03=290"});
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
};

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

} // namespace
