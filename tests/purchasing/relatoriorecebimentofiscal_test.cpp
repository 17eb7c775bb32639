// The incoming-note report: its queries over a small fixture (states,
// products, suppliers, numbers, dates inclusive, other companies never), the
// synthetic sums counted once per note, the computed per-unit taxes, the
// client-side order of each grouping, the state boxes and the filter checks.
#include "relatoriorecebimentofiscalhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

const QList<int> kTodos = {1, 2, 4, 6, 7, 8, 9, 10, 11};

// Company 1: note "000010" (supplier 100 ALFA, received, entered 02/03,
// items 11 P1 2 x 50 with ICMS 18% and IPI 10%, linked to order "PC-7",
// and 12 P2 1 x 10), note "000009" (supplier 200 BETA, open, entered 05/03,
// item 21 P1) and note "12##3" (received, entered 03/03, item 31 P2).
// Company 2: note "000011" (item 41). Order 9 ("PC-7", freight 4) has no
// receipt of its own.
class RelatorioRecebimentoFiscalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'BETA', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'PORCA')",
            "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRICMS, VLRIPI) VALUES (1, 18, 10)",
            "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRICMS, VLRIPI) VALUES (2, 5, 0)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TOTALGERAL, VLRFRETE) "
            "VALUES (1, 1, 100, '000010', 120, 3)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TOTALGERAL) "
            "VALUES (2, 1, 200, '000009', 20)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TOTALGERAL) "
            "VALUES (3, 1, 100, '12##3', 7)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TOTALGERAL) "
            "VALUES (4, 2, 100, '000011', 9)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, VLRFRETE) "
            "VALUES (9, 1, 100, 'PC-7', 4)",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (1, '2026-03-01')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (2, '2026-03-04')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (3, '2026-03-03')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (4, '2026-03-02')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (1, 4, '2026-03-02')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (2, 1, '2026-03-05')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (3, 4, '2026-03-03')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (4, 4, '2026-03-02')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO, ALIQICMS, ALIQIPI, FK_PEDIDONOTAIMPOSTO) VALUES (11, 1, 'P1', 'PARAFUSO', 2, 50, 18, 10, 1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO, ALIQICMS, ALIQIPI, FK_PEDIDONOTAIMPOSTO) VALUES (12, 1, 'P2', 'PORCA', 1, 10, 12, 0, 2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO) VALUES (21, 2, 'P1', 'PARAFUSO', 1, 20)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO) VALUES (31, 3, 'P2', 'PORCA', 1, 7)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO) VALUES (41, 4, 'P1', 'PARAFUSO', 1, 9)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) VALUES (91, 9, 'P1', 2)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (1, 11, 91)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (2, 12, 91)",
        });
    }

    std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando)
    {
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        TRelatorioRecebimentoFiscalHandle::AbreRelatorio(query.get());
        return query;
    }

    static QStringList Coluna(TKxDataSet* query, const QString& campo)
    {
        QStringList valores;
        for (query->First(); !query->Eof(); query->Next())
            valores << query->FieldByName(campo)->AsString();
        return valores;
    }

    TKxTestDatabase m_db;
};

struct CasoFiltro {
    const char* Nome;
    TFiltroRecebimentoFiscal Filtro;
    QStringList Itens;
};

