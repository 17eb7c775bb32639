// The equipment service contracts as a plain register: a contract with its
// lists stored and read back, the fields it needs, and a delete refused
// while machines left under it.
#include "campo_fixture.h"
#include "contratoservicoregistro.h"
#include "kxdataset.h"
#include "kxfield.h"

namespace {

using campotest::CampoTest;
using campotest::MensagemDe;

// Inserts one row, sets each named field from the pair list and posts it; every name must be a
// field of the dataset.
class ContratoServicoTest : public CampoTest {
protected:
    static void Linha(TKxDataSet* q, std::initializer_list<std::pair<const char*, QVariant>> valores)
    {
        q->Insert();
        for (const auto& [campo, valor] : valores)
            q->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        q->Post();
    }
};

// Saves a contract with two items, one seller (client 200 flagged VENDEDOR) and one expense, then
// reopens it by key. Type "C", status 5, company 1 and COBRAR '1' are checked, but neither this
// test nor Linha sets them.
TEST_F(ContratoServicoTest, AContractWithItsListsIsStoredAndReadBack)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')"});
    TContratoServicoRegistro registro;
    registro.Novo();
    TKxDataSet* c = registro.Contrato();
    c->FieldByName(QStringLiteral("NUMERO"))->SetAsString(QStringLiteral("CTR-2026-01"));
    c->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(100);
    c->FieldByName(QStringLiteral("LOCALENTREGA"))->SetAsString(QStringLiteral("OBRA NORTE"));
    Linha(registro.Itens(), {{"FK_PRODUTO", "GER"}, {"QTDE", 2}, {"NUMEROITEM", 1}, {"PRUNITARIOREAL", 900}});
    Linha(registro.Itens(), {{"FK_PRODUTO", "FOLEO"}, {"QTDE", 5}, {"NUMEROITEM", 2}, {"PRUNITARIOREAL", 12.5}});
    Linha(registro.Vendedores(), {{"FK_VENDEDOR", 200}});
    Linha(registro.Despesas(), {{"FK_PRODUTO", "CORR"}, {"QTDE", 1}, {"PERIODOCOBRANCA", "PRIMEIRA"}});
    registro.Grava();
    const qint64 chave = registro.Chave();
    ASSERT_GT(chave, 0);

    TContratoServicoRegistro lido;
    lido.Abre(chave);
    EXPECT_EQ(lido.Contrato()->FieldByName(QStringLiteral("NUMERO"))->AsString(), "CTR-2026-01");
    EXPECT_EQ(lido.Contrato()->FieldByName(QStringLiteral("TIPOCONTRATOSERVICO"))->AsString(), "C");
    EXPECT_EQ(lido.Contrato()->FieldByName(QStringLiteral("FK_STATUSCONTRATOSERVICO"))->AsInteger(), 5);
    EXPECT_EQ(lido.Contrato()->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    EXPECT_EQ(lido.Itens()->RecordCount(), 2);
    EXPECT_EQ(lido.Vendedores()->RecordCount(), 1);
    EXPECT_EQ(lido.Despesas()->RecordCount(), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, COBRAR FROM FATCONTRATOSERVICOITEM WHERE FK_CONTRATOSERVICO = "
                                   "%1 ORDER BY NUMEROITEM")
                        .arg(chave)),
              "GER 1|FOLEO 1");

    // An item deleted from the list read back goes with the next save.
    lido.Edita();
    lido.Itens()->First();
    lido.Itens()->Delete();
    lido.Grava();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATCONTRATOSERVICOITEM WHERE FK_CONTRATOSERVICO = %1").arg(chave)),
              "1");
    // Exclui removes the contract and its seller rows together, as the "0 0" shows.
    lido.Exclui();
    // RDB$DATABASE has one row, so both subquery counts come back in a single row.
    EXPECT_EQ(Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = %1), "
                                   "(SELECT COUNT(*) FROM FATVENDEDORCONTRATOSERVICO WHERE FK_CONTRATOSERVICO = %1) FROM "
                                   "RDB$DATABASE")
                        .arg(chave)),
              "0 0");
}

// Grava reports a missing client first, then a missing number. The count of 1 is the fixture's
// contract 50, so neither refused save wrote a row.
TEST_F(ContratoServicoTest, AContractNeedsItsClientAndNumber)
{
    TContratoServicoRegistro registro;
    registro.Novo();
    EXPECT_EQ(MensagemDe([&] { registro.Grava(); }), "-Obrigatório informar o campo \"Cliente\" !");
    registro.Contrato()->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(100);
    EXPECT_EQ(MensagemDe([&] { registro.Grava(); }), "-Obrigatório informar o campo \"Número\" !");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATCONTRATOSERVICO")), "1");
}

TEST_F(ContratoServicoTest, AContractWithExitsIsNotDeleted)
{
    // An equipment exit pointing at contract 50 makes Exclui refuse; the contract stays.
    m_db.Execute({"INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO) VALUES (1, 1, 50)"});
    TContratoServicoRegistro registro;
    registro.Abre(50);
    EXPECT_TRUE(MensagemDe([&] { registro.Exclui(); }).startsWith(QStringLiteral("-Exclusão não permitida !")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATCONTRATOSERVICO")), "1");
}

} // namespace
