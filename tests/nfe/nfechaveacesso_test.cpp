/*
 * Tests the 44-digit access key. Chave joins the parts with a mod-11 check digit and Id adds the
 * "NFe" prefix. ChaveValida and CNFDaChave read a stored key back, and NovoCNF draws the random
 * numeric code. A key's parts are plain string fields set before Chave is called, and Chave
 * refuses a bad part by naming it.
 */
#include "nfe_fixture.h"

#include "nfechaveacesso.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using nfeteste::MensagemDe;

TEST(NfeChaveAcesso, ChavesConhecidas)
{
    struct TCaso {
        const char* cUF;
        const char* aamm;
        const char* cnpj;
        const char* modelo;
        const char* serie;
        const char* numero;
        const char* tpEmis;
        const char* cnf;
        const char* chave;
    };
    const TCaso casos[] = {
        // The example key of the fiscal manual.
        {"35", "0805", "99999090910270", "55", "1", "1", "5", "18005127", "35080599999090910270550010000000015180051273"},
        {"35", "2612", "12345678000195", "55", "001", "1234", "1", "13772417", "35261212345678000195550010000012341137724175"},
        // A CNPJ with letters counts each letter as its code minus 48.
        {"13", "2501", "12ABC34501DE35", "55", "2", "123456789", "1", "00000001", "13250112ABC34501DE35550021234567891000000012"},
        {"53", "2412", "00000000000191", "65", "999", "1", "9", "99999999", "53241200000000000191659990000000019999999993"},
        // Remainder 0 or 1 gives check digit 0.
        {"12", "2603", "98765432000198", "55", "0", "100", "6", "12345678", "12260398765432000198550000000001006123456786"},
    };
    // Each case sets all eight parts. It then checks the key, the Id, validity, and that the
    // numeric code reads back out of the key.
    for (const TCaso& caso : casos) {
        TNfeChaveAcesso chave;
        chave.cUF = caso.cUF;
        chave.AAMM = caso.aamm;
        chave.CNPJ = caso.cnpj;
        chave.Modelo = caso.modelo;
        chave.Serie = caso.serie;
        chave.Numero = caso.numero;
        chave.TpEmis = caso.tpEmis;
        chave.cNF = caso.cnf;
        EXPECT_EQ(chave.Chave(), QString::fromLatin1(caso.chave)) << caso.chave;
        EXPECT_EQ(chave.Id(), "NFe" + QString::fromLatin1(caso.chave));
        EXPECT_TRUE(TNfeChaveAcesso::ChaveValida(caso.chave)) << caso.chave;
        EXPECT_EQ(TNfeChaveAcesso::CNFDaChave(caso.chave), QString::fromLatin1(caso.cnf));
    }
    // The check digits of the CNPJ 12.ABC.345/01DE-35 follow the same rule.
    EXPECT_EQ(TNfeChaveAcesso::CalculaDigito("12ABC34501DE"), 3);
    EXPECT_EQ(TNfeChaveAcesso::CalculaDigito("12ABC34501DE3"), 5);
}

TEST(NfeChaveAcesso, DigitoZeroQuandoRestoMenorQueDois)
{
    // The digit is 11 minus the weighted sum mod 11. Weights run 2 to 9 from the right and then
    // repeat, and a remainder of 0 or 1 gives 0. For example, a single 1 at the far right weighs
    // 2, 2 mod 11 = 2, and 11 − 2 = 9.
    const std::pair<QString, int> casos[] = {
        {QString(42, '0') + "1", 9},       // 1 x 2: remainder 2
        {QString(42, '0') + "6", 0},       // 6 x 2 = 12: remainder 1
        {QString(43, '0'), 0},             // remainder 0
        {QString(37, '0') + "500000", 9},  // 5 x 7 = 35: remainder 2
        {QString(35, '0') + "10000000", 2},  // eighth from the right weighs 9
        {QString(34, '0') + "100000000", 9}, // ninth weighs 2 again
    };
    // For the eighth-from-right case: 1 × 9 = 9, 9 mod 11 = 9, and 11 − 9 = 2.
    for (const auto& [chave, digito] : casos)
        EXPECT_EQ(TNfeChaveAcesso::CalculaDigito(chave), digito) << chave.toStdString();
}

