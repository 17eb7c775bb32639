// The our numbers of bank slips: the banks' check digits, the profile's
// sequence taken per title inside the title's transaction (so a failure
// half-way never hands a committed number out again), the client prefix,
// the rule of the stored bank number, and the texts the slip shows.
#include "bankfiles.h"
#include "enviarboletohandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace enviarboleto_numeracao_test {
namespace {

using H = TEnviarBoletoHandle;

class NumeracaoBoletoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstalaBankfiles();
        RunTimeSession()->SetCompany(1);
        QStringList sql{QStringLiteral(
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, NOSSONUMERO_SEQUENCIA, "
            "CONCATFK_CLIFOR, FORCARDIGITOSANTANDER, VALIDARNNFINCREC) VALUES (1, 1, 'COBRANCA', 341, 100, '0', '0', '0')")};
        for (int chave = 1; chave <= 4; ++chave)
            sql << QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, "
                                  "FK_CONTACORRENTE, DTVENCIMENTO, VALORPARCELA) "
                                  "VALUES (%1, 1, 57, 'NF-00%1/1', 1, 7, CURRENT_DATE + 30, 100)")
                       .arg(chave);
        m_db.Execute(sql);
    }

    QVector<H::TTitulo> Titulos(int quantos)
    {
        QVector<H::TTitulo> titulos;
        for (int chave = 1; chave <= quantos; ++chave) {
            H::TTitulo titulo;
            titulo.Chave = chave;
            titulo.Cliente = 57;
            titulo.NumDocto = QStringLiteral("NF-00%1/1").arg(chave);
            titulo.ContaCorrente = 7;
            titulo.Banco = QStringLiteral("341");
            titulo.Carteira = QStringLiteral("109");
            titulo.Situacao = 1;
            titulos << titulo;
        }
        return titulos;
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql))
            linhas << kxsql::Text(linha.value(0)).trimmed();
        return linhas.join(QLatin1Char(' '));
    }

    QString Bancarios() { return Texto(QStringLiteral("SELECT COALESCE(NUMBANCARIO, '-') FROM FINCREC ORDER BY PK_CREC")); }
    QString Sequencia() { return Texto(QStringLiteral("SELECT NOSSONUMERO_SEQUENCIA FROM FINCNABDEF")); }

    TKxTestDatabase m_db;
};

TEST(NumeroBoleto, BanksCheckDigits)
{
    const struct {
        const char* Banco;
        const char* Carteira;
        const char* Numero;
        bool Forca;
        const char* Boleto;
        const char* Titulo;
    } casos[] = {
        {"104", "1", "101", false, "1017", "1017"},
        {"237", "9", "101", true, "000000001018", "1018"},
        {"033", "", "101", true, "1015", "1015"},
        {"004", "", "101", true, "1015", "1015"},
        {"033", "", "101", false, "101", "101"},  // only when the profile forces it
        {"341", "109", "101", true, "101", "101"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Banco);
        const H::TNumero numero = H::ComDigito(QString::fromLatin1(caso.Banco), QString::fromLatin1(caso.Carteira),
                                               QString::fromLatin1(caso.Numero), caso.Forca);
        EXPECT_EQ(numero.Boleto, QString::fromLatin1(caso.Boleto));
        EXPECT_EQ(numero.Titulo, QString::fromLatin1(caso.Titulo));
    }
}

