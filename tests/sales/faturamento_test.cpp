#include "configuracaoinicial.h"
#include "faturamentoclienteanaliticobhandle.h"
#include "faturamentoclientebhandle.h"
#include "faturamentodao.h"
#include "faturamentodiabhandle.h"
#include "faturamentoprodutobhandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// January 2026 of company 1. Operations 1 (sale) and 3 (service) count, 2 does
// not. Notes:
//   000001 client 100, 05/01, total 150: P1 1 x 100 (order PED1, sellers 200
//          and 201), P2 2 x 25;
//   000002 client 100, 06/01, total 30: P1 3 x 10 twice;
//   000003 client 101, issued 20/12/2025, cancelled 10/01, total 40: P2 4 x 10;
//   000007 client 101, 08/01, operation 3, total 20: product "10" 1 x 20;
//   000009 client 101, 08/01, total 0,30: product "9" 3 x 0,10;
// and never listed: 000000, 12#3, 000006 (operation 2), 000008 (February).
class FaturamentoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA, SERVICO) VALUES (1, 'VENDA', 'S', '1', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA, SERVICO) VALUES (2, 'REMESSA', 'S', '0', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA, SERVICO) VALUES (3, 'SERVICO', 'S', '0', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA, SERVICO) VALUES (4, 'COMPRA', 'E', '1', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'ALFA', 'ALFA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'BETA', 'BETA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('10', 'DEZ', 'DEZ')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('9', 'NOVE', 'NOVE')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'CLIENTE B', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'VENDEDOR B', '1')",
        });
        Nota(10, "000001", 100, 1, 2, "2026-01-05", nullptr, "150");
        Item(11, 10, "P1", "1", "100");
        Item(12, 10, "P2", "2", "25");
        Nota(20, "000002", 100, 1, 3, "2026-01-06", nullptr, "30");
        Item(21, 20, "P1", "3", "10");
        Item(22, 20, "P1", "3", "10");
        Nota(30, "000003", 101, 1, 4, "2025-12-20", "2026-01-10", "40");
        Item(31, 30, "P2", "4", "10");
        Nota(40, "000000", 100, 1, 2, "2026-01-07", nullptr, "99");
        Item(41, 40, "P1", "1", "99");
        Nota(50, "12#3", 100, 1, 2, "2026-01-07", nullptr, "99");
        Item(51, 50, "P1", "1", "99");
        Nota(60, "000006", 101, 2, 2, "2026-01-07", nullptr, "99");
        Item(61, 60, "P1", "1", "99");
        Nota(70, "000007", 101, 3, 5, "2026-01-08", nullptr, "20");
        Item(71, 70, "10", "1", "20");
        Nota(80, "000008", 100, 1, 2, "2026-02-01", nullptr, "99");
        Item(81, 80, "P1", "1", "99");
        Nota(90, "000009", 101, 1, 2, "2026-01-08", nullptr, "0.30");
        Item(91, 90, "9", "3", "0.10");
        m_db.Execute({
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
            "VALUES (500, 1, 100, 'PED1', '1')",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA) VALUES (500)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, VLRUNITARIO) "
            "VALUES (501, 500, 'P1', 1, 100)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (1, 11, 501)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
            "VALUES (1, 11, 200)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
            "VALUES (2, 11, 201)",
        });
    }

    void Nota(int pk, const char* numero, int cliente, int operacao, int status, const char* emissao,
              const char* cancelamento, const char* total)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, "
                           "TOTALGERAL, TIPODOCUMENTO) VALUES (%1, 1, %2, %3, '%4', %5, '4')")
                .arg(pk).arg(cliente).arg(operacao).arg(QLatin1String(numero)).arg(QLatin1String(total)),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '%2')")
                .arg(pk).arg(QLatin1String(emissao)),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATACANCELAMENTO) "
                           "VALUES (%1, %2, %3)")
                .arg(pk).arg(status)
                .arg(cancelamento ? QStringLiteral("'%1'").arg(QLatin1String(cancelamento)) : QStringLiteral("NULL")),
        });
    }

    void Item(int pk, int nota, const char* produto, const char* quantidade, const char* preco)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                           "VLRUNITARIO) VALUES (%1, %2, '%3', %4, %5)")
                .arg(pk).arg(nota).arg(QLatin1String(produto)).arg(QLatin1String(quantidade))
                .arg(QLatin1String(preco)),
            QStringLiteral("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(pk),
        });
    }

    static int Linhas(const TSqlComando& comando)
    {
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        query->Open();
        return query->RecordCount();
    }

    static QDate Inicio() { return QDate(2026, 1, 1); }
    static QDate Fim() { return QDate(2026, 1, 31); }

    TKxTestDatabase m_db;
};

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// The group and grand totals a row carries.
struct TTotaisEsperados {
    const char* Fat;
    const char* Can;
    const char* Dif;
};

