// Check digits of agencies and accounts, bank slips read apart, the party's
// kind and the card operator's fee. The slips below were assembled with the
// banks' own digit rules, so a reader that takes the wrong positions or
// computes a digit wrongly no longer agrees with the digits they carry.
#include "finlib.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace finlib_test {

// CalculaModulo11 weighs the digits from the right, reading the weight string from its end. For
// "0001" that gives 1x2 = 2, remainder 2, and digit 11 - 2 = 9.
TEST(FinLib, ModulosOnzeEDez)
{
    int digito = 0;
    int resto = 0;
    finlib::CalculaModulo11(QStringLiteral("0001"), QStringLiteral("765432"), &digito, &resto);
    EXPECT_EQ(resto, 2);
    EXPECT_EQ(digito, 9);
    // Weights start over from the right end when the digits outnumber them.
    finlib::CalculaModulo11(QStringLiteral("1000000"), QStringLiteral("765432"), &digito, &resto);
    EXPECT_EQ(resto, 2);
    // Each product's two figures are added: 9 x 2 = 18 counts 9.
    finlib::CalculaModulo10(QStringLiteral("9"), &digito, &resto);
    EXPECT_EQ(resto, 9);
    // The modulus-10 digit is 10 minus the remainder: 10 - 9 = 1.
    EXPECT_EQ(digito, 1);
    // The modulus 10 skips a letter, so "A9" weighs the same as "9"; the modulus 11 refuses "12A4"
    // with EKxError.
    finlib::CalculaModulo10(QStringLiteral("A9"), &digito, &resto);
    EXPECT_EQ(resto, 9);
    EXPECT_THROW(finlib::CalculaModulo11(QStringLiteral("12A4"), QStringLiteral("765432"), &digito, &resto),
                 EKxError);
}

// One bank's expected agency and account digits. A blank means the bank's agencies carry no digit,
// and an empty string means no digit is computed.
struct TCasoDigito {
    int Banco;
    QString Conta;
    int Agencia;
    QString Agencia_;  // the agency's digit
    QString Conta_;    // the account's digit
};

TEST(FinLib, DigitosDeAgenciaEContaPorBanco)
{
    // Bank 1's account 1009 uses the same right-to-left weights as its agency: 9x2 + 1x5 = 23,
    // remainder 1, and 11 - 1 = 10 is written X. Account 1000 gives a sum of 5, remainder 5, digit
    // 6.
    const TCasoDigito casos[] = {
        // 04567: 7x2 + 6x3 + 5x4 + 4x5 = 72, remainder 6: 5.
        {1, QStringLiteral("1009"), 4567, QStringLiteral("5"), QStringLiteral("X")},
        {1, QStringLiteral("1000"), 1234, QStringLiteral("3"), QStringLiteral("6")},
        {237, QStringLiteral("12345"), 1234, QStringLiteral("3"), QStringLiteral("5")},
        {341, QStringLiteral("12345"), 1234, QStringLiteral(" "), QStringLiteral("1")},
        {399, QStringLiteral("123456"), 1234, QStringLiteral(" "), QStringLiteral("0")},
        {104, QStringLiteral("1"), 1, QStringLiteral(" "), QStringLiteral("4")},
        {745, QStringLiteral("12345"), 1234, QString(), QString()},
    };
    for (const TCasoDigito& c : casos) {
        SCOPED_TRACE(c.Banco);
        EXPECT_EQ(finlib::DVAgencia(c.Banco, c.Agencia), c.Agencia_);
        EXPECT_EQ(finlib::DVConta(c.Banco, c.Conta, c.Agencia), c.Conta_);
    }
}

