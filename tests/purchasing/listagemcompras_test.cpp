// The purchase listing: the delivery lines each filter keeps (states,
// products, suppliers, issue and delivery dates inclusive, order numbers as
// whole numbers, groups, other companies and cancelled orders never), the
// computed columns, the client-side order of each grouping, the order-number
// search, and the checks of the filters page.
#include "listagemcomprasdao.h"
#include "listagemcomprashandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1: order "9" (ALFA, 01/03, pending) with P1 (group 9) lines 1 and
// 2 alike in every shown column, and P3 (no group) line 3 received in
// excess; order "10" (BETA, 05/03, served) P2 (group 10) line 4, finished;
// order "11" (ALFA, cancelled) line 5; order "X1" (ALFA, 12/03, waiting) P1
// line 6. Company 2: order "9" line 9.
class ListagemComprasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList sql = {
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'BETA', '1')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (9, 'FERRAGENS')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (10, 'TINTAS')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('P1', 'PARAFUSO', 9)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('P2', 'TINTA', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P3', 'ARRUELA')",
        };
        const struct {
            int Pk, Empresa, Fornecedor;
            const char* Numero;
            const char* Data;
            int Status;
        } pedidos[] = {{1, 1, 100, "9", "2026-03-01", 2},  {2, 1, 200, "10", "2026-03-05", 4},
                       {3, 1, 100, "11", "2026-03-10", 7}, {4, 1, 100, "X1", "2026-03-12", 1},
                       {9, 2, 100, "9", "2026-03-01", 2}};
        for (const auto& p : pedidos) {
            sql << QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO, "
                                  "TOTALGERAL) VALUES (%1, %2, %3, '%4', '%5', 100)")
                       .arg(p.Pk)
                       .arg(p.Empresa)
                       .arg(p.Fornecedor)
                       .arg(QLatin1String(p.Numero), QLatin1String(p.Data))
                << QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (%1, %2)")
                       .arg(p.Pk)
                       .arg(p.Status)
                << QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (%1)").arg(p.Pk);
        }
        const struct {
            int Pk, Pedido, Numero;
            const char* Produto;
            const char* Unitario;
        } itens[] = {{11, 1, 1, "P1", "2"}, {12, 1, 2, "P3", "5"}, {21, 2, 1, "P2", "3"},
                     {31, 3, 1, "P1", "2"}, {41, 4, 1, "P1", "2"}, {91, 9, 1, "P1", "2"}};
        for (const auto& i : itens)
            sql << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, "
                                  "DESCRICAO, VLRUNITARIO) VALUES (%1, %2, %3, '%4', '%4', %5)")
                       .arg(i.Pk)
                       .arg(i.Pedido)
                       .arg(i.Numero)
                       .arg(QLatin1String(i.Produto), QLatin1String(i.Unitario));
        const struct {
            int Pk, Item;
            const char* Quantidade;
            const char* Entregue;
            const char* Data;
            const char* Finalizado;
            const char* Excedente;
        } linhas[] = {{1, 11, "10", "4", "2026-03-10", "0", "0"}, {2, 11, "10", "4", "2026-03-10", "0", "0"},
                      {3, 12, "3", "5", "2026-03-31", "0", "1"},  {4, 21, "8", "8", "2026-03-15", "1", "0"},
                      {5, 31, "1", "0", "2026-03-15", "0", "0"},  {6, 41, "2", "0", "2026-03-20", "0", "0"},
                      {9, 91, "1", "0", "2026-03-15", "0", "0"}};
        for (const auto& l : linhas)
            sql << QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, "
                                  "QUANTIDADE, QUANTENTREGUE, DATAPREVENTREGA, FINALIZADO, EXCEDENTE) "
                                  "VALUES (%1, %2, %3, %4, '%5', '%6', '%7')")
                       .arg(l.Pk)
                       .arg(l.Item)
                       .arg(QLatin1String(l.Quantidade), QLatin1String(l.Entregue), QLatin1String(l.Data),
                            QLatin1String(l.Finalizado), QLatin1String(l.Excedente));
        m_db.Execute(sql);
    }

    static std::unique_ptr<TKxDataSet> Abre(const TFiltroListagemCompras& filtro)
    {
        std::unique_ptr<TKxDataSet> dados = TListagemComprasFacade::SqlListagem(1, filtro).CriaQuery();
        TListagemComprasHandle::AbreListagem(dados.get());
        return dados;
    }

    static QStringList Coluna(TKxDataSet* dados, const char* campo)
    {
        QStringList valores;
        for (dados->First(); !dados->Eof(); dados->Next())
            valores << dados->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
        return valores;
    }

    static QStringList Linhas(TKxDataSet* dados)
    {
        QStringList linhas = Coluna(dados, "PK_ITEMPROGRAMACAOENTREGA");
        std::sort(linhas.begin(), linhas.end());
        return linhas;
    }

    TKxTestDatabase m_db;
};

