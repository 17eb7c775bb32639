#include "produto.h"
#include "produtocentrocusto.h"
#include "tabelapreco.h"
#include "tabelaprecodao.h"
#include "tabelaprecohandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace {

TKxDecimal D(const char* text)
{
    TKxDecimal value;
    TKxDecimal::TryParse(QString::fromLatin1(text).replace(QLatin1Char('.'), QLatin1Char(',')), &value);
    return value;
}

std::string Texto(const TKxDecimal& value) { return value.ToString().toStdString(); }

QString Data(int dias) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("yyyy-MM-dd")); }

// Products 1001 (installation 7,50, margin 20, purchase 40, average cost 30),
// 1002 (margin 10, purchase 80, average cost 100) and 1003 (margin 50,
// average cost 10,05). Tables:
//   10 list (1001 at 50,00; promotions in force from 10 units -10 % and from
//      50 units -10,00; an expired one from 0 units)
//   11 list in the index DOLAR (1001 at 60,00)
//   12 calculated with the product's margin (1002's row adds 10 %)
//   13 calculated with margin 25
//   14 calculated from the purchase price
//   15 list with the installation price (1001 at 50,00)
//   16 calculated with the installation price
//   20 list of the tolerances: 1001 at 100,00 (min 5, discount 8, max 10),
//      1003 at 0 with no discount limit; 1002 has no row
// Clients 501 (table 10, own price 47,25 of 1001), 502 (no table, own price
// 33,00 of 1001), 503 (nothing) and 504 (own price 12,00 of 1001 in DOLAR).
class TabelaPrecoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRECOINSTALACAO, MARGEMLUCRO, PRECOCOMPRA) "
            "VALUES ('1001', 'PARAFUSO', 7.5, 20, 40)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRECOINSTALACAO, MARGEMLUCRO, PRECOCOMPRA) "
            "VALUES ('1002', 'PORCA', 0, 10, 80)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, MARGEMLUCRO) VALUES ('1003', 'ARRUELA', 50)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) "
            "VALUES (1, '1001', 1, 'CO', '2026-01-10', 20)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) "
            "VALUES (2, '1001', 1, 'CO', '2026-02-10', 30)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) "
            "VALUES (3, '1002', 1, 'CO', '2026-02-10', 100)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) "
            "VALUES (4, '1003', 1, 'CO', '2026-02-10', 10.05)",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (10, 'LISTA')",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, FK_ALLINDICE) VALUES (11, 'DOLAR', 'DOLAR')",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, CALCULADO, MARGEMLUCRO) VALUES (12, 'CUSTO', '1', 0)",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, CALCULADO, MARGEMLUCRO) VALUES (13, 'CUSTO 25', '1', 25)",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, CALCPRECOCOMPRA) VALUES (14, 'COMPRA', '1')",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, INCLUIRCUSTOINSTALACAO) VALUES (15, 'INSTALADO', '1')",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, CALCULADO, INCLUIRCUSTOINSTALACAO) "
            "VALUES (16, 'CUSTO INSTALADO', '1', '1')",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (20, 'TOLERANCIAS')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 10, '1001', 50)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (2, 11, '1001', 60)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, MARGEMLUCRO) "
            "VALUES (3, 12, '1002', 0, 10)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (4, 15, '1001', 50)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, TOLERANCIAMIN, DESCONTOMAXIMO, "
            "TOLERANCIAMAX) VALUES (5, 20, '1001', 100, 5, 8, 10)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, DESCONTOMAXIMO) "
            "VALUES (6, 20, '1003', 0, 0)",
            "INSERT INTO FATTABPROMOCAO (PK_TABPROMOCAO, DESCRICAO, DATAINICIO, DATATERMINO) "
            "VALUES (1, 'VIGENTE', '" + Data(-10) + "', '" + Data(10) + "')",
            "INSERT INTO FATTABPROMOCAO (PK_TABPROMOCAO, DESCRICAO, DATAINICIO, DATATERMINO) "
            "VALUES (2, 'VENCIDA', '" + Data(-30) + "', '" + Data(-1) + "')",
            "INSERT INTO FATTABPROMADJ (PK_TABPROMADJ, FK_TABPRECO, FK_TABPROMOCAO) VALUES (1, 10, 1)",
            "INSERT INTO FATTABPROMADJ (PK_TABPROMADJ, FK_TABPRECO, FK_TABPROMOCAO) VALUES (2, 10, 2)",
            "INSERT INTO FATPRECOPROMPROD (PK_PRECOPROMPROD, FK_TABPROMOCAO, FK_PRODUTO, QUANTIDADE, PERCOUVLR, PERVLR) "
            "VALUES (1, 1, '1001', 10, 'P', 10)",
            "INSERT INTO FATPRECOPROMPROD (PK_PRECOPROMPROD, FK_TABPROMOCAO, FK_PRODUTO, QUANTIDADE, PERCOUVLR, PERVLR) "
            "VALUES (2, 1, '1001', 50, 'V', 10)",
            "INSERT INTO FATPRECOPROMPROD (PK_PRECOPROMPROD, FK_TABPROMOCAO, FK_PRODUTO, QUANTIDADE, PERCOUVLR, PERVLR) "
            "VALUES (3, 2, '1001', 0, 'V', 25)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, FK_TABPRECO) VALUES (501, 'ANA', '123.456.789-09', 10)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF) VALUES (502, 'BRUNO', '987.654.321-00')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF) VALUES (503, 'CARLA', '111.222.333-96')",
            "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, VALOR, DESCRICAO) "
            "VALUES (1, 501, '1001', 47.25, 'PARAFUSO DA ANA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF) VALUES (504, 'DIEGO', '444.555.666-38')",
            "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, FK_INDICE, VALOR, DESCRICAO) "
            "VALUES (2, 504, '1001', 'DOLAR', 12, 'PARAFUSO EM DOLAR')",
            "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, VALOR) VALUES (3, 502, '1001', 33)",
        });
        Sessao(1);
    }

    // The session company, with its preferences as they stand now.
    void Sessao(int empresa)
    {
        RunTimeSession()->SetCompany(empresa);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    TKxDecimal Preco(int tabela, int cliente, const QString& produto, const char* quantidade)
    {
        TTabelaPreco tabelaPreco;
        EXPECT_TRUE(tabelaPreco.LoadByPk(tabela));
        return TTabelaPrecoDAO::GetPrecoVenda(&tabelaPreco, cliente, produto, D(quantidade));
    }

    TKxTestDatabase m_db;
};