TEST(FinLib, ConferenciaDosDigitosDigitados)
{
    EXPECT_TRUE(finlib::ConfereDVAgencia(QStringLiteral("5"), 1, 4567));
    EXPECT_TRUE(finlib::ConfereDVAgencia(QStringLiteral(" "), 1, 4567));  // none typed
    EXPECT_FALSE(finlib::ConfereDVAgencia(QStringLiteral("4"), 1, 4567));
    EXPECT_TRUE(finlib::ConfereDVAgencia(QStringLiteral("7"), 341, 1234));  // Itaú agencies carry none
    EXPECT_TRUE(finlib::ConfereDVConta(QStringLiteral("X"), 1, QStringLiteral("1009"), 4567));
    EXPECT_FALSE(finlib::ConfereDVConta(QStringLiteral("0"), 1, QStringLiteral("1009"), 4567));
    // Bank 745 computes no account digit, so any typed digit passes.
    EXPECT_TRUE(finlib::ConfereDVConta(QStringLiteral("3"), 745, QStringLiteral("1"), 1));
    // HSBC: "60" typed as the digit is the account's last figure 6 and the digit 0.
    EXPECT_TRUE(finlib::ConfereDVConta(QStringLiteral("60"), 399, QStringLiteral("12345"), 1234));
    // Both "60" and "61" turn the account into 123456, whose bank-399 digit in the table above is
    // 0, so only "60" passes.
    EXPECT_FALSE(finlib::ConfereDVConta(QStringLiteral("61"), 399, QStringLiteral("12345"), 1234));
}

// Once the blanks around it are trimmed, the 44 digits read as bank 237, currency 9, general digit
// 3, due-date factor 7984 and amount 0000150000. Then comes the 25-figure free field, which for
// bank 237 splits into agency 1234, carteira 09, our-number 12345678901, account 0012345 and a
// final 0.
TEST(FinLib, CodigoDeBarrasDoBradesco)
{
    const TCodBarrasInfo info = finlib::LeCodigoBarras(QStringLiteral(" 23793798400001500001234091234567890100123450 "));
    EXPECT_EQ(info.Banco, 237);
    EXPECT_EQ(info.Moeda, 9);
    EXPECT_EQ(info.DV, 3);
    EXPECT_EQ(info.DVCalculado, 3);
    EXPECT_EQ(info.FatorVencimento, 7984);
    // The ten amount figures carry two decimals, so 0000150000 is 1500,00.
    EXPECT_EQ(info.Valor, TKxDecimal(150000, 2));
    EXPECT_EQ(info.Agencia, 1234);
    EXPECT_EQ(info.DVAgencia, QStringLiteral("3"));
    EXPECT_EQ(info.Carteira, 9);
    EXPECT_EQ(info.NossoNumero, QStringLiteral("12345678901"));
    EXPECT_EQ(info.Conta, QStringLiteral("0012345"));
    EXPECT_EQ(info.DVConta, QStringLiteral("5"));
    EXPECT_EQ(info.CampoLivre, QStringLiteral("1234091234567890100123450"));

    // One figure changed no longer matches its general digit.
    EXPECT_THROW(finlib::LeCodigoBarras(QStringLiteral("23793798400001500011234091234567890100123450")), EKxError);
    // A code of 43 digits is refused, and so is one with a letter in place of its last figure.
    EXPECT_THROW(finlib::LeCodigoBarras(QStringLiteral("2379379840000150000123409123456789010012345")), EKxError);
    EXPECT_THROW(finlib::LeCodigoBarras(QStringLiteral("2379379840000150000123409123456789010012345X")), EKxError);
}

