// The requisition queries on a small fixture: the search list by status, the
// release list of one company, the delivery lines short of purchasing with
// what production already makes of them, and the purposes.
#include "rmdao.h"
#include "rmfinalidade.h"

#include "configuracaoinicial.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Requisitions 1 (open, 2026-03-01), 2 (released, in purchasing, of
// production order 7 numbered 700), 3 (open, 2026-03-20) of company 1, and 4
// (open) of company 2. Requisition 2 has an item of 10 with lines of 6 (due
// 03-05, 2 in purchasing) and 4 (due 04-10), and production orders of 3
// (status 1) and 5 (closed) on the first line.
class RmDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, QUANTIDADENEGAT) VALUES ('P1', 'PARAFUSO', '1')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO, ATENDRMNADATARM) VALUES (1, 'CONSUMO', '1')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (2, 'REVENDA')",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE, EMPROCESSOCOMPRA) "
            "VALUES (1, 1, 1, 1, '2026-03-01', 'ANA', '0')",
            "INSERT INTO PCPOP (PK_OP, FK_EMPRESA, NUMERO) VALUES (7, 1, 700)",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE, EMPROCESSOCOMPRA, FK_OF) "
            "VALUES (2, 1, 2, 2, '2026-03-02', 'BIA', '1', 7)",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE) "
            "VALUES (3, 1, 1, 1, '2026-03-20', 'CAIO')",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE) "
            "VALUES (4, 2, 1, 1, '2026-03-01', 'DANI')",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, QUANTIDADE, FK_RMITEMSTATUS) VALUES (20, 2, 'P1', 10, 1)",
            "INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "DATAPREVENTREGUE) VALUES (21, 20, 6, 2, '2026-03-05')",
            "INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "DATAPREVENTREGUE) VALUES (22, 20, 4, 0, '2026-04-10')",
            "INSERT INTO PCPOP (PK_OP, FK_EMPRESA, QUANTIDADE, FK_OPSTATUS, FK_RMITEMPROGENTREGA) VALUES (8, 1, 3, 1, 21)",
            "INSERT INTO PCPOP (PK_OP, FK_EMPRESA, QUANTIDADE, FK_OPSTATUS, FK_RMITEMPROGENTREGA) VALUES (9, 1, 5, 5, 21)",
        });
        RunTimeSession()->SetCompany(1);
    }

    // Runs the command's SQL with its parameters. For each row, the chosen columns are trimmed and
    // joined with spaces. An empty last column therefore leaves a trailing space, as in "1 1 NÃO
    // ANA CONSUMO ".
    QStringList Linhas(const TSqlComando& comando, const QList<int>& colunas)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), comando.Sql, comando.Params)) {
            QStringList partes;
            for (int coluna : colunas)
                partes << kxsql::Text(linha[coluna]).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }

    TKxTestDatabase m_db;
};

