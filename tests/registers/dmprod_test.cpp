#include "produto_fixture.h"

#include "dmprod.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DmProdTest : public ProdutoTest {
protected:
    void SetUp() override
    {
        ProdutoTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('X', 'PRODUTO X', 'X')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('Y', 'PRODUTO Y', 'Y')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (5, 'DEPOSITO', 1)",
        });
        m_dm = std::make_unique<TDmProd>();
    }

    void AbreProduto(const QString& codigo)
    {
        m_dm->qFatProduto->SetParamByName(QStringLiteral("PK_PRODUTO"), codigo);
        m_dm->qFatProduto->Open();
        for (TKxDataSet* detalhe : Detalhes())
            detalhe->Open();
    }
    QVector<TKxDataSet*> Detalhes() const
    {
        return {m_dm->qFatArvoreProd,           m_dm->qFatOperNotaProd,      m_dm->qFatProdLocalEst,
                m_dm->qFatFornecedorProduto,    m_dm->qFatComissaoVendedorProduto, m_dm->qFatComissaoUFProduto,
                m_dm->qCentroCustoProduto,      m_dm->qProdEquivalente,      m_dm->qModelos};
    }
    static void Define(TKxDataSet* dataSet, const char* campo, const QVariant& valor)
    {
        dataSet->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    }

    std::unique_ptr<TDmProd> m_dm;
};

TEST_F(DmProdTest, EveryDataSetOpensOnTheSchema)
{
    m_dm->qFatUnidadeFisica->SetParamByName(QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("UN"));
    m_dm->qFatGrupoProd->SetParamByName(QStringLiteral("PK_GRUPOPROD"), 1);
    m_dm->qFatEmbalagens->SetParamByName(QStringLiteral("PK_EMBALAGEM"), QStringLiteral("CX"));
    m_dm->qClassifGrupoProd->SetParamByName(QStringLiteral("FK_MACRO"), QStringLiteral("M1"));
    m_dm->qSelProdutoAutomacaoMacro->SetParamByName(QStringLiteral("PK_AUTOMACAOMACRO"), 1);
    m_dm->qClassProduto->SetParamByName(QStringLiteral("PK_PRODUTO"), QStringLiteral("X"));
    AbreProduto(QStringLiteral("X"));
    const QList<TKxDataSet*> sets = m_dm->findChildren<TKxDataSet*>();
    EXPECT_EQ(sets.size(), 20);
    for (TKxDataSet* dataSet : sets) {
        SCOPED_TRACE(dataSet->Name.toStdString());
        EXPECT_NO_THROW(dataSet->Open());
        EXPECT_TRUE(dataSet->Active());
    }
    EXPECT_EQ(m_dm->qSelProduto->RecordCount(), 2);
    EXPECT_EQ(m_dm->qSelProdAutomacao->RecordCount(), 2) << "no product has an automation yet";

    // Only the free lists start an edit on typing.
    EXPECT_FALSE(m_dm->dsFatProduto->AutoEdit);
    EXPECT_FALSE(m_dm->dsFatProdLocalEst->AutoEdit);
    EXPECT_TRUE(m_dm->dsClassProduto->AutoEdit);
    EXPECT_TRUE(m_dm->DsModelos->AutoEdit);
}

