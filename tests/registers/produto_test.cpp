/*
 * Tests the TProduto and TGrProduto objects against rows seeded by ProdutoObjetoTest: group 7,
 * unit CX, products P-1 to P-3 and a second company. The tests check the column position
 * constants, loading by code with exact decimals, and the related objects a product hands back.
 * They also check the goods-origin lookup for the session company together with its cache, the
 * cost-centre lookup per company, and saving new products and groups. Every save follows the same
 * steps: Append, set the fields, Post, ApplyUpdates and Commit inside a transaction.
 */
#include "produto_fixture.h"

#include "classeicms.h"
#include "classiffiscal.h"
#include "grproduto.h"
#include "produto.h"
#include "produtocentrocusto.h"
#include "produtoclassfiscal.h"
#include "unidadefisica.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "positions.h"

#include <gtest/gtest.h>

namespace {

// The positions other areas read by number.
const TPosition kProdutoPositions[] = {
    {TProduto::pk_produto, "pk_produto"},
    {TProduto::descricao, "descricao"},
    {TProduto::descricaoRed, "descricaoRed"},
    {TProduto::produtoservico, "produtoservico"},
    {TProduto::fk_classeicms, "fk_classeicms"},
    {TProduto::fk_clasfiscal, "fk_clasfiscal"},
    {TProduto::fk_unidadeVenda, "fk_unidadeVenda"},
    {TProduto::fk_unidadeCompra, "fk_unidadeCompra"},
    {TProduto::prodAtivo, "prodAtivo"},
    {TProduto::fk_grupoProd, "fk_grupoProd"},
    {TProduto::cst1digito, "cst1digito"},
    {TProduto::pesoLiquido, "pesoLiquido"},
    {TProduto::pesoBruto, "pesoBruto"},
    {TProduto::precocusto, "precocusto"},
    {TProduto::precoinstalacao, "precoinstalacao"},
    {TProduto::precocustorevenda, "precocustorevenda"},
    {TProduto::margemlucro, "margemlucro"},
    {TProduto::precoCompra, "precoCompra"},
    {TProduto::percBaseComissao, "percBaseComissao"},
    {TProduto::fk_unidadeEstoque, "fk_unidadeEstoque"},
    {TProduto::quantidadeNegat, "quantidadeNegat"},
    {TProduto::datacadastro, "datacadastro"},
    {TProduto::formabaixa, "formabaixa"},
    {TProduto::constalistaprecos, "constalistaprecos"},
    {TProduto::Fk_RoteiroPadrao, "Fk_RoteiroPadrao"},
    {TProduto::codigoalternativo, "codigoalternativo"},
    {TProduto::PermiteValorZero, "PermiteValorZero"},
    {TProduto::Fk_ANP, "Fk_ANP"},
    {TProduto::DataSinc, "DataSinc"},
    {TProduto::Sinc, "Sinc"},
    {TProduto::Familia, "Familia"},
    {TProduto::AltMax, "AltMax"},
    {TProduto::AltMin, "AltMin"},
    {TProduto::LargMax, "LargMax"},
    {TProduto::LargMin, "LargMin"},
    {TProduto::FornEntradas, "FornEntradas"},
    {TProduto::FornPortaSeg, "FornPortaSeg"},
    {TProduto::FornSaidas, "FornSaidas"},
    {TProduto::UsaEntradas, "UsaEntradas"},
    {TProduto::UsaPortaSeg, "UsaPortaSeg"},
    {TProduto::UsaSaidas, "UsaSaidas"},
    {TProduto::Fk_UnidadeTrib, "Fk_UnidadeTrib"},
    {TProduto::FatorConvUnidTrib, "FatorConvUnidTrib"},
};

// Each group position constant paired with the column name it must stand at.
const TPosition kGrProdutoPositions[] = {
    {TGrProduto::PK_GRUPOPROD, "PK_GRUPOPROD"},
    {TGrProduto::DESCRICAO, "DESCRICAO"},
    {TGrProduto::SIGLA, "SIGLA"},
    {TGrProduto::FK_CENTROCUSTO, "FK_CENTROCUSTO"},
};

// P-1 carries the group, the purchase unit, a cost with four decimals and a conversion factor. P-2
// and P-3 have only a description and a digit. Company 2 is a branch of company 1.
class ProdutoObjetoTest : public ProdutoTest {
protected:
    void SetUp() override
    {
        ProdutoTest::SetUp();
        // The unit row is written with UPDATE OR INSERT, matched on its key, so it works whether
        // or not CX already exists.
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO, SIGLA) VALUES (7, 'PARAFUSOS', 'PAR')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CST1DIGITO, FK_GRUPOPROD, FK_UNIDADECOMPRA, "
            "PRECOCUSTO, FATORCONVUNIDTRIB) VALUES ('P-1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', '0', 7, 'CX', 12.3456, 2.5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO) VALUES ('P-2', 'PORCA', '2')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO) VALUES ('P-3', 'ARRUELA', '5')",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Preferencia, fk_uf, fk_matriz) "
            "VALUES (2, 'Filial', 1, 'SP', 1)",
        });
    }
};

