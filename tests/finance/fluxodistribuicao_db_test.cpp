// What the cash flows read of the bank movements: the accounts' balance just
// before a date, the movements summed by appropriation with the settlement's
// discounts spread over the split, and the profit distribution of a period.
#include "distlucbufferhandle.h"
#include "finapropplano.h"
#include "findistluc.h"
#include "finfluxotitulos.h"
#include "fluxocontaspagar.h"
#include "fluxocontasreceber.h"
#include "movctadao.h"
#include "razao_fixture.h"
#include "fintestes.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"

#include <gtest/gtest.h>

namespace fluxodistribuicao_test {

using namespace razaotest;

class FluxoDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstalaFluxoContasReceber();
        InstalaFluxoContasPagar();
        GaranteContas(m_db);
        NovaConta(C(), 1, "111");
        NovaConta(C(), 2, "222");
        m_db.Execute({
            "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (51, '1.1', 'VENDAS', '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO) "
            "VALUES (10, 'A10', 'PRODUTOS', 'C', 51)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO) "
            "VALUES (20, 'A20', 'SERVICOS', 'C', 51)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (100, 'CLIENTE', '1', '1')",
        });
    }

    TKxConnection* C() { return m_db.Connection(); }

    // A movement of company 1 with its split (appropriation, value) and its
    // document number; `marca` is its own distribution mark.
    void Movimento(int chave, const QDate& data, const char* tipo, const char* valor,
                   const QVector<std::pair<int, const char*>>& rateio, int situacao = 1, const QDate& conciliacao = {},
                   int origem = 1000, int origemId = 0, const char* documento = nullptr, const char* marca = "1",
                   int empresa = 1)
    {
        InsereMov(C(), {chave, 1, data, tipo, valor, situacao, conciliacao, origem, origemId});
        kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET DISTRIBUICAOLUCROS = :M, FK_EMPRESAS = :E, FK_CLIFOR = 100"
                         " WHERE PK_MOVCTACORR = :K",
                    {{"M", QString::fromLatin1(marca)}, {"E", empresa}, {"K", chave}});
        if (documento)
            kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET NUMDOCTO = :N WHERE PK_MOVCTACORR = :K",
                        {{"N", QString::fromLatin1(documento)}, {"K", chave}});
        int i = 0;
        for (const auto& [aprop, v] : rateio)
            kxsql::Exec(C(),
                        "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                        "FK_CENTROCUSTO, VALORRATEIO) VALUES (:K, :M, :A, NULL, CAST(:V AS NUMERIC(18,4)))",
                        {{"K", chave * 10 + i++}, {"M", chave}, {"A", aprop}, {"V", QString::fromLatin1(v)}});
    }

    // A receipt (settlement) of one title, with its discount, the title's
    // distribution mark given.
    void Recebimento(int baixa, int titulo, const char* desconto, const char* marcaTitulo = "0")
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DISTRIBUICAOLUCROS, FK_SITUACAO, "
                    "DTEMISSAO, DTVENCIMENTO, VALORPARCELA) VALUES (:K, 1, 100, 'T', :M, 10, '2026-03-01', "
                    "'2026-03-01', 1000)",
                    {{"K", titulo}, {"M", QString::fromLatin1(marcaTitulo)}});
        kxsql::Exec(C(),
                    "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_TIPODOC, FK_CONTACORRENTE, FK_SITUACAO, "
                    "DTRECEBIMENTO, VALORDOCTOREC, VALORDESCONTO) VALUES (:K, 40, 1, 10, '2026-03-05', 1000, "
                    "CAST(:D AS NUMERIC(18,4)))",
                    {{"K", baixa}, {"D", QString::fromLatin1(desconto)}});
        kxsql::Exec(C(), "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) "
                         "VALUES (:K, :T, :B)",
                    {{"K", baixa}, {"T", titulo}, {"B", baixa}});
    }

    // "codigo grupo data valor desconto" per row, by code and date.
    QStringList Apropriacao(const TMovCtaDAO::TFiltroApropriacao& filtro)
    {
        const TSqlComando comando = TMovCtaDAO::SqlMovApropriacao(filtro);
        QStringList linhas;
        for (const auto& l : kxsql::Select(C(), comando.Sql + " ORDER BY 1, 5", comando.Params))
            linhas << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(l[0].toString().trimmed(), l[1].toString().trimmed(), l[4].toString().trimmed(),
                               KxBenchText(l[5]), KxBenchText(l[6]));
        return linhas;
    }

    static QString KxBenchText(const QVariant& v)
    {
        if (v.isNull())
            return QStringLiteral("null");
        TKxDecimal d;
        if (v.userType() == qMetaTypeId<TKxDecimal>())
            d = v.value<TKxDecimal>();
        else
            TKxDecimal::TryParse(v.toString(), &d);
        return d.Rescaled(2).ToString();
    }

    static TMovCtaDAO::TFiltroApropriacao Marco()
    {
        TMovCtaDAO::TFiltroApropriacao f;
        f.TipoMovto = QStringLiteral("C");
        f.DataInicial = QDate(2026, 3, 1);
        f.DataFinal = QDate(2026, 3, 31);
        f.ComConciliados = true;
        return f;
    }

    TKxTestDatabase m_db;
};

