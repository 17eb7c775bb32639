// Royalty titles: one per licensor with its apportionment and log row, in
// one transaction that locks the licensors before it checks the log.
#include "royaltieshandle.h"

#include "faturamento.h"
#include "fintestes.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "royaltiestestes.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace royaltiestitulos_test {

class RoyaltiesTitulosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        InstalaFaturamento();
        royaltiestestes::Cadastros(m_db);
        m_db.Execute({fintestes::kContaCaixa, "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CPAG = 1 WHERE PK_PREFERENCIA = 1",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (31, 'ROY', 'ROYALTIES', 'D')"});
        royaltiestestes::Nota(m_db, 501, QDate(2026, 3, 10), "P1", "LIVRO A", "2", "600.00", "18");
        royaltiestestes::Nota(m_db, 502, QDate(2026, 3, 11), "P2", "REVISTA", "4", "100.00", "0");
        m_param.De = QDate(2026, 3, 1);
        m_param.Ate = QDate(2026, 3, 31);
        m_param.DataBase = QDate(2026, 1, 10);
        m_param.Apropriacao = 31;
        m_param.Empresa = 1;
    }

    QString Coluna(const QString& sql) { return fintestes::Coluna(m_db.Connection(), sql); }

    TKxTestDatabase m_db;
    TRoyaltiesHandle::TParametros m_param;
};

TEST_F(RoyaltiesTitulosTest, OneTitlePerLicensorWithItsApportionmentAndLog)
{
    EXPECT_EQ(TRoyaltiesHandle::GeraTitulos(m_param), 2);
    const QString hoje = m_db.Connection()->DATE().toString(QStringLiteral("ddMMyy"));
    // P1: 600,00 less ICMS 108,00, COFINS 45,60 and PIS 9,90 is 436,50, at 10 %; P2: 100,00 at 5 %.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(VALORPARCELA AS NUMERIC(18,2)) || '|' || NUMDOCTO || '|' || "
                                    "DTVENCIMENTO || '|' || DOCTOINTERNO || '|' || DESCRICAO FROM FINCPAG "
                                    "WHERE FK_CLIFOR = 80")),
              QStringLiteral("48.65|80%1|2026-02-09|REF-EDITORA-UM-|Pagto Royalties de 01/03/26 até 31/03/26")
                  .arg(hoje + QStringLiteral("01")));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(VALORPARCELA AS NUMERIC(18,2)) FROM FINCPAG WHERE FK_CLIFOR = 81")),
              QStringLiteral("2.00"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) || '/' || MIN(FK_APROPFINAN) FROM FINCPAGAPROPRATEIO")),
              QStringLiteral("2/31"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) || '|' || MIN(DATA_INICIO) || '|' || MAX(DATA_FIM) FROM LOGFINCPAGROY")),
              QStringLiteral("2|2026-03-01|2026-03-31"));

    // The same period again, or one inside it, is refused and makes nothing.
    m_param.De = QDate(2026, 3, 5);
    m_param.Ate = QDate(2026, 3, 6);
    EXPECT_TRUE(fintestes::MensagemDe([this] { TRoyaltiesHandle::GeraTitulos(m_param); })
                    .startsWith(QStringLiteral("-Período já processado - ")));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM FINCPAG")), QStringLiteral("2"));
}

TEST_F(RoyaltiesTitulosTest, PeriodWithoutSalesMakesNothing)
{
    m_param.De = QDate(2025, 1, 1);
    m_param.Ate = QDate(2025, 1, 31);
    EXPECT_EQ(fintestes::MensagemDe([this] { TRoyaltiesHandle::GeraTitulos(m_param); }),
              QStringLiteral("-Não há títulos para gerar nesse periodo."));
}

// Title, apportionment and log applied one by one, and two workstations both
// passing the period check: the same period turned into titles twice.
TEST_F(RoyaltiesTitulosTest, SecondWorkstationOnTheSamePeriodWaitsAndIsRefused)
{
    TKxConnection* outra = m_db.NewConnection();
    outra->StartTransaction();
    kxsql::Select(outra, QStringLiteral("SELECT PK_ROYALTIESFORNECEDORES FROM ROYALTIESFORNECEDORES "
                                        "WHERE FK_CLIFOR = 80 WITH LOCK"));
    kxsql::Exec(outra, QStringLiteral("INSERT INTO FINCPAG (PK_CPAG, FK_CLIFOR, FK_EMPRESAS, VALORPARCELA) "
                                      "VALUES (9001, 80, 1, 48.65)"));
    kxsql::Exec(outra, QStringLiteral("INSERT INTO LOGFINCPAGROY (PK_LOGFINCPAGROY, FK_USUARIO, FK_CPAG, DATA_INICIO, "
                                      "DATA_FIM) VALUES (9001, 1, 9001, '2026-03-01', '2026-03-31')"));
    std::thread confirma([outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra->Commit();
    });
    const QString erro = fintestes::MensagemDe([this] { TRoyaltiesHandle::GeraTitulos(m_param); });
    confirma.join();
    // Refused either at the lock or by the period the other run logged.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("-Os royalties deste período estão sendo gerados em outra estação")) ||
                erro.startsWith(QStringLiteral("-Período já processado - ")))
        << erro.toStdString();
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM FINCPAG")), QStringLiteral("1"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM LOGFINCPAGROY")), QStringLiteral("1"));
}

// A failure at the second licensor leaves nothing of the first.
TEST_F(RoyaltiesTitulosTest, FailureAtTheSecondLicensorLeavesNothing)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE 'titulo recusado'",
                  "CREATE TRIGGER T_TESTE FOR FINCPAG BEFORE INSERT AS "
                  "BEGIN IF (NEW.FK_CLIFOR = 81) THEN EXCEPTION E_TESTE; END"});
    EXPECT_THROW(TRoyaltiesHandle::GeraTitulos(m_param), EKxError);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM FINCPAG")), QStringLiteral("0"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM LOGFINCPAGROY")), QStringLiteral("0"));
}

}  // namespace royaltiestitulos_test