TEST_F(ProdutoObjetoTest, PositionConstantsMatchTheColumnLists)
{
    // The last argument differs in type, text for the product and integer for the group, in line
    // with each class's key.
    ExpectPositions<TProduto>(kProdutoPositions, QStringLiteral("-1"));
    ExpectPositions<TGrProduto>(kGrProdutoPositions, -1);
    // Two positions are pinned to fixed numbers as well.
    EXPECT_EQ(TProduto::cst1digito, 11);
    EXPECT_EQ(TProduto::FatorConvUnidTrib, 43);
}

TEST_F(ProdutoObjetoTest, LoadsByCodeWithExactValuesAndItsRelatedObjects)
{
    TProduto produto;
    // Decimals compare exactly: 12.3456 stored becomes TKxDecimal(123456, 4) and 2.5 becomes
    // TKxDecimal(25, 1).
    ASSERT_TRUE(produto.LoadByPk(QStringLiteral("P-1")));
    EXPECT_EQ(produto.GetFieldAsString(TProduto::descricaoRed), QStringLiteral("PARAFUSO"));
    EXPECT_EQ(produto.GetFieldAsCurrency(TProduto::precocusto), TKxDecimal(123456, 4));
    EXPECT_EQ(produto.GetFieldAsCurrency(TProduto::FatorConvUnidTrib), TKxDecimal(25, 1));

    TGrProduto* grupo = produto.GetGrProduto();
    ASSERT_NE(grupo, nullptr);
    EXPECT_EQ(grupo->GetFieldAsString(TGrProduto::SIGLA), QStringLiteral("PAR"));
    // A second call returns the same object while the group key is unchanged.
    EXPECT_EQ(produto.GetGrProduto(), grupo) << "kept while the key stays";
    TUnidadeFisica* unidade = produto.GetUnidadeCompra();
    ASSERT_NE(unidade, nullptr);
    EXPECT_EQ(unidade->GetFieldAsString(TUnidadeFisica::descricao), QStringLiteral("CAIXA"));
    // No classification or ICMS class: nothing to point to.
    EXPECT_EQ(produto.GetClassifFiscal(), nullptr);
    EXPECT_EQ(produto.GetClasseIcms(), nullptr);
    // The classification item list exists even when the product has no such rows.
    ASSERT_NE(produto.GetClasFiscalItem(), nullptr);

    // An unknown code makes LoadByPk return false.
    EXPECT_FALSE(TProduto().LoadByPk(QStringLiteral("NAO-EXISTE")));
}

TEST_F(ProdutoObjetoTest, FurtherClassificationsFollowTheProduct)
{
    // Classification 31 is attached to both P-1 and P-2, and to P-1's own column too.
    m_db.Execute({
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
        "VALUES (31, '031', '7318.15.00', 'PARAFUSOS', 1)",
        "INSERT INTO FATPRODUTOCLASSFISCAL (PK_PRODUTOCLASSFISCAL, FK_PRODUTO, FK_CLASFISCAL) VALUES (1, 'P-1', 31)",
        "INSERT INTO FATPRODUTOCLASSFISCAL (PK_PRODUTOCLASSFISCAL, FK_PRODUTO, FK_CLASFISCAL) VALUES (2, 'P-2', 31)",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 31 WHERE PK_PRODUTO = 'P-1'",
    });
    TProduto produto;
    ASSERT_TRUE(produto.LoadByPk(QStringLiteral("P-1")));
    TProdutoClassFiscal* itens = produto.GetClasFiscalItem();
    // Positioned on the first row before reading; only P-1's row belongs to the list, not P-2's.
    itens->First();
    EXPECT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(itens->GetFieldAsInteger(TProdutoClassFiscal::fk_clasFiscal), 31);
    TClassifFiscal* classif = produto.GetClassifFiscal();
    ASSERT_NE(classif, nullptr);
    EXPECT_EQ(classif->GetFieldAsString(TClassifFiscal::classificacao), QStringLiteral("7318.15.00"));
}

