/*
 * Checks TArvoreNiveis::Monta, which turns a product's component tree, stored as parent-to-child
 * rows of FATARVOREPROD, into a flat list of nodes with text, level and state. Each test seeds
 * products and tree rows through the fixture helpers, then reads the list: the state of each node
 * by active flag, the cut after ten levels, and the warning raised for a cycle.
 */
#include "arvoreniveis.h"

#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

class ArvoreNiveisTest : public ::testing::Test {
protected:
    void SetUp() override { RunTimeSession()->SetCompany(1); }
    // PRODATIVO takes ativo as given, '1' by default and '0' for an inactive product; the short
    // description is 'DESC ' plus the code.
    void Produto(const QString& codigo, const char* ativo = "1")
    {
        m_db.Execute({QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, PRODATIVO) VALUES ('%1', 'DESC %1', '%2')")
                          .arg(codigo, QString::fromLatin1(ativo))});
    }
    void Linha(const QString& pai, const QString& filho)
    {
        // m_linha is raised before use and serves as both the row key and ORDEM, so children keep
        // the order they were added in.
        m_db.Execute({QStringLiteral("INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
                                     "VALUES (%1, '%2', '%3', %1, 1)")
                          .arg(++m_linha)
                          .arg(pai, filho)});
    }
    TKxTestDatabase m_db;
    int m_linha = 0;
};

TEST_F(ArvoreNiveisTest, StatesFollowTheComponentAndItsPlaces)
{
    Produto(QStringLiteral("PAI"));
    Produto(QStringLiteral("ATIVO"));
    Produto(QStringLiteral("INATIVO"), "0");
    Produto(QStringLiteral("LOCALINATIVO"));
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEP', 1)",
                  "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
                  "VALUES (1, 'LOCALINATIVO', 1, 1, '0')"});
    Linha(QStringLiteral("PAI"), QStringLiteral("ATIVO"));
    Linha(QStringLiteral("PAI"), QStringLiteral("INATIVO"));
    Linha(QStringLiteral("PAI"), QStringLiteral("LOCALINATIVO"));
    const QVector<TArvoreNivelNo> nos = TArvoreNiveis::Monta(QStringLiteral("PAI"));
    // Root plus three children: state 1 for the root, 2 for the active child, 3 for the inactive
    // product and 4 for the one inactive only at its place.
    ASSERT_EQ(nos.size(), 4);
    EXPECT_EQ(nos[0].Texto, QStringLiteral("PAI - DESC PAI"));
    EXPECT_EQ(nos[0].Estado, 1);
    EXPECT_EQ(nos[1].Estado, 2);
    EXPECT_EQ(nos[2].Estado, 3);
    EXPECT_EQ(nos[3].Estado, 4);
    EXPECT_EQ(nos[3].Nivel, 1);
}

TEST_F(ArvoreNiveisTest, ElevenLevelsShowTen)
{
    for (int i = 0; i <= 11; ++i)
        Produto(QStringLiteral("N%1").arg(i));
    // Eleven rows chain N0 to N11, but the list stops at N10 on level 10, whose state is 0, while
    // N9 above it keeps 2.
    for (int i = 0; i < 11; ++i)
        Linha(QStringLiteral("N%1").arg(i), QStringLiteral("N%1").arg(i + 1));
    const QVector<TArvoreNivelNo> nos = TArvoreNiveis::Monta(QStringLiteral("N0"));
    ASSERT_EQ(nos.size(), 11);  // the product and ten levels
    EXPECT_EQ(nos.last().Nivel, 10);
    EXPECT_EQ(nos.last().Estado, 0);
    EXPECT_EQ(nos[9].Estado, 2);
}

TEST_F(ArvoreNiveisTest, ACycleIsCutAndNamed)
{
    for (const char* p : {"A", "B", "C"})
        Produto(QString::fromLatin1(p));
    Linha(QStringLiteral("A"), QStringLiteral("B"));
    Linha(QStringLiteral("B"), QStringLiteral("C"));
    // C points back to B, so the walk from A meets B a second time; only three nodes are kept and
    // one warning names B.
    Linha(QStringLiteral("C"), QStringLiteral("B"));
    QStringList avisos;
    const QVector<TArvoreNivelNo> nos = TArvoreNiveis::Monta(QStringLiteral("A"), &avisos);
    ASSERT_EQ(nos.size(), 3);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().startsWith(QStringLiteral("-O componente B"))) << avisos.first().toStdString();
}

}  // namespace