TEST(FinLib, LinhaDigitavelComumEDoBradesco)
{
    // The 47-digit line splits into field 1 (10 figures, its digit last), fields 2 and 3 (11
    // figures each), then the general digit 8, factor 1000 and amount 0000012345. The free field
    // joins field 1's figures 5 to 9 (15700) with the first ten figures of field 2 (0000001234)
    // and of field 3 (5678900010).
    const TCodBarrasInfo itau = finlib::LeLinhaDigitavel(QStringLiteral("34191570070000001234456789000108810000000012345"));
    EXPECT_EQ(itau.Banco, 341);
    EXPECT_EQ(itau.DV, 8);
    EXPECT_EQ(itau.FatorVencimento, 1000);
    EXPECT_EQ(itau.Valor, TKxDecimal(12345, 2));
    EXPECT_EQ(itau.Campo1, QStringLiteral("3419157007"));
    EXPECT_EQ(itau.Campo4, QStringLiteral("810000000012345"));
    EXPECT_EQ(itau.DVCampoCalculado1, itau.DVCampo1);
    EXPECT_EQ(itau.DVCampoCalculado2, itau.DVCampo2);
    EXPECT_EQ(itau.DVCampoCalculado3, itau.DVCampo3);
    EXPECT_EQ(itau.CampoLivre, QStringLiteral("1570000000012345678900010"));

    const TCodBarrasInfo bradesco =
        finlib::LeLinhaDigitavel(QStringLiteral("23791234059123456789801001234507379840000150000"));
    EXPECT_EQ(bradesco.Agencia, 1234);
    EXPECT_EQ(bradesco.DVAgencia, QStringLiteral("3"));
    EXPECT_EQ(bradesco.Carteira, 9);
    EXPECT_EQ(bradesco.NossoNumero, QStringLiteral("12345678901"));
    EXPECT_EQ(bradesco.Conta, QStringLiteral("0012345"));
    EXPECT_EQ(bradesco.DVConta, QStringLiteral("5"));
    EXPECT_EQ(bradesco.Valor, TKxDecimal(150000, 2));
    EXPECT_EQ(bradesco.DVCampoCalculado2, bradesco.DVCampo2);
    EXPECT_EQ(bradesco.DVCalculado, bradesco.DV);
}

// A Banco do Brasil slip of R$ 35,00, due-date factor 1508, as its bar code
// and as its line typed with the blanks and dots it is printed with.
TEST(FinLib, LinhaDigitavelEImpressaEOCodigoDeBarrasDoMesmoBoleto)
{
    // Blanks, dots and the trailing CR LF are dropped before reading, and Codigo keeps the 47 bare
    // digits. Dashes are refused, as the next test shows.
    const TCodBarrasInfo linha =
        finlib::LeLinhaDigitavel(QStringLiteral(" 00190.00009 02345.678904 00012.345179 6 15080000003500\r\n"));
    const TCodBarrasInfo codigo =
        finlib::LeCodigoBarras(QStringLiteral("00196150800000035000000002345678900001234517"));
    for (const TCodBarrasInfo& info : {linha, codigo}) {
        EXPECT_EQ(info.Banco, 1);
        EXPECT_EQ(info.Moeda, 9);
        EXPECT_EQ(info.DV, 6);
        EXPECT_EQ(info.DVCalculado, 6);
        EXPECT_EQ(info.FatorVencimento, 1508);
        EXPECT_EQ(info.Valor, TKxDecimal(3500, 2));
        EXPECT_EQ(info.CampoLivre, QStringLiteral("0000002345678900001234517"));
    }
    EXPECT_EQ(linha.Codigo, QStringLiteral("00190000090234567890400012345179615080000003500"));
}

// The reader used to take any length, any character and any digit: a line
// missing a zero read its due-date factor as part of the amount (R$ 35,00
// became 15.080.000.035,00) and a changed amount passed.
TEST(FinLib, LinhaDigitavelErradaERecusadaAntesDeSerLida)
{
    struct TCaso {
        const char* Linha;
        const char* Mensagem;
    };
    // The first three cases have 46 digits, 48 digits and none. The last line starts with 8, so it
    // is read by the utility-bill rule, which needs 48 digits.
    const TCaso casos[] = {
        {"0019000009023456789040001234517961508000003500", "-Linha digitável inválida: são 47 dígitos."},
        {"001900000902345678904000123451796150800000035000", "-Linha digitável inválida: são 47 dígitos."},
        {"", "-Linha digitável inválida: são 47 dígitos."},
        {"0019000009023456789040001234517961508000003500A", "-Linha digitável inválida: só pode ter números."},
        {"00190-00009-02345-678904-00012-345179-6-15080000003500",
         "-Linha digitável inválida: só pode ter números."},
        // The amount 123,45 typed as 223,45: only the general digit sees it.
        {"34191570070000001234456789000108810000000022345",
         "-Linha digitável inválida: o dígito verificador geral não confere."},
        {"00190000090234567890400012345179615080000003600",
         "-Linha digitável inválida: o dígito verificador geral não confere."},
        {"00190000080234567890400012345179615080000003500",
         "-Linha digitável inválida: o dígito do campo 1 não confere."},
        {"34191570070000001234556789000108810000000012345",
         "-Linha digitável inválida: o dígito do campo 2 não confere."},
        {"00190000090234567890400012345178615080000003500",
         "-Linha digitável inválida: o dígito do campo 3 não confere."},
        {"23791234059123456789801001234507379840000250000",
         "-Linha digitável inválida: o dígito verificador geral não confere."},
        {"83650000001047840048010700000000000001234567890",
         "-Linha digitável de concessionária inválida: são 48 dígitos."},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Linha);
        // mensagem stays empty unless a refusal is thrown, so a line that is read without one
        // fails the comparison.
        QString mensagem;
        try {
            finlib::LeLinhaDigitavel(QString::fromUtf8(c.Linha));
        } catch (const EKxError& e) {
            mensagem = e.Message();
        }
        EXPECT_EQ(mensagem, QString::fromUtf8(c.Mensagem));
    }
}