// Columns 3 and 8 of each row show the purchasing flag as SIM or NÃO and the production-order
// number. Requisition 3, whose EMPROCESSOCOMPRA was never set, reads NÃO.
TEST_F(RmDaoTest, SearchListTakesTheStatusesAsAList)
{
    struct Caso {
        QList<int> Status;
        QStringList Esperado;
    };
    // An empty status list returns every requisition of company 1, and requisition 4 of company 2
    // never appears. The list {1, 6} matches only 1 and 3, since no requisition has status 6.
    const Caso casos[] = {
        {{}, {"1 1 NÃO ANA CONSUMO ", "2 2 SIM BIA REVENDA 700", "3 1 NÃO CAIO CONSUMO "}},
        {{2}, {"2 2 SIM BIA REVENDA 700"}},
        {{1, 6}, {"1 1 NÃO ANA CONSUMO ", "3 1 NÃO CAIO CONSUMO "}},
    };
    for (const Caso& caso : casos) {
        // Each case is labelled by its expected rows joined with '|', so a failure names the case.
        SCOPED_TRACE(caso.Esperado.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(Linhas(TRMDAO::SQLRequisicoes(caso.Status), {0, 2, 3, 5, 7, 8}), caso.Esperado);
    }
}

TEST_F(RmDaoTest, ReleaseListHoldsTheCompanysOpenRequisitionsUpToTheDate)
{
    // A cut-off of 03-10 keeps requisition 1, dated 03-01, and drops 3, dated 03-20. Requisition 2
    // is released and is never listed. Column 4 reads "0.00" for requisition 1.
    EXPECT_EQ(Linhas(TRMDAO::SQLRequisicoesALiberar(1, QDate(2026, 3, 10)), {0, 2, 4}), QStringList({"1 ANA 0.00"}));
    EXPECT_EQ(Linhas(TRMDAO::SQLRequisicoesALiberar(1, QDate(2026, 3, 31)), {0}), QStringList({"1", "3"}));
    // Only requisition 4 belongs to company 2.
    EXPECT_EQ(Linhas(TRMDAO::SQLRequisicoesALiberar(2, QDate(2026, 3, 31)), {0}), QStringList({"4"}));
}

TEST_F(RmDaoTest, ScheduledLinesCarryWhatOpenProductionOrdersMake)
{
    // Line 21 has 3 in an open production order; the closed one does not count.
    EXPECT_EQ(Linhas(TRMDAO::SQLItensProgramados(2, QDate(2026, 3, 1), QDate(2026, 4, 30)), {13, 4, 12, 16}),
              QStringList({"21 10.000000 6.000000 3.0000", "22 10.000000 4.000000 0.0000"}));
    EXPECT_EQ(Linhas(TRMDAO::SQLItensProgramados(2, QDate(2026, 3, 1), QDate(2026, 3, 31)), {13}),
              QStringList({"21"}));
    EXPECT_EQ(Linhas(TRMDAO::SQLProgramacaoRequisicao(2, QDate(2026, 4, 1), QDate(2026, 4, 30)), {0}),
              QStringList({"22"}));

    // Released requisitions with lines short of purchasing, or one status asked for.
    EXPECT_EQ(Linhas(TRMDAO::SQLRequisicoesPendentes(1, 0, 0, QDate(2026, 3, 1), QDate(2026, 4, 30)), {0}),
              QStringList({"2"}));
    EXPECT_TRUE(Linhas(TRMDAO::SQLRequisicoesPendentes(1, 0, 1, QDate(2026, 3, 1), QDate(2026, 4, 30)), {0}).isEmpty());
    EXPECT_TRUE(Linhas(TRMDAO::SQLRequisicoesPendentes(1, 3, 0, QDate(2026, 3, 1), QDate(2026, 4, 30)), {0}).isEmpty());
}

TEST_F(RmDaoTest, PurposesAndSmallLookups)
{
    // Purpose 1 has ATENDRMNADATARM '1'. Purpose 2 leaves it unset, and purpose 99 does not exist;
    // both read false.
    EXPECT_TRUE(TRMDAO::AtendeNaDataRM(1));
    EXPECT_FALSE(TRMDAO::AtendeNaDataRM(2));
    EXPECT_FALSE(TRMDAO::AtendeNaDataRM(99));
    // SQLFinalidades returns only SQL text, so it is wrapped with an empty parameter map.
    EXPECT_EQ(Linhas(TSqlComando{TRmFinalidadeFacade::SQLFinalidades(), {}}, {0, 1}),
              QStringList({"1 CONSUMO", "2 REVENDA"}));
    // The query returns P1's QUANTIDADENEGAT flag, stored as '1' in the fixture.
    EXPECT_EQ(TRMDAO::SQLQuantidadeNegativa(QStringLiteral("P1")).PrimeiroValor().toString(), "1");
    // The caller owns the returned dataset, and the unique_ptr frees it at the end of the test.
    std::unique_ptr<TKxDataSet> status = TRMDAO::StatusDataSet();
    // Seven statuses, matching the seven codes TextoStatus lists in the handle tests.
    EXPECT_EQ(status->RecordCount(), 7);
}

TEST_F(RmDaoTest, ControlDocumentsOfARequisitionComeThroughTheItemLinks)
{
    // Document 50 served item 20 (of requisition 2) on its second item row;
    // document 51 served nothing linked; the empty key opens no row.
    m_db.Execute({
        "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, SOLICITANTE, OBS) "
        "VALUES (50, 1, '2026-03-06', 'BIA', 'PRIMEIRA ENTREGA')",
        "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA) VALUES (51, 1, '2026-03-07')",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, QTDESOLICITADA, "
        "QTDEENTREGUE) VALUES (501, 50, 'P1', 2, 2)",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, QTDESOLICITADA, "
        "QTDEENTREGUE) VALUES (502, 50, 'P1', 6, 4)",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO) "
        "VALUES (511, 51, 'P1')",
        "INSERT INTO RMITEMLINKCTLITEM (PK_RMITEMLINKCTLITEM, FK_CTLITEM, FK_RMITEM) VALUES (1, 501, 20)",
        "INSERT INTO RMITEMLINKCTLITEM (PK_RMITEMLINKCTLITEM, FK_CTLITEM, FK_RMITEM) VALUES (2, 502, 20)",
    });
    // Document 50 is linked through two item rows but is listed once. The columns are its key,
    // requester and remark.
    EXPECT_EQ(Linhas(TRMDAO::SQLControlesDaRequisicao(2), {0, 2, 3}), QStringList({"50 BIA PRIMEIRA ENTREGA"}));
    // Requisition 1 has no items, so no document reaches it.
    EXPECT_TRUE(Linhas(TRMDAO::SQLControlesDaRequisicao(1), {0}).isEmpty());

    // product, requested, delivered
    EXPECT_EQ(Linhas(TRMDAO::SQLControleInternoItens(50), {2, 4, 6}),
              QStringList({"P1 2.00000 2.000000", "P1 6.00000 4.000000"}));
    // A document is found by its key even when nothing links it to a requisition.
    EXPECT_EQ(Linhas(TRMDAO::SQLControleInterno(51), {0}), QStringList({"51"}));
    EXPECT_TRUE(Linhas(TRMDAO::SQLControleInterno(-1), {0}).isEmpty());
    EXPECT_TRUE(Linhas(TRMDAO::SQLControleInternoItens(-1), {0}).isEmpty());
    EXPECT_TRUE(Linhas(TSqlComando{TRMDAO::SQLLinkControleItem(), {}}, {0}).isEmpty());
}

