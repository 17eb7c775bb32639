/*
 * Tests that TAutomacaoFiscal offers the right formulas and operations for a given operation,
 * route, product and person, using a test database seeded with rows. The fixture seeds operations,
 * conjugations, formulas, automation rules, products and default-automation rows before every
 * test. Each case builds a fresh object and sets its inputs through setters. It then checks the
 * effective person at once, calls CarregaMacros or CarregaOperacoes, and compares the list it
 * reads back. Table-driven cases run inside SCOPED_TRACE, so a failure names the case that broke.
 */
#include "automacaofiscal.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Counts the rows of Firebird's relation catalog that carry exactly this name, passed as a bound
// parameter; any count above zero means the table exists, so the caller must pass the name in the
// catalog's upper case.
bool TableExists(const QString& name)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME")));
    query->SetParamByName(QStringLiteral("NOME"), name);
    query->Open();
    return query->Fields(0)->AsInteger() > 0;
}

// Takes the list by value and sorts the copy, so only the order is dropped from the comparison;
// the sort is on strings, which is enough while every key in the cases is a single digit.
QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Operations: 1 sale (conjugated with 4 and 5), 2 return, 3 sale by the
// default automation. Product P001 follows automation 10; P002 has none.
// Rules of automation 10: sale and return SP→RJ, and a sale SP→MG whose
// formulas are inactive; the default rows of operation 3 hold an inactive pair too.
class AutomacaoFiscalTest : public ::testing::Test {
protected:
    // Runs before each test; FATPRODUTO is created only when the schema has no such table, so the
    // product rows below always have somewhere to go.
    void SetUp() override
    {
        if (!TableExists(QStringLiteral("FATPRODUTO"))) {
            m_db.Execute({QStringLiteral("CREATE TABLE FATPRODUTO (PK_PRODUTO VARCHAR(30) NOT NULL PRIMARY KEY, "
                                         "FK_AUTOMACAOMACRO INTEGER, FK_CLASFISCAL INTEGER, "
                                         "FK_CLASSEICMS INTEGER, CST1DIGITO CHAR(1))")});
        }
        // Operation 1 is a sale and 2 a return, and only 3 is flagged for the default automation;
        // 4 and 5 carry just a description and direction. The conjugation rows link 1 to 4, 1 to 5
        // and 4 to 5, which the operations cases read back as {1,4,5} for 1 and {4,5} for 4.
        m_db.Execute({
            QStringLiteral("INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Sentido, Venda, Devolucao, "
                           "AutoFiscalPadrao) VALUES (1, 'VENDA', 'S', '1', '0', '0')"),
            QStringLiteral("INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Sentido, Devolucao, AutoFiscalPadrao) "
                           "VALUES (2, 'DEVOLUCAO DE COMPRA', 'S', '1', '0')"),
            QStringLiteral("INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Sentido, Devolucao, AutoFiscalPadrao) "
                           "VALUES (3, 'VENDA BALCAO', 'S', '0', '1')"),
            QStringLiteral("INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Sentido) VALUES (4, 'BONIFICACAO', 'S')"),
            QStringLiteral("INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Sentido) VALUES (5, 'REMESSA', 'S')"),
            QStringLiteral("INSERT INTO FATOPERNOTAADJ (PK_OperNotaAdj, FK_OperNota, FK_OperNotaAdj) VALUES (1, 1, 4)"),
            QStringLiteral("INSERT INTO FATOPERNOTAADJ (PK_OperNotaAdj, FK_OperNota, FK_OperNotaAdj) VALUES (2, 1, 5)"),
            QStringLiteral("INSERT INTO FATOPERNOTAADJ (PK_OperNotaAdj, FK_OperNota, FK_OperNotaAdj) VALUES (3, 4, 5)"),
        });
        // Pairs each formula key with its active flag; INATIVA is the only one with '0', and every
        // rule and default row that names it must yield nothing.
        const char* const formulas[][2] = {
            {"VENDAPJ", "1"}, {"VENDAPF", "1"}, {"DEVPJ", "1"},    {"DEVPF", "1"},
            {"BALCAOPJ", "1"}, {"BALCAOPF", "1"}, {"INATIVA", "0"},
        };
        for (const auto& formula : formulas) {
            // %1 fills both the key and the description, e.g. 'VENDAPJ' and 'FORMULA VENDAPJ'; %2
            // is the active flag.
            m_db.Execute({QStringLiteral("INSERT INTO FATMACRO (PK_Macro, Descricao, Saida, MacroAtiva) "
                                         "VALUES ('%1', 'FORMULA %1', '1', '%2')")
                              .arg(QLatin1String(formula[0]), QLatin1String(formula[1]))});
        }
        // Automation 10 has rules for sale and return on SP→RJ and a sale on SP→MG that points at
        // the inactive formula for both persons. P001 uses it and P002 has none. Operation 3's
        // default rows hold the BALCAO pair and an INATIVA pair, and the cases expect only the
        // BALCAO one.
        m_db.Execute({
            QStringLiteral("INSERT INTO FATAUTOMACAOMACRO (PK_AutomacaoMacro, Descricao) VALUES (10, 'REVENDA')"),
            QStringLiteral("INSERT INTO FATAUTOMACAOMACROADJ (PK_AutomacaoMacroAdj, FK_AutomacaoMacro, FK_OperNota, "
                           "FK_UF, FK_UFDestino, FK_MacroPF, FK_MacroPJ) VALUES (1, 10, 1, 'SP', 'RJ', 'VENDAPF', 'VENDAPJ')"),
            QStringLiteral("INSERT INTO FATAUTOMACAOMACROADJ (PK_AutomacaoMacroAdj, FK_AutomacaoMacro, FK_OperNota, "
                           "FK_UF, FK_UFDestino, FK_MacroPF, FK_MacroPJ) VALUES (2, 10, 2, 'SP', 'RJ', 'DEVPF', 'DEVPJ')"),
            QStringLiteral("INSERT INTO FATAUTOMACAOMACROADJ (PK_AutomacaoMacroAdj, FK_AutomacaoMacro, FK_OperNota, "
                           "FK_UF, FK_UFDestino, FK_MacroPF, FK_MacroPJ) VALUES (3, 10, 1, 'SP', 'MG', 'INATIVA', 'INATIVA')"),
            QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, FK_AUTOMACAOMACRO) VALUES ('P001', 10)"),
            QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, FK_AUTOMACAOMACRO) VALUES ('P002', NULL)"),
            QStringLiteral("INSERT INTO AUTOFISCALPADRAO (PK_AutoFiscalPadrao, FK_OperNota, FK_MacroPJ, FK_MacroPF) "
                           "VALUES (1, 3, 'BALCAOPJ', 'BALCAOPF')"),
            QStringLiteral("INSERT INTO AUTOFISCALPADRAO (PK_AutoFiscalPadrao, FK_OperNota, FK_MacroPJ, FK_MacroPF) "
                           "VALUES (2, 3, 'INATIVA', 'INATIVA')"),
        });
    }

    TKxTestDatabase m_db;
};

