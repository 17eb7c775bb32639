// The movement query (opening balance, filters, running balance, lot mode)
// and the balance query over rows written straight into the tables.
#include "consultaestoque.h"

#include "kxconnection.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Every date in these tests falls in 2026, so cases name only the month and day.
QDate Dia(int mes, int dia) { return QDate(2026, mes, dia); }

// Company 1 has places 1 "DEP A" and 2 "DEP B" (both composing the balance)
// and 3 "TERCEIROS" (not composing); company 2 has place 4. P1 is registered
// at 1, 2 and 3 and moves in February (opening) and March; P2 never moves;
// P3 is at -5 in place 1 with 2 reserved. PL is lot-controlled.
class ConsultaEstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
            "VALUES ('P1', 'PARAFUSO', 'UN', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
            "VALUES ('P3', 'ARRUELA', 'UN', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('PL', 'TINTA', 'UN')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
            "VALUES (1, 'DEP A', 1, '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
            "VALUES (2, 'DEP B', 1, '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
            "VALUES (3, 'TERCEIROS', 1, '0')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
            "VALUES (1, 'P1', 1, 1, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
            "VALUES (2, 'P1', 1, 2, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
            "VALUES (3, 'P1', 1, 3, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
            "VALUES (4, 'P2', 1, 1, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO, "
            "ENDERECOFISICO) VALUES (5, 'P3', 1, 1, '1', 'RUA 9')",
        });
        // Opening: 10 at A and 4 at B in February, 100 at the place that does not compose.
        Mov("P1", 1, Dia(2, 10), "10", "0");
        Mov("P1", 2, Dia(2, 11), "4", "0");
        // Place 3 has COMPOESALDOFISICO '0', so these 100 and the 50 issued there in March never
        // reach an all-places balance.
        Mov("P1", 3, Dia(2, 12), "100", "0");
        // March: in 5 at A, out 3 at B, out 2 at A on the last day late in the evening.
        Mov("P1", 1, Dia(3, 2), "5", "0");
        Mov("P1", 2, Dia(3, 9), "0", "3");
        // The 23:10 time on the last day checks that a period ending March 31 takes in the whole
        // of that day.
        Mov("P1", 1, Dia(3, 31), "0", "2", QTime(23, 10));
        Mov("P1", 3, Dia(3, 15), "0", "50");
        Mov("P3", 1, Dia(3, 1), "0", "5");
        // P3 ends at -5 at place 1 with 2 reserved, which SaldoEstoque must report as an available
        // 0, not -7.
        m_db.Execute({"INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P3', 1, 2)"});
    }

    // Quantities go in as text cast to NUMERIC(18,6); the type is 'E' when the entry is positive
    // and 'S' otherwise, with the entry bound a second time as E2 for that test. Keys come from
    // the FATMOVESTOQUE generator, and the time defaults to 10:00.
    void Mov(const char* produto, int local, const QDate& dia, const char* entrada, const char* saida,
             QTime hora = QTime(10, 0))
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                                   "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO, DOCUMENTO) "
                                   "VALUES (GEN_ID(FATMOVESTOQUE, 1), :L, :P, :D, CAST(:E AS NUMERIC(18,6)), "
                                   "CAST(:S AS NUMERIC(18,6)), IIF(CAST(:E2 AS NUMERIC(18,6)) > 0, 'E', 'S'), 'DOC')"),
                    {{"L", local}, {"P", QString::fromLatin1(produto)}, {"D", QDateTime(dia, hora)},
                     {"E", QString::fromLatin1(entrada)}, {"S", QString::fromLatin1(saida)},
                     {"E2", QString::fromLatin1(entrada)}});
    }

    TKxTestDatabase m_db;
};