// A new product keeps its typed code; its detail rows take keys from their
// generators and the product's code, and are saved with it in one go.
TEST_F(DmProdTest, NewProductAndDetailsSaveTogetherWithTheirKeys)
{
    AbreProduto(QStringLiteral("NOVO"));
    m_dm->qFatProduto->Append();
    Define(m_dm->qFatProduto, "PK_PRODUTO", QStringLiteral("NOVO"));
    Define(m_dm->qFatProduto, "DESCRICAO", QStringLiteral("PRODUTO NOVO"));
    m_dm->qFatProduto->Post();
    EXPECT_EQ(m_dm->qFatProduto->FieldByName(QStringLiteral("PK_PRODUTO"))->AsString(), QStringLiteral("NOVO"));

    m_dm->qFatProdLocalEst->Append();
    Define(m_dm->qFatProdLocalEst, "FK_EMPRESA", 1);
    Define(m_dm->qFatProdLocalEst, "FK_LOCALESTOQUE", 5);
    m_dm->qFatProdLocalEst->Post();
    m_dm->qFatFornecedorProduto->Append();
    m_dm->qFatFornecedorProduto->Post();
    m_dm->qFatArvoreProd->Append();
    Define(m_dm->qFatArvoreProd, "FK_PRODUTOFILHO", QStringLiteral("X"));
    Define(m_dm->qFatArvoreProd, "QUANTIDADE", QVariant::fromValue(TKxDecimal(1500, 3)));
    m_dm->qFatArvoreProd->Post();
    m_dm->qFatComissaoVendedorProduto->Append();
    m_dm->qFatComissaoVendedorProduto->Post();

    for (TKxDataSet* detalhe : {m_dm->qFatProdLocalEst, m_dm->qFatFornecedorProduto, m_dm->qFatArvoreProd,
                                m_dm->qFatComissaoVendedorProduto}) {
        SCOPED_TRACE(detalhe->Name.toStdString());
        EXPECT_GT(detalhe->PKField()->AsLargeInt(), 0);
        EXPECT_EQ(detalhe->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString(), QStringLiteral("NOVO"));
    }

    {
        TKxTransacao transacao(m_db.Connection());
        m_dm->qFatProduto->ApplyChanges(false);
        transacao.Commit();
    }
    for (const char* tabela : {"FATPRODLOCALEST", "FATFORNECEDORPRODUTO", "FATARVOREPROD", "FATCOMISSAOVENDEDORPRODUTO"})
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela) +
                        QStringLiteral(" WHERE FK_PRODUTO = 'NOVO'"))
                      .toInt(),
                  1)
            << tabela;
    EXPECT_EQ(Valor(QStringLiteral("SELECT QUANTIDADE FROM FATARVOREPROD WHERE FK_PRODUTO = 'NOVO'")).value<TKxDecimal>(),
              TKxDecimal(15, 1));
}

TEST_F(DmProdTest, UnitsAndPackagingsKeepTheTypedCode)
{
    for (TKxDataSet* dataSet : {m_dm->qFatUnidadeFisica, m_dm->qFatEmbalagens}) {
        SCOPED_TRACE(dataSet->Name.toStdString());
        dataSet->SetParamByName(dataSet->ParamNames().value(0), QStringLiteral("ZZ"));
        dataSet->Open();
        dataSet->Append();
        dataSet->PKField()->SetValue(QStringLiteral("ZZ"));
        dataSet->Post();
        EXPECT_EQ(dataSet->PKField()->AsString(), QStringLiteral("ZZ"));
        TKxTransacao transacao(m_db.Connection());
        dataSet->ApplyChanges();
        transacao.Commit();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATEMBALAGEM WHERE PK_EMBALAGEM = 'ZZ'")).toInt(), 1);
}

TEST_F(DmProdTest, ClassificationRowBelongsToTheProductOnScreen)
{
    m_db.Execute({"INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
                  "VALUES (31, '031', '7318.15.00', 'PARAFUSOS', 1)"});
    AbreProduto(QStringLiteral("X"));
    m_dm->qClassProduto->SetParamByName(QStringLiteral("PK_PRODUTO"), QStringLiteral("X"));
    m_dm->qClassProduto->Open();
    m_dm->qClassProduto->Append();
    Define(m_dm->qClassProduto, "FK_PRODUTO", QStringLiteral("Y"));
    Define(m_dm->qClassProduto, "FK_CLASFISCAL", 31);
    m_dm->qClassProduto->Post();
    EXPECT_EQ(m_dm->qClassProduto->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString(), QStringLiteral("X"));
    EXPECT_GT(m_dm->qClassProduto->PKField()->AsLargeInt(), 0);
}

} // namespace
