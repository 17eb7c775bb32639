// ISS rates per municipality and service: the business object's columns and
// rules (required, one row per municipality and product), and the look-up the
// tax calculation uses, with text product keys bound, never pasted.
#include "municipioproduto.h"
#include "municipioprodutodao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "positions.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const TPosition kMunicipioProdutoPositions[] = {
    {TMunicipioProduto::pk_municipioProduto, "pk_municipioProduto"},
    {TMunicipioProduto::fk_municipio, "fk_municipio"},
    {TMunicipioProduto::fk_produto, "fk_produto"},
    {TMunicipioProduto::aliquotaIss, "aliquotaIss"},
};

int Conta(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->Fields(0)->AsInteger();
}

class MunicipioProdutoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF, Estado, aliqIss) "
            "VALUES (2, 'Campinas', 'SP', 'São Paulo', 3)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('SRV1', 'Manutenção', 'S')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('SRV''2', 'Instalação', 'S')",
        });
    }

    // Post, apply and commit in one transaction; the error text, "" when it saves.
    QString Salva(TMunicipioProduto& objeto)
    {
        try {
            TKxTransacao transacao(GetDefaultConnection());
            objeto.Post();
            objeto.ApplyUpdates(0);
            transacao.Commit();
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QString();
    }

    QString Novo(TMunicipioProduto& objeto, int municipio, const QString& produto, const char* aliquota)
    {
        objeto.LoadByPk(-1);
        objeto.Append();
        objeto.SetFieldAsInteger(TMunicipioProduto::fk_municipio, municipio);
        objeto.SetFieldAsString(TMunicipioProduto::fk_produto, produto);
        TKxDecimal valor;
        TKxDecimal::TryParse(QString::fromLatin1(aliquota), &valor);
        objeto.SetFieldDecimal(TMunicipioProduto::aliquotaIss, valor);
        return Salva(objeto);
    }

    TKxTestDatabase m_db;
};

TEST_F(MunicipioProdutoTest, ColunasNasPosicoes)
{
    ExpectPositions<TMunicipioProduto>(kMunicipioProdutoPositions);
}

// The pair is unique per municipality: the same product elsewhere is another
// row, the same product again is refused and nothing is written.
TEST_F(MunicipioProdutoTest, ProdutoRepetidoNoMunicipioRecusado)
{
    TMunicipioProduto primeiro;
    ASSERT_EQ(Novo(primeiro, 1, QStringLiteral("SRV1"), "5"), QString());
    EXPECT_GT(primeiro.GetFieldAsInteger(TMunicipioProduto::pk_municipioProduto), 0);

    TMunicipioProduto outroMunicipio;
    EXPECT_EQ(Novo(outroMunicipio, 2, QStringLiteral("SRV1"), "2"), QString());

    TMunicipioProduto repetido;
    EXPECT_TRUE(Novo(repetido, 1, QStringLiteral("SRV1"), "4").contains(
        QStringLiteral("Produto já definidio para este município")));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIOPRODUTO")), 2);

    // Saved again with a new rate, a row is not its own duplicate.
    primeiro.Edit();
    primeiro.SetFieldDecimal(TMunicipioProduto::aliquotaIss, TKxDecimal(45, 1));
    EXPECT_EQ(Salva(primeiro), QString());
    EXPECT_EQ(TMunicipioProdutoDAO::GetAliquotaIss(1, QStringLiteral("SRV1")), TKxDecimal(45, 1));
}

TEST_F(MunicipioProdutoTest, CamposObrigatorios)
{
    const struct {
        const char* nome;
        int municipio;
        const char* produto;
        const char* aliquota;
    } casos[] = {
        {"sem município", 0, "SRV1", "5"},
        {"sem produto", 1, "", "5"},
        {"sem alíquota", 1, "SRV1", "0"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TMunicipioProduto objeto;
        EXPECT_NE(Novo(objeto, caso.municipio, QString::fromUtf8(caso.produto), caso.aliquota), QString());
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIOPRODUTO")), 0);
}

TEST_F(MunicipioProdutoTest, AliquotaPorMunicipioEProduto)
{
    TMunicipioProduto objeto;
    ASSERT_EQ(Novo(objeto, 1, QStringLiteral("SRV1"), "5"), QString());
    ASSERT_EQ(Novo(objeto, 2, QStringLiteral("SRV'2"), "2.5"), QString());

    const struct {
        int municipio;
        const char* produto;
        TKxDecimal esperado;
    } casos[] = {
        {1, "SRV1", TKxDecimal(5, 0)},
        {2, "SRV'2", TKxDecimal(25, 1)},
        {2, "SRV1", TKxDecimal(0, 0)},
        {1, "SRV'2", TKxDecimal(0, 0)},
        {1, "x' OR '1'='1", TKxDecimal(0, 0)},
        {3, "SRV1", TKxDecimal(0, 0)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.produto);
        EXPECT_EQ(TMunicipioProdutoDAO::GetAliquotaIss(caso.municipio, QString::fromUtf8(caso.produto)),
                  caso.esperado);
    }

    // The search lists the municipality's rows only, its key bound.
    std::unique_ptr<TKxDataSet> pesquisa = TMunicipioProdutoDAO::GetSqlPesquisa(2).CriaQuery();
    pesquisa->Open();
    ASSERT_EQ(pesquisa->RecordCount(), 1);
    EXPECT_EQ(pesquisa->FieldByName(QStringLiteral("Código Produto"))->AsString(), QStringLiteral("SRV'2"));
    EXPECT_EQ(pesquisa->FieldByName(QStringLiteral("Aliquota de Iss"))->AsBCD(), TKxDecimal(25, 1));
}

}  // namespace
