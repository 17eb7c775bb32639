// The twelve banks' slip rules: the numbers the banks publish for their own
// examples, the refusals, and for every bank several slips checked against
// the banks' common layout by a checker written here from the banking
// federation's rules, and read back by the finance area's slip readers.
#include "boletos_fixture.h"
#include "freebanco001.h"
#include "freebanco033.h"
#include "freebanco237.h"
#include "freebanco341.h"
#include "freebanco399.h"
#include "freebanco422.h"
#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "finlib.h"
#include "kxexception.h"

#include <gtest/gtest.h>

#include <functional>

namespace freebancos_test {

QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("(aceito)");
}

using namespace boletos_fixture;

using TPreenche = std::function<void(TFreeBoleto&)>;

TPreenche Com(TPreenche base, TPreenche muda)
{
    return [base, muda](TFreeBoleto& b) {
        base(b);
        muda(b);
    };
}

// ---- The checker of the common layout, from the banking federation's rules.

// General digit: the 43 digits without position 5, weights 2 to 9 from the
// right; 11 less the remainder, with 0, 10 and 11 written as 1.
int DigitoGeralFebraban(const QString& codigo44)
{
    const QString sem5 = codigo44.left(4) + codigo44.mid(5);
    int soma = 0;
    for (int i = 0; i < sem5.size(); ++i)
        soma += sem5.at(sem5.size() - 1 - i).digitValue() * (2 + i % 8);
    const int dv = 11 - soma % 11;
    return (dv == 0 || dv == 10 || dv == 11) ? 1 : dv;
}

// Field digit: the digits of each product (weights 2, 1 from the right)
// added, then up to the next ten.
int DigitoCampoFebraban(const QString& campo)
{
    int soma = 0;
    for (int i = 0; i < campo.size(); ++i) {
        const int p = campo.at(campo.size() - 1 - i).digitValue() * (i % 2 == 0 ? 2 : 1);
        soma += p / 10 + p % 10;
    }
    return (10 - soma % 10) % 10;
}

struct TEsperado {
    QDate Vencimento;
    int Fator;
    TKxDecimal Valor;
};

void ConfereLayoutComum(const TFreeBoleto& b, const TEsperado& e, const char* nome)
{
    SCOPED_TRACE(nome);
    const QString barras = b.DadosGerados().CodigoBarras;
    const QString linha = b.DadosGerados().LinhaDigitavel;
    ASSERT_EQ(barras.size(), 44) << barras.toStdString();
    ASSERT_EQ(linha.size(), 54) << linha.toStdString();
    for (QChar c : barras)
        ASSERT_TRUE(c.isDigit());
    // The picture AAAMC.CCCCX CCCCC.CCCCCY CCCCC.CCCCCZ K FFFFVVVVVVVVVV.
    const QString forma = QStringLiteral("#####.##### #####.###### #####.###### # ##############");
    for (int i = 0; i < linha.size(); ++i) {
        if (forma.at(i) == QLatin1Char('#'))
            ASSERT_TRUE(linha.at(i).isDigit()) << linha.toStdString();
        else
            ASSERT_EQ(linha.at(i), forma.at(i)) << linha.toStdString();
    }
    EXPECT_EQ(barras.at(4).digitValue(), DigitoGeralFebraban(barras));

    QString l = linha;
    l.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
    ASSERT_EQ(l.size(), 47);
    EXPECT_EQ(l.at(9).digitValue(), DigitoCampoFebraban(l.left(9)));
    EXPECT_EQ(l.at(20).digitValue(), DigitoCampoFebraban(l.mid(10, 10)));
    EXPECT_EQ(l.at(31).digitValue(), DigitoCampoFebraban(l.mid(21, 10)));
    // The line's digits put back in bar-code order give the bar code.
    EXPECT_EQ(l.left(4) + l.at(32) + l.mid(33, 14) + l.mid(4, 5) + l.mid(10, 10) + l.mid(21, 10), barras);

    const TCodBarrasInfo lido = finlib::LeCodigoBarras(barras);
    EXPECT_EQ(lido.Banco, b.Cedente.CodigoBanco.toInt());
    EXPECT_EQ(lido.Moeda, 9);
    EXPECT_EQ(lido.FatorVencimento, e.Fator);
    EXPECT_EQ(lido.Valor, e.Valor);
    const TCodBarrasInfo daLinha = finlib::LeLinhaDigitavel(linha);
    EXPECT_EQ(daLinha.Banco, b.Cedente.CodigoBanco.toInt());
    EXPECT_EQ(daLinha.Moeda, 9);
    EXPECT_EQ(daLinha.FatorVencimento, e.Fator);
    EXPECT_EQ(daLinha.Valor, e.Valor);
}

