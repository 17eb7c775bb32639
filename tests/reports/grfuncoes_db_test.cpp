// The function language on the database: __EXECUTESQL and __dsEvent read,
// and whatever write their statements hold is refused with no row gone,
// even while the connection has a transaction of its own open.
#include "grfunctionvalue.h"
#include "grprogram.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh test database and its own program, so data sets opened or rows changed in
// one test never reach another.
class GRFuncoesBanco : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row 3 has VALOR NULL, which the null case in ExecuteSqlLePrimeiroCampoOuNada reads back;
        // the three rows are the count that every refusal check expects to survive.
        m_db.Execute({QStringLiteral("CREATE TABLE TESTEFUNCAO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
                                     "VALOR NUMERIC(15,2))"),
                      QStringLiteral("INSERT INTO TESTEFUNCAO VALUES (1, 'ANA', 10.25)"),
                      QStringLiteral("INSERT INTO TESTEFUNCAO VALUES (2, 'BIA', 20.50)"),
                      QStringLiteral("INSERT INTO TESTEFUNCAO VALUES (3, 'CAIO', NULL)")});
    }

    int Linhas()
    {
        // Counts rows with a direct select on the connection rather than through the function
        // language, so it sees what really stayed in the table.
        return kxsql::Select(m_db.Connection(), QStringLiteral("SELECT ID FROM TESTEFUNCAO")).size();
    }

    // Wraps the body in "FUNCTION F()\n", so the first body line is the one that error messages
    // call "linha 1".
    QVariant Executa(const QString& corpo, QString* erro = nullptr)
    {
        QVariant resultado;
        try {
            m_programa.RunSource(QStringLiteral("FUNCTION F()\n") + corpo, {}, resultado);
        } catch (const EKxError& e) {
            // Without an erro pointer the error is thrown again so that an unexpected failure
            // fails the test. With a pointer only the message is kept.
            if (!erro)
                throw;
            *erro = e.Message();
        }
        // After a caught error this is whatever RunSource left in resultado, which the callers
        // here ignore.
        return resultado;
    }

    TKxTestDatabase m_db;
    TGRProgram m_programa;
};

// __EXECUTESQL yields the first field of the first row. VALOR of row 2 is 20.50, and "|| 1" on a
// number adds, giving 21,5 with the decimal comma. No row gives an empty value, while a NULL field
// gives Null, so the two cases stay apart.
TEST_F(GRFuncoesBanco, ExecuteSqlLePrimeiroCampoOuNada)
{
    EXPECT_EQ(GRVarText(Executa(QStringLiteral("RESULT := __EXECUTESQL(\"SELECT COUNT(*) FROM TESTEFUNCAO\")"))),
              QStringLiteral("3"));
    EXPECT_EQ(GRVarText(Executa(QStringLiteral(
                  "RESULT := __EXECUTESQL(\"SELECT VALOR FROM TESTEFUNCAO WHERE ID = 2\") || 1"))),
              QStringLiteral("21,5"));
    EXPECT_TRUE(GRIsEmpty(Executa(QStringLiteral("RESULT := __EXECUTESQL(\"SELECT ID FROM TESTEFUNCAO WHERE ID = 9\")"))));
    EXPECT_TRUE(GRIsNull(Executa(QStringLiteral("RESULT := __EXECUTESQL(\"SELECT VALOR FROM TESTEFUNCAO WHERE ID = 3\")"))));
}

TEST_F(GRFuncoesBanco, EscritaRecusadaSemLinhaPerdida)
{
    // The three writes: a DELETE run by __EXECUTESQL, a DELETE given to __dsEvent operation 0 as
    // the query to open, and an UPDATE.
    const QStringList escritas = {
        QStringLiteral("RESULT := __EXECUTESQL(\"DELETE FROM TESTEFUNCAO\")"),
        QStringLiteral("H := __dsEvent(0, 0, \"DELETE FROM TESTEFUNCAO\")"),
        QStringLiteral("RESULT := __EXECUTESQL(\"UPDATE TESTEFUNCAO SET NOME = 'X'\")"),
    };
    // The first pass runs the writes with no transaction. The second runs them inside a
    // transaction the test starts on the same connection and then commits, so any write that got
    // through would persist.
    for (const bool transacaoAberta : {false, true}) {
        if (transacaoAberta)
            m_db.Connection()->StartTransaction();
        for (const QString& escrita : escritas) {
            QString erro;
            Executa(escrita, &erro);
            // Only the prefix is compared, and the actual message is streamed so a failure shows
            // what came back.
            EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro na funcao F linha 1. Mensagem: As funções de relatório só "
                                                       "podem ler dados")))
                << erro.toStdString();
        }
        if (transacaoAberta)
            m_db.Connection()->Commit();
        // Checked after each pass: still three rows, and none renamed to 'X'.
        EXPECT_EQ(Linhas(), 3);
        EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT ID FROM TESTEFUNCAO WHERE NOME = 'X'")).size(), 0);
    }
    // The refused __dsEvent opens leave no data set behind in the program.
    EXPECT_EQ(m_programa.OpenDataSetCount(), 0);
}

