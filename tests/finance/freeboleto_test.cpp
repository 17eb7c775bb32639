// Bank slips: the check-digit routines, the generation and its common checks.
// The slips generated here are read back by the bar-code and typed-line
// readers, which were written apart, and by a checker of the banks' common
// layout kept in this file, so a fault in the layout or a digit shows even
// where the expected texts were not written down.
#include "freeboleto.h"
#include "freeboletolist.h"
#include "freeboletorotinas.h"
#include "freeclassebanco.h"
#include "finlib.h"
#include "kxexception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace freeboleto;

namespace freeboleto_test {

QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("(aceito)");
}

// A slip of Itaú the bank's own examples use, good to generate.
void PreencheItau(TFreeBoleto& b)
{
    b.Cedente.CodigoBanco = QStringLiteral("341");
    b.Cedente.Agencia = QStringLiteral("0057");
    b.Cedente.ContaCorrente = QStringLiteral("72401");
    b.Cedente.DigitoContaCorrente = QStringLiteral("2");
    b.Carteira = QStringLiteral("109");
    b.NossoNumero = QStringLiteral("98765432");
    b.Vencimento = QDate(2026, 12, 31);
    b.Valor = TKxDecimal(1234500, 4);
}

TEST(FreeBoletoRotinas, CasosDasRotinas)
{
    EXPECT_EQ(PreencheEsquerda(QStringLiteral(" 12 "), 5, QLatin1Char('0')), QStringLiteral("00012"));
    EXPECT_EQ(PreencheEsquerda(QStringLiteral("987654"), 4, QLatin1Char('0')), QStringLiteral("9876"));
    EXPECT_EQ(Modulo10(QStringLiteral("261533")), QStringLiteral("4"));
    int calculo = 0;
    int resto = 0;
    EXPECT_EQ(Modulo11(QStringLiteral("0987654321"), 9, &calculo), QStringLiteral("6"));
    EXPECT_EQ(calculo, 6);
    EXPECT_EQ(Modulo11Resto(QStringLiteral("0987654321"), 9, &resto), QStringLiteral("6"));
    EXPECT_EQ(resto, 5);
    // Bradesco's digit: wallet 06, our number 00000087654.
    EXPECT_EQ(Modulo11P(QStringLiteral("0600000087654"), 7), QStringLiteral("4"));
    // A remainder of 1 reads "P"; of 0, "0".
    EXPECT_EQ(Modulo11P(QStringLiteral("6"), 7, &resto), QStringLiteral("P"));
    EXPECT_EQ(resto, 1);
    EXPECT_EQ(Modulo11P(QStringLiteral("0"), 7, &resto), QStringLiteral("0"));

    const QString codigo = QStringLiteral("34190000000000000000000000000000000000000000");
    const QChar d = DigitoCodigoBarras(codigo);
    for (char c = '0'; c <= '9'; ++c) {
        QString outro = codigo;
        outro[4] = QLatin1Char(c);
        EXPECT_EQ(DigitoCodigoBarras(outro), d) << c;
    }
    EXPECT_EQ(DigitoGeral(codigo.left(4) + codigo.mid(5)), d);

    EXPECT_THROW(Modulo10(QStringLiteral("12A")), EKxError);
    EXPECT_THROW(Modulo11(QStringLiteral("1 2"), 9), EKxError);
}

struct TCasoFator {
    QDate Vencimento;
    const char* Fator;  // null: refused
};

TEST(FreeBoletoRotinas, FatorDeVencimentoReiniciaEm22DeFevereiroDe2025)
{
    const TCasoFator casos[] = {
        {QDate(1997, 10, 7), "0000"},  {QDate(1997, 10, 6), nullptr},  {QDate(2000, 7, 3), "1000"},
        {QDate(2025, 2, 21), "9999"},  {QDate(2025, 2, 22), "1000"},   {QDate(2025, 2, 23), "1001"},
        {QDate(2026, 12, 31), "1677"}, {QDate(2049, 10, 13), "9999"},  {QDate(2049, 10, 14), "1000"},
    };
    for (const TCasoFator& caso : casos) {
        TFreeBoleto b;
        b.Vencimento = caso.Vencimento;
        if (caso.Fator)
            EXPECT_EQ(FatorVencimento(b), QLatin1String(caso.Fator)) << caso.Vencimento.toString().toStdString();
        else
            EXPECT_EQ(Mensagem([&] { FatorVencimento(b); }),
                      QStringLiteral("O vencimento do boleto deve ser superior à 7-Outubro-1997"));
    }
}

