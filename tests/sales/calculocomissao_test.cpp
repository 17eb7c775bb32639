// The commission calculator: the percentage by the priority of the rules,
// the base after the deductions the preferences switch on, rounding halves to
// the even neighbour, and the running totals.
#include "calculocomissao.h"

#include "kxconnection.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Every literal in these tests is valid decimal text, so the parsed value is what the text says.
TKxDecimal D(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

} // namespace

// Lets gtest print decimals as their text in the messages of failed comparisons.
inline void PrintTo(const TKxDecimal& value, std::ostream* os)
{
    *os << value.ToString().toStdString();
}

// Salesman 300 earns 3 % and uses commission table 7 (condition 1 at 2,5 %);
// salesman 301 has no seller record; client 400 earns 4 %. Products: PZERO
// at 0 %, PCINCO at 5 % (6 % for salesman 300, 7 % in SP), PNULO with no
// percentage anywhere (a salesman row of null percentage).
class CalculoComissaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (300, 'VENDEDOR A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (301, 'VENDEDOR SEM REGISTRO', '1')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, FK_COMISSAOCONDPAGTO) "
            "VALUES (30, 300, 3, 7)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, PERCCOMISSAO) VALUES (400, 'CLIENTE', '1', 4)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, COMISSAO) VALUES ('PZERO', 'ZERO', 0)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, COMISSAO) VALUES ('PCINCO', 'CINCO', 5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('PNULO', 'NULO')",
            "INSERT INTO FATCOMISSAOVENDEDORPRODUTO (PK_COMISSAOVENDEDORPRODUTO, FK_PRODUTO, FK_CLIFOR, PERCCOMISSAO) "
            "VALUES (1, 'PCINCO', 300, 6)",
            "INSERT INTO FATCOMISSAOVENDEDORPRODUTO (PK_COMISSAOVENDEDORPRODUTO, FK_PRODUTO, FK_CLIFOR) "
            "VALUES (2, 'PNULO', 300)",
            "INSERT INTO FATCOMISSAOUFPRODUTO (PK_COMISSAOUFPRODUTO, FK_PRODUTO, FK_UF, PERCCOMISSAO) "
            "VALUES (1, 'PCINCO', 'SP', 7)",
            "INSERT INTO FATCOMISSAOCONDPAGTO (PK_COMISSAOCONDPAGTO, DESCRICAO) VALUES (7, 'TABELA')",
            "INSERT INTO FATCOMISSAOCONDPAGTOADJ (PK_COMISSAOCONDPAGTOADJ, FK_COMISSAOCONDPAGTO, FK_CONDPAGTO, "
            "PERCCOMISSAO) VALUES (1, 7, 1, 2.5)",
        });
    }

    // A preferences row of its own with the priority codes at positions 1, 2...
    // (0 leaves that position without a row) and the deduction columns given.
    qint64 Preferencia(const std::vector<int>& prioridades, const QString& deducoes = QString())
    {
        // Keys start at 101 and rise on each call, so the preferences rows made by earlier cases
        // never collide.
        const qint64 chave = ++m_preferencias;
        // An empty deducoes fills the seven deduction columns with NULL. Otherwise the text is
        // pasted as the seven values, in the column order written here.
        QStringList comandos{QStringLiteral("INSERT INTO FATPREFERENCIA (PK_PREFERENCIA, DEDUZCOMICMS, DEDUZCOMIPI, "
                                            "DEDUZCOMIR, DEDUZCOMISS, DEDUZCOMINSS, DEDUZCOMENCFINAN, "
                                            "DEDUZCOMDESCONTO) VALUES (%1, %2)")
                                 .arg(chave)
                                 .arg(deducoes.isEmpty() ? QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL")
                                                         : deducoes)};
        // ORDEM is the 1-based position, and the key chave * 100 + i is unique per row. For {0,
        // 2}, only ORDEM 2 with code 2 is inserted.
        for (int i = 0; i < int(prioridades.size()); ++i)
            if (prioridades[i] != 0)
                comandos << QStringLiteral("INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, "
                                           "FK_PREFERENCIA, FK_COMISSAOPRIOR, ORDEM) VALUES (%1, %2, %3, %4)")
                                .arg(chave * 100 + i)
                                .arg(chave)
                                .arg(prioridades[i])
                                .arg(i + 1);
        m_db.Execute(comandos);
        return chave;
    }

    TKxTestDatabase m_db;
    qint64 m_preferencias = 100;
};