TEST_F(RelatorioRecebimentoFiscalTest, AnalyticRowsFollowEveryFilter)
{
    auto filtro = [](auto ajusta) {
        TFiltroRecebimentoFiscal f;
        f.Status = kTodos;
        f.Ordem = QStringLiteral("data");
        ajusta(f);
        return f;
    };
    const QList<CasoFiltro> casos = {
        {"all states, numbered notes of the company", filtro([](auto&) {}), {"11", "12", "21"}},
        {"received only", filtro([](auto& f) { f.Status = {4, 6, 7, 8, 9, 10, 11}; }), {"11", "12"}},
        {"open only", filtro([](auto& f) { f.Status = {1}; }), {"21"}},
        {"one product", filtro([](auto& f) { f.ProdutoInicial = f.ProdutoFinal = QStringLiteral("P2"); }), {"12"}},
        {"one supplier", filtro([](auto& f) { f.FornecedorInicial = f.FornecedorFinal = 200; }), {"21"}},
        {"entry date inclusive", filtro([](auto& f) { f.DataInicial = f.DataFinal = QDate(2026, 3, 5); }), {"21"}},
        {"note range", filtro([](auto& f) {
             f.NotaInicial = QStringLiteral("000010");
             f.NotaFinal = QStringLiteral("000010");
         }),
         {"11", "12"}},
        {"typed text stays a value", filtro([](auto& f) {
             f.NotaInicial = QStringLiteral("9' OR '1'='1");
             f.NotaFinal = QStringLiteral("9");
         }),
         {}},
    };
    for (const CasoFiltro& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        auto query = Abre(TRelatorioRecebimentoFiscalFacade::SQLRelatorio(QStringLiteral("analitico"), 1, caso.Filtro));
        QStringList itens = Coluna(query.get(), QStringLiteral("PK_ITEMPEDIDONOTA"));
        itens.sort();
        EXPECT_EQ(itens, caso.Itens);
    }
}

TEST_F(RelatorioRecebimentoFiscalTest, AnalyticComputesTotalsAndPerUnitTaxesAndKeepsUnlinkedItems)
{
    TFiltroRecebimentoFiscal filtro;
    filtro.Status = kTodos;
    filtro.NotaInicial = filtro.NotaFinal = QStringLiteral("000010");
    auto query = Abre(TRelatorioRecebimentoFiscalFacade::SQLRelatorio(QStringLiteral("analitico"), 1, filtro));
    TRelatorioRecebimentoFiscalHandle::OrdenaAnalitico(query.get(), QStringLiteral("produto"));
    ASSERT_EQ(query->FieldByName(QStringLiteral("PK_ITEMPEDIDONOTA"))->AsInteger(), 11);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("VALOR_TOTAL_ITEM"))->AsFloat(), 110.0);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("VALOR_IPI"))->AsFloat(), 5.0);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("VALOR_ICMS"))->AsFloat(), 9.0);
    EXPECT_EQ(query->FieldByName(QStringLiteral("NUMERO_PEDIDO"))->AsString(), QStringLiteral("PC-7"));
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("ICMSTotal"))->AsFloat(), 18.0);
    query->Next();
    EXPECT_EQ(query->FieldByName(QStringLiteral("PK_ITEMPEDIDONOTA"))->AsInteger(), 12);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("VALOR_TOTAL_ITEM"))->AsFloat(), 10.0);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("VALOR_ICMS"))->AsFloat(), 1.2);
}

TEST_F(RelatorioRecebimentoFiscalTest, ClientSideOrderOfEachGrouping)
{
    TFiltroRecebimentoFiscal filtro;
    filtro.Status = kTodos;
    const QList<QPair<QString, QStringList>> analiticos = {
        {QStringLiteral("data"), {"11", "12", "21"}},
        {QStringLiteral("nota"), {"21", "11", "12"}},
        {QStringLiteral("fornecedor"), {"11", "12", "21"}},
        {QStringLiteral("produto"), {"21", "11", "12"}},
    };
    for (const auto& [ordem, itens] : analiticos) {
        SCOPED_TRACE(ordem.toStdString());
        filtro.Ordem = ordem;
        auto query = Abre(TRelatorioRecebimentoFiscalFacade::SQLRelatorio(QStringLiteral("analitico"), 1, filtro));
        TRelatorioRecebimentoFiscalHandle::OrdenaAnalitico(query.get(), ordem);
        EXPECT_EQ(Coluna(query.get(), QStringLiteral("PK_ITEMPEDIDONOTA")), itens);
    }
    const QList<QPair<QString, QStringList>> sinteticos = {
        {QStringLiteral("data"), {"000010", "12##3", "000009"}},
        {QStringLiteral("nota"), {"000009", "000010", "12##3"}},
        {QStringLiteral("fornecedor"), {"000010", "12##3", "000009"}},
    };
    for (const auto& [ordem, notas] : sinteticos) {
        SCOPED_TRACE(ordem.toStdString());
        filtro.Ordem = ordem;
        auto query = Abre(TRelatorioRecebimentoFiscalFacade::SQLRelatorio(QStringLiteral("sintetico"), 1, filtro));
        TRelatorioRecebimentoFiscalHandle::OrdenaSintetico(query.get(), ordem);
        EXPECT_EQ(Coluna(query.get(), QStringLiteral("NUMERO_NOTA")), notas);
    }
}

