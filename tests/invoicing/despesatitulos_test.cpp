// Payable titles from the open expenses of a period: one title per
// classification with its apportionment, links and closed expenses, all in
// one transaction over exactly the expenses it closes.
#include "despesagerartitulohandle.h"

#include "faturamento.h"
#include "fintestes.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <thread>

namespace despesatitulos_test {

// Classifications 70 ("ALUGUEL") and 71 ("LIMPEZA"), appropriations 11 (A)
// and 12 (B), cost centre 5 (C), bank account 1 as the payables' default.
class DespesaTitulosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        InstalaFaturamento();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (70, 'ALUGUEL', 'D')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (71, 'LIMPEZA', 'D')",
            fintestes::kContaCaixa,
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CPAG = 1 WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'A', 'APROP A', 'D')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (12, 'B', 'APROP B', 'D')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (5, 'C', 'CENTRO C', 1, '1')",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'FILIAL NORTE', 'FILIAL', 1, 1, 'SP')",
        });
        m_hoje = m_db.Connection()->DATE();
        m_de = m_hoje.addDays(-10);
        m_ate = m_hoje;
    }

    // An expense with one split row per (appropriation, cost centre, value).
    struct Parte {
        int aprop;
        int centro;
        const char* valor;
    };
    void Despesa(int chave, int cliFor, const char* valor, std::initializer_list<Parte> partes, QDate data = {},
                 int empresa = 1, int status = 1)
    {
        if (!data.isValid())
            data = m_hoje.addDays(-1);
        m_db.Execute({QStringLiteral("INSERT INTO DESPESA (PK_DESPESA, FK_CLIFOR, VALOR, FK_DESPESASTATUS, DATA, "
                                     "FK_EMPRESA) VALUES (%1, %2, %3, %4, '%5', %6)")
                          .arg(chave)
                          .arg(cliFor)
                          .arg(QString::fromLatin1(valor))
                          .arg(status)
                          .arg(data.toString(Qt::ISODate))
                          .arg(empresa)});
        int n = 0;
        for (const Parte& p : partes)
            m_db.Execute({QStringLiteral("INSERT INTO DESPESAAPROPRATEIO (PK_DESPESAAPROPRATEIO, FK_DESPESA, "
                                         "FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) VALUES (%1, %2, %3, %4, %5)")
                              .arg(chave * 10 + n++)
                              .arg(chave)
                              .arg(p.aprop)
                              .arg(p.centro > 0 ? QString::number(p.centro) : QStringLiteral("NULL"))
                              .arg(QString::fromLatin1(p.valor))});
    }

    QString Coluna(const char* sql) { return fintestes::Coluna(m_db.Connection(), QString::fromUtf8(sql)); }

    TDespesaGerarTituloHandle::TResultado Gera()
    {
        TDespesaGerarTituloHandle handle;
        return handle.GeraTitulos(1, m_de, m_ate);
    }

    TKxTestDatabase m_db;
    QDate m_hoje, m_de, m_ate;
};

TEST_F(DespesaTitulosTest, OneClassificationGivesOneTitleWithThreeLinks)
{
    Despesa(1, 70, "10.00", {{11, 0, "10.00"}});
    Despesa(2, 70, "20.00", {{11, 0, "20.00"}});
    Despesa(3, 70, "30.50", {{11, 0, "30.50"}}, m_ate);  // dated on the last day
    const auto resultado = Gera();
    EXPECT_EQ(resultado.Titulos, 1);
    EXPECT_EQ(resultado.Despesas, 3);
    EXPECT_EQ(Coluna("SELECT CAST(VALORPARCELA AS NUMERIC(18,2)) || '/' || FK_CLIFOR || '/' || FK_TIPODOC FROM FINCPAG"),
              QStringLiteral("60.50/70/100"));
    EXPECT_EQ(Coluna("SELECT NUMDOCTO FROM FINCPAG"), QStringLiteral("DESP") + m_hoje.toString(QStringLiteral("MMyyyy")));
    EXPECT_EQ(Coluna("SELECT DESCRICAO FROM FINCPAG"), QStringLiteral("Titulos Gerados a partir das Despesas"));
    EXPECT_EQ(Coluna("SELECT DTVENCIMENTO FROM FINCPAG"), m_hoje.toString(Qt::ISODate));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM DESPESALINKCPAG L JOIN FINCPAG C ON C.PK_CPAG = L.FK_CPAG"),
              QStringLiteral("3"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM DESPESA WHERE FK_DESPESASTATUS = 3"), QStringLiteral("3"));
    // The same period again makes nothing more.
    EXPECT_EQ(Gera().Titulos, 0);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), QStringLiteral("1"));
}