void ConfereTotais(TKxDataSet* dados, const TTotaisEsperados& grupo, const TTotaisEsperados& geral)
{
    EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALFAT"))->AsBCD(), Dec(grupo.Fat));
    EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALCAN"))->AsBCD(), Dec(grupo.Can));
    EXPECT_EQ(dados->FieldByName(QStringLiteral("DIFERENCA"))->AsBCD(), Dec(grupo.Dif));
    EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALGERFAT"))->AsBCD(), Dec(geral.Fat));
    EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALGERCAN"))->AsBCD(), Dec(geral.Can));
    EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALGERDIF"))->AsBCD(), Dec(geral.Dif));
}

TEST_F(FaturamentoTest, SqlFaturamentoListaAsLinhasDeCadaCaso)
{
    struct TCaso {
        const char* Nome;
        const char* Tipo;
        const char* Codigo;
        const char* ProdutoFinal;
        bool Vendedor, Pedido, Canceladas, TodosClientes;
        const char* Operacoes;
        int Linhas;
    };
    const TCaso casos[] = {
        {"dia", "", "", "", false, false, false, false, "", 6},
        {"dia com canceladas", "", "", "", false, false, true, false, "", 7},
        {"dia com vendedor: dois vendedores, duas linhas", "", "", "", true, false, false, false, "", 7},
        {"dia com pedido: item sem pedido mantém a linha", "", "", "", false, true, false, false, "", 6},
        {"cliente 100", "3", "100", "", false, false, false, false, "", 4},
        {"cliente 101 com canceladas", "3", "101", "", false, false, true, false, "", 3},
        {"todos os clientes", "3", "100", "", false, false, false, true, "", 6},
        {"produtos P1 a P2 com canceladas", "7", "P1", "P2", false, false, true, false, "", 5},
        {"produtos 10 a 9 como texto", "7", "10", "9", false, false, false, false, "", 2},
        {"produtos 9 a 10 como texto", "7", "9", "10", false, false, false, false, "", 0},
        {"só a operação de serviço", "", "", "", false, false, false, false, "3", 1},
        {"duas operações", "", "", "", false, false, true, false, " 1, 3 ", 7},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TSqlComando comando = TFaturamentoDAO::SqlFaturamento(
            1, QLatin1String(caso.Tipo), Inicio(), Fim(), QString::fromUtf8(caso.Codigo),
            QLatin1String(caso.ProdutoFinal), caso.Vendedor, caso.Pedido, caso.Canceladas, caso.TodosClientes, false,
            QLatin1String(caso.Operacoes));
        EXPECT_EQ(Linhas(comando), caso.Linhas);
    }
}