// The 48 digits form four 11-figure fields, each followed by its digit: 83650000001/0,
// 47840048010/7, 00000000000/0 and 01234567890/3. The fourth figure of the line, 5, is the general
// digit.
TEST(FinLib, LinhaDeConcessionaria)
{
    // The first field's modulus-10 remainder is 0: its digit is 0, as printed.
    const TCodBarrasInfo info =
        finlib::LeLinhaDigitavel(QStringLiteral("836500000010478400480107000000000000012345678903"));
    EXPECT_EQ(info.DV, 5);
    EXPECT_EQ(info.Campo1, QStringLiteral("83650000001"));
    EXPECT_EQ(info.Campo4, QStringLiteral("01234567890"));
    const int lidos[] = {info.DVCampo1, info.DVCampo2, info.DVCampo3, info.DVCampo4};
    const int calculados[] = {info.DVCampoCalculado1, info.DVCampoCalculado2, info.DVCampoCalculado3,
                              info.DVCampoCalculado4};
    EXPECT_EQ(QList<int>(std::begin(lidos), std::end(lidos)), QList<int>({0, 7, 0, 3}));
    EXPECT_EQ(QList<int>(std::begin(calculados), std::end(calculados)), QList<int>({0, 7, 0, 3}));
    EXPECT_EQ(info.CampoLivreBruto, QStringLiteral("40048010700000000000001234567890"));
    EXPECT_EQ(info.CampoLivre, QStringLiteral("40048017000000000000123456790"));
    EXPECT_EQ(finlib::DVCampoConcessionaria(QStringLiteral("00000000000"), QStringLiteral("11")), 0);

    // A third figure 8 reads the fields by modulus 11; remainders 1 and 0 give 0.
    const TCodBarrasInfo onze =
        finlib::LeLinhaDigitavel(QStringLiteral("858900000018100000000040100000000090100000000430"));
    const int calculados11[] = {onze.DVCampoCalculado1, onze.DVCampoCalculado2, onze.DVCampoCalculado3,
                                onze.DVCampoCalculado4};
    EXPECT_EQ(QList<int>(std::begin(calculados11), std::end(calculados11)), QList<int>({8, 0, 0, 0}));
    EXPECT_EQ(onze.DVCampo1, 8);
}

// Only "D" and "R" have their own text; any other value, empty included, reads as Fornecedor.
TEST(FinLib, DescricaoDeReceitaOuDespesa)
{
    EXPECT_EQ(finlib::DescricaoReceitaDespesa(QStringLiteral("D")), QStringLiteral("Despesa"));
    EXPECT_EQ(finlib::DescricaoReceitaDespesa(QStringLiteral("R")), QStringLiteral("Receita"));
    EXPECT_EQ(finlib::DescricaoReceitaDespesa(QStringLiteral("0")), QStringLiteral("Fornecedor"));
    EXPECT_EQ(finlib::DescricaoReceitaDespesa(QString()), QStringLiteral("Fornecedor"));
}

// Each test gets its own TKxTestDatabase.
class FinLibDbTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