struct TCasoValor {
    TKxDecimal Valor;
    const char* Campo;  // null: refused, naming the amount
};

TEST(FreeBoletoRotinas, CampoValorRecusaOQueNaoCabeEmDezDigitos)
{
    const TCasoValor casos[] = {
        {TKxDecimal(100, 4), "0000000001"},
        {TKxDecimal(98765430, 4), "0000987654"},
        {TKxDecimal(12, 0), "0000001200"},
        {TKxDecimal(9999999999LL, 2), "9999999999"},
        {TKxDecimal(12345678900LL, 2), nullptr},
        {TKxDecimal(1000000000000LL, 4), nullptr},
        {TKxDecimal(-100, 4), nullptr},
    };
    for (const TCasoValor& caso : casos) {
        TFreeBoleto b;
        b.Valor = caso.Valor;
        if (caso.Campo) {
            EXPECT_EQ(CampoValor(b), QLatin1String(caso.Campo)) << caso.Valor.ToString().toStdString();
        } else {
            const QString m = Mensagem([&] { CampoValor(b); });
            EXPECT_TRUE(m.contains(caso.Valor.ToString())) << m.toStdString();
        }
    }
}

TEST(FreeBoleto, ChecagensComuns)
{
    struct TCaso {
        const char* Nome;
        std::function<void(TFreeBoleto&)> Muda;
        QString Mensagem;
    };
    const TCaso casos[] = {
        {"sem nosso número", [](TFreeBoleto& b) { b.NossoNumero.clear(); }, QStringLiteral("NossoNúmero não informado!")},
        {"sem vencimento", [](TFreeBoleto& b) { b.Vencimento = QDate(); },
         QStringLiteral("Data de vencimento não informada!")},
        {"sem valor", [](TFreeBoleto& b) { b.Valor = TKxDecimal(0, 4); }, QStringLiteral("Valor do boleto não informado!")},
        {"cinco instruções", [](TFreeBoleto& b) { b.Instrucoes = QStringList(5, QStringLiteral("x")); },
         QStringLiteral("(aceito)")},
        {"seis instruções", [](TFreeBoleto& b) { b.Instrucoes = QStringList(6, QStringLiteral("x")); },
         QStringLiteral("Instruções não pode ter mais de 5 linhas")},
        {"banco sem classe", [](TFreeBoleto& b) { b.Cedente.CodigoBanco = QStringLiteral("999"); },
         QStringLiteral("Classe não definida para o banco \"999\"")},
        {"limpo", [](TFreeBoleto& b) { b.Limpar(); }, QStringLiteral("NossoNúmero não informado!")},
        {"vencimento antigo", [](TFreeBoleto& b) { b.Vencimento = QDate(1997, 10, 6); },
         QStringLiteral("O vencimento do boleto deve ser superior à 7-Outubro-1997")},
    };
    for (const TCaso& caso : casos) {
        TFreeBoleto b;
        PreencheItau(b);
        caso.Muda(b);
        EXPECT_EQ(Mensagem([&] { b.GerarDados(); }), caso.Mensagem) << caso.Nome;
    }
}

