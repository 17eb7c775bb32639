/*
 * Checks how TComissoesEstabelecerHandel picks a commission rate and how it computes a commission
 * base. Each priority case rewrites the priority rows of preference 1, reloads the preferences and
 * only then builds a resolver. The cache test shows that one resolver keeps every value it has
 * read, so each case needs a fresh resolver to see changed data. The fixture gives seller 200 a
 * rate of 4, product P3 6, client 100 2.5, P1 in SP 8, P1 for seller 200 7, condition 5 of table
 * 30 1.5 and the price-table key 9.5, and the expected values below are built from these.
 */
#include "comissoes_fixture.h"

#include "comissoesestabelecerhandel.h"
#include "prefcomercialcomissao.h"

#include <array>
#include <vector>

using comissoestest::Perc;

namespace {

// regras holds the priority codes in slot order. The text fields are decimals that Perc turns into
// values, and uf may be empty.
struct TCasoPrioridade {
    const char* nome;
    std::vector<int> regras;
    const char* produto;
    const char* uf;
    const char* informado;
    const char* esperado;
};

} // namespace

TEST_F(ComissoesTest, PercentualSegueAPrioridadeDaEmpresa)
{
    // Salesman 200, client 100, condition 5 of table 30, activity 3, price table 4, group 9.
    const std::vector<TCasoPrioridade> casos = {
        {"sem prioridades: o informado", {}, "P3", "", "5", "5"},
        {"sem prioridades e informado zero", {}, "P3", "", "0", "0"},
        {"produto zerado passa ao vendedor", {2, 1}, "P1", "", "5", "4"},
        {"produto negativo para a busca", {2, 1}, "P2", "", "5", "-2"},
        {"produto com percentual", {2, 1}, "P3", "", "5", "6"},
        {"cliente", {3}, "P1", "", "5", "2.5"},
        {"produto no estado", {4}, "P1", "SP", "5", "8"},
        {"produto em estado sem taxa passa adiante", {4, 0}, "P1", "RJ", "5", "5"},
        {"produto sem estado: o do produto", {4}, "P3", "", "5", "6"},
        {"produto por vendedor", {5}, "P1", "", "5", "7"},
        {"produto sem taxa do vendedor", {5, 3}, "P3", "", "5", "2.5"},
        {"condicao de pagamento", {6}, "P1", "", "5", "1.5"},
        {"tabela de preco por atividade e grupo", {7}, "P1", "", "5", "9.5"},
        {"regra desconhecida nao muda nada", {9, 1}, "P1", "", "5", "4"},
        {"posicoes vazias valem o informado", {2}, "P1", "", "5", "5"},
        {"nenhuma regra nem informado", {2}, "P1", "", "0", "0"},
    };
    for (const TCasoPrioridade& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears the previous case's rows so that only this case's codes are in force.
        QStringList comandos{QStringLiteral("DELETE FROM FATPREFERENCIAPRIORCOMISSAO")};
        // Row i gets both its key and ORDEM set to i+1, so the vector's order is the slot order.
        // Judged by the expected values, code 1 answers the seller's rate, 2 the product's, 3 the
        // client's, 4 the product in the state, 5 the product for the seller, 6 the payment
        // condition and 7 the price table.
        for (size_t i = 0; i < caso.regras.size(); ++i)
            comandos << QStringLiteral("INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, "
                                       "FK_PREFERENCIA, FK_COMISSAOPRIOR, ORDEM) VALUES (%1, 1, %2, %1)")
                            .arg(i + 1)
                            .arg(caso.regras[i]);
        m_db.Execute(comandos);
        // Reloads preference 1 so its priority rows reflect the inserts before the resolver is
        // built on it.
        Preferencias()->LoadByPk(1);

        TComissoesEstabelecerHandel resolvedor(Preferencias());
        // A zero rate passes to the next slot, and an empty slot or unknown code is skipped. So
        // {2, 1} with P1 (product rate 0) gives the seller's 4. A negative product rate, P2's -2,
        // is returned as it is. When the slots run out the informed rate is the answer: {4, 0}
        // with P1 in RJ gives 5.
        const TKxDecimal perc =
            resolvedor.EstabelecePerc(200, 100, 30, QString::fromLatin1(caso.produto), QString::fromLatin1(caso.uf),
                                      Perc(caso.informado), 5, 3, 4, 9);
        EXPECT_TRUE(perc == Perc(caso.esperado)) << perc.ToString().toStdString();
    }
}

