// The buyer's stock queries: the reservation list and its details, the
// purchase suggestion page (kept products, escaped, removed on close) and the
// opening-balance page, each printed to the preview or opened in the
// desktop's browser as the general parameter says; and their menu leaves.
#include "frmconsultaestoquereservannf.h"
#include "frmrelatorioimplantacaosaldo.h"
#include "frmrelatoriosugestaocompra.h"

#include "abrearquivolocal.h"
#include "erpinfo.h"
#include "datamascarada.h"
#include "frmvisualizahtml.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "menutestes.h"
#include "pedidoentradaimpressao.h"
#include "purchasingscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// One column of every row, trimmed.
QStringList Coluna(TKxDataSet* dados, const char* campo)
{
    QStringList valores;
    if (!dados || !dados->Active())
        return valores;
    for (dados->First(); !dados->Eof(); dados->Next())
        valores << dados->FieldByName(QString::fromUtf8(campo))->AsString().trimmed();
    return valores;
}

template <class Tela>
std::unique_ptr<Tela> Abre()
{
    auto tela = std::make_unique<Tela>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->CreateForm();
    tela->show();
    return tela;
}

// Places 1 "ALMOX" and 2 "LOJA". P1 reserved by sales order 77 of client
// ALFA (3 at place 1) and by requisition 900 (2 at place 2), P2 by
// requisition 900 only (3 at place 2), P3 with nothing left reserved. The
// database keeps the per-place totals from the reservation items.
class ConsultaReservaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE OR INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'ALMOX', 1) "
            "MATCHING (PK_LOCALESTOQUE)",
            "UPDATE OR INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1) "
            "MATCHING (PK_LOCALESTOQUE)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('P1', 'PARAFUSO', 'PARAF', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('P2', 'PORCA', 'PORCA', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('P3', 'ARRUELA', 'ARR', '1')",
            "INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA, DATAALTERACAO) "
            "VALUES ('P3', 1, 0, '2026-03-04 10:00:00')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (10, 'ALFA', '1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO) "
            "VALUES (77, 1, 10, 'PV77', '2026-03-01')",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (77, 1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) "
            "VALUES (771, 77, 'P1', 'PARAFUSO')",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE, "
            "FK_LOCALESTOQUEORIGEM, EMPROCESSOCOMPRA, EMPROCESSOPRODUCAO) "
            "VALUES (900, 1, 2, 1, '2026-03-01', 'ANA', 1, '0', '0')",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, FK_RMITEMSTATUS, "
            "QUANTATENDIDA) VALUES (9001, 900, 'P1', 'UN', 2, 1, 0)",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, FK_RMITEMSTATUS, "
            "QUANTATENDIDA) VALUES (9002, 900, 'P2', 'UN', 3, 1, 0)",
            "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
            "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (1, 771, 'P1', 1, 3, 0, 'PV')",
            "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
            "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (2, 9001, 'P1', 2, 2, 0, 'RM')",
            "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
            "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (3, 9002, 'P2', 2, 3, 0, 'RM')",
        });
    }

    TKxTestDatabase m_db;
};

TEST_F(ConsultaReservaTest, ListFollowsTheProductRangeAndItsPlace)
{
    struct Caso {
        const char* inicial;
        const char* final_;
        int local;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"", "", 0, {"P1", "P1", "P2"}},
        // One product alone: products and place are both ignored.
        {"P1", "", 2, {"P1", "P1", "P2"}},
        {"", "P1", 1, {"P1", "P1", "P2"}},
        {"P1", "P2", 0, {"P1", "P1", "P2"}},
        {"P1", "P2", 1, {"P1"}},
        {"P1", "P1", 2, {"P1"}},
        {"P2", "P2", 1, {}},
        {"P2", "P3", 0, {"P2"}},
    };
    auto tela = Abre<TFrmConsultaEstoqueReservaNNF>();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.inicial) + ".." + caso.final_ + " @" + std::to_string(caso.local));
        tela->SetParametros(QLatin1String(caso.inicial), QLatin1String(caso.final_), caso.local);
        tela->tsProdutosShow();
        QStringList produtos = Coluna(tela->Reservas(), "Cód. Produto");
        produtos.sort();
        EXPECT_EQ(produtos, caso.esperado);
    }
}