TEST_F(RelatorioRecebimentoFiscalTest, SyntheticSumsEachNoteOnceAndKeepsOddNumbers)
{
    TFiltroRecebimentoFiscal filtro;
    filtro.Status = kTodos;
    filtro.Ordem = QStringLiteral("nota");
    auto query = Abre(TRelatorioRecebimentoFiscalFacade::SQLRelatorio(QStringLiteral("sintetico"), 1, filtro));
    EXPECT_EQ(Coluna(query.get(), QStringLiteral("NUMERO_NOTA")),
              (QStringList{"000009", "000010", "12##3"}));
    ASSERT_TRUE(query->Locate(QStringLiteral("NUMERO_NOTA"), QStringLiteral("000010")));
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("ICMSTotal"))->AsFloat(), 23.0);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("IPITotal"))->AsFloat(), 10.0);
    // Both items come from order 9: its freight once.
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("Frete"))->AsFloat(), 4.0);
    EXPECT_EQ(query->FieldByName(QStringLiteral("NUMERO_PEDIDO"))->AsString(), QStringLiteral("PC-7"));
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("TOTAL_NOTA"))->AsFloat(), 120.0);
}

TEST_F(RelatorioRecebimentoFiscalTest, NoteNumberListLeavesOutOddNumbersAndOtherCompanies)
{
    auto query = Abre(TRelatorioRecebimentoFiscalFacade::SQLNumerosNotas(1, kTodos));
    EXPECT_EQ(Coluna(query.get(), QStringLiteral("NUMERO")), (QStringList{"000009", "000010"}));
    auto abertas = Abre(TRelatorioRecebimentoFiscalFacade::SQLNumerosNotas(1, {1}));
    EXPECT_EQ(Coluna(abertas.get(), QStringLiteral("NUMERO")), QStringList{"000009"});
}

TEST(RelatorioRecebimentoFiscalSelecao, StateBoxesGiveStatesAndSubtitle)
{
    struct Caso {
        bool Todas, Recebidas, Aberto, Fisico;
        QList<int> Status;
        const char* Subtitulo;
    };
    const QList<Caso> casos = {
        {true, true, false, false, {1, 2, 4, 6, 7, 8, 9, 10, 11}, "- contendo todas as notas "},
        {false, true, true, false, {1, 4, 6, 7, 8, 9, 10, 11}, "- contendo notas recebidas e em aberto "},
        {false, true, false, true, {2, 4, 6, 7, 8, 9, 10, 11}, "- contendo notas recebidas e recebidas fisicamente "},
        {false, false, true, true, {1, 2}, "- contendo notas em aberto e recebidas fisicamente "},
        {false, true, true, true, {1, 2}, "- contendo notas em aberto e recebidas fisicamente "},
        {false, true, false, false, {4, 6, 7, 8, 9, 10, 11}, "- contendo somente notas recebidas "},
        {false, false, true, false, {1}, "- contendo somente notas em aberto "},
        {false, false, false, true, {2}, "- contendo somente notas recebidas fisicamente "},
        {false, false, false, false, {}, ""},
    };
    for (const Caso& c : casos) {
        const TSelecaoStatusNotas s = TRelatorioRecebimentoFiscalHandle::SelecaoStatus(c.Todas, c.Recebidas, c.Aberto, c.Fisico);
        EXPECT_EQ(s.Status, c.Status) << c.Subtitulo;
        EXPECT_EQ(s.Subtitulo, QString::fromUtf8(c.Subtitulo));
    }
}