// The rows are stored with ORDEM 3 and ORDEM 1. Slot ORDEM−1 takes the code, so code 5 lands at
// index 2, code 2 at index 0, and the other six slots stay 0.
TEST_F(ComissoesTest, PrioridadesVemDaOrdemEDeixamAPosicaoDaTela)
{
    // Stored out of order: the slot is the row's "ordem", not its position.
    m_db.Execute({
        "INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, FK_PREFERENCIA, FK_COMISSAOPRIOR, "
        "ORDEM) VALUES (1, 1, 5, 3)",
        "INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, FK_PREFERENCIA, FK_COMISSAOPRIOR, "
        "ORDEM) VALUES (2, 1, 2, 1)",
    });
    Preferencias()->LoadByPk(1);
    TPrefComercialComissao* linhas = Preferencias()->GetComissao();
    // The cursor is left on the last row so that the final check shows reading the priorities does
    // not move the preference's cursor.
    linhas->Last();
    const int linhaAntes = linhas->GetFieldAsInteger(TPrefComercialComissao::pk_preferenciapriorcomissao);

    TComissoesEstabelecerHandel resolvedor(Preferencias());
    EXPECT_EQ(resolvedor.Prioridades(), (std::array<int, 8>{2, 0, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(linhas->GetFieldAsInteger(TPrefComercialComissao::pk_preferenciapriorcomissao), linhaAntes);
}

namespace {

struct TCasoCache {
    const char* nome;
    std::function<TKxDecimal(TComissoesEstabelecerHandel&)> busca;
    const char* alteracao;
    const char* antes;
    const char* depois;
};

} // namespace

// Each look-up keeps what it read for the rest of the run: the registers
// change in between, the run still answers the first value; a new run reads
// the new one.
TEST_F(ComissoesTest, CadaChaveELidaUmaVezPorExecucao)
{
    // Each register gets a new value that differs from its old one. A stale cache therefore shows
    // up as the old value, and a fresh read as the new one.
    const std::vector<TCasoCache> casos = {
        {"vendedor", [](TComissoesEstabelecerHandel& r) { return r.BuscaPercVendedor(200); },
         "UPDATE FATCLIFORVEND SET PERCCOMISSAO = 40 WHERE FK_CLIFOR = 200", "4", "40"},
        {"produto", [](TComissoesEstabelecerHandel& r) { return r.BuscaPercProduto(QStringLiteral("P3")); },
         "UPDATE FATPRODUTO SET COMISSAO = 60 WHERE PK_PRODUTO = 'P3'", "6", "60"},
        {"cliente", [](TComissoesEstabelecerHandel& r) { return r.BuscaPercCliente(100); },
         "UPDATE ALLCLIFOR SET PERCCOMISSAO = 25 WHERE PK_CLIFOR = 100", "2.5", "25"},
        {"produto no estado",
         [](TComissoesEstabelecerHandel& r) { return r.BuscaPercProdutoUF(QStringLiteral("P1"), QStringLiteral("SP")); },
         "UPDATE FATCOMISSAOUFPRODUTO SET PERCCOMISSAO = 80", "8", "80"},
        {"produto por vendedor",
         [](TComissoesEstabelecerHandel& r) { return r.BuscaPercProdutoVendedor(QStringLiteral("P1"), 200); },
         "UPDATE FATCOMISSAOVENDEDORPRODUTO SET PERCCOMISSAO = 70", "7", "70"},
        {"condicao de pagamento", [](TComissoesEstabelecerHandel& r) { return r.BuscaPercCondPagto(5, 30); },
         "UPDATE FATCOMISSAOCONDPAGTOADJ SET PERCCOMISSAO = 15", "1.5", "15"},
        {"tabela de preco", [](TComissoesEstabelecerHandel& r) { return r.BuscaPercTabPreco(3, 4, 9); },
         "UPDATE COMISSOESTABPRECOITEM SET PERCCOMISSAO = 95", "9.5", "95"},
    };
    for (const TCasoCache& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TComissoesEstabelecerHandel execucao(Preferencias());
        // The failure message calls busca again, which answers from the same cache and so does not
        // change what is checked.
        EXPECT_TRUE(caso.busca(execucao) == Perc(caso.antes)) << caso.busca(execucao).ToString().toStdString();
        Executa(QString::fromLatin1(caso.alteracao));
        EXPECT_TRUE(caso.busca(execucao) == Perc(caso.antes)) << caso.busca(execucao).ToString().toStdString();
        // A new resolver starts with an empty cache, so it reads the changed register.
        TComissoesEstabelecerHandel outraExecucao(Preferencias());
        EXPECT_TRUE(caso.busca(outraExecucao) == Perc(caso.depois))
            << caso.busca(outraExecucao).ToString().toStdString();
    }
}

TEST_F(ComissoesTest, DoisProdutosDoMesmoVendedorNaoSeMisturam)
{
    // Adds a second product-seller rate, 3 for P3 and seller 200, next to P1's 7, so a cache keyed
    // by the seller alone would return the wrong product's rate.
    Executa(QStringLiteral("INSERT INTO FATCOMISSAOVENDEDORPRODUTO (PK_COMISSAOVENDEDORPRODUTO, FK_PRODUTO, FK_CLIFOR, "
                           "PERCCOMISSAO) VALUES (2, 'P3', 200, 3)"));
    Prioridades({5});
    TComissoesEstabelecerHandel resolvedor(Preferencias());
    const auto perc = [&](const char* produto, qint64 vendedor) {
        return resolvedor.EstabelecePerc(vendedor, 100, 30, QString::fromLatin1(produto), QString(), Perc("0"), 5, 3,
                                         4, 9);
    };
    // Alternating P1, P3 and P1 again shows that one product's cached rate never answers for the
    // other. Seller 201 has no rate of his own, so with the informed 0 the result is zero.
    EXPECT_TRUE(perc("P1", 200) == Perc("7"));
    EXPECT_TRUE(perc("P3", 200) == Perc("3"));
    EXPECT_TRUE(perc("P1", 200) == Perc("7"));
    // Same product, another salesman without a rate of his own.
    EXPECT_TRUE(perc("P1", 201).IsZero());
    EXPECT_TRUE(perc("P3", 200) == Perc("3"));
}

TEST_F(ComissoesTest, BaseDaComissaoAbateOCustoPorParcelaEAplicaABase)
{
    struct TCaso {
        const char* nome;
        const char* produto;
        int parcelas;
        const char* valor;
        const char* baseInformada;
        bool abaterCusto;
        const char* esperado;
    };
    // The expected values fit a cost of 90 on P1, split over the instalments, and a product base
    // of 40 %. (300 − 90/3) × 50 % = 135; without the cost, 300 × 50 % = 150; with the product
    // base, (300 − 30) × 40 % = 108; with zero instalments, (300 − 90) × 50 % = 105. P3 and a
    // missing product leave 300.
    const TCaso casos[] = {
        {"custo em tres parcelas e base informada", "P1", 3, "300", "50", true, "135"},
        {"sem abater o custo", "P1", 3, "300", "50", false, "150"},
        {"base do produto quando nao informada", "P1", 3, "300", "0", true, "108"},
        {"nenhuma parcela conta como uma", "P1", 0, "300", "50", true, "105"},
        {"produto sem custo nem base", "P3", 3, "300", "0", true, "300"},
        {"produto inexistente", "XX", 2, "300", "0", true, "300"},
    };
    TComissoesEstabelecerHandel resolvedor(Preferencias());
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TKxDecimal base = resolvedor.AplicaCustoEBase(QString::fromLatin1(caso.produto), caso.parcelas,
                                                            Perc(caso.valor), Perc(caso.baseInformada),
                                                            caso.abaterCusto);
        EXPECT_TRUE(base == Perc(caso.esperado)) << base.ToString().toStdString();
    }
}