TEST_F(FaturamentoTest, SqlFaturamentoLigaOsValoresEConfereAsListas)
{
    const TSqlComando comando = TFaturamentoDAO::SqlFaturamento(
        1, QStringLiteral("7"), Inicio(), Fim(), QStringLiteral("P1' OR '1'='1"), QStringLiteral("P2"), false, false,
        true, false, false, QString());
    // The code is a value compared as text: only P2 lies between it and "P2".
    EXPECT_FALSE(comando.Sql.contains(QStringLiteral("OR '1'='1")));
    EXPECT_EQ(Linhas(comando), 2);

    for (const char* lista : {"1; DELETE FROM FATOPERNOTA", "1,,2", "1) OR (1=1", "a"}) {
        SCOPED_TRACE(lista);
        try {
            TFaturamentoDAO::SqlFaturamento(1, QString(), Inicio(), Fim(), QString(), QString(), false, false, false,
                                            false, false, QLatin1String(lista));
            ADD_FAILURE() << "lista aceita";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.IsRefusal());
        }
    }
}

TEST_F(FaturamentoTest, CancelamentoEntraNaDataDoCancelamento)
{
    std::unique_ptr<TKxDataSet> query =
        TFaturamentoDAO::SqlFaturamento(1, QString(), Inicio(), Fim(), QString(), QString(), false, false, true, false,
                                        false, QString())
            .CriaQuery();
    query->Open();
    ASSERT_TRUE(query->Locate(QStringLiteral("NUMERONOTA"), QStringLiteral("000003")));
    EXPECT_EQ(query->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("1-CANC"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("DATABASE"))->AsDate(), QDate(2026, 1, 10));
    // Issued rows come first within a day, and days in order.
    query->Last();
    EXPECT_EQ(query->FieldByName(QStringLiteral("NUMERONOTA"))->AsString(), QStringLiteral("000003"));
}

TEST_F(FaturamentoTest, ProdutoContaOPrimeiroItemDeCadaNota)
{
    TFaturamentoProdutoBHandle handle;
    handle.Processa(1, QStringLiteral("P1"), Inicio(), Fim(), QStringLiteral("P2"), false, false, true, QString());
    TKxDataSet* dados = handle.Dados();
    ASSERT_EQ(dados->RecordCount(), 4);  // the second P1 item of note 000002 is dropped
    EXPECT_EQ(dados->RecNo(), 1);
    int marcadas = 0;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        marcadas += dados->FieldByName(QStringLiteral("FLAG"))->AsString() == QLatin1String("X");
        const TTotaisEsperados geral{"180", "40", "140"};
        if (dados->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString() == QLatin1String("P1")) {
            ConfereTotais(dados, {"130", "0", "130"}, geral);
            EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALQTD"))->AsBCD(), Dec("4"));
        } else {
            ConfereTotais(dados, {"50", "40", "10"}, geral);
            EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALQTD"))->AsBCD(), Dec("6"));
        }
        EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALGERQTD"))->AsBCD(), Dec("10"));
    }
    EXPECT_EQ(marcadas, 4);
}

TEST_F(FaturamentoTest, ProdutoComDoisVendedoresMantemAsLinhasESomaUmaVez)
{
    TFaturamentoProdutoBHandle handle;
    handle.Processa(1, QStringLiteral("P1"), Inicio(), Fim(), QStringLiteral("P1"), false, true, false, QString());
    TKxDataSet* dados = handle.Dados();
    ASSERT_EQ(dados->RecordCount(), 3);  // note 000001 twice (two sellers), 000002 once
    for (dados->First(); !dados->Eof(); dados->Next())
        ConfereTotais(dados, {"130", "0", "130"}, {"130", "0", "130"});
}

TEST_F(FaturamentoTest, ClienteUmaLinhaPorNotaComTotaisExatos)
{
    TFaturamentoClienteBHandle handle;
    handle.Processa(1, 0, Inicio(), Fim(), 0, false, false, true, true, QString());
    TKxDataSet* dados = handle.Dados();
    ASSERT_EQ(dados->RecordCount(), 5);
    const TTotaisEsperados geral{"200.30", "40", "160.30"};
    for (dados->First(); !dados->Eof(); dados->Next()) {
        EXPECT_EQ(dados->FieldByName(QStringLiteral("FLAG"))->AsString(), QStringLiteral("X"));
        if (dados->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger() == 100)
            ConfereTotais(dados, {"180", "0", "180"}, geral);
        else
            ConfereTotais(dados, {"20.30", "40", "-19.70"}, geral);
    }
}