struct TCasoBanco {
    const char* Nome;
    TPreenche Preenche;
};

const std::vector<TCasoBanco>& BoletosValidos()
{
    static const std::vector<TCasoBanco> casos = {
        {"001 convênio de 4", BancoDoBrasil},
        {"001 convênio de 6, carteira 18",
         Com(BancoDoBrasil,
             [](TFreeBoleto& b) {
                 b.Cedente.Banco001.Convenio = QStringLiteral("123456");
                 b.Carteira = QStringLiteral("18");
                 b.NossoNumero = QStringLiteral("12345678901234567");
             })},
        {"001 convênio de 6, carteira 17",
         Com(BancoDoBrasil,
             [](TFreeBoleto& b) {
                 b.Cedente.Banco001.Convenio = QStringLiteral("123456");
                 b.Carteira = QStringLiteral("17");
                 b.NossoNumero = QStringLiteral("123");
             })},
        {"001 convênio de 7",
         Com(BancoDoBrasil,
             [](TFreeBoleto& b) {
                 b.Cedente.Banco001.Convenio = QStringLiteral("1234567");
                 b.NossoNumero = QStringLiteral("1234567890");
             })},
        {"033", Santander},
        {"004", Nordeste},
        {"104", Caixa},
        {"104 carteira 12", Com(Caixa, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("12"); })},
        {"237", Bradesco},
        {"341", Itau},
        {"341 carteira 112", Com(Itau, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("112"); })},
        {"341 carteira 198",
         Com(Itau,
             [](TFreeBoleto& b) {
                 b.Carteira = QStringLiteral("198");
                 b.Cedente.CodigoCedente = QStringLiteral("12345");
                 b.Documento = QStringLiteral("123/4");
             })},
        {"341 carteira 126", Com(Itau, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("126"); })},
        {"151", NossaCaixa},
        {"356", Real},
        {"399", Hsbc},
        {"409", Unibanco},
        {"422", Safra},
        {"745", Citibank},
    };
    return casos;
}

TEST(FreeBancos, CadaBoletoGeradoPassaNasConferenciasDoLayoutComum)
{
    const TEsperado esperados[] = {
        {QDate(2000, 7, 3), 1000, TKxDecimal(1, 2)},
        {QDate(2025, 2, 21), 9999, TKxDecimal(987654, 2)},
        {QDate(2025, 2, 23), 1001, TKxDecimal(123, 0)},
        {QDate(2026, 12, 31), 1677, TKxDecimal(9999999999LL, 2)},
    };
    for (const TCasoBanco& caso : BoletosValidos()) {
        for (const TEsperado& e : esperados) {
            TFreeBoleto b;
            caso.Preenche(b);
            b.Vencimento = e.Vencimento;
            b.Valor = e.Valor;
            try {
                b.GerarDados();
            } catch (const EKxError& erro) {
                ADD_FAILURE() << caso.Nome << ": " << erro.Message().toStdString();
                continue;
            }
            ConfereLayoutComum(b, e, caso.Nome);
            EXPECT_EQ(b.DadosGerados().CodigoBancoComDigito.left(3), b.Cedente.CodigoBanco) << caso.Nome;

            // A second generation of the same slip gives the same six texts.
            const TDadosGerados primeira = b.DadosGerados();
            b.GerarDados();
            const TDadosGerados& segunda = b.DadosGerados();
            EXPECT_EQ(segunda.LinhaDigitavel, primeira.LinhaDigitavel) << caso.Nome;
            EXPECT_EQ(segunda.CodigoBarras, primeira.CodigoBarras) << caso.Nome;
            EXPECT_EQ(segunda.AgenciaCodigoCedente, primeira.AgenciaCodigoCedente) << caso.Nome;
            EXPECT_EQ(segunda.NomeBanco, primeira.NomeBanco) << caso.Nome;
            EXPECT_EQ(segunda.NumeroBancario, primeira.NumeroBancario) << caso.Nome;
            EXPECT_EQ(segunda.CodigoBancoComDigito, primeira.CodigoBancoComDigito) << caso.Nome;
        }
    }
}

