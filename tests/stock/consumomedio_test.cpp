// Average daily consumption over the span of a product's issues in the
// period, and the minimum stock written for the marked rows in one commit.
#include "consumomedio.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// All movements fall in March 2026, so cases give only the day.
QDate Dia(int dia) { return QDate(2026, 3, dia); }

// Place 1 of company 1 and place 2 of company 2. U: 30 issued on the 8th.
// D: 10 on the 5th and 20 on the 14th (late in the day), 50 entered on the
// 6th. E: only entries. F: issued at company 2's place only.
class ConsumoMedioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, QUANTIDADENEGAT, ESTOQUEMIN) "
            "VALUES ('U', 'UM DIA', '1', 7)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, QUANTIDADENEGAT) VALUES ('D', 'DOIS DIAS', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, QUANTIDADENEGAT) VALUES ('E', 'ENTRADAS', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, QUANTIDADENEGAT) VALUES ('F', 'OUTRA', '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEP A', 1)",
        });
        // Company 2 is inserted only when the SELECT finds no row for it, and must exist before
        // its place 2 is added.
        if (kxsql::Select(m_db.Connection(), "SELECT 1 FROM ALLEMPRESAS WHERE PK_EMPRESAS = 2").isEmpty())
            m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (2, 'FILIAL')"});
        m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'FIL', 2)"});
        Mov("U", 1, Dia(8), "0", "30");
        Mov("D", 1, Dia(5), "0", "10");
        Mov("D", 1, Dia(6), "50", "0");
        // Issued at 23:40 so that a period ending on the 14th must take in the whole day.
        Mov("D", 1, Dia(14), "0", "20", QTime(23, 40));
        Mov("E", 1, Dia(9), "8", "0");
        Mov("F", 2, Dia(9), "0", "4");
    }

    // Quantities are text cast to NUMERIC(18,6); the type follows from whether the entry is
    // positive, and the time is 09:00 by default.
    void Mov(const char* produto, int local, const QDate& dia, const char* entrada, const char* saida,
             QTime hora = QTime(9, 0))
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                                   "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO) "
                                   "VALUES (GEN_ID(FATMOVESTOQUE, 1), :L, :P, :D, CAST(:E AS NUMERIC(18,6)), "
                                   "CAST(:S AS NUMERIC(18,6)), IIF(CAST(:E2 AS NUMERIC(18,6)) > 0, 'E', 'S'))"),
                    {{"L", local}, {"P", QString::fromLatin1(produto)}, {"D", QDateTime(dia, hora)},
                     {"E", QString::fromLatin1(entrada)}, {"S", QString::fromLatin1(saida)},
                     {"E2", QString::fromLatin1(entrada)}});
    }

    QString EstoqueMin(const char* produto)
    {
        const auto r = kxsql::Select(m_db.Connection(),
                                     "SELECT CAST(ESTOQUEMIN AS VARCHAR(30)) FROM FATPRODUTO WHERE PK_PRODUTO = :P",
                                     {{"P", QString::fromLatin1(produto)}});
        // NULL comes back as the word 'null', so a test can tell an untouched column from a
        // written one.
        return r[0][0].isNull() ? QStringLiteral("null") : r[0][0].toString();
    }

    TKxTestDatabase m_db;
};

// Each row as 'product:consumed/days=average', for example D:30/10=3.00, joined by spaces.
QString Resumo(const QVector<TLinhaConsumoMedio>& linhas)
{
    QStringList s;
    for (const auto& l : linhas)
        s << QStringLiteral("%1:%2/%3=%4").arg(l.FK_Produto).arg(l.QtdeConsumida.ToDouble()).arg(l.QtdeDias)
                 .arg(l.ConsumoMedio.ToString());
    return s.join(' ');
}