TEST_F(ConsultaReservaTest, DetailsOfTheChosenProductAndThePlaceBox)
{
    auto tela = Abre<TFrmConsultaEstoqueReservaNNF>();
    tela->SetParametros(QStringLiteral("P1"), QStringLiteral("P2"), 1);
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsProdutos) << caixas.Texts().join('|').toStdString();
    ASSERT_EQ(Coluna(tela->Reservas(), "Cód. Produto"), QStringList{"P1"});
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsDetalhes);
    // The orders from every place, the requisitions from the chosen place only.
    EXPECT_EQ(tela->dbgReservas->model()->rowCount(), 1);
    EXPECT_EQ(Coluna(tela->ReservasPedidos(), "NUMERO"), QStringList{"PV77"});
    EXPECT_EQ(Coluna(tela->ReservasPedidos(), "NOME"), QStringList{"ALFA"});
    EXPECT_EQ(tela->dbgVendas->model()->rowCount(), 1);
    EXPECT_EQ(Coluna(tela->ReservasRM(), "PK_RM"), QStringList());

    tela->chkSomenteLocal->click();
    EXPECT_EQ(Coluna(tela->ReservasPedidos(), "NUMERO"), QStringList{"PV77"});
    EXPECT_EQ(Coluna(tela->ReservasRM(), "PK_RM"), QStringList());
    tela->chkSomenteLocal->click();
    EXPECT_EQ(Coluna(tela->ReservasPedidos(), "NUMERO"), QStringList{"PV77"});
    EXPECT_EQ(Coluna(tela->ReservasRM(), "PK_RM"), QStringList{"900"});

    // A product held by requisitions only: no sales orders.
    tela->btnBack->click();
    tela->btnBack->click();
    tela->SetParametros(QStringLiteral("P2"), QStringLiteral("P2"), 0);
    tela->btnNext->click();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsDetalhes);
    EXPECT_EQ(Coluna(tela->ReservasPedidos(), "NUMERO"), QStringList());
    EXPECT_EQ(Coluna(tela->ReservasRM(), "PK_RM"), QStringList{"900"});
    EXPECT_EQ(caixas.Texts(), QStringList());
}

// Place 1 "GERAL <&>": P1 minimum 10 with 4 in stock and 6 on order; P2
// minimum 0 with a negative balance; P3 "<b>RUIM</b>" minimum 5 by the
// company, product's own 0, nothing in stock; P4 minimum 2 with 2 in stock.
class PaginasEstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({
            QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1', KOVAPLATAFORMA = '0'")
                .arg(m_pasta.path()),
            "UPDATE OR INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'GERAL <&>', 1) "
            "MATCHING (PK_LOCALESTOQUE)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, ESTOQUEMIN) VALUES ('P1', 'PARAFUSO', 'PARAF', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, ESTOQUEMIN) VALUES ('P2', 'PORCA', 'PORCA', 0)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, ESTOQUEMIN) VALUES ('P3', 'RUIM', "
            "'<b>RUIM</b>', 0)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, ESTOQUEMIN) VALUES ('P4', 'PINO', 'PINO', 2)",
            "INSERT INTO FATPRODESTQMINEMPRESA (PK_FATPRODESTQMINEMPRESA, FK_PRODUTO, FK_EMPRESA, ESTOQUEMIN) VALUES (1, 'P3', 1, 5)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (1, 'P1', 1, 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (2, 'P2', 1, 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (3, 'P3', 1, 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (4, 'P4', 1, 1)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (1, 'P1', 1, '2026-03-01', 4)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (2, 'P2', 1, '2026-03-01', -5)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (3, 'P4', 1, '2026-03-01', 2)",
        });
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        InstalaPedidoEntradaImpressao(std::make_unique<TPedidoEntradaImpressaoLayout>());
        m_abreAntigo = TAbreArquivoLocal::AbreUrl;
        TAbreArquivoLocal::AbreUrl = [this](const QUrl& url) {
            m_abertos << url;
            return true;
        };
        m_previewAntigo = TFrmVisualizaHtml::MostraPreview;
        TFrmVisualizaHtml::MostraPreview = [this](QTextBrowser* browser, const TRegistro&) {
            m_previews << browser->toPlainText();
        };
    }

    void TearDown() override
    {
        TFrmVisualizaHtml::MostraPreview = m_previewAntigo;
        TAbreArquivoLocal::AbreUrl = m_abreAntigo;
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    static QString Le(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir())
                              .filePath(QStringLiteral("paginas-%1-XXXXXX").arg(QCoreApplication::applicationPid()))};
    int m_empresaAntiga = 0;
    std::function<bool(const QUrl&)> m_abreAntigo;
    std::function<void(QTextBrowser*, const TRegistro&)> m_previewAntigo;
    QList<QUrl> m_abertos;
    QStringList m_previews;
};