TEST(RelatorioRecebimentoFiscalFiltros, EveryCheckRunsInOrder)
{
    struct Caso {
        TFiltrosDigitados Filtros;
        bool Analitico;
        const char* Mensagem;
        const char* Campo;
    };
    const QDate d1(2026, 3, 1);
    const QDate d2(2026, 3, 9);
    const QList<Caso> casos = {
        {{}, true, "Selecione ao menos um filtro.", "NotaInicial"},
        {{"", "", "", "", "0", "0", {}, {}}, true, "Selecione ao menos um filtro.", "NotaInicial"},
        // The synthetic kind has no product filters.
        {{"", "", "P1", "P2", "", "", {}, {}}, false, "Selecione ao menos um filtro.", "NotaInicial"},
        {{"", "10", "", "", "", "", {}, {}}, true, "Nota Fiscal Inicial não pode estar em branco.", "NotaInicial"},
        {{"10", "", "", "", "", "", {}, {}}, true, "Nota Fiscal Final não pode estar em branco.", "NotaFinal"},
        {{"10", "9", "", "", "", "", {}, {}}, true, "Nota Fiscal Inicial não pode ser maior que Nota Fiscal Final.",
         "NotaInicial"},
        {{"1x", "9", "", "", "", "", {}, {}}, true, "Nota Fiscal Inicial deve ser um número.", "NotaInicial"},
        {{"1", "9'--", "", "", "", "", {}, {}}, true, "Nota Fiscal Final deve ser um número.", "NotaFinal"},
        {{"9", "10", "", "P2", "", "", {}, {}}, true, "Produto Inicial não pode estar em branco.", "ProdutoInicial"},
        {{"", "", "P1", "", "", "", {}, {}}, true, "Produto Final não pode estar em branco.", "ProdutoFinal"},
        {{"", "", "P2", "P1", "", "", {}, {}}, true, "Produto Inicial não pode ser maior que produto inicial.",
         "ProdutoInicial"},
        {{"9", "10", "P1", "P2", "", "5", {}, {}}, true, "Comprador Inicial não pode estar em branco.",
         "FornecedorInicial"},
        {{"", "", "", "", "5", "", {}, {}}, true, "Comprador Final não pode estar em branco.", "FornecedorFinal"},
        {{"", "", "", "", "50", "9", {}, {}}, true, "Comprador Inicial não pode ser maior que produto inicial.",
         "FornecedorInicial"},
        {{"", "", "", "", "abc", "9", {}, {}}, true, "Fornecedor Inicial deve ser um número.", "FornecedorInicial"},
        {{"", "", "", "", "9", "50", {}, d2}, true, "Data Inicial não pode estar em branco.", "DataInicial"},
        {{"", "", "", "", "", "", d1, {}}, true, "Data Final não pode estar em branco.", "DataFinal"},
        {{"9", "10", "", "", "", "", d2, d1}, true, "Data Inicial não pode ser maior que data final.", "DataInicial"},
        {{"9", "10", "P1", "P1", "1", "1", d1, d1}, true, "", ""},
    };
    for (const Caso& c : casos) {
        const TFalhaFiltro falha = TRelatorioRecebimentoFiscalHandle::ValidaFiltros(c.Filtros, c.Analitico);
        EXPECT_EQ(falha.Mensagem, QString::fromUtf8(c.Mensagem));
        EXPECT_EQ(falha.Campo, QString::fromUtf8(c.Campo)) << c.Mensagem;
    }
}

} // namespace