TEST(NfeChaveAcesso, PartesInvalidasSaoRecusadasPeloNome)
{
    struct TCaso {
        const char* parte;
        std::function<void(TNfeChaveAcesso&)> estraga;
    };
    const TCaso casos[] = {
        {"CNPJ", [](TNfeChaveAcesso& c) { c.CNPJ = "1234567800019"; }},
        {"CNPJ", [](TNfeChaveAcesso& c) { c.CNPJ = "12abc34501de35"; }},
        {"Número", [](TNfeChaveAcesso& c) { c.Numero = "1234567890"; }},
        {"Série", [](TNfeChaveAcesso& c) { c.Serie = "A"; }},
        {"Código numérico", [](TNfeChaveAcesso& c) { c.cNF = "1234"; }},
        {"Código da UF", [](TNfeChaveAcesso& c) { c.cUF = ""; }},
    };
    // Each case spoils one part of a valid key. The refusal must start with '-' followed directly
    // by that part's name.
    for (const TCaso& caso : casos) {
        TNfeChaveAcesso chave = nfeteste::ChaveTeste("12345678000195", "10");
        caso.estraga(chave);
        const QString mensagem = MensagemDe([&] { chave.Chave(); });
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("-") + QString::fromUtf8(caso.parte))) << mensagem.toStdString();
    }
    // These inputs give no code back: an empty string, 43 digits, 44 digits with a wrong check
    // digit, and a non-digit in place of the check digit.
    for (const char* ruim : {"", "3508059999909091027055001000000001518005127", "35080599999090910270550010000000015180051274",
                             "3508059999909091027055001000000001518005127X"})
        EXPECT_EQ(TNfeChaveAcesso::CNFDaChave(ruim), QString()) << ruim;
    // A key that still carries the "NFe" prefix of an Id is read as well.
    EXPECT_EQ(TNfeChaveAcesso::CNFDaChave("NFe35080599999090910270550010000000015180051273"), "18005127");
}

TEST(NfeChaveAcesso, CnfAleatorioNuncaONumeroDaNota)
{
    QSet<QString> vistos;
    for (int i = 0; i < 2000; ++i) {
        // Consecutive eight-digit numbers, 10000000 to 10001999.
        const qint64 numero = 10000000 + i;  // eight digits, so a match is possible
        const QString cnf = TNfeChaveAcesso::NovoCNF(numero);
        ASSERT_EQ(cnf.size(), 8);
        ASSERT_TRUE(cnf.toLongLong() >= 0 && cnf.at(0).isDigit() && cnf.at(7).isDigit()) << cnf.toStdString();
        EXPECT_NE(cnf, QString::number(numero));
        vistos.insert(cnf);
    }
    // Not derived from the company or the number: draws practically never repeat.
    EXPECT_GT(vistos.size(), 1990);
    // A nine-digit number is compared by its last eight digits.
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(TNfeChaveAcesso::NovoCNF(123456789), "23456789");
}

TEST(NfeChaveAcesso, NotaRefeitaMantemOCnfDaChaveGuardada)
{
    // A note built again takes its code from the key stored earlier, so Chave reproduces the same
    // 44 digits.
    const TNfeChaveAcesso primeira = nfeteste::ChaveTeste("12345678000195", "77");
    const QString guardada = primeira.Chave();
    TNfeChaveAcesso refeita = primeira;
    refeita.cNF = TNfeChaveAcesso::CNFDaChave(guardada);
    EXPECT_EQ(refeita.Chave(), guardada);
}

} // namespace