TEST_F(DespesaTitulosTest, EachClassificationItsTitleAndGroupedApportionment)
{
    Despesa(1, 70, "60.50", {{11, 0, "40.25"}, {12, 5, "20.25"}});
    Despesa(2, 71, "15.00", {{12, 5, "15.00"}});
    EXPECT_EQ(Gera().Titulos, 2);
    EXPECT_EQ(Coluna("SELECT LIST(FK_APROPFINAN || ':' || COALESCE(FK_CENTROCUSTO, 0) || ':' || "
                     "CAST(VALORRATEIO AS NUMERIC(18,2)), ' ') FROM (SELECT R.* FROM FINCPAGAPROPRATEIO R "
                     "JOIN FINCPAG C ON C.PK_CPAG = R.FK_CPAG WHERE C.FK_CLIFOR = 70 ORDER BY R.FK_APROPFINAN)"),
              QStringLiteral("11:0:40.25 12:5:20.25"));
    EXPECT_EQ(Coluna("SELECT C.FK_CLIFOR FROM DESPESALINKCPAG L JOIN FINCPAG C ON C.PK_CPAG = L.FK_CPAG "
                     "WHERE L.FK_DESPESA = 2"),
              QStringLiteral("71"));
}

TEST_F(DespesaTitulosTest, OtherCompanyOutsideThePeriodOrClosedAreLeftAlone)
{
    Despesa(1, 70, "10.00", {{11, 0, "10.00"}});
    Despesa(2, 70, "99.00", {{11, 0, "99.00"}}, {}, 2);
    Despesa(3, 70, "98.00", {{11, 0, "98.00"}}, m_de.addDays(-1));
    Despesa(4, 70, "97.00", {{11, 0, "97.00"}}, {}, 1, 3);
    EXPECT_EQ(Gera().Despesas, 1);
    EXPECT_EQ(Coluna("SELECT CAST(SUM(VALORPARCELA) AS NUMERIC(18,2)) FROM FINCPAG"), QStringLiteral("10.00"));
    EXPECT_EQ(Coluna("SELECT LIST(PK_DESPESA || ':' || FK_DESPESASTATUS, ' ') FROM (SELECT * FROM DESPESA "
                     "ORDER BY PK_DESPESA)"),
              QStringLiteral("1:3 2:1 3:1 4:3"));
}

// The run applied title by title: a failure at the second title left the
// first title made and its expenses still open, charged again next time.
TEST_F(DespesaTitulosTest, FailureAtTheSecondTitleLeavesNothing)
{
    Despesa(1, 70, "10.00", {{11, 0, "10.00"}});
    Despesa(2, 71, "20.00", {{11, 0, "20.00"}});
    m_db.Execute({"CREATE EXCEPTION E_TESTE 'titulo recusado'",
                  "CREATE TRIGGER T_TESTE FOR FINCPAG BEFORE INSERT AS "
                  "BEGIN IF (NEW.FK_CLIFOR = 71) THEN EXCEPTION E_TESTE; END"});
    EXPECT_THROW(Gera(), EKxError);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), QStringLiteral("0"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM DESPESALINKCPAG"), QStringLiteral("0"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM DESPESA WHERE FK_DESPESASTATUS = 1"), QStringLiteral("2"));
}

// Sums read apart from the expenses closed: an expense changed by another
// workstation during the run was counted but never closed, or the reverse.
TEST_F(DespesaTitulosTest, ExpenseHeldByAnotherWorkstationRefusesTheRun)
{
    Despesa(1, 70, "10.00", {{11, 0, "10.00"}});
    TKxConnection* outra = m_db.NewConnection();
    outra->StartTransaction();
    kxsql::Exec(outra, QStringLiteral("UPDATE DESPESA SET VALOR = 12, OBS = 'outra' WHERE PK_DESPESA = 1"));
    std::thread confirma([outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra->Commit();
    });
    QString erro;
    try {
        Gera();
    } catch (const EKxError& e) {
        erro = e.Message();
    }
    confirma.join();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("-Despesas do período estão sendo alteradas em outra estação")))
        << erro.toStdString();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), QStringLiteral("0"));
    EXPECT_EQ(Coluna("SELECT FK_DESPESASTATUS FROM DESPESA WHERE PK_DESPESA = 1"), QStringLiteral("1"));
}

}  // namespace despesatitulos_test