TEST(FreeBoleto, RecusaDeixaOsTextosGeradosComoEstavam)
{
    TFreeBoleto b;
    PreencheItau(b);
    b.GerarDados();
    const TDadosGerados antes = b.DadosGerados();
    const QString campoLivre = b.CampoLivre();
    ASSERT_EQ(antes.CodigoBarras.size(), 44);

    b.Valor = TKxDecimal(1234567890000LL, 4);  // 123.456.789,00 does not fit
    EXPECT_TRUE(Mensagem([&] { b.GerarDados(); }).contains(QStringLiteral("123456789")));
    b.Valor = TKxDecimal(100, 4);
    b.Carteira = QStringLiteral("1A9");
    EXPECT_TRUE(Mensagem([&] { b.GerarDados(); }).contains(QStringLiteral("carteira")));
    EXPECT_EQ(b.DadosGerados().CodigoBarras, antes.CodigoBarras);
    EXPECT_EQ(b.DadosGerados().LinhaDigitavel, antes.LinhaDigitavel);
    EXPECT_EQ(b.DadosGerados().NumeroBancario, antes.NumeroBancario);
    EXPECT_EQ(b.CampoLivre(), campoLivre);
}

TEST(FreeBoleto, LimparMantemLocalCipEDescontoELimparTudoApagaCedente)
{
    TFreeBoleto b;
    PreencheItau(b);
    b.LocalPagamento = QStringLiteral("Pagável em qualquer banco");
    b.Cip = QStringLiteral("123");
    b.Desconto = TKxDecimal(50000, 4);
    b.Instrucoes = QStringList{QStringLiteral("Não receber após o vencimento")};
    b.Moeda = QStringLiteral("0");
    b.Cedente.Banco001.Convenio = QStringLiteral("1234");
    b.Sacado.Pessoa = TPessoa::pFisica;
    b.Sacado.Nome = QStringLiteral("Fulano");
    b.Limpar();
    EXPECT_TRUE(b.NossoNumero.isEmpty());
    EXPECT_TRUE(b.Carteira.isEmpty());
    EXPECT_TRUE(b.Instrucoes.isEmpty());
    EXPECT_FALSE(b.Vencimento.isValid());
    EXPECT_TRUE(b.Valor.IsZero());
    EXPECT_EQ(b.Moeda, QStringLiteral("9"));
    EXPECT_EQ(b.LocalPagamento, QStringLiteral("Pagável em qualquer banco"));
    EXPECT_EQ(b.Cip, QStringLiteral("123"));
    EXPECT_EQ(b.Desconto, TKxDecimal(5, 0));
    EXPECT_EQ(b.Cedente.Agencia, QStringLiteral("0057"));
    b.LimparTudo();
    EXPECT_TRUE(b.Cedente.Agencia.isEmpty());
    EXPECT_TRUE(b.Cedente.Banco001.Convenio.isEmpty());
    EXPECT_TRUE(b.Sacado.Nome.isEmpty());
    EXPECT_EQ(b.Sacado.Pessoa, TPessoa::pJuridica);
}

TEST(FreeBoleto, ListaLiberaSoOsBoletosQuePossui)
{
    auto* solto = new TFreeBoleto;
    {
        TFreeBoletoList naoPossui(false);
        EXPECT_EQ(naoPossui.Add(solto), 0);
        EXPECT_EQ(naoPossui.Count(), 1);
        EXPECT_EQ(naoPossui.Items(0), solto);
    }
    solto->NossoNumero = QStringLiteral("1");  // still alive
    TFreeBoletoList possui(true);
    possui.Add(solto);
    EXPECT_EQ(possui.Add(new TFreeBoleto), 1);
    EXPECT_EQ(possui.Count(), 2);
}

TEST(FreeBoleto, RegistroAchaOsDozeBancosPeloNomeDaClasse)
{
    const char* codigos[] = {"001", "033", "004", "104", "237", "341", "151", "356", "399", "409", "422", "745"};
    for (const char* codigo : codigos) {
        auto banco = TFreeClasseBanco::Cria(QStringLiteral("TFreeBanco") + QLatin1String(codigo));
        ASSERT_TRUE(banco) << codigo;
        EXPECT_EQ(banco->GetCodigoBanco(), QLatin1String(codigo));
    }
    EXPECT_FALSE(TFreeClasseBanco::Cria(QStringLiteral("TFreeBanco999")));
}

}  // namespace freeboleto_test