TEST_F(TabelaPrecoTest, PositionConstantsMatchTheColumnLists)
{
    TTabelaPreco tabela;
    const QStringList nomes = {"pk_tabPreco", "fk_allIndice", "descricao", "calculado", "incluirCustoInstalacao",
                               "calcprecocompra", "margemlucro", "icmsIncluso", "Ativo", "IncluirJurosCondPagto"};
    ASSERT_EQ(tabela.ColumnCount(), nomes.size());
    EXPECT_EQ(tabela.getFieldName(TTabelaPreco::pk_tabPreco), nomes[0]);
    EXPECT_EQ(tabela.getFieldName(TTabelaPreco::calcprecocompra), nomes[5]);
    EXPECT_EQ(tabela.getFieldName(TTabelaPreco::IncluirJurosCondPagto), nomes[9]);
    for (int i = 1; i <= nomes.size(); ++i)
        EXPECT_EQ(tabela.getFieldName(i), nomes[i - 1]);
    ASSERT_TRUE(tabela.LoadByPk(13));
    EXPECT_EQ(Texto(tabela.GetFieldAsDecimal(TTabelaPreco::margemlucro)), "25.0000");

    TProdutoCentroCusto centro;
    ASSERT_EQ(centro.ColumnCount(), 2);
    EXPECT_EQ(centro.getFieldName(TProdutoCentroCusto::pk_ccProduto), QStringLiteral("pk_ccProduto"));
    EXPECT_EQ(centro.getFieldName(TProdutoCentroCusto::fk_centroCusto), QStringLiteral("fk_centroCusto"));
    centro.LoadByPk(-1);
    EXPECT_NO_THROW(centro.FieldOf(TProdutoCentroCusto::fk_centroCusto));
}

