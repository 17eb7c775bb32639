// The raw-material need simulation over small structures: needs multiplied
// down the tree, netting against the free balance of the chosen places, the
// rest to buy in the purchase unit, sub-tree totals, equivalents in red, and
// a structure that contains its own product refused.
#include "configuracaoinicial.h"
#include "simulacaodenecessidadehandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QString Numero(const TKxField* campo)
{
    return campo->IsNull() ? QString() : QString::number(campo->AsFloat(), 'g', 12);
}

// Each line as "Seq Nivel code qty balance buy unit value levelTotal", in the result's order.
QStringList Linhas(TKxDataSet* resultado)
{
    QStringList linhas;
    for (resultado->First(); !resultado->Eof(); resultado->Next()) {
        const auto f = [resultado](const char* nome) { return resultado->FieldByName(QString::fromUtf8(nome)); };
        linhas << QStringList{f("Seq")->AsString(),         f("Nivel")->AsString(),   f("Código Produto")->AsString(),
                              Numero(f("quantidade")),      Numero(f("SaldoEstq")),  Numero(f("QtdCompra")),
                              f("UnidadeCompra")->AsString(), Numero(f("VlrTotal")), Numero(f("VlrTotalNivel"))}
                      .join(QLatin1Char(' '));
    }
    return linhas;
}