// One row of the formulas table: the inputs given to the setters and the two expected outputs.
struct TMacrosCase {
    const char* Name;
    int Operacao;  // document and item operation
    const char* Produto;
    const char* UFOrigem;
    const char* UFDestino;
    bool PessoaJuridica;
    bool Consumo;
    bool RegraEstado;
    bool Padrao;             // the operation's default automation
    bool OperacaoPorUltimo;  // the item operation set after person and consumption
    // Expected value of PessoaJuridicaEfetiva, checked before the formulas are loaded.
    bool PessoaJuridicaEfetiva;
    // Expected formulas in the exact order GetMacros returns them; empty means none may be
    // offered.
    QStringList Macros;
};

// The default-automation cases show that the product and route play no part once Padrao is set.
// P002 has no automation yet gets BALCAOPJ, and SP→SP still gets BALCAOPF. Operation 1, which has
// no default rows, gets nothing even though automation 10 has an SP→RJ rule for it. The product
// code is trimmed and the states are matched regardless of case.
const TMacrosCase kMacrosCases[] = {
    {"empresa, revenda", 1, "P001", "SP", "RJ", true, false, true, false, false, true, {"VENDAPJ"}},
    {"pessoa fisica", 1, "P001", "SP", "RJ", false, false, true, false, false, false, {"VENDAPF"}},
    {"consumo de empresa numa venda leva a formula de pessoa fisica", 1, "P001", "SP", "RJ", true, true, true,
     false, false, false, {"VENDAPF"}},
    {"consumo de empresa numa devolucao leva a de pessoa juridica", 2, "P001", "SP", "RJ", true, true, true, false,
     false, true, {"DEVPJ"}},
    {"regra de estado desligada (entrada) mantem a pessoa", 1, "P001", "SP", "RJ", true, true, false, false, false,
     true, {"VENDAPJ"}},
    {"operacao do item informada depois do consumo", 2, "P001", "SP", "RJ", true, true, true, false, true, true,
     {"DEVPJ"}},
    {"produto sem automacao nao recebe formula", 1, "P002", "SP", "RJ", true, false, true, false, false, true, {}},
    {"produto inexistente nao recebe formula", 1, "P999", "SP", "RJ", true, false, true, false, false, true, {}},
    {"codigo do produto com espacos", 1, "  P001 ", "SP", "RJ", true, false, true, false, false, true, {"VENDAPJ"}},
    {"estados em minusculas", 1, "P001", "sp", "rj", false, false, true, false, false, false, {"VENDAPF"}},
    {"rota sem regra", 1, "P001", "RJ", "SP", true, false, true, false, false, true, {}},
    {"formulas inativas nunca oferecidas", 1, "P001", "SP", "MG", true, false, true, false, false, true, {}},
    {"automacao padrao, empresa", 3, "P002", "SP", "RJ", true, false, true, true, false, true, {"BALCAOPJ"}},
    {"automacao padrao, pessoa fisica", 3, "P001", "SP", "SP", false, false, true, true, false, false, {"BALCAOPF"}},
    {"automacao padrao, consumo de empresa", 3, "P001", "SP", "MG", true, true, true, true, false, false,
     {"BALCAOPF"}},
    {"automacao padrao numa operacao sem linhas", 1, "P001", "SP", "RJ", true, false, true, true, false, true, {}},
};

