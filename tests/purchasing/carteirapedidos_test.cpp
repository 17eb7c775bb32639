// The open purchase-order portfolio: the delivery lines each filter keeps
// (supplier, products, scheduled dates inclusive, finished orders and lines,
// other companies and cancelled orders never), the balances, and the checks
// of the options page.
#include "carteirapedidosanaliticodao.h"
#include "carteirapedidoshandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1: order "PC1" (ALFA 100, open) item P1 with lines 1 (10 due
// 10/03, 4 received), 2 (5 due 20/03, finished) and 3 (3 due 31/03, 5
// received: excess, FINALIZADO null); order "PC2" (BETA 200, served, status
// 4) item P2 line 4; order "PC3" (ALFA, cancelled, status 7) line 5.
// Company 2: order "PC9" (ALFA, open) line 9.
class CarteiraPedidosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'BETA', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'PORCA')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO) VALUES (1, 1, 100, 'PC1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO) VALUES (2, 1, 200, 'PC2')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO) VALUES (3, 1, 100, 'PC3')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO) VALUES (9, 2, 100, 'PC9')",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (1, 2)",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (2, 4)",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (3, 7)",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (9, 2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (11, 1, 'P1', 'PARAFUSO')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (21, 2, 'P2', 'PORCA')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (31, 3, 'P1', 'PARAFUSO')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (91, 9, 'P1', 'PARAFUSO')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA, FINALIZADO) VALUES (1, 11, 10, 4, '2026-03-10', '0')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA, FINALIZADO) VALUES (2, 11, 5, 5, '2026-03-20', '1')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA, FINALIZADO) VALUES (3, 11, 3, 5, '2026-03-31', NULL)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA) VALUES (4, 21, 8, 8, '2026-03-15')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA) VALUES (5, 31, 1, 0, '2026-03-15')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA) VALUES (9, 91, 1, 0, '2026-03-15')",
        });
    }

    std::unique_ptr<TKxDataSet> Abre(const TFiltroCarteiraPedidos& filtro)
    {
        std::unique_ptr<TKxDataSet> dados = TCarteiraPedidosAnaliticoFacade::SqlCarteira(1, filtro).CriaQuery();
        TCarteiraPedidosHandle::AbreCarteira(dados.get());
        TCarteiraPedidosHandle::CalculaSaldos(dados.get());
        return dados;
    }

    static QStringList Coluna(TKxDataSet* dados, const char* campo)
    {
        QStringList valores;
        for (dados->First(); !dados->Eof(); dados->Next())
            valores << dados->FieldByName(QString::fromLatin1(campo))->AsString();
        return valores;
    }

    TKxTestDatabase m_db;
};

TEST_F(CarteiraPedidosTest, DeliveryLinesFollowEveryFilter)
{
    struct Caso {
        const char* Nome;
        std::function<void(TFiltroCarteiraPedidos&)> Ajusta;
        QStringList Linhas;
    };
    const Caso casos[] = {
        {"open lines of open orders", [](auto&) {}, {"1", "3"}},
        {"finished lines too", [](auto& f) { f.ItensFinalizados = true; }, {"1", "2", "3"}},
        {"served orders too", [](auto& f) { f.PedidosFinalizados = true; }, {"1", "3", "4"}},
        {"one supplier", [](auto& f) {
             f.TodosFornecedores = false;
             f.Fornecedor = 200;
             f.PedidosFinalizados = true;
         },
         {"4"}},
        {"dates inclusive", [](auto& f) {
             f.DataInicial = QDate(2026, 3, 10);
             f.DataFinal = QDate(2026, 3, 20);
             f.ItensFinalizados = true;
         },
         {"1", "2"}},
        {"product range", [](auto& f) {
             f.ProdutoInicial = QStringLiteral("P2");
             f.ProdutoFinal = QStringLiteral("P9");
             f.PedidosFinalizados = true;
         },
         {"4"}},
        {"range in reverse gives nothing", [](auto& f) {
             f.ProdutoInicial = QStringLiteral("P2");
             f.ProdutoFinal = QStringLiteral("P1");
         },
         {}},
        {"typed text is a value", [](auto& f) {
             f.ProdutoInicial = QStringLiteral("P1' OR '1'='1");
             f.ProdutoFinal = QStringLiteral("P1");
         },
         {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TFiltroCarteiraPedidos filtro;
        filtro.TodosFornecedores = true;
        caso.Ajusta(filtro);
        auto dados = Abre(filtro);
        EXPECT_EQ(Coluna(dados.get(), "FLAGX"), caso.Linhas);
    }
}

TEST_F(CarteiraPedidosTest, BalanceIsScheduledLessReceivedEvenInExcess)
{
    TFiltroCarteiraPedidos filtro;
    filtro.TodosFornecedores = true;
    auto dados = Abre(filtro);
    EXPECT_EQ(dados->FieldByName(QStringLiteral("FLAGX"))->AsInteger(), 1);  // back on the first row
    EXPECT_DOUBLE_EQ(dados->FieldByName(QStringLiteral("SALDO"))->AsFloat(), 6.0);
    dados->Next();
    EXPECT_DOUBLE_EQ(dados->FieldByName(QStringLiteral("SALDO"))->AsFloat(), -2.0);
}

TEST(CarteiraPedidosChecks, EveryCheckRunsInOrder)
{
    struct Caso {
        TOpcoesCarteira Opcoes;
        const char* Mensagem;
        const char* Campo;
    };
    const QDate d1(2026, 3, 1);
    const QDate d2(2026, 3, 9);
    const Caso casos[] = {
        {{"", "", "0", false, d1, d2}, "Clique em \"Todos os Fornecedores\" ou escolha um fornecedor para a consulta",
         "Fornecedor"},
        {{"", "", "", true, {}, {}}, "Selecione o escopo de produtos e/ou de Datas", "ProdutoInicial"},
        {{"", "P2", "5", false, {}, {}}, "Produto Inicial não pode estar em branco", "ProdutoInicial"},
        {{"P1", "", "", true, {}, {}}, "Produto Final não pode estar em branco", "ProdutoFinal"},
        {{"10", "9", "", true, {}, {}}, "Produto Inicial não pode ser maior que Produto Final", "ProdutoFinal"},
        {{"0010", "900", "", true, {}, {}}, "", ""},
        {{"B", "A", "", true, {}, {}}, "", ""},
        // A complete product range no longer spares the dates.
        {{"9", "10", "", true, {}, d2}, "Data Inicial não pode estar em branco", "DataInicial"},
        {{"", "", "", true, d1, {}}, "Data Final não pode estar em branco", "DataFinal"},
        {{"", "", "", true, d2, d1}, "Data Inicial não pode ser maior que Data Final", "DataFinal"},
        {{"", "", "7", false, d1, d1}, "", ""},
    };
    for (const Caso& c : casos) {
        const TFalhaCarteira falha = TCarteiraPedidosHandle::Valida(c.Opcoes);
        EXPECT_EQ(falha.Mensagem, QString::fromUtf8(c.Mensagem)) << c.Opcoes.ProdutoInicial.toStdString();
        EXPECT_EQ(falha.Campo, QString::fromUtf8(c.Campo)) << c.Mensagem;
    }
    EXPECT_TRUE(TCarteiraPedidosHandle::SomenteDigitos(QString()));
    EXPECT_FALSE(TCarteiraPedidosHandle::SomenteDigitos(QStringLiteral("12a")));
}

} // namespace