// From the cases, the priority codes are 1 salesman, 2 product, 3 client, 4 product by state, 5
// product by salesman and 6 payment condition.
TEST_F(CalculoComissaoTest, PercentualPelaPrioridadeDasRegras)
{
    struct Caso {
        const char* nome;
        std::vector<int> prioridades;
        qint64 vendedor;
        const char* produto;
        const char* uf;
        qint64 condicao;
        const char* percentual;
        // regra is in-out: it gets the code that supplied the percentage and is left untouched
        // when none did.
        int regra;  // 99: left as it was
    };
    // Positions are tried in order, and the first positive percentage wins; 0, null, a missing row
    // or an unknown code (9) moves on. Trace of {0, 2} with salesman 301: position 1 has no row
    // and falls back to the salesman, who has no record and gives 0, so product PCINCO gives 5
    // with code 2. With no priorities, every position is the salesman.
    const Caso casos[] = {
        {"sem prioridades: só o vendedor", {}, 300, "PCINCO", "SP", 1, "3", 1},
        {"sem prioridades, vendedor sem registro", {}, 301, "PCINCO", "SP", 1, "0", 99},
        {"produto 0 e depois o vendedor", {2, 1}, 300, "PZERO", "SP", 1, "3", 1},
        {"produto antes do vendedor", {2, 1}, 300, "PCINCO", "SP", 1, "5", 2},
        {"percentual nulo continua a busca", {5, 3}, 300, "PNULO", "SP", 1, "4", 3},
        {"produto por vendedor", {5, 1}, 300, "PCINCO", "SP", 1, "6", 5},
        {"produto por estado", {4, 1}, 300, "PCINCO", "SP", 1, "7", 4},
        {"produto por estado sem linha do estado", {4, 3}, 300, "PCINCO", "RJ", 1, "4", 3},
        {"condição de pagamento", {6, 2}, 300, "PCINCO", "SP", 1, "2.5", 6},
        {"condição fora da tabela do vendedor", {6, 2}, 300, "PCINCO", "SP", 2, "5", 2},
        {"código desconhecido não muda nada", {9, 2}, 300, "PCINCO", "SP", 1, "5", 2},
        {"posição sem linha fica com o vendedor", {0, 2}, 301, "PCINCO", "SP", 1, "5", 2},
        {"nenhuma regra positiva", {2, 5}, 301, "PNULO", "SP", 1, "0", 99},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new calculator per case, so no totals or settings carry over from the previous case.
        TCalculoComissao calculo(m_db.Connection());
        calculo.SetPreferencia(Preferencia(caso.prioridades));
        calculo.SetCliente(400);
        calculo.SetCondPagto(caso.condicao);
        calculo.SetUF(QString::fromLatin1(caso.uf));
        // A base percentage of 100 makes the whole item value the base.
        calculo.SetPercBase(D("100"));
        calculo.SetVendedor(caso.vendedor);
        int regra = 99;
        EXPECT_EQ(calculo.GetPercComissao(QString::fromLatin1(caso.produto), regra), D(caso.percentual));
        EXPECT_EQ(regra, caso.regra);
    }
}

// Only an informed -1 goes through the rules. Any other value, including 0 and negatives, is used
// as given, and regra keeps its 99.
TEST_F(CalculoComissaoTest, PercentualInformadoSoMenosUmBuscaAsRegras)
{
    struct Caso {
        const char* informado;
        const char* percentual;
        const char* comissao;
        int regra;
    };
    const Caso casos[] = {
        {"-1", "3", "3.00", 1},    // by the rules: the salesman's 3 %
        {"0", "0", "0.00", 99},    // an informed 0 pays nothing and keeps the rule
        {"2.5", "2.5", "2.50", 99},
        {"-0.5", "-0.5", "-0.50", 99},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.informado);
        TCalculoComissao calculo(m_db.Connection());
        calculo.SetPercBase(D("100"));
        calculo.SetVendedor(300);
        int regra = 99;
        TComissaoItemCalc resultado;
        // After the product and regra come seven deduction amounts, left empty here, then the item
        // value, the informed percentage and the output struct. -0.5 % of 100.00 gives -0.50.
        calculo.Calcula(QStringLiteral("PCINCO"), regra, {}, {}, {}, {}, {}, {}, {}, D("100.00"), D(caso.informado),
                        resultado);
        EXPECT_EQ(resultado.PercComissao, D(caso.percentual));
        EXPECT_EQ(resultado.VlrComissao, D(caso.comissao));
        EXPECT_EQ(regra, caso.regra);
    }
}