TEST_F(TabelaPrecoTest, SalePriceByTableClientAndQuantity)
{
    struct Caso {
        const char* nome;
        int tabela;
        int cliente;
        const char* produto;
        const char* quantidade;
        const char* preco;
    } casos[] = {
        {"list price, no promotion below 10", 10, 0, "1001", "9", "50.0000"},
        {"percent promotion from 10 units", 10, 0, "1001", "10", "45.0000"},
        {"still the promotion of 10 at 49,999", 10, 0, "1001", "49.999", "45.0000"},
        {"value promotion of 50 beats the one of 10", 10, 0, "1001", "60", "40.0000"},
        {"client price beats a promotion", 10, 501, "1001", "60", "47.2500"},
        {"a client without his price takes the list", 10, 503, "1001", "60", "40.0000"},
        {"no list row: 0", 10, 0, "1002", "1", "0.0000"},
        {"no product: 0", 10, 501, "", "1", "0.0000"},
        {"the table's index picks the client price", 11, 504, "1001", "1", "12.0000"},
        {"a price in no index does not serve a table in one", 11, 502, "1001", "1", "60.0000"},
        {"calculated with the product's margin on the latest average cost", 12, 0, "1001", "1", "36.0000"},
        {"calculated with the table's margin 25", 13, 0, "1001", "1", "37.5000"},
        {"the row's extra margin on top", 12, 0, "1002", "1", "121.0000"},
        {"calculated from the purchase price", 14, 0, "1001", "1", "48.0000"},
        {"list price plus installation", 15, 0, "1001", "1", "57.5000"},
        {"calculated price plus installation", 16, 0, "1001", "1", "43.5000"},
        {"rounded to the money mask as a person does (15,075)", 12, 0, "1003", "1", "15.0800"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Texto(Preco(caso.tabela, caso.cliente, QString::fromLatin1(caso.produto), caso.quantidade)),
                  caso.preco);
    }
}

TEST_F(TabelaPrecoTest, ClientDescriptionFollowsTheTablesIndex)
{
    TProduto produto;
    ASSERT_TRUE(produto.LoadByPk(QStringLiteral("1001")));
    struct Caso {
        int tabela;
        int cliente;
        const char* descricao;
    } casos[] = {{10, 501, "PARAFUSO DA ANA"}, {11, 504, "PARAFUSO EM DOLAR"}, {11, 502, ""}, {10, 503, ""},
                 {0, 501, "PARAFUSO DA ANA"}};  // 0: a document without a price table
    for (const Caso& caso : casos) {
        TTabelaPreco tabela;
        if (caso.tabela)
            ASSERT_TRUE(tabela.LoadByPk(caso.tabela));
        QString texto = QStringLiteral("antigo");
        TTabelaPrecoDAO::GetDescricaoPrecoCliente(caso.tabela ? &tabela : nullptr, caso.cliente, texto, &produto);
        EXPECT_EQ(texto, QString::fromUtf8(caso.descricao)) << caso.tabela << " " << caso.cliente;
    }
}