// --- balances

TEST_F(FluxoDb, SaldoContasTakesEachAccountsLatestBalanceOfTheKindStrictlyBefore)
{
    m_db.Execute({
        "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) VALUES (1, '0', '2026-03-01', 100)",
        "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) VALUES (1, '0', '2026-03-04', 150.25)",
        "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) VALUES (1, '0', '2026-03-10', 999)",
        "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) VALUES (1, '1', '2026-03-05', 80)",
        "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) VALUES (2, '0', '2026-02-27', 49.75)",
        "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) VALUES (2, '1', '2026-03-10', 7)",
    });
    struct Caso {
        const char* nome;
        const char* contas;
        bool conciliado;
        QDate data;
        const char* saldo;
    } const casos[] = {
        {"two accounts, not reconciled", "1,2", false, QDate(2026, 3, 10), "200.00"},
        {"a balance dated on the date itself adds 0", "1", false, QDate(2026, 3, 1), "0.00"},
        {"reconciled never mixes the other kind", "1,2", true, QDate(2026, 3, 10), "80.00"},
        {"only the reconciled balance on the date", "2", true, QDate(2026, 3, 10), "0.00"},
        {"an empty list", "", false, QDate(2026, 3, 10), "0.00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TMovCtaDAO::SaldoContas(c.contas, c.conciliado, c.data).Rescaled(2).ToString(), c.saldo) << c.nome;
}

TEST_F(FluxoDb, SaldoContasRefusesAListThatIsNotKeys)
{
    EXPECT_THROW(TMovCtaDAO::SaldoContas("1) OR (1=1", false, QDate(2026, 3, 1)), EKxError);
}

// --- movements by appropriation

TEST_F(FluxoDb, ASettlementDiscountIsSpreadOverTheSplit)
{
    Recebimento(700, 70, "50");
    Movimento(1, QDate(2026, 3, 5), "C", "1000", {{10, "600"}, {20, "400"}}, 1, {}, 50, 700);
    // Not from a settlement: nothing to spread.
    Movimento(2, QDate(2026, 3, 6), "C", "300", {{10, "300"}});
    EXPECT_EQ(Apropriacao(Marco()), (QStringList{"A10 1.1 2026-03-05 600.00 30.00", "A10 1.1 2026-03-06 300.00 0.00",
                                                "A20 1.1 2026-03-05 400.00 20.00"}));
}

TEST_F(FluxoDb, DatesSituationsAndMarks)
{
    Movimento(1, QDate(2026, 3, 5), "C", "100", {{10, "100"}});
    Movimento(2, QDate(2026, 3, 20), "C", "50", {{10, "50"}}, 2, QDate(2026, 4, 2));
    Movimento(3, QDate(2026, 3, 21), "C", "30", {{10, "30"}}, 2, QDate(2026, 3, 25));
    Movimento(4, QDate(2026, 3, 22), "D", "70", {{10, "70"}});

    auto mensal = Marco();
    mensal.Mensal = true;
    EXPECT_EQ(Apropriacao(mensal), QStringList{"A10 1.1 2026-03-01 180.00 0.00"});

    auto soAbertos = Marco();
    soAbertos.ComConciliados = false;
    EXPECT_EQ(Apropriacao(soAbertos), QStringList{"A10 1.1 2026-03-05 100.00 0.00"});

    // Reconciliation dating takes only reconciled movements, whatever the other flag says.
    auto conciliacao = Marco();
    conciliacao.PorConciliacao = true;
    EXPECT_EQ(Apropriacao(conciliacao), QStringList{"A10 1.1 2026-03-25 30.00 0.00"});

    auto marcaB = Marco();
    marcaB.MarcaHoje = true;
    marcaB.Hoje = QDate(2026, 12, 17);
    EXPECT_EQ(Apropriacao(marcaB), QStringList{"A10 1.1 17/12/2026'B 180.00 0.00"});
    auto marcaC = marcaB;
    marcaC.MarcaHojeC = true;
    EXPECT_EQ(Apropriacao(marcaC), QStringList{"A10 1.1 17/12/2026'C 180.00 0.00"});
}

TEST_F(FluxoDb, APlanLeavesOutTheAppropriationsItDoesNotPlace)
{
    m_db.Execute({
        "INSERT INTO FINAPROPPLANO (PK_APROPPLANO, DESCRICAO) VALUES (1, 'GERENCIAL')",
        "INSERT INTO FINAPROPPLANOGRUPO (PK_APROPPLANOGRUPO, FK_APROPPLANO, CODIGO, DESCRICAO) VALUES (5, 1, '9.1', 'X')",
        "INSERT INTO FINAPROPPLANOAPROP (PK_APROPPLANOAPROP, FK_APROPPLANOGRUPO, FK_APROPFINAN) VALUES (1, 5, 20)",
    });
    Movimento(1, QDate(2026, 3, 5), "C", "1000", {{10, "600"}, {20, "400"}});
    auto plano = Marco();
    plano.Plano = 1;
    EXPECT_EQ(Apropriacao(plano), QStringList{"A20 9.1 2026-03-05 400.00 0.00"});
}

TEST(MovCtaDAOTexto, OracleFormsAndRefusedLists)
{
    const QString saldo = TMovCtaDAO::SqlSaldoConta(7, true, QDate(2026, 3, 1), KxConOracle).Sql;
    EXPECT_TRUE(saldo.contains("WHERE RowNum <= 1")) << saldo.toStdString();
    EXPECT_TRUE(saldo.contains("conciliado = '1'"));
    EXPECT_FALSE(saldo.contains("FIRST"));

    TMovCtaDAO::TFiltroApropriacao f;
    f.TipoMovto = "D";
    f.Mensal = true;
    f.DataInicial = QDate(2026, 3, 1);
    f.DataFinal = QDate(2026, 3, 31);
    const TSqlComando oracle = TMovCtaDAO::SqlMovApropriacao(f, KxConOracle);
    EXPECT_TRUE(oracle.Sql.contains("LPad(Kx_extract('month' , mov.dtMovto),2,'0')"));
    EXPECT_TRUE(oracle.Sql.contains("VALORJUROSPag") || oracle.Sql.contains("valorJurosPag"));
    EXPECT_EQ(oracle.Params.value("DATAFINAL").toDateTime(), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));

    f.Empresas = "1,2'); DROP TABLE X; --";
    EXPECT_THROW(TMovCtaDAO::SqlMovApropriacao(f), EKxError);
}

// --- profit distribution

class DistLucDb : public FluxoDb {
protected:
    void Regra(int chave, int empresa, const char* descritivo, const char* percentual, bool abate, int ordem)
    {
        kxsql::Exec(C(),
                    "INSERT INTO DISTRIBUICAOLUCRO (PK_DISTRIBUICAOLUCRO, DESCRITIVO, FK_EMPRESA, PERCENTUAL, "
                    "ABATERTOTAL, ORDEM) VALUES (:K, :D, :E, CAST(:P AS NUMERIC(18,4)), :A, :O)",
                    {{"K", chave}, {"D", QString::fromLatin1(descritivo)}, {"E", empresa},
                     {"P", QString::fromLatin1(percentual)}, {"A", abate ? "1" : "0"}, {"O", ordem}});
    }

    void Empresa(int chave)
    {
        kxsql::Exec(C(), "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (:K, :N)",
                    {{"K", chave}, {"N", QStringLiteral("EMPRESA %1").arg(chave)}});
    }

    QString Totais()
    {
        TKxDataSet* t = m_handle.Totais();
        t->First();
        return QStringLiteral("%1/%2/%3/%4")
            .arg(t->FieldByName("Pagamentos")->AsFloat())
            .arg(t->FieldByName("Recebimentos")->AsFloat())
            .arg(t->FieldByName("PagamentosSemDist")->AsFloat())
            .arg(t->FieldByName("RecebimentosSemDist")->AsFloat());
    }

    QStringList Rateio()
    {
        QStringList linhas;
        TKxDataSet* r = m_handle.Rateio();
        for (r->First(); !r->Eof(); r->Next())
            linhas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(r->FieldByName("Ordem")->AsInteger())
                          .arg(r->FieldByName("Descritivo")->AsString())
                          .arg(r->FieldByName("Percentual")->AsFloat())
                          .arg(r->FieldByName("VlrPartic")->AsFloat())
                          .arg(r->FieldByName("VlrAcum")->AsFloat())
                          .arg(r->FieldByName("AbaterTotal")->AsString());
        return linhas;
    }

    void Processa(const QString& empresas = "1")
    {
        m_handle.DataInicial = QDate(2026, 3, 1);
        m_handle.DataFinal = QDate(2026, 3, 31);
        m_handle.Processa(empresas);
    }

    TDistLucBufferHandle m_handle;
};

TEST_F(DistLucDb, RulesCascadeOverTheBaseInTheirOrder)
{
    Movimento(1, QDate(2026, 3, 5), "C", "1200", {{10, "1200"}});
    Movimento(2, QDate(2026, 3, 6), "D", "200", {{20, "200"}});
    // Entered out of order: Ordem decides, not the key.
    Regra(3, 1, "RESERVA", "50", true, 3);
    Regra(1, 1, "SOCIO A", "10", true, 1);
    Regra(2, 1, "SOCIO B", "20", false, 2);
    Processa();
    EXPECT_EQ(Totais(), "200/1200/0/0");
    EXPECT_EQ(Rateio(), (QStringList{"1 SOCIO A 10 100 1000 S", "2 SOCIO B 20 180 900 N", "3 RESERVA 50 450 900 S"}));
}

TEST_F(DistLucDb, RulesOfSeveralCompaniesMixInOneOrder)
{
    Empresa(2);
    Movimento(1, QDate(2026, 3, 5), "C", "100", {{10, "100"}});
    Regra(1, 2, "OUTRA", "10", false, 2);
    Regra(2, 1, "PRIMEIRA", "10", false, 1);
    Regra(3, 2, "ULTIMA", "10", false, 3);
    Processa("1,2");
    EXPECT_EQ(Rateio(), (QStringList{"1 PRIMEIRA 10 10 100 N", "2 OUTRA 10 10 100 N", "3 ULTIMA 10 10 100 N"}));
}

// Each movement counts once, with its full value, however many appropriations
// it is split over; two movements of one day with the same document count
// twice (they used to merge, the later value replacing the earlier).
TEST_F(DistLucDb, EachMovementCountsOnce)
{
    Movimento(1, QDate(2026, 3, 5), "C", "1000", {{10, "600"}, {20, "400"}}, 1, {}, 1000, 0, "NF-1");
    Movimento(2, QDate(2026, 3, 5), "C", "300", {{10, "300"}}, 1, {}, 1000, 0, "NF-1");
    Processa();
    EXPECT_EQ(Totais(), "0/1300/0/0");
}

TEST_F(DistLucDb, ASettledTitleMarkedForDistributionMakesItsReceiptCount)
{
    Recebimento(700, 70, "0", "1");
    Movimento(1, QDate(2026, 3, 5), "C", "1000", {{10, "1000"}}, 1, {}, 50, 700, nullptr, "0");
    // Unmarked and from no settlement.
    Movimento(2, QDate(2026, 3, 6), "C", "40", {{10, "40"}}, 1, {}, 1000, 700, nullptr, "0");
    Movimento(3, QDate(2026, 3, 7), "D", "15.5", {{20, "15.5"}}, 1, {}, 1000, 0, nullptr, "0");
    Processa();
    EXPECT_EQ(Totais(), "0/1000/15.5/40");
}

TEST_F(DistLucDb, ABaseOfZeroOrLessGivesTotalsAndNoRules)
{
    Regra(1, 1, "SOCIO", "10", false, 1);
    Processa();
    EXPECT_EQ(Totais(), "0/0/0/0");
    EXPECT_TRUE(Rateio().isEmpty());

    Movimento(1, QDate(2026, 3, 5), "C", "100", {{10, "100"}});
    Movimento(2, QDate(2026, 3, 6), "D", "100.004", {{20, "100.004"}});
    Processa();
    // The base is unrounded (-0,004): no rule; the totals are rounded.
    EXPECT_EQ(Totais(), "100/100/0/0");
    EXPECT_TRUE(Rateio().isEmpty());
}

TEST_F(DistLucDb, ARuleNeedsItsRequiredColumnsAndTakesTheSessionCompany)
{
    RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
    TFinDistLuc regra;
    regra.LoadNew();
    regra.Append();
    EXPECT_EQ(regra.GetFieldAsInteger(TFinDistLuc::Fk_Empresa), 1);
    regra.SetFieldAsString(TFinDistLuc::Descritivo, "SOCIO");
    regra.SetFieldAsFloat(TFinDistLuc::Percentual, 10);
    EXPECT_THROW(regra.Post(), EKxError);
    regra.SetFieldAsInteger(TFinDistLuc::Ordem, 1);
    regra.Post();
    TKxTransacao tx(C());
    regra.ApplyUpdates(0);
    tx.Commit();
    EXPECT_EQ(fintestes::Coluna(C(), "SELECT FK_EMPRESA || '/' || ABATERTOTAL || '/' || ORDEM FROM DISTRIBUICAOLUCRO"),
              "1/0/1");
}

TEST(FinDistLucDAOTexto, CompaniesAreKeys)
{
    EXPECT_TRUE(TFinDistLucDAO::SqlDistribuicaoLucro("").Sql.endsWith("FROM DistribuicaoLucro"));
    EXPECT_TRUE(TFinDistLucFacade::SqlDistribuicaoLucro("'1','3'").Sql.endsWith(" WHERE fk_empresa IN (1,3)"));
    EXPECT_THROW(TFinDistLucDAO::SqlDistribuicaoLucro("1 OR 1=1"), EKxError);
}

}  // namespace fluxodistribuicao_test