// Deductions come off the item value first, and the base percentage then applies to what is left.
// Case "ICMS a 50 %": (100 - 18) * 50 % = 41.00, and 5 % of that is 2.05. With every deduction,
// 100 - 18 - 10 - 1 - 2 - 3 - 4 - 5 = 57.00.
TEST_F(CalculoComissaoTest, BaseDeduzSoOsValoresLigadosComUm)
{
    struct Caso {
        const char* nome;
        const char* deducoes;  // ICMS, IPI, IR, ISS, INSS, encargo, desconto
        const char* percBase;
        const char* base;
        const char* comissao;
    };
    // Item of 100,00 with ICMS 18, IPI 10, IR 1, ISS 2, INSS 3, charge 4, discount 5; commission 5 %.
    const Caso casos[] = {
        {"ICMS a 50 %", "'1', NULL, NULL, NULL, NULL, NULL, NULL", "50", "41.00", "2.05"},
        {"nenhuma dedução", "'0', '0', '0', '0', '0', '0', '0'", "100", "100.00", "5.00"},
        {"só \"1\" liga", "'S', 'T', '', ' ', 'X', '0', '1'", "100", "95.00", "4.75"},
        {"todas", "'1', '1', '1', '1', '1', '1', '1'", "100", "57.00", "2.85"},
        // Each flag takes its own amount: IR and ISS come in the opposite order.
        {"só IR", "'0', '0', '1', '0', '0', '0', '0'", "100", "99.00", "4.95"},
        {"só ISS", "'0', '0', '0', '1', '0', '0', '0'", "100", "98.00", "4.90"},
        {"só INSS", "'0', '0', '0', '0', '1', '0', '0'", "100", "97.00", "4.85"},
        {"só encargo", "'0', '0', '0', '0', '0', '1', '0'", "100", "96.00", "4.80"},
        {"base meio a meio arredonda para o par", "'0', '0', '0', '0', '0', '0', '0'", "0.125", "0.12", "0.01"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCalculoComissao calculo(m_db.Connection());
        calculo.SetPreferencia(Preferencia({}, QString::fromLatin1(caso.deducoes)));
        calculo.SetPercBase(D(caso.percBase));
        int regra = 0;
        TComissaoItemCalc resultado;
        // The third and fourth amounts are 2 and 1, which the flags map to ISS and IR
        // respectively.
        calculo.Calcula(QStringLiteral("PCINCO"), regra, D("18"), D("10"), D("2"), D("1"), D("3"), D("4"), D("5"),
                        D("100.00"), D("5"), resultado);
        EXPECT_EQ(resultado.VlrBase, D(caso.base));
        EXPECT_EQ(resultado.VlrComissao, D(caso.comissao));
        // The base percentage is kept both in the result and in the calculator as the last one
        // used.
        EXPECT_EQ(resultado.PercBase, D(caso.percBase));
        EXPECT_EQ(calculo.UltimoPercBase(), D(caso.percBase));
    }
}

TEST(CalculoComissaoArredondamento, MeiosVaoParaOVizinhoPar)
{
    const std::pair<const char*, const char*> casos[] = {
        {"0.125", "0.12"}, {"0.135", "0.14"},  {"-0.125", "-0.12"}, {"2.675", "2.68"}, {"1.005", "1.00"},
        {"0.1251", "0.13"}, {"0.1249", "0.12"}, {"7", "7.00"},      {"0.995", "1.00"}, {"-0.135", "-0.14"},
    };
    for (const auto& [valor, esperado] : casos) {
        SCOPED_TRACE(valor);
        EXPECT_EQ(TCalculoComissao::ArredondaPar(D(valor)), D(esperado));
        EXPECT_EQ(TCalculoComissao::ArredondaPar(D(valor)).Scale(), 2);
    }
}

// Totals accumulate over every Calcula call. Item B has a value of 0.00 and adds nothing. The
// average is 5.00 of commission over 100.00 of base, times 100, which gives 5.00.
TEST_F(CalculoComissaoTest, TotaisEPercentualMedio)
{
    TCalculoComissao calculo(m_db.Connection());
    calculo.SetPercBase(D("100"));
    int regra = 0;
    TComissaoItemCalc resultado;
    calculo.Calcula(QStringLiteral("A"), regra, {}, {}, {}, {}, {}, {}, {}, D("100.00"), D("5"), resultado);
    calculo.Calcula(QStringLiteral("B"), regra, {}, {}, {}, {}, {}, {}, {}, D("0.00"), D("5"), resultado);
    EXPECT_EQ(calculo.TotalBase(), D("100.00"));
    EXPECT_EQ(calculo.TotalComissao(), D("5.00"));
    EXPECT_EQ(calculo.TotalProdutos(), D("100.00"));
    EXPECT_EQ(calculo.PercMedio(), D("5.00"));

    // Bases of 0 only: no average.
    TCalculoComissao zerado(m_db.Connection());
    zerado.SetPercBase(D("100"));
    // With a total base of 0 there is no division, and the average is 0.
    zerado.Calcula(QStringLiteral("A"), regra, {}, {}, {}, {}, {}, {}, {}, D("0.00"), D("5"), resultado);
    EXPECT_EQ(zerado.PercMedio(), D("0"));

    // An uneven average is rounded: 1,00 over 3,00 is 33,33 %.
    TCalculoComissao medio(m_db.Connection());
    medio.SetPercBase(D("100"));
    // 33.3333 % of 3.00 is 0.999999, which rounds to 1.00.
    medio.Calcula(QStringLiteral("A"), regra, {}, {}, {}, {}, {}, {}, {}, D("3.00"), D("33.3333"), resultado);
    EXPECT_EQ(resultado.VlrComissao, D("1.00"));
    EXPECT_EQ(medio.PercMedio(), D("33.33"));

    // A setter that changes a value starts the totals again; the same value does not.
    medio.SetPercBase(D("100"));
    EXPECT_EQ(medio.TotalBase(), D("3.00"));
    // This calculator never had a UF set, so SP is a change and clears the totals.
    medio.SetUF(QStringLiteral("SP"));
    EXPECT_EQ(medio.TotalBase(), D("0"));
    EXPECT_EQ(medio.PercMedio(), D("0"));
}

TEST_F(CalculoComissaoTest, PreferenciasESuasPrioridades)
{
    TCalculoComissao calculo(m_db.Connection());
    // Without a preferences row, no deduction is on and every priority is the salesman.
    EXPECT_EQ(calculo.Deducoes(), QStringLiteral("0000000"));
    const std::array<int, 6> todasVendedor{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(calculo.Prioridades(), todasVendedor);

    // Position 2 has no row and takes the default 1. A NULL deduction reads as 0.
    calculo.SetPreferencia(Preferencia({2, 0, 5, 4, 3, 6}, QStringLiteral("'1', '0', '1', NULL, '1', '0', '1'")));
    EXPECT_EQ(calculo.Deducoes(), QStringLiteral("1010101"));
    const std::array<int, 6> esperadas{2, 1, 5, 4, 3, 6};
    EXPECT_EQ(calculo.Prioridades(), esperadas);

    // A missing row leaves the defaults.
    calculo.SetPreferencia(9999);
    EXPECT_EQ(calculo.Deducoes(), QStringLiteral("0000000"));
    EXPECT_EQ(calculo.Prioridades(), todasVendedor);

    // The salesman's own values; a salesman without record clears them.
    calculo.SetVendedor(300);
    EXPECT_EQ(calculo.PercVendedor(), D("3"));
    EXPECT_EQ(calculo.ComissaoCondPagto(), 7);
    // Salesman 301 has no FATCLIFORVEND row, so both values fall back to 0.
    calculo.SetVendedor(301);
    EXPECT_EQ(calculo.PercVendedor(), D("0"));
    EXPECT_EQ(calculo.ComissaoCondPagto(), 0);
    calculo.SetCliente(400);
    EXPECT_EQ(calculo.PercCliente(), D("4"));
}