struct TCasoTexto {
    const char* Nome;
    TPreenche Preenche;
    std::function<QString(TFreeBoleto&)> Le;
    QString Esperado;
};

QString Numero(TFreeBoleto& b)
{
    b.GerarDados();
    return b.DadosGerados().NumeroBancario;
}

QString Livre(TFreeBoleto& b)
{
    b.GerarDados();
    return b.CampoLivre();
}

TEST(FreeBancos, NumerosDosExemplosDosBancos)
{
    const TCasoTexto casos[] = {
        {"001 número", BancoDoBrasil, Numero, QStringLiteral("76540098765-0")},
        {"001 sete dígitos, número sem dígito",
         Com(BancoDoBrasil,
             [](TFreeBoleto& b) {
                 b.Cedente.Banco001.Convenio = QStringLiteral("1234567");
                 b.NossoNumero = QStringLiteral("1234567890");
             }),
         Numero, QStringLiteral("12345671234567890")},
        {"001 sete dígitos, campo livre",
         Com(BancoDoBrasil,
             [](TFreeBoleto& b) {
                 b.Cedente.Banco001.Convenio = QStringLiteral("1234567");
                 b.NossoNumero = QStringLiteral("1234567890");
                 b.Carteira = QStringLiteral("17");
             }),
         Livre, QStringLiteral("0000001234567123456789017")},
        {"001 seis dígitos e carteira 18, número",
         Com(BancoDoBrasil,
             [](TFreeBoleto& b) {
                 b.Cedente.Banco001.Convenio = QStringLiteral("123456");
                 b.Carteira = QStringLiteral("18");
                 b.NossoNumero = QStringLiteral("98765");
             }),
         Numero, QStringLiteral("12345600000000000098765")},
        {"001 seis dígitos e carteira 18, campo livre",
         Com(BancoDoBrasil,
             [](TFreeBoleto& b) {
                 b.Cedente.Banco001.Convenio = QStringLiteral("123456");
                 b.Carteira = QStringLiteral("18");
                 b.NossoNumero = QStringLiteral("98765");
             }),
         Livre, QStringLiteral("1234560000000000009876521")},
        {"001 agência e código", BancoDoBrasil,
         [](TFreeBoleto& b) {
             b.GerarDados();
             return b.DadosGerados().AgenciaCodigoCedente;
         },
         QStringLiteral("01234-5/00012345-6")},
        {"237 número", Bradesco, Numero, QStringLiteral("06/00000087654-4")},
        {"237 campo livre", Bradesco, Livre, QStringLiteral("1234060000008765412345670")},
        {"341 número", Itau, Numero, QStringLiteral("109/98765432-7")},
        {"341 campo livre", Itau, Livre, QStringLiteral("1099876543270057724012000")},
        {"033 número", Santander, Numero, QStringLiteral("0000000098765")},
        {"033 nosso número normalizado", Santander,
         [](TFreeBoleto& b) {
             b.GerarDados();
             return b.NossoNumero;
         },
         QStringLiteral("000000098765")},
        {"004 número", Nordeste, Numero, QStringLiteral("9876543-2")},
        {"004 nosso número fica", Nordeste,
         [](TFreeBoleto& b) {
             b.GerarDados();
             b.GerarDados();
             return b.NossoNumero;
         },
         QStringLiteral("98765432")},
        {"104 campo livre (terceiro bloco: posições 7 a 15)", Caixa, Livre,
         QStringLiteral("123456") + freeboleto::Modulo11(QStringLiteral("123456"), 9) + QStringLiteral("12314564789012345")
             + freeboleto::Modulo11(QStringLiteral("123456") + freeboleto::Modulo11(QStringLiteral("123456"), 9)
                                        + QStringLiteral("12314564789012345"),
                                    9)},
        {"104 número", Caixa, Numero, QStringLiteral("80123456789012345-")},
        {"151 campo livre", NossaCaixa, Livre, QStringLiteral("9998765430057476543215160")},
        {"356 número", Real, Numero, QStringLiteral("0000009876543")},
        {"356 dígito", Real,
         [](TFreeBoleto& b) {
             b.GerarDados();
             return b.DadosGerados().AgenciaCodigoCedente.right(1);
         },
         QStringLiteral("4")},
        {"356 agência de três", Com(Real, [](TFreeBoleto& b) { b.Cedente.Agencia = QStringLiteral("057"); }),
         [](TFreeBoleto& b) {
             b.GerarDados();
             b.GerarDados();
             return b.Cedente.Agencia;
         },
         QStringLiteral("0057")},
        {"399 número", Hsbc, Numero, QStringLiteral("7654300098-8")},
        {"409 número", Unibanco, Numero, QStringLiteral("9876543210-3")},
        {"409 conta de cinco",
         Com(Unibanco, [](TFreeBoleto& b) { b.Cedente.ContaCorrente = QStringLiteral("12345"); }),
         [](TFreeBoleto& b) {
             b.GerarDados();
             return b.Cedente.ContaCorrente + QLatin1Char(' ') + b.NossoNumero;
         },
         QStringLiteral("012345 9876543210")},
        {"422 número", Safra, Numero, QStringLiteral("98765432-2")},
        {"745 número", Citibank, Numero, QStringLiteral("98765432109-7")},
    };
    for (const TCasoTexto& caso : casos) {
        TFreeBoleto b;
        caso.Preenche(b);
        QString obtido;
        try {
            obtido = caso.Le(b);
        } catch (const EKxError& e) {
            obtido = e.Message();
        }
        EXPECT_EQ(obtido, caso.Esperado) << caso.Nome;
    }
}