TEST_F(GRFuncoesBanco, DsEventPercorreLeEditaSoNaMemoria)
{
    // H is the handle from operation 0. The loop ends when operation 5 returns something other
    // than 0, and operation 10 yields 1, 2 and 3 across the rows. After operation 11 with 0 and 2,
    // operations 8, 7 and 9 set NOME to BEATRIZ on the row that held BIA. Operation 4 then reads
    // that value back, and operation 1 closes H.
    const QVariant r = Executa(QStringLiteral(
        "H := __dsEvent(0, 0, \"SELECT ID, NOME, VALOR FROM TESTEFUNCAO ORDER BY ID\")\n"
        "N := __dsEvent(6, H)\n"
        "NOMES := \"\"\n"
        "__dsEvent(2, H)\n"
        "E := __dsEvent(5, H)\n"
        "WHILE (E = 0) DO\n"
        "  NOMES := NOMES || __dsEvent(4, H, \"NOME\") || \"/\" || __STR(__dsEvent(10, H)) || \";\"\n"
        "  __dsEvent(3, H)\n"
        "  E := __dsEvent(5, H)\n"
        "END\n"
        "__dsEvent(11, H, 0, 2)\n"
        "__dsEvent(8, H)\n"
        "__dsEvent(7, H, \"NOME\", \"BEATRIZ\")\n"
        "__dsEvent(9, H)\n"
        "LIDO := __dsEvent(4, H, \"NOME\")\n"
        "__dsEvent(1, H)\n"
        "RESULT := __STR(N) || \":\" || NOMES || LIDO"));
    // 3 is N from operation 6, followed by each name with its operation 10 number, and last the
    // edited name read back.
    EXPECT_EQ(GRVarText(r), QStringLiteral("3:ANA/1;BIA/2;CAIO/3;BEATRIZ"));
    EXPECT_EQ(m_programa.OpenDataSetCount(), 0);
    // BIA is still in the table, so the edit went only to the data set in memory.
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT ID FROM TESTEFUNCAO WHERE NOME = 'BIA'")).size(), 1);
}

TEST_F(GRFuncoesBanco, DsEventHandleSemConjuntoEOperacaoDesconhecida)
{
    QString erro;
    // Handle 7 was never opened, so the message names that number.
    Executa(QStringLiteral("X := __dsEvent(2, 7)"), &erro);
    EXPECT_EQ(erro, QStringLiteral("Erro na funcao F linha 1. Mensagem: Nenhum conjunto de dados aberto com o número 7."));
    // A freed slot is taken again by the next data set; the program frees the rest.
    EXPECT_EQ(GRVarText(Executa(QStringLiteral(
                  "A := __dsEvent(0, 0, \"SELECT ID FROM TESTEFUNCAO\")\n"
                  "B := __dsEvent(0, 0, \"SELECT ID FROM TESTEFUNCAO\")\n"
                  "__dsEvent(1, A)\n"
                  "C := __dsEvent(0, 0, \"SELECT ID FROM TESTEFUNCAO\")\n"
                  "X := __dsEvent(99, B)\n"
                  "Y := X = NULL\n"
                  "RESULT := __STR(A) || __STR(B) || __STR(C) || __STR(Y)"))),
              QStringLiteral("0101"));
    // B and C stay open after the run ends, because operation 1 closed only A. C holds handle 0.
    EXPECT_EQ(m_programa.OpenDataSetCount(), 2);
    erro.clear();
    Executa(QStringLiteral("X := __dsEvent(3, 0)\nX := __dsEvent(4, 0, \"NAOHA\")"), &erro);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro na funcao F linha 2. Mensagem: "))) << erro.toStdString();
}

} // namespace