// Units UN (1), CX (4), ZR (0). Places 1 and 2 of company 1, 3 of company 2.
// A: stock "UN", bought in "CX", cost 1,5, 12 free at place 1 (and 8 at
// place 3, not chosen). B: cost 2, no stock. E1 is an equivalent of A.
// W -> A x2 (the worked example); P -> A x2, P -> B x1, B -> A x3 (A under
// two parents); C1 -> C2 -> C1 (a cycle).
class SimulacaoNecessidadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 4) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('ZR', 'SEM FATOR', 0)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'FILIAL', 2)",
        });
        for (const char* produto : {"W", "P", "A", "B", "E1", "C1", "C2"})
            Produto(QString::fromLatin1(produto), QStringLiteral("UN"), QStringLiteral("UN"));
        m_db.Execute({
            "UPDATE FATPRODUTO SET FK_UNIDADECOMPRA = 'CX' WHERE PK_PRODUTO = 'A'",
            "INSERT INTO PRODUTOLINKEQUIVALENTE (PK_PRODUTOLINKEQUIVALENTE, FK_PRODUTO, FK_PRODUTOEQUIVALENTE) "
            "VALUES (1, 'A', 'E1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ENDERECOFISICO) "
            "VALUES (1, 'A', 1, 1, 'R1-P2')",
        });
        Arvore(QStringLiteral("W"), QStringLiteral("A"), QStringLiteral("2"));
        Arvore(QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("2"));
        Arvore(QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("1"));
        Arvore(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("3"));
        Arvore(QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("1"));
        Arvore(QStringLiteral("C2"), QStringLiteral("C1"), QStringLiteral("1"));
        Custo(QStringLiteral("A"), QStringLiteral("1.5"));
        Custo(QStringLiteral("B"), QStringLiteral("2"));
        Saldo(QStringLiteral("A"), 1, QStringLiteral("12"));
        Saldo(QStringLiteral("A"), 3, QStringLiteral("8"));
    }

    void Produto(const QString& codigo, const QString& estoque, const QString& compra)
    {
        m_db.Execute({QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, "
                                     "FK_UNIDADECOMPRA) VALUES ('%1', 'PRODUTO %1', 'RED %1', '%2', '%3')")
                          .arg(codigo, estoque, compra)});
    }
    void Arvore(const QString& pai, const QString& filho, const QString& quantidade)
    {
        ++m_chave;
        m_db.Execute({QStringLiteral("INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, "
                                     "QUANTIDADE) VALUES (%1, '%2', '%3', %1, %4)")
                          .arg(QString::number(m_chave), pai, filho, quantidade)});
    }
    void Custo(const QString& produto, const QString& valor)
    {
        ++m_chave;
        m_db.Execute({QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPOTABELA, "
                                     "TIPO, DATA, CUSTOMEDIOUNIT) VALUES (%1, '%2', 1, 'PERM', 'CO', '%3', %4)")
                          .arg(QString::number(m_chave), produto,
                               QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")), valor)});
    }
    void Saldo(const QString& produto, int local, const QString& saldo)
    {
        ++m_chave;
        m_db.Execute({QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                     "SALDO) VALUES (%1, '%2', %3, '%4', %5)")
                          .arg(QString::number(m_chave), produto, QString::number(local),
                               QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")), saldo)});
    }

    TKxTestDatabase m_db;
    TSimulacaoDeNecessidadeHandle m_handle;
    int m_chave = 0;
};

TEST_F(SimulacaoNecessidadeTest, WorkedExampleBuysTheRestInBoxesAndTotalsTheLevel)
{
    TKxDataSet* resultado = m_handle.ExplodeProduto(QStringLiteral("W"), 0, TKxDecimal(10, 0), {QStringLiteral("1")}, false);
    EXPECT_EQ(Linhas(resultado), (QStringList{"0 0 W 10 0   0 30", "1 1 A 20 12 2 CX 30 0"}));
    resultado->First();
    resultado->Next();
    EXPECT_EQ(resultado->FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("RED A"));
    EXPECT_EQ(resultado->FieldByName(QStringLiteral("UnidadeEstoque"))->AsString(), QStringLiteral("UN"));
    EXPECT_EQ(Numero(resultado->FieldByName(QStringLiteral("VlrUnit"))), QStringLiteral("1.5"));
    EXPECT_EQ(resultado->FieldByName(QStringLiteral("EnderFisico"))->AsString(), QStringLiteral("R1-P2"));
    EXPECT_FALSE(resultado->FieldByName(QStringLiteral("Seq"))->Visible);
    EXPECT_EQ(resultado->FieldByName(QStringLiteral("VlrTotalNivel"))->DisplayLabel, QStringLiteral("Tot. Nível"));
}

// One parent with a component per case, exploded for 10: the balance the
// places give, the quantity left to buy and the unit it is bought in.
struct CasoCompra {
    const char* nome;
    const char* saldoLocal1;
    const char* saldoLocal2;
    const char* reservadoLocal1;
    const char* unidadeCompra;
    const char* saldo;
    const char* compra;
};

class NettingTest : public SimulacaoNecessidadeTest, public ::testing::WithParamInterface<CasoCompra> {};

TEST_P(NettingTest, NetsTheNeedAgainstTheFreeBalanceOfTheChosenPlaces)
{
    const CasoCompra& caso = GetParam();
    Produto(QStringLiteral("T"), QStringLiteral("UN"), QStringLiteral("UN"));
    Produto(QStringLiteral("N"), QStringLiteral("UN"), QString::fromLatin1(caso.unidadeCompra));
    Arvore(QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("1"));
    if (*caso.saldoLocal1)
        Saldo(QStringLiteral("N"), 1, QString::fromLatin1(caso.saldoLocal1));
    if (*caso.saldoLocal2)
        Saldo(QStringLiteral("N"), 2, QString::fromLatin1(caso.saldoLocal2));
    if (*caso.reservadoLocal1)
        m_db.Execute({QStringLiteral("INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) "
                                     "VALUES ('N', 1, %1)")
                          .arg(QString::fromLatin1(caso.reservadoLocal1))});
    TKxDataSet* resultado = m_handle.ExplodeProduto(QStringLiteral("T"), TKxDecimal(10, 0),
                                                    {QStringLiteral("1"), QStringLiteral("2")}, false);
    ASSERT_EQ(resultado->RecordCount(), 2);
    resultado->Last();
    EXPECT_EQ(Numero(resultado->FieldByName(QStringLiteral("SaldoEstq"))), QString::fromLatin1(caso.saldo));
    EXPECT_EQ(Numero(resultado->FieldByName(QStringLiteral("QtdCompra"))), QString::fromLatin1(caso.compra));
    EXPECT_EQ(resultado->FieldByName(QStringLiteral("UnidadeCompra"))->AsString(),
              QString::fromLatin1(caso.unidadeCompra));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NettingTest,
    ::testing::Values(CasoCompra{"below", "9", "", "", "UN", "9", "1"},
                      CasoCompra{"exact", "10", "", "", "UN", "10", "0"},
                      CasoCompra{"above", "11", "", "", "UN", "11", "0"},
                      CasoCompra{"twoPlacesSummed", "6", "4", "", "UN", "10", "0"},
                      CasoCompra{"reservedNotFree", "12", "", "5", "UN", "7", "3"},
                      CasoCompra{"boxOfFour", "2", "", "", "CX", "2", "2"},
                      CasoCompra{"factorZeroStaysInStockUnit", "2", "", "", "ZR", "2", "8"},
                      CasoCompra{"nothingInStock", "", "", "", "CX", "0", "2.5"}),
    [](const ::testing::TestParamInfo<CasoCompra>& info) { return std::string(info.param.nome); });

TEST_F(SimulacaoNecessidadeTest, AComponentUnderTwoParentsGetsALineForEachNeed)
{
    TKxDataSet* resultado = m_handle.ExplodeProduto(QStringLiteral("P"), TKxDecimal(10, 0), {QStringLiteral("1")}, false);
    EXPECT_EQ(Linhas(resultado), (QStringList{"0 0 P 10 0   0 95",      //
                                              "1 1 A 20 12 2 CX 30 0",  //
                                              "2 1 B 10 0 10 UN 20 45", //
                                              "3 2 A 30 12 4.5 CX 45 0"}));
}

TEST_F(SimulacaoNecessidadeTest, EquivalentsAreListedInRedWithoutChangingTotals)
{
    const QStringList sem =
        Linhas(m_handle.ExplodeProduto(QStringLiteral("P"), TKxDecimal(10, 0), {QStringLiteral("1")}, false));
    TKxDataSet* resultado = m_handle.ExplodeProduto(QStringLiteral("P"), TKxDecimal(10, 0), {QStringLiteral("1")}, true);
    const QStringList com = Linhas(resultado);
    const QString vermelho = QStringLiteral("<Font color=\"red\">");
    EXPECT_EQ(com, (QStringList{sem[0], sem[1], "1 E " + vermelho + "E1  0    ", sem[2], sem[3],
                                "3 E " + vermelho + "E1  0    "}));
    resultado->First();
    resultado->Next();
    resultado->Next();
    EXPECT_EQ(resultado->FieldByName(QStringLiteral("EnderFisico"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(resultado->FieldByName(QStringLiteral("Descricao"))->AsString(), vermelho + QStringLiteral("RED E1"));
}

TEST_F(SimulacaoNecessidadeTest, AProductWithoutStructureGivesItsOwnLineOnly)
{
    EXPECT_EQ(Linhas(m_handle.ExplodeProduto(QStringLiteral("A"), TKxDecimal(3, 0), {QStringLiteral("1")}, false)),
              QStringList{"0 0 A 3 12   4.5 0"});
}

TEST_F(SimulacaoNecessidadeTest, AStructureHoldingItsOwnProductIsRefusedNamingIt)
{
    m_handle.ExplodeProduto(QStringLiteral("P"), TKxDecimal(1, 0), {QStringLiteral("1")}, false);
    try {
        m_handle.ExplodeProduto(QStringLiteral("C1"), TKxDecimal(1, 0), {QStringLiteral("1")}, false);
        FAIL() << "the cycle was exploded";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.IsRefusal()) << erro.Message().toStdString();
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("C1"))) << erro.Message().toStdString();
    }
    EXPECT_TRUE(m_handle.Resultado()->IsEmpty());
}

TEST_F(SimulacaoNecessidadeTest, PlacesAreTheSessionCompanysAndKeysMustBeNumbers)
{
    std::unique_ptr<TKxDataSet> locais = TSimulacaoDeNecessidadeHandle::GetLocaisEstoque();
    QStringList chaves;
    for (locais->First(); !locais->Eof(); locais->Next())
        chaves << locais->FieldByName(QStringLiteral("Código"))->AsString() + QLatin1Char(' ')
                      + locais->FieldByName(QStringLiteral("Descrição"))->AsString();
    chaves.sort();
    EXPECT_EQ(chaves, (QStringList{"1 DEPOSITO", "2 LOJA"}));
    EXPECT_THROW(m_handle.GetSaldoLocais(QStringLiteral("A"), {QStringLiteral("1 OR 1=1")}), EKxError);
    EXPECT_EQ(m_handle.GetSaldoLocais(QStringLiteral("A"), {}).ToDouble(), 0.0);
}

}  // namespace