TEST_F(FaturamentoTest, ClienteAnaliticoSomaCadaLinha)
{
    TFaturamentoClienteAnaliticoBHandle handle;
    handle.Processa(1, 100, Inicio(), Fim(), 0, false, false, true, false, QString());
    TKxDataSet* dados = handle.Dados();
    ASSERT_EQ(dados->RecordCount(), 4);
    int marcadas = 0;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        marcadas += dados->FieldByName(QStringLiteral("FLAG"))->AsString() == QLatin1String("X");
        ConfereTotais(dados, {"210", "0", "210"}, {"210", "0", "210"});
        EXPECT_EQ(dados->FieldByName(QStringLiteral("TOTALITEMLIQ"))->AsBCD(),
                  dados->FieldByName(QStringLiteral("TOTALITEM"))->AsBCD());
    }
    EXPECT_EQ(marcadas, 2);
}

TEST_F(FaturamentoTest, DiaSoComCancelamentoTemDiferencaNegativa)
{
    TFaturamentoDiaBHandle handle;
    handle.Processa(1, false, Inicio(), Fim(), false, true, QString());
    TKxDataSet* dados = handle.Dados();
    ASSERT_EQ(dados->RecordCount(), 5);
    const TTotaisEsperados geral{"200.30", "40", "160.30"};
    ASSERT_TRUE(dados->Locate(QStringLiteral("NUMERONOTA"), QStringLiteral("000003")));
    ConfereTotais(dados, {"0", "40", "-40"}, geral);
    ASSERT_TRUE(dados->Locate(QStringLiteral("NUMERONOTA"), QStringLiteral("000009")));
    ConfereTotais(dados, {"20.30", "0", "20.30"}, geral);
}

TEST_F(FaturamentoTest, SemLinhasNaoHaTotais)
{
    TFaturamentoDiaBHandle handle;
    handle.Processa(1, false, QDate(2030, 1, 1), QDate(2030, 1, 31), false, true, QString());
    EXPECT_TRUE(handle.Dados()->IsEmpty());
    handle.CarregaOperacoes();
    EXPECT_EQ(handle.ListaOperacoes()->RecordCount(), 3);
}

} // namespace

namespace {

// Item values carried the price's ten decimal places into the sums, so a
// period past R$ 92.233 stopped the product and detailed reports with an
// overflow.
TEST_F(FaturamentoTest, TotaisAcimaDeNoventaEDoisMilNaoEstouram)
{
    Nota(100, "000100", 100, 1, 2, "2026-01-20", nullptr, "100000");
    Item(101, 100, "P1", "1", "50000.0000000001");
    Item(102, 100, "P2", "1", "50000");

    TFaturamentoProdutoBHandle produto;
    produto.Processa(1, QStringLiteral("P1"), Inicio(), Fim(), QStringLiteral("P2"), false, false, false, QString());
    // 150 and 30 of notes 000001 and 000002.
    EXPECT_EQ(produto.Dados()->FieldByName(QStringLiteral("TOTALGERFAT"))->AsBCD(), Dec("100180"));

    TFaturamentoClienteAnaliticoBHandle analitico;
    analitico.Processa(1, 100, Inicio(), Fim(), 0, false, false, false, false, QString());
    // Every row of client 100: 100 + 50 + 30 + 30.
    EXPECT_EQ(analitico.Dados()->FieldByName(QStringLiteral("TOTALGERFAT"))->AsBCD(), Dec("100210"));
}

} // namespace