// This test runs without the fixture on its own database, so none of the requisition rows exist
// here.
TEST(RmDaoOrdensServicoTest, OrdersShowTheirKindAndEachAttendance)
{
    TKxTestDatabase db;
    db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (100, 'CONSTRUTORA ALFA')",
        "INSERT INTO MANOS (PK_OS, FK_CLIFOR, TIPOOS) VALUES (1, 100, 'P')",
        "INSERT INTO MANOS (PK_OS, TIPOOS) VALUES (2, 'A')",
        "INSERT INTO MANOSATEND (PK_OSATEND, FK_OS, FK_OSATENDSITUACAO, DATAINIATEND, HORAINIATEND) VALUES (1, 1, 2, "
        "'2026-12-01', '08:00')",
        "INSERT INTO MANOSATEND (PK_OSATEND, FK_OS, FK_OSATENDSITUACAO, DATAINIATEND, HORAINIATEND) VALUES (2, 1, 4, "
        "'2026-12-02', '08:00')",
    });
    QStringList linhas;
    for (const kxsql::TRow& l : kxsql::Select(db.Connection(), TRMDAO::SQLOrdensServico()))
        linhas << QStringLiteral("%1 %2 %3 %4").arg(kxsql::Text(l.value(0)), kxsql::Text(l.value(3)).trimmed(),
                                                     kxsql::Text(l.value(5)).trimmed(), kxsql::Text(l.value(6)).trimmed());
    // Type 'P' reads PREVENTIVA and type 'A' reads NULO. Order 1 gives one row per attendance,
    // with the situation name of each. Order 2 has no client and no attendance, which yields the
    // trimmed empty name between two spaces and "NÃO EXISTE ATENDIMENTO".
    EXPECT_EQ(linhas.join(QLatin1Char('|')),
              QStringLiteral("1 PREVENTIVA CONSTRUTORA ALFA EM MANUTENÇÃO|1 PREVENTIVA CONSTRUTORA ALFA FINALIZADO|"
                             "2 NULO  NÃO EXISTE ATENDIMENTO"));
}

}  // namespace