TEST(FreeBancos, DigitosAvulsosQueOEnvioDeBoletosUsa)
{
    EXPECT_EQ(TFreeBanco399::GetDigitoNossoNumero_HSBC(QStringLiteral("7654300098")), QLatin1Char('8'));
    EXPECT_EQ(TFreeBanco399::GetDigitoNossoNumero_HSBC(QStringLiteral("76543000A8")), QLatin1Char('0'));
    EXPECT_EQ(TFreeBanco422::GetDigitoNossoNumSafra(QStringLiteral("98765432")), QLatin1Char('2'));
    TFreeBanco001 bb;
    EXPECT_EQ(bb.GetDigitoNossoNumBB(QStringLiteral("76540098765")), QLatin1Char('0'));
    EXPECT_EQ(bb.GetDigitoNossoNumBB(QStringLiteral("7654A098765")), QLatin1Char('X'));
    EXPECT_EQ(bb.GetDigitoNossoNumBB(QStringLiteral("CodCedente76540098765")), QLatin1Char('0'));
    TFreeBoleto b;
    Itau(b);
    TFreeBanco341 itau;
    EXPECT_EQ(itau.GetDigitoNossoNum(b), QLatin1Char('7'));
    Santander(b);
    b.Cedente.Agencia = QStringLiteral("0057");
    TFreeBanco033 santander;
    // Weights 7319731973 over 057 + 0098765, and 543298765432 over the twelve.
    EXPECT_EQ(santander.GetDigitoNossoNum(b), QLatin1Char('3'));
    EXPECT_EQ(santander.GetDigitoNossoNumSantander(b), QLatin1Char('4'));
}

struct TCasoRecusa {
    const char* Nome;
    TPreenche Preenche;
    QString Mensagem;  // the message, or a word it must contain when Contem
    bool Contem;
};

