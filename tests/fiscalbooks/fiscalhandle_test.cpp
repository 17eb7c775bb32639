// The look-ups and field renderings of the release of notes to the outside
// fiscal program.
#include "fiscalhandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal d;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &d);
    return d;
}

TEST(FiscalFormataNumero, PointDecimalsAndLeadingZeros)
{
    const struct {
        int largura, casas;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {16, 2, "980.75", "0000000000980.75"},  // a note's value
        {6, 2, "18", "018.00"},                 // a whole rate
        {16, 4, "2.5", "00000000002.5000"},     // a quantity
        {5, 0, "4207", "04207"},
        {5, 2, "1.005", "01.01"},               // half away from zero
        {5, 2, "-1.005", "-01.01"},
        {3, 0, "12345", "12345"},               // longer than its width
        {6, 0, "0", "000000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TFiscalHandle::FormataNumero(c.largura, c.casas, Dec(c.valor)), QString::fromLatin1(c.esperado))
            << c.valor;
}

TEST(FiscalCampos, NumberWiderThanItsFieldIsRefusedByNoteAndField)
{
    EXPECT_EQ(TFiscalHandle::CampoNumero(16, 2, Dec("980.75"), QStringLiteral("000123"), QStringLiteral("VLNF")),
              QStringLiteral("0000000000980.75"));
    for (const char* valor : {"12345678901234.5", "-1234567890123.5"}) {
        try {
            TFiscalHandle::CampoNumero(16, 2, Dec(valor), QStringLiteral("000123"), QStringLiteral("VLNF"));
            ADD_FAILURE() << valor << " was written";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(u'-'));
            EXPECT_TRUE(e.Message().contains(QLatin1String("000123"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String("VLNF"))) << e.Message().toStdString();
        }
    }
}

TEST(FiscalCampos, TextIsCutOrFilledToItsWidth)
{
    EXPECT_EQ(TFiscalHandle::CampoTexto(5, QStringLiteral("NF")), QStringLiteral("NF   "));
    EXPECT_EQ(TFiscalHandle::CampoTexto(3, QStringLiteral("CUPOM")), QStringLiteral("CUP"));
}

class FiscalHandleDb : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_db.Execute({"SET GENERATOR DB_ID TO 0"});
        TKxConnection::LoadDatabaseIds();
    }
    TKxTestDatabase m_db;
};

TEST_F(FiscalHandleDb, KeyLosesTheDatabaseNumberOnlyWhenThereIsOne)
{
    for (const auto& [dbId, esperado] : {std::pair{0, 4207}, std::pair{7, 42}}) {
        m_db.Execute({QStringLiteral("SET GENERATOR DB_ID TO %1").arg(dbId)});
        TKxConnection::LoadDatabaseIds();
        EXPECT_EQ(TFiscalHandle::RetiraDbId(4207), esperado) << "DB_ID " << dbId;
        EXPECT_EQ(TFiscalHandle::FormataNumero(5, 0, TKxDecimal(TFiscalHandle::RetiraDbId(4207), 0)),
                  QStringLiteral("%1").arg(esperado, 5, 10, QLatin1Char('0')));
    }
}

TEST_F(FiscalHandleDb, CostCentreCodeAsSixDigits)
{
    m_db.Execute({"INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) "
                  "VALUES (5, '12', 'VENDAS', 1)"});
    EXPECT_EQ(TFiscalHandle::CodigoCentroCusto(5), QStringLiteral("000012"));
    EXPECT_EQ(TFiscalHandle::CodigoCentroCusto(6), QStringLiteral("000000"));
}

TEST_F(FiscalHandleDb, ServiceCodeByProductAndCfopElseTheProductsFirst)
{
    m_db.Execute({
        "INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('0107', 'SUPORTE')",
        "INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('1401', 'MANUTENCAO')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('S1', 'SERVICO')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('S2', 'OUTRO')",
        "INSERT INTO FATPRODUTOEMPNATCODSRV (PK_PRODUTOEMPNATCODSRV, FK_EMPRESA, FK_PRODUTO, FK_CFOP, FK_CODSRV) "
        "VALUES (1, 1, 'S1', '5933', '1401')",
        "INSERT INTO FATPRODUTOEMPNATCODSRV (PK_PRODUTOEMPNATCODSRV, FK_EMPRESA, FK_PRODUTO, FK_CFOP, FK_CODSRV) "
        "VALUES (2, 1, 'S1', '6933', '0107')",
    });
    TFiscalHandle h;
    h.CarregaCodigosServico(1);
    EXPECT_EQ(h.CodigoServicoProduto(QStringLiteral("S1"), QStringLiteral("6933")), QStringLiteral("0107"));
    EXPECT_EQ(h.CodigoServicoProduto(QStringLiteral("S1"), QStringLiteral("5102")), QStringLiteral("1401"));
    EXPECT_EQ(h.CodigoServicoProduto(QStringLiteral("S2"), QStringLiteral("5933")), QString());
    TFiscalHandle outraEmpresa;
    outraEmpresa.CarregaCodigosServico(2);
    EXPECT_EQ(outraEmpresa.CodigoServicoProduto(QStringLiteral("S1"), QStringLiteral("5933")), QString());
}

TEST_F(FiscalHandleDb, NextSplitOfAClassificationWithoutRowsIsOne)
{
    EXPECT_EQ(TFiscalHandle::ProximoDesmembramento(QStringLiteral("99999999")), 1);
    m_db.Execute({"INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESMEMBRAMENTO) "
                  "VALUES (1, '84713019', '3')"});
    EXPECT_EQ(TFiscalHandle::ProximoDesmembramento(QStringLiteral("84713019")), 4);
}

} // namespace