// The goods origin of the session company (1): its row when it has one with a
// digit, the product's own digit otherwise.
TEST_F(ProdutoObjetoTest, GoodsOriginPerCompanyFallsBackToTheProductsDigit)
{
    // P-1 has a row for company 1, P-2 a row only for company 2, and P-3 a row for company 1 whose
    // origin is a blank.
    m_db.Execute({
        "INSERT INTO ORIGMERCEMPRESA (PK_ORIGMERCEMP, FK_PRODUTO, FK_EMPRESA, ORIGMERC) VALUES (1, 'P-1', 1, '1')",
        "INSERT INTO ORIGMERCEMPRESA (PK_ORIGMERCEMP, FK_PRODUTO, FK_EMPRESA, ORIGMERC) VALUES (2, 'P-2', 2, '6')",
        "INSERT INTO ORIGMERCEMPRESA (PK_ORIGMERCEMP, FK_PRODUTO, FK_EMPRESA, ORIGMERC) VALUES (3, 'P-3', 1, ' ')",
    });
    const struct {
        const char* Produto;
        const char* Origem;
    } casos[] = {
        {"P-1", "1"},  // the company's row
        {"P-2", "2"},  // a row of another company only
        {"P-3", "5"},  // a blank row
    };
    for (const auto& caso : casos) {
        TProduto produto;
        ASSERT_TRUE(produto.LoadByPk(QString::fromLatin1(caso.Produto)));
        EXPECT_EQ(produto.GetOrigemMercadoria(), QLatin1String(caso.Origem)) << caso.Produto;
    }
}

TEST_F(ProdutoObjetoTest, GoodsOriginIsReadOnceForTheSameCode)
{
    m_db.Execute({"INSERT INTO ORIGMERCEMPRESA (PK_ORIGMERCEMP, FK_PRODUTO, FK_EMPRESA, ORIGMERC) "
                  "VALUES (1, 'P-1', 1, '1')"});
    TProduto produto;
    produto.LoadByPk(QStringLiteral("P-1"));
    // The tracer is cleared and switched on just before the reads, so only queries from here on
    // are counted.
    GetTracer()->Clear();
    GetTracer()->Active = true;
    EXPECT_EQ(produto.GetOrigemMercadoria(), QStringLiteral("1"));
    // The stored origin changes after the first read, yet the second call must still answer "1".
    m_db.Execute({"UPDATE ORIGMERCEMPRESA SET ORIGMERC = '3' WHERE PK_ORIGMERCEMP = 1"});
    EXPECT_EQ(produto.GetOrigemMercadoria(), QStringLiteral("1")) << "the second call answers from the cache";
    // Each traced line that names the origin table counts as one query; exactly one is expected.
    const int consultas = GetTracer()->Lines().filter(QStringLiteral("ORIGMERCEMPRESA")).size();
    GetTracer()->Active = false;
    EXPECT_EQ(consultas, 1);

    // Another code reads again.
    produto.LoadByPk(QStringLiteral("P-2"));
    // Loading another code drops the cache. Loading P-1 again reads the updated "3".
    EXPECT_EQ(produto.GetOrigemMercadoria(), QStringLiteral("2"));
    produto.LoadByPk(QStringLiteral("P-1"));
    EXPECT_EQ(produto.GetOrigemMercadoria(), QStringLiteral("3"));
}

TEST_F(ProdutoObjetoTest, ANewProductKeepsTheCodeTyped)
{
    // LoadByPk with a missing code leaves an empty data set, ready for Append.
    TProduto produto;
    produto.LoadByPk(QStringLiteral("NENHUM"));
    ASSERT_TRUE(produto.IsEmpty());
    ASSERT_NO_THROW(produto.Append()) << "a text code takes no key from a generator";
    // The text key stays empty after Append until the user types one.
    EXPECT_TRUE(produto.GetFieldAsString(TProduto::pk_produto).isEmpty());
    produto.SetFieldAsString(TProduto::pk_produto, QStringLiteral("P-9"));
    produto.SetFieldAsString(TProduto::descricao, QStringLiteral("CHAVE"));
    {
        // The transaction object is scoped: Post, then ApplyUpdates(0), then Commit within it.
        TKxTransacao transacao(GetDefaultConnection());
        produto.Post();
        produto.ApplyUpdates(0);
        transacao.Commit();
    }
    // A separate query confirms that the row was stored under the typed code.
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATPRODUTO WHERE PK_PRODUTO = 'P-9'"), {}).toString(),
              QStringLiteral("CHAVE"));
}