TEST_F(ListagemComprasTest, DeliveryLinesFollowEveryFilter)
{
    struct Caso {
        const char* Nome;
        std::function<void(TFiltroListagemCompras&)> Ajusta;
        QStringList Linhas;
    };
    const QDate marco(2026, 3, 1);
    const Caso casos[] = {
        {"every state but cancelled", [](auto&) {}, {"1", "2", "3", "4", "6"}},
        {"pending", [](auto& f) { f.Estado = QStringLiteral("pendentes"); }, {"1", "2", "3", "6"}},
        {"fully served", [](auto& f) { f.Estado = QStringLiteral("finalizados"); }, {"4"}},
        {"one product", [](auto& f) { f.ProdutoInicial = f.ProdutoFinal = QStringLiteral("P1"); }, {"1", "2", "6"}},
        {"one supplier", [](auto& f) { f.FornecedorInicial = f.FornecedorFinal = 200; }, {"4"}},
        {"issue dates inclusive", [marco](auto& f) {
             f.DataInicial = marco.addDays(4);
             f.DataFinal = marco.addDays(11);
         },
         {"4", "6"}},
        {"order numbers as whole numbers", [](auto& f) {
             f.PedidoInicial = 9;
             f.PedidoFinal = 10;
         },
         {"1", "2", "3", "4"}},
        {"one order number", [](auto& f) { f.PedidoInicial = f.PedidoFinal = 10; }, {"4"}},
        {"a group leaves out products without one", [](auto& f) { f.GrupoInicial = f.GrupoFinal = 9; }, {"1", "2", "6"}},
        {"groups as whole numbers", [](auto& f) {
             f.GrupoInicial = 9;
             f.GrupoFinal = 10;
         },
         {"1", "2", "4", "6"}},
        {"delivery dates inclusive", [marco](auto& f) {
             f.EntregaInicial = marco.addDays(9);
             f.EntregaFinal = marco.addDays(14);
         },
         {"1", "2", "4"}},
        {"typed text is a value", [](auto& f) {
             f.ProdutoInicial = QStringLiteral("P1' OR '1'='1");
             f.ProdutoFinal = QStringLiteral("P1");
         },
         {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TFiltroListagemCompras filtro;
        caso.Ajusta(filtro);
        auto dados = Abre(filtro);
        EXPECT_EQ(Linhas(dados.get()), caso.Linhas);
    }
}

// Two delivery lines alike in every shown column stay two lines, with their
// totals; the balance of a line received in excess is negative and marked.
TEST_F(ListagemComprasTest, ComputedColumnsAndTwinLines)
{
    TFiltroListagemCompras filtro;
    filtro.PedidoInicial = filtro.PedidoFinal = 9;
    auto dados = Abre(filtro);
    ASSERT_EQ(dados->RecordCount(), 3);
    ASSERT_TRUE(dados->Locate(QStringLiteral("PK_ITEMPROGRAMACAOENTREGA"), 3, {}));
    const auto campo = [&](const char* nome) { return dados->FieldByName(QString::fromLatin1(nome)); };
    EXPECT_DOUBLE_EQ(campo("SALDO")->AsFloat(), -2.0);
    EXPECT_DOUBLE_EQ(campo("VLR_TOTAL_ITEM")->AsFloat(), 15.0);
    EXPECT_EQ(campo("EXCEDENTE2")->AsString(), QStringLiteral("E"));
    EXPECT_EQ(campo("FINALIZADO2")->AsString(), QStringLiteral("N"));
    EXPECT_TRUE(campo("GRUPO_PRODUTO")->AsString().isEmpty());
    EXPECT_EQ(campo("KEY_NUMERO_FORNECEDOR")->AsString(), QStringLiteral("9ALFA"));
    EXPECT_EQ(campo("STATUS_PEDIDO")->AsString(), QStringLiteral("AGUARDANDO LIBERAÇÃO"));

    filtro.PedidoInicial = filtro.PedidoFinal = 10;
    auto servido = Abre(filtro);
    EXPECT_EQ(servido->FieldByName(QStringLiteral("FINALIZADO2"))->AsString(), QStringLiteral("F"));
    EXPECT_EQ(servido->FieldByName(QStringLiteral("GRUPO_PRODUTO"))->AsString(), QStringLiteral("TINTAS"));
}

TEST_F(ListagemComprasTest, EachGroupingOrdersTheRows)
{
    const struct {
        const char* Agrupamento;
        QStringList Numeros;
        QStringList Produtos;
    } casos[] = {
        {"data", {"9", "9", "9", "10", "X1"}, {"P1", "P1", "P3", "P2", "P1"}},
        {"pedido", {"10", "9", "9", "9", "X1"}, {"P2", "P1", "P1", "P3", "P1"}},
        {"fornecedor", {"9", "9", "9", "X1", "10"}, {"P1", "P1", "P3", "P1", "P2"}},
        {"produto", {"9", "9", "X1", "10", "9"}, {"P1", "P1", "P1", "P2", "P3"}},
        {"grupo", {"9", "9", "9", "X1", "10"}, {"P3", "P1", "P1", "P1", "P2"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Agrupamento);
        TFiltroListagemCompras filtro;
        filtro.Agrupamento = QLatin1String(caso.Agrupamento);
        auto dados = Abre(filtro);
        TListagemComprasHandle::OrdenaListagem(dados.get(), filtro.Agrupamento);
        EXPECT_EQ(dados->RecNo(), 1);
        EXPECT_EQ(Coluna(dados.get(), "NUMERO"), caso.Numeros);
        EXPECT_EQ(Coluna(dados.get(), "PK_PRODUTO"), caso.Produtos);
    }
}

TEST_F(ListagemComprasTest, OrderNumberSearchFollowsTheState)
{
    const struct {
        const char* Estado;
        QStringList Numeros;
    } casos[] = {{"pendentes", {"9", "X1"}}, {"finalizados", {"10"}}, {"todos", {"10", "9", "X1"}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Estado);
        auto dados = TListagemComprasFacade::SqlNumerosPedido(1, QLatin1String(caso.Estado)).CriaQuery();
        dados->Open();
        QStringList numeros;
        for (dados->First(); !dados->Eof(); dados->Next())
            numeros << dados->FieldByName(QStringLiteral("Número"))->AsString();
        std::sort(numeros.begin(), numeros.end());
        EXPECT_EQ(numeros, caso.Numeros);
    }
}

TEST(ListagemComprasChecks, EveryCheckRunsInOrder)
{
    const QDate d1(2026, 3, 1);
    const QDate d2(2026, 3, 9);
    struct Caso {
        const char* Nome;
        std::function<void(TFiltrosListagemDigitados&)> Ajusta;
        const char* Mensagem;
        const char* Campo;
        bool SomenteFinalizados = false;
    };
    const Caso casos[] = {
        {"nothing", [](auto&) {}, "Selecione ao menos um filtro", "ProdutoInicial"},
        {"supplier and group 0 are none", [](auto& f) { f.FornecedorInicial = f.GrupoInicial = QStringLiteral("0"); },
         "Selecione ao menos um filtro", "ProdutoInicial"},
        {"first product blank", [](auto& f) { f.ProdutoFinal = QStringLiteral("P2"); },
         "Produto Inicial não pode estar em branco", "ProdutoInicial"},
        {"last product blank", [](auto& f) { f.ProdutoInicial = QStringLiteral("P1"); },
         "Produto Final não pode estar em branco", "ProdutoFinal"},
        {"products as text", [](auto& f) {
             f.ProdutoInicial = QStringLiteral("B");
             f.ProdutoFinal = QStringLiteral("A");
         },
         "Produto Inicial não pode ser maior que produto final", "ProdutoInicial"},
        {"first supplier blank", [](auto& f) { f.FornecedorFinal = QStringLiteral("5"); },
         "Fornecedor Inicial não pode estar em branco", "FornecedorInicial"},
        {"suppliers as whole numbers", [](auto& f) {
             f.FornecedorInicial = QStringLiteral("10");
             f.FornecedorFinal = QStringLiteral("9");
         },
         "Fornecedor Inicial não pode ser maior que fornecedor final", "FornecedorInicial"},
        {"last date blank", [d1](auto& f) { f.DataInicial = d1; }, "Data Final não pode estar em branco", "DataFinal"},
        {"dates reversed", [d1, d2](auto& f) {
             f.DataInicial = d2;
             f.DataFinal = d1;
         },
         "Data Inicial não pode ser maior que Data Final", "DataInicial"},
        {"first order blank", [](auto& f) { f.PedidoFinal = QStringLiteral("5"); },
         "Pedido Inicial não pode estar em branco", "PedidoInicial"},
        {"orders 9 to 10 accepted", [](auto& f) {
             f.PedidoInicial = QStringLiteral("9");
             f.PedidoFinal = QStringLiteral("10");
         },
         "", ""},
        {"orders 10 to 9 refused", [](auto& f) {
             f.PedidoInicial = QStringLiteral("10");
             f.PedidoFinal = QStringLiteral("9");
         },
         "Pedido Inicial não pode ser maior que Pedido Final", "PedidoFinal"},
        {"an order that is no number", [](auto& f) {
             f.PedidoInicial = QStringLiteral("1) OR (1=1");
             f.PedidoFinal = QStringLiteral("5");
         },
         "Pedido Inicial deve ser um número inteiro", "PedidoInicial"},
        {"groups 9 to 10 accepted", [](auto& f) {
             f.GrupoInicial = QStringLiteral("9");
             f.GrupoFinal = QStringLiteral("10");
         },
         "", ""},
        {"groups 10 to 9 refused", [](auto& f) {
             f.GrupoInicial = QStringLiteral("10");
             f.GrupoFinal = QStringLiteral("9");
         },
         "Grupo Inicial não pode ser maior que grupo final", "GrupoInicial"},
        {"delivery start blank", [d1](auto& f) { f.EntregaFinal = d1; },
         "Data de Programação de Entrega Inicial não pode estar em branco", "EntregaInicial"},
        {"delivery dates reversed", [d1, d2](auto& f) {
             f.EntregaInicial = d2;
             f.EntregaFinal = d1;
         },
         "Data de Programação de Entrega Inicial não pode ser maior que Data de Programação de Entrega Final",
         "EntregaInicial"},
        {"served orders have no delivery filter", [d1](auto& f) { f.EntregaFinal = d1; }, "Selecione ao menos um filtro",
         "ProdutoInicial", true},
        // A complete range before no longer spares the checks after it.
        {"dates do not spare the orders", [d1](auto& f) {
             f.DataInicial = f.DataFinal = d1;
             f.PedidoFinal = QStringLiteral("5");
         },
         "Pedido Inicial não pode estar em branco", "PedidoInicial"},
        {"products and groups together", [d1](auto& f) {
             f.DataInicial = f.DataFinal = d1;
             f.ProdutoInicial = f.ProdutoFinal = QStringLiteral("P1");
             f.GrupoInicial = f.GrupoFinal = QStringLiteral("1");
         },
         "Não é permitido fazer filtro de Produtos e Grupos ao mesmo tempo", "ProdutoInicial"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TFiltrosListagemDigitados f;
        c.Ajusta(f);
        const TFalhaListagem falha = TListagemComprasHandle::ValidaFiltros(f, c.SomenteFinalizados);
        EXPECT_EQ(falha.Mensagem, QString::fromUtf8(c.Mensagem));
        EXPECT_EQ(falha.Campo, QString::fromUtf8(c.Campo));
    }
}

TEST(ListagemComprasChecks, StateOfTheThreeBoxes)
{
    const struct {
        bool Todos, Pendentes, Finalizados;
        const char* Estado;
    } casos[] = {{false, false, false, ""},          {true, false, false, "todos"},
                 {false, true, false, "pendentes"},  {false, false, true, "finalizados"},
                 {false, true, true, "todos"}};
    for (const auto& c : casos)
        EXPECT_EQ(TListagemComprasHandle::Estado(c.Todos, c.Pendentes, c.Finalizados), QLatin1String(c.Estado));
}

} // namespace
