// The open purchase-order portfolio on screen, offscreen: the supplier box,
// the checks as messages, the balances shown, the printed report read back
// from its PDF, and the menu leaf.
#include "frmcarteirapedidosanalitico.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "menutestes.h"
#include "poppler.h"
#include "purchasingscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1: order "PC1" (ALFA, open) with P1 lines of 10 (4 received) and 3
// (5 received, excess) and a P2 line of 8 (none received); company 2 has
// order "PC9" for P1.
class FrmCarteiraPedidosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO) VALUES (1, 1, 100, 'PC1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO) VALUES (9, 2, 100, 'PC9')",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (1, 2)",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (9, 2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (11, 1, 'P1', 'PARAFUSO')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (12, 1, 'P2', 'PORCA')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (91, 9, 'P1', 'PARAFUSO')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA) VALUES (1, 11, 10, 4, '2026-03-10')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA) VALUES (2, 11, 3, 5, '2026-03-20')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA) VALUES (3, 12, 8, 0, '2026-03-15')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA) VALUES (9, 91, 1, 0, '2026-03-15')",
        });
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        m_visualizaAntigo = TFrmCarteiraPedidosAnalitico::Visualiza;
        TFrmCarteiraPedidosAnalitico::Visualiza = [this](const TRelatorioDocumento& documento, const QString&) {
            m_folhas = documento.FolhaCount();
        };
    }

    void TearDown() override
    {
        TFrmCarteiraPedidosAnalitico::Visualiza = m_visualizaAntigo;
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    std::unique_ptr<TFrmCarteiraPedidosAnalitico> Abre()
    {
        auto tela = std::make_unique<TFrmCarteiraPedidosAnalitico>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->show();
        return tela;
    }

    TKxTestDatabase m_db;
    int m_empresaAntiga = 0;
    std::function<void(const TRelatorioDocumento&, const QString&)> m_visualizaAntigo;
    int m_folhas = -1;
};

TEST_F(FrmCarteiraPedidosTest, ChecksStopOnTheOptionsPage)
{
    auto tela = Abre();
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(),
              QStringList{QStringLiteral("Clique em \"Todos os Fornecedores\" ou escolha um fornecedor para a consulta")});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsOpcoes);

    tela->chkTodosFornecedores->setChecked(true);
    EXPECT_FALSE(tela->pk_clifor->isEnabled());
    caixas.Clear();
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Selecione o escopo de produtos e/ou de Datas")});

    tela->SetProdutos(QStringLiteral("P1"), QStringLiteral("P2"));
    tela->edtDataInicial->setText(QStringLiteral("32/03/2026"));
    caixas.Clear();
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Data Inicial inválida.")});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsOpcoes);
}

TEST_F(FrmCarteiraPedidosTest, BalancesShownAndPrintedPerProduct)
{
    auto tela = Abre();
    tela->SetFornecedor(100);
    tela->SetProdutos(QStringLiteral("P1"), QStringLiteral("P2"));
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsCarteira) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(tela->Dados()->RecordCount(), 3);
    EXPECT_EQ(tela->dbgCarteira->model()->rowCount(), 3);
    tela->btnImprimir->click();
    EXPECT_EQ(m_folhas, 1);

    TCarteiraPedidosImpressao impressao;
    ASSERT_TRUE(impressao.Conecta(tela->Dados()));
    impressao.Prepara(QStringLiteral(" "), QStringLiteral("Produtos: de P1 até P2"), QStringLiteral(" "));
    // Each test process writes its own file: shards share the work folder.
    const QString path = QDir(TKxTestDatabase::WorkDir())
                             .filePath(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                                       QStringLiteral("carteira.pdf"));
    QFile::remove(path);
    impressao.GeraPDF(path);
    const QString texto = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                                 QStringLiteral("UTF-8"), path, QStringLiteral("-")})
                              .simplified();
    for (const char* esperado :
         {"Carteira de Pedidos Analítico", "Produtos: de P1 até P2", "Cód. Produto: P1 Descrição: PARAFUSO",
          "Cód. Produto: P2 Descrição: PORCA", "-2,000", "Sub Totais: 13,000 9,000 4,000",
          "Sub Totais: 8,000 0,000 8,000", "Total Geral: 21,000 9,000 12,000",
          // The standard strip: user, page of pages and the program's version.
          "Usuário: ", "Página: 1/1", "Kova ERP v."})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST(FrmCarteiraPedidosMenu, LeafOpensTheWizard)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(menu.AbreFolha("actCarteiraPedidosAnalitico", QStringLiteral("actCompras"),
                                           QStringLiteral("Carteira de Pedidos Analítico"), mensagens, janela));
    EXPECT_STREQ(janela->metaObject()->className(), "TFrmCarteiraPedidosAnalitico");
    EXPECT_EQ(mensagens.Texts(), QStringList());
    menu.FechaTelas();
}

} // namespace
