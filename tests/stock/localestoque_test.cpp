// The stock places' rules read against rows put straight into the tables:
// which places keep movements, and where a product is already the default.
#include "localestoque.h"

#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Company 1: places 1 and 2, and 4 whose rows carry no company of their own;
// company 2: place 3. P1 is default at place 2, P2 at place 4 (row without
// company), P3 at place 3 (company 2). A movement of P9 sits at place 1 only.
class LocalEstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'FILIAL', 2)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (4, 'ANEXO', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'PORCA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P3', 'ARRUELA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P9', 'REBITE')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (1, 'P1', 1, 2, '1', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (2, 'P1', 1, 1, '0', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (3, 'P2', NULL, 4, '1', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (4, 'P3', 2, 3, '1', '1')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, QUANTSAIDA) "
            "VALUES (1, 'P9', 1, '2026-03-01', 5, 0)",
        });
    }

    TKxTestDatabase m_db;
};

TEST_F(LocalEstoqueTest, AMovementOfAnyProductKeepsThePlace)
{
    EXPECT_TRUE(TLocalEstoque::ExisteMovimento(1));
    EXPECT_FALSE(TLocalEstoque::ExisteMovimento(2));
    EXPECT_FALSE(TLocalEstoque::ExisteMovimento(99));
}

TEST_F(LocalEstoqueTest, TheOtherDefaultPlaceOfAProductInTheCompany)
{
    struct Caso {
        const char* nome;
        const char* produto;
        int empresa;
        int local;  // the place being kept
        int esperado;
    } const casos[] = {
        {"default at another place of the company", "P1", 1, 1, 2},
        {"the place's own row does not count", "P1", 1, 2, 0},
        {"another company's default does not count", "P1", 2, 3, 0},
        {"a row without company counts by its place", "P2", 1, 1, 4},
        {"a row marked not default", "P9", 1, 2, 0},
        {"default in company 2 only", "P3", 2, 1, 3},
        {"default in company 2 is not company 1's", "P3", 1, 1, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(TLocalEstoque::OutroEstoquePadrao(QString::fromLatin1(caso.produto), caso.empresa, caso.local),
                  caso.esperado);
    }
}

// A movement at a place the product was never linked to registers it there,
// so the balance queries and the inventory, which list a product by its
// places, see the stock it left.
TEST_F(LocalEstoqueTest, AMovementRegistersTheProductAtItsPlace)
{
    const auto linhas = [this](const char* produto) {
        QStringList texto;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(),
                 QStringLiteral("SELECT FK_LOCALESTOQUE, COALESCE(FK_EMPRESA, 0), ESTOQUEDEFAULT, ATIVO "
                                "FROM FATPRODLOCALEST WHERE FK_PRODUTO = :P ORDER BY FK_LOCALESTOQUE"),
                 {{QStringLiteral("P"), QString::fromLatin1(produto)}}))
            texto << QStringLiteral("%1/%2/%3%4").arg(linha[0].toString(), linha[1].toString(),
                                                      linha[2].toString(), linha[3].toString());
        return texto.join(QLatin1Char(' '));
    };
    int chave = 100;
    const auto move = [this, &chave](const char* produto, int local) {
        m_db.Execute({QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                     "QUANTENTRADA) VALUES (%1, '%2', %3, '2026-03-02', 1)")
                          .arg(++chave)
                          .arg(QString::fromLatin1(produto))
                          .arg(local)});
    };
    // P9's movement of the fixture: its place, company of the place, active, not default.
    EXPECT_EQ(linhas("P9"), QStringLiteral("1/1/01"));
    move("P9", 1);
    EXPECT_EQ(linhas("P9"), QStringLiteral("1/1/01"));
    // Another company's place: the row is that company's.
    move("P1", 3);
    EXPECT_EQ(linhas("P1"), QStringLiteral("1/1/01 2/1/11 3/2/01"));
    // A row the administrator made inactive stays as it is.
    m_db.Execute({"UPDATE FATPRODLOCALEST SET ATIVO = '0' WHERE FK_PRODUTO = 'P3'"});
    move("P3", 3);
    EXPECT_EQ(linhas("P3"), QStringLiteral("3/2/10"));
    // A movement moved to another place registers the new one.
    m_db.Execute({"UPDATE FATMOVESTOQUE SET FK_LOCALESTOQUE = 4 WHERE PK_MOVESTOQUE = 1"});
    EXPECT_EQ(linhas("P9"), QStringLiteral("1/1/01 4/1/01"));
    // Every key is the table's own, none repeated.
    EXPECT_EQ(kxsql::Select(m_db.Connection(),
                            QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT PK_PRODLOCALEST) FROM FATPRODLOCALEST"), {})
                  .value(0)
                  .value(0)
                  .toInt(),
              0);
}

}  // namespace