TEST_F(PaginasEstoqueTest, SuggestionNeedsAPlaceKeepsProductsBelowTheirMinimumAndGoesOnClose)
{
    auto tela = Abre<TFrmRelatorioSugestaoCompra>();
    EXPECT_EQ(tela->btnImprimir->text(), QStringLiteral("Imprimir"));
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(),
              QStringList{QStringLiteral("Atenção, É necessário informar ao menos um Local de Estoque.")});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);

    tela->SetLocalEstoque(1);
    caixas.Clear();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsRelatorio) << caixas.Texts().join('|').toStdString();
    const QString arquivo = tela->Arquivo();
    EXPECT_EQ(arquivo, QDir(m_pasta.path()).filePath(QStringLiteral("Temp.html")));
    const QString html = Le(arquivo);
    EXPECT_TRUE(html.contains(QStringLiteral("Sugestão de Compra")));
    EXPECT_TRUE(html.contains(QStringLiteral("Local de Estoque: 1 - GERAL &lt;&amp;&gt;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("PARAF")));
    // The company's minimum counts over the product's own 0; markup stays text.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;RUIM&lt;/b&gt;"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>RUIM")));
    // Minimum 0 never suggests, even below zero; a balance at its minimum neither.
    EXPECT_FALSE(html.contains(QStringLiteral("PORCA")));
    EXPECT_FALSE(html.contains(QStringLiteral("PINO")));
    EXPECT_TRUE(tela->Browser->toPlainText().contains(QStringLiteral("PARAF")));

    tela->btnImprimir->click();
    EXPECT_EQ(m_previews.size(), 1);
    EXPECT_TRUE(m_abertos.isEmpty());
    EXPECT_EQ(caixas.Texts(), QStringList());

    ASSERT_TRUE(QFile::exists(arquivo));
    tela->close();
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(PaginasEstoqueTest, PagesGoToTheDesktopsBrowserOnThatPlatform)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET KOVAPLATAFORMA = '1'"});
    auto sugestao = Abre<TFrmRelatorioSugestaoCompra>();
    EXPECT_EQ(sugestao->btnImprimir->text(), QStringLiteral("Carregar no Browser"));
    sugestao->SetLocalEstoque(1);
    TKxScriptedMessageSink caixas;
    sugestao->btnNext->click();
    sugestao->btnImprimir->click();
    EXPECT_EQ(m_abertos, QList<QUrl>{QUrl::fromLocalFile(sugestao->Arquivo())});

    auto saldo = Abre<TFrmRelatorioImplantacaoSaldo>();
    saldo->PastaPrograma = m_pasta.path();
    EXPECT_EQ(saldo->btnImprimir->text(), QStringLiteral("Carregar no Browser"));
    saldo->btnNext->click();
    ASSERT_EQ(saldo->Pages->currentWidget(), saldo->tsRelatorio) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(saldo->Arquivo(), QDir(m_pasta.path()).filePath(QStringLiteral("ImpSaldo.html")));
    saldo->btnImprimir->click();
    EXPECT_EQ(m_abertos.size(), 2);
    EXPECT_EQ(m_abertos.value(1), QUrl::fromLocalFile(saldo->Arquivo()));
    EXPECT_TRUE(m_previews.isEmpty());
    EXPECT_EQ(caixas.Texts(), QStringList());
}

TEST_F(PaginasEstoqueTest, OpeningBalancesOfThePeriodOfEveryCompany)
{
    // Company 2's entry of March is listed too; March 6's adjustment is not an opening balance.
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P9', 'TINTA', 'TINTA')",
        "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPO) "
        "VALUES (1, 1, '2026-03-05', '1')",
        "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPO) "
        "VALUES (2, 2, '2026-03-20', '1')",
        "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPO) "
        "VALUES (3, 1, '2026-03-06', '0')",
        "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPO) "
        "VALUES (4, 1, '2026-04-01', '1')",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
        "FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO) VALUES (11, 1, 'P1', 'UN', 12, 2.5)",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
        "FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO) VALUES (21, 2, 'P9', 'LT', 7, 1)",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
        "FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO) VALUES (31, 3, 'P2', 'UN', 99, 1)",
        "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
        "FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO) VALUES (41, 4, 'P4', 'UN', 5, 1)",
    });
    auto tela = Abre<TFrmRelatorioImplantacaoSaldo>();
    tela->PastaPrograma = m_pasta.path();
    EXPECT_EQ(tela->dtInicial->Data(), tela->dtFinal->Data());
    EXPECT_TRUE(tela->dtInicial->Data().isValid());
    tela->dtInicial->Edit->setText(QStringLiteral("01/03/2026"));
    tela->dtFinal->SetData(QDate(2026, 3, 31));
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsRelatorio) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(tela->dtInicial->Data(), QDate(2026, 3, 1));
    const QString html = Le(tela->Arquivo());
    EXPECT_TRUE(html.contains(QStringLiteral("Relatório de Implantação de Saldo."))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("PARAFUSO")));
    EXPECT_TRUE(html.contains(QStringLiteral("TINTA")));
    EXPECT_FALSE(html.contains(QStringLiteral("PORCA")));
    EXPECT_FALSE(html.contains(QStringLiteral("PINO")));
    tela->btnImprimir->click();
    EXPECT_EQ(m_previews.size(), 1);
    EXPECT_TRUE(m_abertos.isEmpty());
}

TEST(ConsultasEstoqueComprasMenu, LeavesOpenTheirWizards)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    struct Caso {
        const char* acao;
        const char* nome;
        const char* classe;
    };
    const Caso casos[] = {
        {"actConsultaProdReserva", "Consulta Produtos em Reserva", "TFrmConsultaEstoqueReservaNNF"},
        {"actConsultaReserva", "Consulta Produtos reservados", "TFrmConsultaEstoqueReservaNNF"},
        {"actRelSugestaoCompra", "Sugestão de Compra", "TFrmRelatorioSugestaoCompra"},
        {"actRelImplantacaoSaldo", "Relatório de Implantacao de Saldo", "TFrmRelatorioImplantacaoSaldo"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.acao);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.acao, QStringLiteral("actCompras"), QString::fromUtf8(caso.nome),
                                               mensagens, janela));
        EXPECT_STREQ(janela->metaObject()->className(), caso.classe);
        EXPECT_EQ(mensagens.Texts(), QStringList());
        menu.FechaTelas();
    }
}

} // namespace