// The client and supplier flags decide first. Only when both are '0' does RECEITADESPESA decide,
// and with neither set, as for 6, or with no row at all, as for 7, the text is empty.
TEST_F(FinLibDbTest, TipoDaParte)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (1, 'AMBOS', '1', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (2, 'FORN', '0', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (3, 'CLI', '1', '0')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, RECEITADESPESA) VALUES (4, 'REC', '0', '0', 'R')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, RECEITADESPESA) VALUES (5, 'DESP', '0', '0', 'D')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (6, 'NADA', '0', '0')",
    });
    const QStringList esperados = {QStringLiteral("Cliente/Fornecedor"), QStringLiteral("Fornecedor"),
                                   QStringLiteral("Cliente"), QStringLiteral("Receita"),
                                   QStringLiteral("Despesa"), QString(), QString()};
    for (int cliFor = 1; cliFor <= 7; ++cliFor)
        EXPECT_EQ(finlib::DescricaoTipoCliFor(cliFor), esperados[cliFor - 1]) << cliFor;
}

// Type 120 is a card document with a 3 % fee; 141 has the same fee but CARTAOCREDITO '0'.
TEST_F(FinLibDbTest, TaxaDaOperadoraDoCartao)
{
    m_db.Execute({"UPDATE FINTIPODOC SET TAXAOPERADORA = 3, CARTAOCREDITO = '1' WHERE PK_TIPODOC = 120",
                  "UPDATE FINTIPODOC SET TAXAOPERADORA = 3, CARTAOCREDITO = '0' WHERE PK_TIPODOC = 141"});
    TKxDataSet baixa;
    // Builds an in-memory field list. BCD fields get precision 18 and size 4, which is why the
    // amounts read back with four decimals.
    const auto campo = [&baixa](const char* nome, TFieldType tipo, int tamanho) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        def.Size = tamanho;
        def.Precision = tipo == ftBCD ? 18 : 0;
        baixa.FieldDefs().append(def);
    };
    campo("FK_TIPODOC", ftInteger, 0);
    campo("VALORDOCTOREC", ftBCD, 4);
    campo("VALORDOCTOPAG", ftBCD, 4);
    campo("VALOROUTRASDEDUC", ftBCD, 4);
    campo("DESCRICAODEDUC", ftString, 100);
    baixa.CreateDataSet();
    baixa.Append();
    baixa.FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(120);
    baixa.FieldByName(QStringLiteral("VALORDOCTOREC"))->SetAsString(QStringLiteral("200"));
    baixa.FieldByName(QStringLiteral("VALORDOCTOPAG"))->SetAsString(QStringLiteral("50"));
    baixa.Post();

    // "R" takes the fee on the received amount, 200 x 3 % = 6, while "P" below takes it on the
    // paid amount, 50 x 3 % = 1,5.
    finlib::AplicaTaxaOperadora(&baixa, QStringLiteral("R"));
    EXPECT_EQ(baixa.FieldByName(QStringLiteral("VALOROUTRASDEDUC"))->AsString(), QStringLiteral("6.0000"));
    EXPECT_EQ(baixa.FieldByName(QStringLiteral("DESCRICAODEDUC"))->AsString(), QStringLiteral("TAXA OPERADORA"));
    finlib::AplicaTaxaOperadora(&baixa, QStringLiteral("P"));
    EXPECT_EQ(baixa.FieldByName(QStringLiteral("VALOROUTRASDEDUC"))->AsString(), QStringLiteral("1.5000"));

    // Another kind of document leaves the row as it is.
    baixa.Post();
    baixa.Edit();
    baixa.FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(141);
    baixa.FieldByName(QStringLiteral("VALOROUTRASDEDUC"))->SetAsString(QStringLiteral("0"));
    baixa.FieldByName(QStringLiteral("DESCRICAODEDUC"))->SetAsString(QString());
    baixa.Post();
    finlib::AplicaTaxaOperadora(&baixa, QStringLiteral("R"));
    EXPECT_EQ(baixa.FieldByName(QStringLiteral("VALOROUTRASDEDUC"))->AsString(), QStringLiteral("0.0000"));
    EXPECT_TRUE(baixa.FieldByName(QStringLiteral("DESCRICAODEDUC"))->AsString().isEmpty());
}

}  // namespace finlib_test