TEST_F(ConsumoMedioTest, MediaPeloIntervaloEntrePrimeiraEUltimaSaida)
{
    // Worked numbers: D issues 10 on the 5th and 20 on the 14th, 30 over the ten days 5 to 14
    // inclusive, so 3.00; U issues 30 on a single day, so 30.00. From the 6th on, only D's 20
    // remains, over one day. D's entry of 50, E's entries and F at company 2 count for nothing.
    struct Caso {
        const char* nome;
        QDate de, ate;
        const char* produto;
        const char* esperado;
    } casos[] = {
        {"mês inteiro: entradas não contam, outra empresa fora", Dia(1), Dia(31), "",
         "D:30/10=3.00 U:30/1=30.00"},
        {"último dia incluído qualquer que seja a hora", Dia(1), Dia(14), "D", "D:30/10=3.00"},
        {"período corta a primeira saída", Dia(6), Dia(31), "D", "D:20/1=20.00"},
        {"produto só com entradas não aparece", Dia(1), Dia(31), "E", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // {1} keeps only company 1's places, which is why F never appears.
        EXPECT_EQ(Resumo(TConsumoMedio::Calcula(c.de, c.ate, QString::fromLatin1(c.produto), {1}, 2)),
                  QString::fromLatin1(c.esperado));
    }
}

TEST_F(ConsumoMedioTest, EstoqueMinimoDasLinhasMarcadasNumaSoTransacao)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED) VALUES ('T', 'TERCEIRO')"});
    // T has no issues, so it is appended by hand with an average of 125 at scale 2, that is 1.25.
    QVector<TLinhaConsumoMedio> linhas = TConsumoMedio::Calcula(Dia(1), Dia(31), QString(), {1}, 2);
    TLinhaConsumoMedio t;
    t.FK_Produto = "T";
    t.ConsumoMedio = TKxDecimal(125, 2);
    linhas << t;
    for (auto& l : linhas)
        l.Seleciona = true;
    TKxScriptedMessageSink caixas;
    TConsumoMedio::AlteraEstoqueMinimo(linhas);
    // ESTOQUEMIN reads back with four decimals, and the row in memory gets its EstoqueMin as well.
    EXPECT_EQ(EstoqueMin("D"), "3.0000");
    EXPECT_EQ(EstoqueMin("U"), "30.0000");
    EXPECT_EQ(EstoqueMin("T"), "1.2500");
    EXPECT_EQ(linhas[0].EstoqueMin.ToString(), "3.00");
    EXPECT_EQ(caixas.Last().Text, QString::fromUtf8("Alteração finalizada."));
    // After the final message no transaction may still be open.
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
}

TEST_F(ConsumoMedioTest, ErroNumaLinhaDesfazTodas)
{
    // Rows come in product order, D then U, so linhas[1] is U; D's write is expected to be undone
    // along with U's failed one.
    QVector<TLinhaConsumoMedio> linhas = TConsumoMedio::Calcula(Dia(1), Dia(31), QString(), {1}, 2);
    // A value the column cannot hold fails the second update.
    linhas[1].ConsumoMedio = TKxDecimal(999999999999999LL, 0);
    for (auto& l : linhas)
        l.Seleciona = true;
    TKxScriptedMessageSink caixas;
    EXPECT_ANY_THROW(TConsumoMedio::AlteraEstoqueMinimo(linhas));
    EXPECT_EQ(EstoqueMin("D"), "null");
    EXPECT_EQ(EstoqueMin("U"), "7.0000");
}

TEST_F(ConsumoMedioTest, NenhumaMarcadaSoAvisa)
{
    QVector<TLinhaConsumoMedio> linhas = TConsumoMedio::Calcula(Dia(1), Dia(31), QString(), {1}, 2);
    TKxScriptedMessageSink caixas;
    TConsumoMedio::AlteraEstoqueMinimo(linhas);
    // With no row selected, only the warning box appears and nothing is written.
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Nenhum Produto selecionado para Alteração !!!")});
    EXPECT_EQ(EstoqueMin("U"), "7.0000");
}

} // namespace