// "+entrada-saida=saldo" per row, then "|final".
QString Resumo(const TResultadoMovEstoque& r)
{
    // Joins rows into 'initial +in-out=balance ... |final'; with no rows the space after the
    // initial balance stays, giving '0 |0'.
    QStringList partes;
    for (const TLinhaMovEstoque& l : r.Linhas)
        partes << QStringLiteral("+%1-%2=%3")
                      .arg(l.QuantEntrada.ToDouble())
                      .arg(l.QuantSaida.ToDouble())
                      .arg(l.SaldoFisico.ToDouble());
    return QString::number(r.SaldoInicial.ToDouble()) + QLatin1Char(' ') + partes.join(QLatin1Char(' ')) +
           QStringLiteral("|") + QString::number(r.SaldoFinal.ToDouble());
}

// local 0 asks for every place, movimento is TODAS, ENTRADA or SAIDA, and esperado is the Resumo
// text.
struct CasoMov {
    const char* nome;
    const char* produto;
    int local;
    QDate de, ate;
    const char* movimento;
    const char* esperado;
};

TEST_F(ConsultaEstoqueTest, MovimentoComSaldoInicialESaldoCorrente)
{
    // Worked numbers: the opening at A and B is 10 + 4 = 14; March adds 5 (19), takes 3 at B (16)
    // and 2 at A (14). Place 2 alone opens at 4 and ends at 1; ENTRADA keeps only the +5; SAIDA at
    // A opens at 10 and ends at 8. January precedes every movement, so it opens at 0.
    const CasoMov casos[] = {
        {"sem saldo antes do início começa em 0", "P1", 1, Dia(1, 1), Dia(1, 31), "TODAS", "0 |0"},
        {"período sem movimento mostra o saldo inicial", "P1", 0, Dia(4, 1), Dia(4, 30), "TODAS", "14 |14"},
        {"todos os locais que compõem o saldo", "P1", 0, Dia(3, 1), Dia(3, 31), "TODAS",
         "14 +5-0=19 +0-3=16 +0-2=14|14"},
        {"um local", "P1", 2, Dia(3, 1), Dia(3, 31), "TODAS", "4 +0-3=1|1"},
        {"ENTRADA só cresce", "P1", 0, Dia(3, 1), Dia(3, 31), "ENTRADA", "14 +5-0=19|19"},
        {"SAIDA só saídas", "P1", 1, Dia(3, 1), Dia(3, 31), "SAIDA", "10 +0-2=8|8"},
        {"produto não registrado no local soma 0", "P2", 0, Dia(3, 1), Dia(3, 31), "TODAS", "0 |0"},
    };
    for (const CasoMov& c : casos) {
        SCOPED_TRACE(c.nome);
        // false leaves lot mode off; {1} is the list of companies whose places count.
        EXPECT_EQ(Resumo(TConsultaEstoque::MovimentoEstoque(QString::fromLatin1(c.produto), c.local, c.de, c.ate,
                                                            QString::fromLatin1(c.movimento), false, {1})),
                  QString::fromUtf8(c.esperado));
    }
}

TEST_F(ConsultaEstoqueTest, MovimentoDeOutraEmpresaNaoAparece)
{
    // With only company 2 listed, none of company 1's places count, so even the February opening
    // disappears.
    EXPECT_EQ(Resumo(TConsultaEstoque::MovimentoEstoque("P1", 0, Dia(3, 1), Dia(3, 31), "TODAS", false, {2})),
              "0 |0");
}

