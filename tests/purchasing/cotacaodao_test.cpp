// The quotation queries on a small fixture: the supplier's pending winning
// items, the supplier look-up by name part, the comparison of offers with
// its rounded total, and the small look-ups.
#include "cotacaodao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1 has quotations 1 and 2, company 2 quotation 3. Supplier 100
// won item 11 (P1, 10 ordered 4) of quotation 1 and item 21 (P1) of
// quotation 2, and lost item 12; item 31 of company 2 is won by it too.
// Suppliers: 100 "D'AVILA", 200 "SILVA", 300 "SILVANA" (a client only).
class CotacaoDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, DESCRICAO, IPIENTRADA) VALUES (1, 'PARAFUSOS', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL) VALUES ('P1', 'PARAFUSO', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'PORCA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'D''AVILA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'SILVA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (300, 'SILVANA', '0')",
            "INSERT INTO FATFORNECEDORPRODUTO (PK_FORNECEDORPRODUTO, FK_PRODUTO, FK_CLIFOR) VALUES (1, 'P2', 200)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS) VALUES (1, 1, 1)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS) VALUES (2, 1, 1)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS) VALUES (3, 2, 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (11, 1, 'P1', 10)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (12, 1, 'P2', 5)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (21, 2, 'P1', 3)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (31, 3, 'P1', 2)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (111, 11, 100, 10, 2.5, '1')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (121, 12, 100, 5, 1, '0')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (211, 21, 100, 3, 2, '1')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (311, 31, 100, 2, 2, '1')",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE) "
            "VALUES (1111, 111, 10, 4)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE) VALUES (1211, 121, 5)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE) VALUES (2111, 211, 3)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE) VALUES (3111, 311, 2)",
        });
    }

    QStringList Linhas(const TSqlComando& comando, const QList<int>& colunas)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), comando.Sql, comando.Params)) {
            QStringList partes;
            for (int coluna : colunas)
                partes << kxsql::Text(linha[coluna]).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        linhas.sort();
        return linhas;
    }

    TKxTestDatabase m_db;
};

TEST_F(CotacaoDaoTest, PendingWinningItemsOfASupplier)
{
    // quantPendente, quantidadeEntregue, pk_cotacaoItem
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLPendenteFornecedor(1, 0, 100), {0, 1, 10}),
              QStringList({"3.0000 0.0000 21", "6.0000 4.0000 11"}));
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLPendenteFornecedor(1, 1, 100), {10}), QStringList({"11"}));
    EXPECT_TRUE(Linhas(TCotacaoDAO::SQLPendenteFornecedor(1, 0, 200), {10}).isEmpty());
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLFornecedorProgramacao(1, 2, 100), {0, 1}), QStringList({"100 D'AVILA"}));
}

TEST_F(CotacaoDaoTest, SuppliersByANamePart)
{
    struct Caso {
        bool Todos;
        const char* Produto;
        const char* Parte;
        QStringList Esperado;
    };
    const Caso casos[] = {
        {true, "", "", {"100 D'AVILA", "200 SILVA"}},
        {true, "", "SILVA", {"200 SILVA"}},
        {true, "", "D'A", {"100 D'AVILA"}},
        {true, "", "%", {}},
        {false, "P2", "", {"200 SILVA"}},
        {false, "P1", "", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Parte);
        EXPECT_EQ(Linhas(TCotacaoDAO::SQLFornecedores(caso.Todos, QString::fromLatin1(caso.Produto),
                                                      QString::fromLatin1(caso.Parte)),
                         {0, 1}),
                  caso.Esperado);
    }
}

TEST_F(CotacaoDaoTest, ComparisonHoldsAtMostFiveOffersWithTheirRoundedTotal)
{
    // Six offers for P2 in quotation 1, 3 x 1.3333 with 10% IPI, 7.5% discount and a charge.
    for (int i = 0; i < 6; ++i)
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, "
                    "VALORUNITARIO, DESCONTO, ENCARGOFINAN) VALUES (:K, 11, 200, 3, 1.3333, 7.5, 0.25)",
                    {{"K", 500 + i}});
    const QStringList linhas = Linhas(TCotacaoDAO::SQLComparativoProduto(1, QStringLiteral("P1")), {4, 12});
    ASSERT_EQ(linhas.size(), 5);
    // G = 3.9999 + 0.39999 -> 0.4000 = 4.3999; 4.3999 * 7.5 / 100 = 0.32999 -> 0.3300;
    // 4.3999 - 0.3300 + 0.25 = 4.3199.
    EXPECT_TRUE(linhas.contains(QStringLiteral("200 4.3199"))) << linhas.join(QLatin1Char('|')).toStdString();
}

TEST_F(CotacaoDaoTest, SmallLookups)
{
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLCotacoesProduto(1, 1, 100, QStringLiteral("P1"), false), {0, 6}),
              QStringList({"2 6.00000000"}));
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLConsultaCotacoes(1, {1}), {0}), QStringList({"1", "2"}));
    EXPECT_TRUE(Linhas(TCotacaoDAO::SQLConsultaCotacoes(1, {5}), {0}).isEmpty());
    EXPECT_TRUE(Linhas(TCotacaoDAO::SQLItemEmTramite(11), {0}).isEmpty());
    EXPECT_EQ(Linhas(TSqlComando{TCotacaoDAO::SQLClassificacoesProduto(), {{"FK_PRODUTO", "P1"}}}, {0, 2}),
              QStringList({"1 10.0000"}));
    EXPECT_EQ(TCotacaoDAO::AbreStatus()->RecordCount(), 5);
    EXPECT_EQ(TCotacaoDAO::CompradorPadrao(), 0);
}

}  // namespace