TEST_F(AutomacaoFiscalTest, AllowedFormulasFollowProductRouteOperationAndPerson)
{
    // A new object per case keeps one case's inputs and lists out of the next.
    for (const TMacrosCase& c : kMacrosCases) {
        SCOPED_TRACE(c.Name);
        TAutomacaoFiscal automacao;
        automacao.SetRegraEstado(c.RegraEstado);
        automacao.SetOperNota(c.Operacao);
        // Most cases set the item operation first; OperacaoPorUltimo moves it after the person and
        // consumption setters. This checks that the effective person is recomputed whenever the
        // item operation changes, e.g. a return with consumption must still end as legal person.
        if (!c.OperacaoPorUltimo)
            automacao.SetOperNotaItem(c.Operacao);
        automacao.SetUFOrigem(QString::fromUtf8(c.UFOrigem));
        automacao.SetPessoaJuridica(c.PessoaJuridica);
        automacao.SetUFDestino(QString::fromUtf8(c.UFDestino));
        automacao.SetProduto(QString::fromUtf8(c.Produto));
        automacao.SetConsumo(c.Consumo);
        automacao.SetAutoFiscalPadrao(c.Padrao);
        if (c.OperacaoPorUltimo)
            automacao.SetOperNotaItem(c.Operacao);
        // The cases expect consumption by a company to count as a natural person. The company is
        // kept on operation 2, the return, and when the state rule is off.
        EXPECT_EQ(automacao.PessoaJuridicaEfetiva(), c.PessoaJuridicaEfetiva);
        automacao.CarregaMacros();
        // The streamed join shows the actual list when it differs.
        EXPECT_EQ(automacao.GetMacros(), c.Macros) << automacao.GetMacros().join(QLatin1Char(',')).toStdString();
    }
}

// Traces one object through setter changes on operation 1, a sale. A company gives true,
// consumption turns it false, and dropping consumption restores true. Consumption with the state
// rule off gives true, and the rule back on for a natural person gives false. Every setter must
// therefore recompute the effective person, not just the last one called.
TEST_F(AutomacaoFiscalTest, SettersRecomputeTheEffectivePersonEachTime)
{
    TAutomacaoFiscal automacao;
    automacao.SetOperNota(1);
    automacao.SetOperNotaItem(1);
    automacao.SetPessoaJuridica(true);
    EXPECT_TRUE(automacao.PessoaJuridicaEfetiva());
    automacao.SetConsumo(true);
    EXPECT_FALSE(automacao.PessoaJuridicaEfetiva());
    automacao.SetConsumo(false);
    EXPECT_TRUE(automacao.PessoaJuridicaEfetiva());
    automacao.SetConsumo(true);
    automacao.SetRegraEstado(false);
    EXPECT_TRUE(automacao.PessoaJuridicaEfetiva());
    automacao.SetRegraEstado(true);
    automacao.SetPessoaJuridica(false);
    EXPECT_FALSE(automacao.PessoaJuridicaEfetiva());
    EXPECT_TRUE(automacao.RegraEstado());
    // The stored product code is trimmed on both sides.
    automacao.SetProduto(QStringLiteral(" P001  "));
    EXPECT_EQ(automacao.Produto(), QStringLiteral("P001"));
}