TEST_F(ConsultaEstoqueTest, ModoLoteComLocalESaidaListaSoSaidasDoLocal)
{
    // Three internal-control items of PL on March 5, through operations issuing at place 1 (901),
    // issuing at place 2 (902) and entering at place 1 (903), each with its lot movement of 4, 6
    // and 9 on lot L-77.
    m_db.Execute({
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (901, 'SAIDA A')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (902, 'SAIDA B')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (903, 'ENTRADA A')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO) "
        "VALUES (901, 901, 1, 'S')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO) "
        "VALUES (902, 902, 2, 'S')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO) "
        "VALUES (903, 903, 1, 'E')",
        "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA) VALUES (901, 1, '2026-03-05')",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
        "FK_OPERFISICA, UNITARIO) VALUES (901, 901, 'PL', 901, 2)",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
        "FK_OPERFISICA, UNITARIO) VALUES (902, 901, 'PL', 902, 2)",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
        "FK_OPERFISICA, UNITARIO) VALUES (903, 901, 'PL', 903, 2)",
        "INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, FK_PRODUTO, FK_LOCALESTOQUE) "
        "VALUES (901, 'L-77', 'PL', 1)",
        "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
        "VALUES (901, 901, 'CI', 901, 'S', 4)",
        "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
        "VALUES (902, 901, 'CI', 902, 'S', 6)",
        "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
        "VALUES (903, 901, 'CI', 903, 'E', 9)",
    });
    // The typed product is compared in upper case.
    const TResultadoMovEstoque r =
        TConsultaEstoque::MovimentoEstoque("pl", 1, Dia(3, 1), Dia(3, 31), "SAIDA", true, {1});
    // Place 1 with SAIDA leaves only the 4 issued through 901: 902 is at place 2 and 903 is an
    // entry.
    ASSERT_EQ(r.Linhas.size(), 1);
    // In lot mode the row carries the lot number as Descricao, the lot document type in
    // FK_UnidadeFisica and the lot movement ID as Documento.
    EXPECT_EQ(r.Linhas[0].Descricao, "L-77");
    EXPECT_EQ(r.Linhas[0].FK_UnidadeFisica, "CI");
    EXPECT_EQ(r.Linhas[0].Documento, "901");
    EXPECT_EQ(r.Linhas[0].QuantSaida.ToDouble(), 4.0);
    EXPECT_EQ(r.Linhas[0].SaldoFisico.ToDouble(), r.SaldoInicial.ToDouble() - 4.0);

    // With every place and TODAS, all three lot movements are listed.
    EXPECT_EQ(TConsultaEstoque::MovimentoEstoque("PL", 0, Dia(3, 1), Dia(3, 31), "TODAS", true, {1}).Linhas.size(),
              3);
}

TEST_F(ConsultaEstoqueTest, SaldoDoLocalListaCadaProdutoComReservaEDisponivelNuncaNegativo)
{
    // An empty product lists every product registered at place 1; PL has no FATPRODLOCALEST row
    // and stays out.
    const QVector<TLinhaSaldoEstoque> linhas = TConsultaEstoque::SaldoEstoque(QString(), 1, Dia(3, 31), {1});
    QStringList produtos;
    for (const TLinhaSaldoEstoque& l : linhas)
        produtos << l.Fk_Produto;
    EXPECT_EQ(produtos.join(","), "P1,P2,P3");
    const TLinhaSaldoEstoque& p3 = linhas[2];
    // Physical -5 less the 2 reserved would be -7, but the available balance is expected at 0,
    // never negative.
    EXPECT_EQ(p3.SaldoFisicoProduto.ToDouble(), -5.0);
    EXPECT_EQ(p3.SaldoReservaProduto.ToDouble(), 2.0);
    EXPECT_EQ(p3.SaldoDisponivelProduto.ToDouble(), 0.0);
    EXPECT_EQ(p3.ENDERECOFISICO, "RUA 9");
    EXPECT_EQ(p3.Descricao, "DEP A");
    // P1 at place 1 on March 31: 10 + 5 - 2 = 13, with place 2's movements left out.
    EXPECT_EQ(linhas[0].SaldoFisicoProduto.ToDouble(), 13.0);

    // By product: the places that compose the balance, not the third-party one.
    QStringList locais;
    // The trailing space in 'P1 ' is expected to be ignored; place 0 lists places 1 and 2 but not
    // place 3, which does not compose the balance.
    for (const TLinhaSaldoEstoque& l : TConsultaEstoque::SaldoEstoque("P1 ", 0, Dia(3, 31), {1}))
        locais << QString::number(l.FK_LocalEstoque);
    EXPECT_EQ(locais.join(","), "1,2");
}

} // namespace