TEST(NumeroBoleto, TextsOfTheSlip)
{
    EXPECT_EQ(H::FormataCnpjCpf(QStringLiteral("12345678901")), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(H::FormataCnpjCpf(QStringLiteral("12.345.678/0001-95")), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(H::RemoveZerosEsquerda(QStringLiteral("000102")), QStringLiteral("102"));
    TKxDecimal mil;
    TKxDecimal::TryParse(QStringLiteral("1000"), &mil);
    EXPECT_EQ(H::LinhaMora(mil, 3), QString::fromUtf8("Após o vencimento mora diária de: 1,00"));
}

TEST_F(NumeracaoBoletoTest, SequenceIsTakenPerTitleAndTheClientPrefixed)
{
    QStringList log;
    H handle;
    const auto numeros = handle.NumeraTitulos(Titulos(2), H::RegraSequencialPerfil, 1, log);
    ASSERT_EQ(numeros.size(), 2);
    EXPECT_EQ(numeros[0].Boleto, QStringLiteral("101"));
    EXPECT_EQ(numeros[1].Boleto, QStringLiteral("102"));
    EXPECT_EQ(Sequencia(), QStringLiteral("102"));
    EXPECT_EQ(Bancarios(), QStringLiteral("101 102 - -"));

    m_db.Execute({"UPDATE FINCNABDEF SET CONCATFK_CLIFOR = '1', NOSSONUMERO_SEQUENCIA = 100"});
    const auto prefixados = handle.NumeraTitulos(Titulos(1), H::RegraSequencialPerfil, 1, log);
    EXPECT_EQ(prefixados.value(0).Boleto, QStringLiteral("57101"));
    // A reprocessed title records its occurrence.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FINCRECOCORRENCIA WHERE FK_CREC = 1")), QStringLiteral("0"));
    auto titulos = Titulos(1);
    titulos[0].NumBancario = QStringLiteral("57101");
    handle.NumeraTitulos(titulos, H::RegraSequencialPerfil, 1, log);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FINCRECOCORRENCIA WHERE FK_CREC = 1")), QStringLiteral("1"));
}

TEST_F(NumeracaoBoletoTest, NumbersAlreadyUsedInTheAccountAreSkippedWhenTheProfileChecks)
{
    m_db.Execute({"UPDATE FINCNABDEF SET VALIDARNNFINCREC = '1'",
                  "UPDATE FINCREC SET NUMBANCARIO = '101' WHERE PK_CREC = 4"});
    QStringList log;
    const auto numeros = H().NumeraTitulos(Titulos(1), H::RegraSequencialPerfil, 1, log);
    EXPECT_EQ(numeros.value(0).Boleto, QStringLiteral("102"));
    EXPECT_EQ(Sequencia(), QStringLiteral("102"));
}

// The sequence was stored once, after the run: a failure half-way left it
// behind the committed titles, and the next run gave their numbers again.
TEST_F(NumeracaoBoletoTest, FailureAtTheThirdTitleKeepsTheCommittedNumbersAndARerunRepeatsNone)
{
    m_db.Execute({"CREATE TRIGGER T_FALHA_CREC FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 3 AND NEW.NUMBANCARIO IS NOT NULL) THEN EXCEPTION KX_ERRO 'falha injetada'; END"});
    QStringList log;
    H handle;
    QString erro;
    try {
        handle.NumeraTitulos(Titulos(4), H::RegraSequencialPerfil, 1, log);
    } catch (const EKxError& e) {
        erro = e.Message();
    }
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao tentar gerar boleto. -"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("falha injetada")));
    EXPECT_EQ(Bancarios(), QStringLiteral("101 102 - -"));
    EXPECT_EQ(Sequencia(), QStringLiteral("102"));
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());

    m_db.Execute({"DROP TRIGGER T_FALHA_CREC"});
    auto restantes = Titulos(4).mid(2);
    handle.NumeraTitulos(restantes, H::RegraSequencialPerfil, 1, log);
    EXPECT_EQ(Bancarios(), QStringLiteral("101 102 103 104"));
    EXPECT_EQ(Sequencia(), QStringLiteral("104"));
}

TEST_F(NumeracaoBoletoTest, TitleAndBankNumberRules)
{
    QStringList log;
    H handle;
    auto titulos = Titulos(2);
    titulos[1].NumBancario = QStringLiteral("8877");
    const auto porTitulo = handle.NumeraTitulos(titulos.mid(0, 1), H::RegraNumeroTitulo, 1, log);
    EXPECT_EQ(porTitulo.value(0).Boleto, QStringLiteral("0011"));
    const auto porBancario = handle.NumeraTitulos(Titulos(1), H::RegraNumeroBancario, 1, log);
    EXPECT_TRUE(porBancario.value(0).Boleto.isEmpty());
    EXPECT_EQ(log, QStringList{QString::fromUtf8("Título NF-001/1 - Boleto não enviado - Motivo: Número bancário não existente")});
    EXPECT_EQ(handle.NumeraTitulos(titulos.mid(1, 1), H::RegraNumeroBancario, 1, log).value(0).Boleto,
              QStringLiteral("8877"));
    EXPECT_EQ(Sequencia(), QStringLiteral("100"));  // untouched by the other rules
}

} // namespace
} // namespace enviarboleto_numeracao_test

namespace enviarboleto_numeracao_test {
namespace {

// The numbers a remittance gave are the slips' own, padded as the bank reads them.
TEST_F(NumeracaoBoletoTest, RemittanceNumbersArePaddedForTheirBank)
{
    const struct {
        const char* Banco;
        const char* Esperado;
    } casos[] = {{"341", "00000042"}, {"001", "00000000042"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Banco);
        H handle;
        handle.NossoNumerosCnab = {{1, QStringLiteral(" 42 ")}};
        auto titulos = Titulos(1);
        titulos[0].Banco = QString::fromLatin1(caso.Banco);
        QStringList log;
        EXPECT_EQ(handle.NumeraTitulos(titulos, H::RegraSequencialPerfil, 1, log).value(0).Boleto,
                  QString::fromLatin1(caso.Esperado));
        EXPECT_EQ(Bancarios().section(QLatin1Char(' '), 0, 0), QString::fromLatin1(caso.Esperado));
    }
    EXPECT_EQ(Sequencia(), QStringLiteral("100"));  // the remittance's numbers take nothing from the profile
}

} // namespace
} // namespace enviarboleto_numeracao_test