TEST(FreeBancos, Recusas)
{
    const TCasoRecusa casos[] = {
        {"001 convênio de 8",
         Com(BancoDoBrasil, [](TFreeBoleto& b) { b.Cedente.Banco001.Convenio = QStringLiteral("12345678"); }),
         QStringLiteral("UNIT preparada apenas para convenios de até 7 dígitos!"), false},
        {"001 sem convênio", Com(BancoDoBrasil, [](TFreeBoleto& b) { b.Cedente.Banco001.Convenio.clear(); }),
         QStringLiteral("É necessário informar o convênio!"), false},
        {"001 convênio de 4 e nosso número de 8",
         Com(BancoDoBrasil, [](TFreeBoleto& b) { b.NossoNumero = QStringLiteral("12345678"); }),
         QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 7 caracteres!"), false},
        {"001 convênio de 3 não tem campo livre de 25",
         Com(BancoDoBrasil, [](TFreeBoleto& b) { b.Cedente.Banco001.Convenio = QStringLiteral("123"); }),
         QStringLiteral("campo livre"), true},
        {"033 código de 6",
         Com(Santander, [](TFreeBoleto& b) { b.Cedente.CodigoCedente = QStringLiteral("123456"); }),
         QStringLiteral("O Código do Cedente deve ter 7 caracteres!"), false},
        {"033 código de 8 não tem campo livre de 25",
         Com(Santander, [](TFreeBoleto& b) { b.Cedente.CodigoCedente = QStringLiteral("12345678"); }),
         QStringLiteral("campo livre"), true},
        {"033 carteira padrão COB", Com(Santander, [](TFreeBoleto& b) { b.Carteira.clear(); }),
         QStringLiteral("A carteira do boleto só pode ter números (\"COB\")."), false},
        {"004 carteira padrão COB", Com(Nordeste, [](TFreeBoleto& b) { b.Carteira.clear(); }),
         QStringLiteral("A carteira do boleto só pode ter números (\"COB\")."), false},
        {"004 nosso número de 9", Com(Nordeste, [](TFreeBoleto& b) { b.NossoNumero = QStringLiteral("123456789"); }),
         QStringLiteral("NossoNúmero"), true},
        {"104 nosso número de 16",
         Com(Caixa, [](TFreeBoleto& b) { b.NossoNumero = QStringLiteral("1234567890123456"); }),
         QStringLiteral("NossoNúmero"), true},
        {"237 carteira de 1", Com(Bradesco, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("6"); }),
         QStringLiteral("A carteira deve possuir 2 dígitos!"), false},
        {"237 letra no nosso número",
         Com(Bradesco, [](TFreeBoleto& b) { b.NossoNumero = QStringLiteral("0000008765A4"); }),
         QStringLiteral("nosso número"), true},
        {"341 carteira 106 sem código", Com(Itau, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("106"); }),
         QStringLiteral("Para a carteira 106 é necessário definir o código do cedente!"), false},
        {"341 letra na carteira", Com(Itau, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("1A9"); }),
         QStringLiteral("A carteira"), true},
        {"151 nosso número de 6", Com(NossaCaixa, [](TFreeBoleto& b) { b.NossoNumero = QStringLiteral("987654"); }),
         QStringLiteral("O tamanho do NossoNúmero deve ser igual a 7 caracteres!"), false},
        {"151 modalidade de 1",
         Com(NossaCaixa, [](TFreeBoleto& b) { b.Cedente.Banco151.ModalidadeConta = QStringLiteral("4"); }),
         QStringLiteral("Para o banco NossaCaixa é necessário informar o Modelo da Carteira com 2 caracteres!"), false},
        {"356 agência de 5", Com(Real, [](TFreeBoleto& b) { b.Cedente.Agencia = QStringLiteral("00057"); }),
         QStringLiteral("O número da agência não pode ser maior que 4 dígitos!"), false},
        {"409 carteira de 2", Com(Unibanco, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("12"); }),
         QStringLiteral("A carteira deve possuir 1 dígito!"), false},
        {"422 código de 5", Com(Safra, [](TFreeBoleto& b) { b.Cedente.CodigoCedente = QStringLiteral("12345"); }),
         QStringLiteral("O Código do Cedente deve ter 6 caracteres!"), false},
        {"422 nosso número de 9", Com(Safra, [](TFreeBoleto& b) { b.NossoNumero = QStringLiteral("987654321"); }),
         QStringLiteral("NossoNúmero"), true},
        {"745 carteira de 2", Com(Citibank, [](TFreeBoleto& b) { b.Carteira = QStringLiteral("10"); }),
         QStringLiteral("A Carteira deve possuir 3 dígitos!"), false},
        {"745 sem dígito da conta", Com(Citibank, [](TFreeBoleto& b) { b.Cedente.DigitoContaCorrente = QStringLiteral(" "); }),
         QStringLiteral("Especifique o Dígito da Conta Corrente!"), false},
    };
    for (const TCasoRecusa& caso : casos) {
        TFreeBoleto b;
        caso.Preenche(b);
        const QString m = Mensagem([&] { b.GerarDados(); });
        if (caso.Contem)
            EXPECT_TRUE(m.contains(caso.Mensagem)) << caso.Nome << ": " << m.toStdString();
        else
            EXPECT_EQ(m, caso.Mensagem) << caso.Nome;
        EXPECT_TRUE(b.DadosGerados().CodigoBarras.isEmpty()) << caso.Nome;
    }
}

}  // namespace freebancos_test