struct TOperacoesCase {
    const char* Name;
    int Operacao;
    QStringList Operacoes;
};

// Operation keys come back as strings. A conjugated operation lists its own conjugations, 4 giving
// 4 and 5, but the lists are not followed in chains. An unknown operation lists nothing, not even
// itself.
const TOperacoesCase kOperacoesCases[] = {
    {"operacao com duas conjugadas lista tres", 1, {"1", "4", "5"}},
    {"operacao sem conjugadas lista a propria", 2, {"2"}},
    {"conjugada nao traz as conjugadas dela", 4, {"4", "5"}},
    {"operacao inexistente nao lista nada", 99, {}},
};

TEST_F(AutomacaoFiscalTest, AllowedOperationsAreTheDocumentsAndItsConjugated)
{
    for (const TOperacoesCase& c : kOperacoesCases) {
        SCOPED_TRACE(c.Name);
        TAutomacaoFiscal automacao;
        automacao.SetOperNota(c.Operacao);
        automacao.SetOperNotaItem(c.Operacao);
        automacao.CarregaOperacoes();
        // Compared sorted because the order of GetOperacoes is not part of what is checked.
        EXPECT_EQ(Sorted(automacao.GetOperacoes()), c.Operacoes)
            << automacao.GetOperacoes().join(QLatin1Char(',')).toStdString();
    }
}

// A second load must replace both lists rather than append. After switching to operation 2 and
// P002, the three operations shrink to just "2" and the formula list empties.
TEST_F(AutomacaoFiscalTest, ListsAreRefilledOnEveryLoad)
{
    TAutomacaoFiscal automacao;
    automacao.SetOperNota(1);
    automacao.SetOperNotaItem(1);
    automacao.SetUFOrigem(QStringLiteral("SP"));
    automacao.SetUFDestino(QStringLiteral("RJ"));
    automacao.SetProduto(QStringLiteral("P001"));
    automacao.SetPessoaJuridica(true);
    automacao.CarregaOperacoes();
    automacao.CarregaMacros();
    EXPECT_EQ(automacao.GetOperacoes().size(), 3);
    EXPECT_EQ(automacao.GetMacros(), QStringList{QStringLiteral("VENDAPJ")});

    automacao.SetOperNota(2);
    automacao.SetOperNotaItem(2);
    automacao.SetProduto(QStringLiteral("P002"));
    automacao.CarregaOperacoes();
    automacao.CarregaMacros();
    EXPECT_EQ(automacao.GetOperacoes(), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(automacao.GetMacros().isEmpty());
}

// Outside text reaches the queries as bound values: a quote in the product
// or a state is a value that matches nothing, never part of the statement.
TEST_F(AutomacaoFiscalTest, QuotesInInputsAreValuesNotSql)
{
    // Product and route are otherwise valid (operation 1, SP→RJ, company), so an empty result can
    // only come from the quoted text matching nothing.
    TAutomacaoFiscal automacao;
    automacao.SetOperNota(1);
    automacao.SetOperNotaItem(1);
    automacao.SetUFOrigem(QStringLiteral("SP"));
    automacao.SetUFDestino(QStringLiteral("RJ"));
    automacao.SetPessoaJuridica(true);
    automacao.SetProduto(QStringLiteral("X' OR '1'='1"));
    EXPECT_NO_THROW(automacao.CarregaMacros());
    EXPECT_TRUE(automacao.GetMacros().isEmpty());
    automacao.SetProduto(QStringLiteral("P001"));
    // A quote in the origin state, with a real product, must also match no rule and raise no
    // exception.
    automacao.SetUFOrigem(QStringLiteral("S'"));
    EXPECT_NO_THROW(automacao.CarregaMacros());
    EXPECT_TRUE(automacao.GetMacros().isEmpty());
}

} // namespace