TEST_F(ProdutoObjetoTest, AFailedOriginQueryCachesNothing)
{
    TProduto produto;
    produto.LoadByPk(QStringLiteral("P-1"));
    // P-1 has no origin row, so its own digit "0" answers.
    EXPECT_EQ(produto.GetOrigemMercadoria(), QStringLiteral("0"));
    produto.LoadByPk(QStringLiteral("P-2"));
    // With the column renamed, the query for P-2 throws; renaming it back restores the table.
    m_db.Execute({"ALTER TABLE ORIGMERCEMPRESA ALTER COLUMN ORIGMERC TO ORIGMERC_FORA"});
    EXPECT_ANY_THROW(produto.GetOrigemMercadoria());
    m_db.Execute({"ALTER TABLE ORIGMERCEMPRESA ALTER COLUMN ORIGMERC_FORA TO ORIGMERC"});
    // After the failure the answer is P-2's digit "2", not P-1's "0", so the failed call left
    // nothing in the cache.
    EXPECT_EQ(produto.GetOrigemMercadoria(), QStringLiteral("2")) << "not the origin of the product read before";
}

TEST_F(ProdutoObjetoTest, CostCentreObjectIsRepositionedForEachCompany)
{
    // For P-1, company 1 has centre 30 with PADRAO '0' and centre 10 with PADRAO '1'; company 2
    // has centre 20.
    m_db.Execute({
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (10, 'ADM', 'ADMINISTRACAO')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (20, 'FAB', 'FABRICA')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (30, 'LOJ', 'LOJA')",
        "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) VALUES (1, 30, 'P-1', 1, '0')",
        "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) VALUES (2, 10, 'P-1', 1, '1')",
        "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) VALUES (3, 20, 'P-1', 2, '1')",
    });
    TProduto produto;
    ASSERT_TRUE(produto.LoadByPk(QStringLiteral("P-1")));
    TProdutoCentroCusto* primeira = produto.GetCentroCusto(1);
    ASSERT_NE(primeira, nullptr);
    // Of company 1's two rows, the one marked PADRAO '1' (centre 10) is chosen.
    EXPECT_EQ(primeira->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto), 10);
    TProdutoCentroCusto* segunda = produto.GetCentroCusto(2);
    // The same object serves company 2, repositioned on its row (centre 20).
    EXPECT_EQ(segunda, primeira);
    EXPECT_EQ(segunda->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto), 20);
}

TEST_F(ProdutoObjetoTest, GroupNeedsADescriptionAndTakesAGeneratedKey)
{
    TGrProduto grupo;
    // LoadByPk(-1) opens an empty set for the new group.
    grupo.LoadByPk(-1);
    grupo.Append();
    grupo.SetFieldAsString(TGrProduto::SIGLA, QStringLiteral("X"));
    // Unlike a product, a group gets a positive key as soon as it is appended.
    EXPECT_GT(grupo.GetFieldAsInteger(TGrProduto::PK_GRUPOPROD), 0);
    // A group without a description is invalid even with a SIGLA set.
    EXPECT_FALSE(grupo.IsValid());

    grupo.SetFieldAsString(TGrProduto::DESCRICAO, QStringLiteral("ARRUELAS"));
    EXPECT_TRUE(grupo.IsValid());
    {
        TKxTransacao transacao(GetDefaultConnection());
        grupo.Post();
        grupo.ApplyUpdates(0);
        transacao.Commit();
    }
    // The stored description is read back by the generated key.
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATGRUPOPROD WHERE PK_GRUPOPROD = :K"),
                    {{QStringLiteral("K"), grupo.GetFieldAsInteger(TGrProduto::PK_GRUPOPROD)}})
                  .toString(),
              QStringLiteral("ARRUELAS"));
}

} // namespace
