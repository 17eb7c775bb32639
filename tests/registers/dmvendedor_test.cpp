#include "dmvendedor.h"

#include "dmcli.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

class DmVendedorTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

// Seller 11 with a commission record, seller 12 without, client 20.
TEST_F(DmVendedorTest, CommissionRecordFollowsTheSellerAndTheListJoinsIt)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR) VALUES (11, 'ANA LTDA', 'ANA', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (12, 'BIA', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (20, 'CLIENTE', '1')",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PAGTOCOMISSAO, PERCCOMISSAO) VALUES (1, 11, '3', 2.5)",
    });
    TDmCli cli;
    TDmVendedor dm(nullptr, &cli);
    EXPECT_EQ(dm.qCliForVend->MasterTable(), cli.qVendedor);
    EXPECT_EQ(dm.qFatComissaoCondPagtoAdj->MasterTable(), dm.qFatComissaoCondPagto);
    EXPECT_EQ(dm.dsFatCliForVend->DataSet(), dm.qCliForVend);

    cli.qVendedor->SetParamByName(QStringLiteral("PK_CLIFOR"), 11);
    cli.qVendedor->Open();
    dm.qCliForVend->Open();
    ASSERT_EQ(dm.qCliForVend->RecordCount(), 1);
    EXPECT_EQ(dm.qCliForVend->FieldByName(QStringLiteral("PAGTOCOMISSAO"))->AsString(), QStringLiteral("3"));

    dm.qSelVendedor->Open();
    ASSERT_EQ(dm.qSelVendedor->RecordCount(), 1);
    EXPECT_EQ(dm.qSelVendedor->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ANA"));
    EXPECT_EQ(dm.qSelVendedor->FieldByName(QStringLiteral("RAZAO"))->AsString(), QStringLiteral("ANA LTDA"));
    EXPECT_DOUBLE_EQ(dm.qSelVendedor->FieldByName(QStringLiteral("PERCCOMISSAO"))->AsFloat(), 2.5);
    dm.qSelComissaoPrior->Open();
    EXPECT_GT(dm.qSelComissaoPrior->RecordCount(), 0);
}

} // namespace