TEST_F(TabelaPrecoTest, ToleranceChecks)
{
    struct Caso {
        const char* nome;
        const char* produto;
        const char* preco;
        bool minimo;
        bool maximo;
    } casos[] = {
        {"the larger reduction (8) gives 92,00", "1001", "92.00", true, true},
        {"one cent below", "1001", "91.99", false, true},
        {"the list price plus 10 %", "1001", "110.00", true, true},
        {"one cent above", "1001", "110.01", true, false},
        {"no row accepts any price", "1002", "0.01", true, true},
        {"no row accepts any price (high)", "1002", "99999", true, true},
        {"a row of price 0: the minimum accepts", "1003", "0", true, true},
        {"a row of price 0: the maximum refuses above 0", "1003", "0.01", true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString produto = QString::fromLatin1(caso.produto);
        EXPECT_EQ(TTabelaPrecoHandle::PrecoDentroToleranciaMinima(20, produto, D(caso.preco)), caso.minimo);
        EXPECT_EQ(TTabelaPrecoHandle::PrecoDentroToleranciaMaxima(20, produto, D(caso.preco)), caso.maximo);
    }

    // With ToleranciaMin above DescontoMaximo the tolerance gives the floor.
    m_db.Execute({"UPDATE FATPRECOVENDA SET TOLERANCIAMIN = 9 WHERE PK_PRECOVENDA = 5"});
    EXPECT_TRUE(TTabelaPrecoHandle::PrecoDentroToleranciaMinima(20, QStringLiteral("1001"), D("91.00")));
    EXPECT_FALSE(TTabelaPrecoHandle::PrecoDentroToleranciaMinima(20, QStringLiteral("1001"), D("90.99")));
}

TEST_F(TabelaPrecoTest, DiscountAboveTheMaximum)
{
    struct Caso {
        const char* produto;
        const char* desconto;
        bool acima;
    } casos[] = {
        {"1001", "8", false},
        {"1001", "8.01", true},
        {"1003", "99", false},  // a maximum of 0 is no limit
        {"1002", "99", false},  // no row
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(TTabelaPrecoHandle::DescontoAcimaMaximo(20, QString::fromLatin1(caso.produto), D(caso.desconto)),
                  caso.acima)
            << caso.produto << " " << caso.desconto;
}

TEST_F(TabelaPrecoTest, ClientPriceByKeyOrCpfAndTheCompanysDefaultTable)
{
    const QString aviso =
        QStringLiteral("Definido preço pela Lista PADRÃO.\r\nEste cliente não possui tabela de preço definida!");
    m_db.Execute({"UPDATE FATPREFERENCIA SET FK_TABPRECO = 20 WHERE PK_PREFERENCIA = 1"});
    Sessao(1);
    struct Caso {
        const char* nome;
        const char* cliente;
        const char* preco;
        bool avisa;
    } casos[] = {
        {"by key: the client's table", "501", "50.0000", false},
        {"by CPF: the client's table", "123.456.789-09", "50.0000", false},
        {"by key: the client's own price", "502", "33.0000", false},
        {"by CPF: the client's own price", "987.654.321-00", "33.0000", false},
        {"nothing: the company's default table, with the warning", "503", "100.0000", true},
        {"an unknown CPF: the same", "999.999.999-99", "100.0000", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TKxScriptedMessageSink mensagens;
        EXPECT_EQ(Texto(TTabelaPrecoDAO::GetPrecoCliente(QString::fromLatin1(caso.cliente), QStringLiteral("1001"))),
                  caso.preco);
        EXPECT_EQ(mensagens.Texts(), caso.avisa ? QStringList{aviso} : QStringList{});
    }

    // Without a default table the price is 0, with the same warning.
    m_db.Execute({"UPDATE FATPREFERENCIA SET FK_TABPRECO = NULL WHERE PK_PREFERENCIA = 1"});
    Sessao(1);
    TKxScriptedMessageSink mensagens;
    EXPECT_EQ(Texto(TTabelaPrecoDAO::GetPrecoCliente(QStringLiteral("503"), QStringLiteral("1001"))), "0.0000");
    EXPECT_EQ(mensagens.Texts(), QStringList{aviso});
}

TEST_F(TabelaPrecoTest, PromotionStatementPerServer)
{
    const QString firebird = TTabelaPrecoDAO::SqlPromocao(KxConFireBiard);
    EXPECT_TRUE(firebird.startsWith(QLatin1String("SELECT FIRST 1 PRC.PERCOUVLR, PRC.QUANTIDADE, PRC.PERVLR FROM ")));
    EXPECT_TRUE(firebird.endsWith(QLatin1String(" ORDER BY PRC.QUANTIDADE DESC")));
    EXPECT_FALSE(firebird.contains(QLatin1String("ROWNUM")));

    // Oracle numbers the rows before ordering them: the limit stands outside the ordered select.
    const QString oracle = TTabelaPrecoDAO::SqlPromocao(KxConOracle);
    EXPECT_TRUE(oracle.startsWith(QLatin1String("SELECT PERCOUVLR, QUANTIDADE, PERVLR FROM (SELECT PRC.PERCOUVLR, ")));
    EXPECT_TRUE(oracle.endsWith(QLatin1String(" ORDER BY PRC.QUANTIDADE DESC) WHERE ROWNUM <= 1")));
    EXPECT_FALSE(oracle.contains(QLatin1String("FIRST")));
    // The data set's rewriting keeps the Oracle text whole.
    EXPECT_TRUE(KxRewriteSql(oracle, KxConOracle).endsWith(QLatin1String(") WHERE ROWNUM <= 1")));
    for (const QString& sql : {firebird, oracle}) {
        for (const char* parametro : {":PK_TABPRECO", ":FK_PRODUTO", ":QUANTIDADE", ":DATA"})
            EXPECT_TRUE(sql.contains(QLatin1String(parametro))) << parametro;
    }
}

TEST_F(TabelaPrecoTest, GroupReadjustmentAndCostUpdateAreExact)
{
    m_db.Execute({
        "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (7, 'FIXADORES')",
        "UPDATE FATPRODUTO SET FK_GRUPOPROD = 7 WHERE PK_PRODUTO IN ('1001', '1003')",
        "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (7, 10, '1003', 0.35)",
        "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (8, 10, '1002', 10)",
    });
    auto preco = [](int chave) {
        std::unique_ptr<TKxDataSet> q(
            TKxDataSet::CreateQuery(QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE PK_PRECOVENDA = :K")));
        q->SetParamByName(QStringLiteral("K"), chave);
        q->Open();
        return Texto(q->Fields(0)->AsBCD());
    };
    // 0,35 × 1,075 = 0,37625: kept to four decimals as a person rounds.
    TTabelaPrecoHandle::ReajustaPrecosGrupo(10, 7, D("7.5"));
    EXPECT_EQ(preco(1), "53.7500");
    EXPECT_EQ(preco(7), "0.3763");
    EXPECT_EQ(preco(8), "10.0000");  // another group
    EXPECT_EQ(preco(2), "60.0000");  // another table

    // Every table's row of the product from the average cost (30), each with its own margin.
    m_db.Execute({"UPDATE FATPRECOVENDA SET MARGEMLUCRO = 12.5 WHERE PK_PRECOVENDA = 1",
                  "UPDATE FATPRECOVENDA SET MARGEMLUCRO = NULL WHERE PK_PRECOVENDA = 2"});
    TTabelaPrecoDAO::AtualizaPrecoPeloCusto(QStringLiteral("1001"));
    EXPECT_EQ(preco(1), "33.7500");
    EXPECT_EQ(preco(2), "30.0000");
    EXPECT_EQ(preco(7), "0.3763");
}

// The cost centres of a product in the base company (1, the head office) and
// in its branch 2.
class ProdutoCentroCustoTest : public TabelaPrecoTest {
protected:
    void SetUp() override
    {
        TabelaPrecoTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf, tipoPessoa, "
            "fk_matriz) VALUES (2, 'FILIAL', 1, 1, 'SP', 'JURÍDICA', 1)",
            "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
            "VALUES (1, 71, '1001', 1, '0')",
            "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
            "VALUES (2, 72, '1001', 1, '1')",
            "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
            "VALUES (3, 73, '1002', 2, '0')",
            "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
            "VALUES (4, 74, '1002', 1, '1')",
        });
        Sessao(2);
    }
    void TearDown() override { Sessao(1); }
};

TEST_F(ProdutoCentroCustoTest, DefaultOfTheHeadOfficeServesABranch)
{
    struct Caso {
        const char* nome;
        const char* produto;
        bool achou;
        int centro;
    } casos[] = {
        {"the head office's default", "1001", true, 72},
        {"a default of the head office beats any row of the branch", "1002", true, 74},
        {"no row at all", "1003", false, 0},
    };
    TProdutoCentroCusto centro;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(centro.LocalizaPadrao(2, QString::fromLatin1(caso.produto)), caso.achou);
        if (caso.achou)
            EXPECT_EQ(centro.GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto), caso.centro);
    }
    // Without any default, a row of the company itself.
    m_db.Execute({"UPDATE FATCCPRODUTO SET PADRAO = '0' WHERE PK_CCPRODUTO = 4"});
    EXPECT_TRUE(centro.LocalizaPadrao(2, QStringLiteral("1002")));
    EXPECT_EQ(centro.GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto), 73);
}

TEST_F(ProdutoCentroCustoTest, SearchStatementPerServer)
{
    const QString firebird = TProdutoCentroCusto::SqlLocalizaPadrao(KxConFireBiard, true);
    EXPECT_TRUE(firebird.startsWith(QLatin1String("SELECT FIRST 1 PK_CCPRODUTO FROM FATCCPRODUTO WHERE ")));
    EXPECT_TRUE(firebird.contains(QLatin1String(" AND PADRAO = '1' ORDER BY ")));
    const QString oracle = TProdutoCentroCusto::SqlLocalizaPadrao(KxConOracle, false);
    EXPECT_TRUE(oracle.startsWith(QLatin1String("SELECT PK_CCPRODUTO FROM (SELECT PK_CCPRODUTO FROM FATCCPRODUTO ")));
    EXPECT_TRUE(oracle.endsWith(QLatin1String("PK_CCPRODUTO) WHERE ROWNUM <= 1")));
    EXPECT_FALSE(oracle.contains(QLatin1String("PADRAO")));
}

}  // namespace
