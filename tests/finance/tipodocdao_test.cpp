// The document-kind query over the kinds a new database carries.
#include "tipodocdao.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TipoDocDAOTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

TEST_F(TipoDocDAOTest, ChaveZeroListaTodosAtivosOuNao)
{
    m_db.Execute({"UPDATE FINTIPODOC SET ATIVO = '0' WHERE PK_TIPODOC = 141"});
    auto todos = TTipoDocDAO::SqlTipoDoc(0).CriaQuery();
    todos->Open();
    auto contagem = TSqlComando{QStringLiteral("SELECT COUNT(*) FROM FINTIPODOC"), {}}.PrimeiroValor();
    EXPECT_EQ(todos->RecordCount(), contagem.toInt());
    EXPECT_TRUE(todos->Locate(QStringLiteral("Código"), 141));
    EXPECT_EQ(todos->FieldByName(QStringLiteral("Ativo"))->AsString(), QStringLiteral("0"));
}

TEST_F(TipoDocDAOTest, UmTipoComAsColunasDoCadastro)
{
    m_db.Execute({"UPDATE FINTIPODOC SET TAXAOPERADORA = 2.5, DIAPAGOPERADORA = 10, QTDDIASPARACRED = 30, "
                  "CARTAOCREDITO = '1' WHERE PK_TIPODOC = 120"});
    auto tipo = TTipoDocDAO::SqlTipoDoc(120).CriaQuery();
    tipo->Open();
    ASSERT_EQ(tipo->RecordCount(), 1);
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("Código"))->AsInteger(), 120);
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("Tipo"))->AsString(), QStringLiteral("A"));
    EXPECT_FALSE(tipo->FieldByName(QStringLiteral("Descrição"))->AsString().isEmpty());
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("Forma Pagamento"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("TaxaOperadora"))->AsString(), QStringLiteral("2.5000"));
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("DiaPagtoOperadora"))->AsInteger(), 10);
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("DiasParaCredito"))->AsInteger(), 30);
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("GeraMovCtaCorrente"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(tipo->FieldByName(QStringLiteral("CartaoCredito"))->AsString(), QStringLiteral("1"));

    auto nenhum = TTipoDocDAO::SqlTipoDoc(9999).CriaQuery();
    nenhum->Open();
    EXPECT_TRUE(nenhum->IsEmpty());
}

// The codes the finance code relies on exist in a new database; the kinds that
// never move a bank account say so.
TEST_F(TipoDocDAOTest, TiposComPapelFixoExistem)
{
    struct Caso {
        int codigo;
        const char* geraMovimento;  // nullptr: the installation's choice
    };
    const Caso casos[] = {{15, nullptr},  {20, nullptr},  {30, nullptr},  {35, nullptr},  {40, nullptr},
                          {60, nullptr},  {100, nullptr}, {120, nullptr}, {125, nullptr}, {127, nullptr},
                          {130, nullptr}, {140, "0"},     {141, "0"},     {143, "0"},     {145, "0"},
                          {155, "0"},     {160, nullptr}, {170, nullptr}, {180, nullptr}, {190, nullptr},
                          {500, nullptr}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        auto tipo = TTipoDocDAO::SqlTipoDoc(caso.codigo).CriaQuery();
        tipo->Open();
        ASSERT_EQ(tipo->RecordCount(), 1);
        EXPECT_EQ(tipo->FieldByName(QStringLiteral("Ativo"))->AsString(), QStringLiteral("1"));
        if (caso.geraMovimento) {
            EXPECT_EQ(tipo->FieldByName(QStringLiteral("GeraMovCtaCorrente"))->AsString(),
                      QString::fromLatin1(caso.geraMovimento));
        }
    }
}

}  // namespace
