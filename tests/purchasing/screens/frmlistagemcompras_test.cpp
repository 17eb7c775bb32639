// The purchase listing on screen, offscreen: the state boxes, the checks as
// messages, the grid of each grouping, the five printouts read back from
// their PDF (titles, group headers, totals, the excess mark and the standard
// strip), and the menu leaves of the listing and the purchasing map.
#include "frmlistagemcompras.h"
#include "listagemcomprasimpressao.h"
#include "lookupform.h"
#include "lookupfrm.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "menutestes.h"
#include "poppler.h"
#include "purchasingscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1: order "9" (ALFA, 01/03/2026, pending) with P1 (group FERRAGENS)
// 10 at 2,00 (4 received) and P3 (no group) 3 at 5,00 (5 received, excess);
// order "10" (BETA, 05/03/2026, served) P2 (group TINTAS) 8 at 3,00.
class FrmListagemComprasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'BETA', '1')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (9, 'FERRAGENS')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (10, 'TINTAS')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_GRUPOPROD) VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 9)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_GRUPOPROD) VALUES ('P2', 'TINTA', 'TINTA', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P3', 'ARRUELA', 'ARRUELA')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO, TOTALGERAL) "
            "VALUES (1, 1, 100, '9', '2026-03-01', 35)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO, TOTALGERAL) "
            "VALUES (2, 1, 200, '10', '2026-03-05', 24)",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (1, 2)",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (2, 4)",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (1)",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, DESCRICAO, VLRUNITARIO) "
            "VALUES (11, 1, 1, 'P1', 'PARAFUSO', 2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, DESCRICAO, VLRUNITARIO) "
            "VALUES (12, 1, 2, 'P3', 'ARRUELA', 5)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, DESCRICAO, VLRUNITARIO) "
            "VALUES (21, 2, 1, 'P2', 'TINTA', 3)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA, EXCEDENTE) VALUES (1, 11, 10, 4, '2026-03-10', '0')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA, EXCEDENTE) VALUES (2, 12, 3, 5, '2026-03-31', '1')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
            "QUANTENTREGUE, DATAPREVENTREGA, FINALIZADO) VALUES (3, 21, 8, 8, '2026-03-15', '1')",
        });
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        m_visualizaAntigo = TFrmListagemCompras::Visualiza;
        TFrmListagemCompras::Visualiza = [this](const TRelatorioDocumento& documento, const QString& titulo) {
            m_folhas = documento.FolhaCount();
            m_titulo = titulo;
        };
    }

    void TearDown() override
    {
        TFrmListagemCompras::Visualiza = m_visualizaAntigo;
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    std::unique_ptr<TFrmListagemCompras> Abre()
    {
        auto tela = std::make_unique<TFrmListagemCompras>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->show();
        return tela;
    }

    // All orders, the grouping's button, then the filters page.
    static void AteFiltros(TFrmListagemCompras* tela, QRadioButton* TFrmListagemCompras::*agrupamento)
    {
        tela->chkTodos->setChecked(true);
        tela->btnNext->click();
        ASSERT_EQ(tela->Pages->currentWidget(), tela->tsAgrupamento);
        (tela->*agrupamento)->setChecked(true);
        tela->btnNext->click();
        ASSERT_EQ(tela->Pages->currentWidget(), tela->tsFiltros);
    }

    static QString TextoPdf(const TListagemComprasImpressao& relatorio, const QString& nome)
    {
        // Each test process writes its own file: shards share the work folder.
        const QString path = QDir(TKxTestDatabase::WorkDir())
                                 .filePath(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                                           nome + QStringLiteral(".pdf"));
        QFile::remove(path);
        relatorio.GeraPDF(path);
        return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                     QStringLiteral("UTF-8"), path, QStringLiteral("-")})
            .simplified();
    }

    TKxTestDatabase m_db;
    int m_empresaAntiga = 0;
    std::function<void(const TRelatorioDocumento&, const QString&)> m_visualizaAntigo;
    int m_folhas = -1;
    QString m_titulo;
};

TEST_F(FrmListagemComprasTest, StateBoxesAndTheirChecks)
{
    auto tela = Abre();
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Selecione ao menos uma opção.")});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsOpcoes);

    // Both partial boxes are all the orders; "all" clears and locks them.
    tela->chkPendentes->setChecked(true);
    tela->chkFinalizados->setChecked(true);
    EXPECT_TRUE(tela->chkTodos->isChecked());
    EXPECT_FALSE(tela->chkPendentes->isChecked() || tela->chkPendentes->isEnabled());
    EXPECT_EQ(tela->Estado(), QStringLiteral("todos"));
    tela->chkTodos->setChecked(false);
    EXPECT_TRUE(tela->chkPendentes->isEnabled() && tela->chkFinalizados->isEnabled());

    // Served orders only: no delivery dates on the filters page.
    tela->chkFinalizados->setChecked(true);
    tela->btnNext->click();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsFiltros);
    EXPECT_FALSE(tela->pnlEntrega->isVisible());
    caixas.Clear();
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Selecione ao menos um filtro")});

    tela->edtPedidoInicial->setText(QStringLiteral("9'"));
    tela->edtPedidoFinal->setText(QStringLiteral("10"));
    caixas.Clear();
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Pedido Inicial deve ser um número inteiro")});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsFiltros);

    tela->edtPedidoInicial->setText(QStringLiteral("9"));
    tela->edtDataInicial->setText(QStringLiteral("31/02/2026"));
    caixas.Clear();
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Data Inicial inválida.")});

    // Orders 9 to 10 compared as whole numbers: the served one is listed.
    tela->edtDataInicial->clear();
    caixas.Clear();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsDados) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(tela->Dados()->RecordCount(), 1);
    EXPECT_EQ(tela->Dados()->FieldByName(QStringLiteral("NUMERO"))->AsString(), QStringLiteral("10"));
}

// The order-number search offers the numbers of the state chosen and puts
// the one picked into its edit.
TEST_F(FrmListagemComprasTest, OrderNumberSearchOfTheState)
{
    auto tela = Abre();
    tela->chkPendentes->setChecked(true);
    tela->btnNext->click();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsFiltros);
    QStringList oferecidos;
    TLookUpForm::ModalRunner = [&oferecidos](TLookUpFrm* form) {
        form->FormShow();
        form->Search();
        TKxField* numero = form->Query->FieldByName(QStringLiteral("Número"));
        for (form->Query->First(); !form->Query->Eof(); form->Query->Next())
            oferecidos << numero->AsString();
        form->Query->First();
        form->RetornaValor();
        return int(QDialog::Accepted);
    };
    TKxScriptedMessageSink caixas;
    tela->lkPedidoFinal->Execute();
    TLookUpForm::ModalRunner = nullptr;
    EXPECT_EQ(oferecidos, QStringList{QStringLiteral("9")}) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(tela->edtPedidoFinal->text(), QStringLiteral("9"));
}

TEST_F(FrmListagemComprasTest, GridByProductAndItsPrintout)
{
    auto tela = Abre();
    ASSERT_NO_FATAL_FAILURE(AteFiltros(tela.get(), &TFrmListagemCompras::rbProduto));
    EXPECT_TRUE(tela->pnlEntrega->isVisible());
    tela->SetFornecedores(100, 200);
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsDados) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(tela->Dados()->RecordCount(), 3);
    EXPECT_EQ(tela->dbgDados->model()->rowCount(), 3);
    EXPECT_EQ(tela->dbgDados->Columns().at(0).FieldName, QStringLiteral("PK_PRODUTO"));
    EXPECT_EQ(tela->dbgDados->Columns().at(0).Title, QStringLiteral("Cód. Produto"));
    EXPECT_TRUE(tela->btnImprimir->isEnabled());
    tela->btnImprimir->click();
    EXPECT_EQ(m_folhas, 1);
    EXPECT_EQ(m_titulo, QStringLiteral("Listagem de Pedidos de Compras por Produto"));
}

TEST_F(FrmListagemComprasTest, EmptyResultCannotBePrinted)
{
    auto tela = Abre();
    ASSERT_NO_FATAL_FAILURE(AteFiltros(tela.get(), &TFrmListagemCompras::rbData));
    tela->SetProdutos(QStringLiteral("Z1"), QStringLiteral("Z9"));
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsDados);
    EXPECT_FALSE(tela->btnImprimir->isEnabled());
    EXPECT_FALSE(tela->ImprimirClick());
    EXPECT_EQ(m_folhas, -1);
}

// Each grouping's layout: title, group headers, totals, the excess mark and
// its legend, the four header texts and the standard strip.
TEST_F(FrmListagemComprasTest, FivePrintoutsReadBack)
{
    const struct {
        const char* Agrupamento;
        QStringList Esperados;
    } casos[] = {
        {"data",
         {"Listagem de Pedidos de Compras por Data", "Data do Documento: 01/03/2026", "Nº Pedido",
          "Total por Data 35,000", "Total por Data 24,000", "Total Geral 59,000"}},
        {"pedido",
         {"Listagem de Pedidos de Compras por Pedido", "Número do Pedido: 9", "Fornecedor: ALFA",
          "Data do Documento: 05/03/2026", "Total por Pedido 35,000", "Total Geral 59,000"}},
        {"fornecedor", {"Listagem de Pedidos de Compras por Fornecedor", "Fornecedor: BETA", "Nº Ped.", "24,000"}},
        {"produto",
         {"Listagem de Pedidos de Compras por Produto", "Produto: P1 PARAFUSO", "Preço Unitário",
          "Total por Produto 3,000 5,000 -2,000 15,000", "Total Geral 21,000 17,000 4,000 59,000"}},
        {"grupo",
         {"Listagem de Pedidos de Compras por Grupo", "Grupo de Produto: TINTAS", "Produto: P2 TINTA",
          "Total por Grupo 8,000 8,000", "Total Geral 21,000 17,000"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Agrupamento);
        TFiltroListagemCompras filtro;
        filtro.Agrupamento = QLatin1String(caso.Agrupamento);
        filtro.PedidoInicial = 1;
        filtro.PedidoFinal = 99;
        std::unique_ptr<TKxDataSet> dados = TListagemComprasFacade::SqlListagem(1, filtro).CriaQuery();
        TListagemComprasHandle::AbreListagem(dados.get());
        TListagemComprasHandle::OrdenaListagem(dados.get(), filtro.Agrupamento);
        TListagemComprasImpressao impressao(filtro.Agrupamento);
        ASSERT_TRUE(impressao.Conecta(dados.get()));
        impressao.Prepara(QStringLiteral("todos"), QStringLiteral(" "),
                          TListagemComprasImpressao::TextoFornecedoresPeriodo(QStringLiteral("100"), QStringLiteral("200"),
                                                                              QDate(2026, 3, 1), QDate(2026, 3, 31)),
                          TListagemComprasImpressao::TextoPedidosEntrega(QStringLiteral("1"), QStringLiteral("99"), {}, {}));
        const QString texto = TextoPdf(impressao, QLatin1String("listagem-") + QLatin1String(caso.Agrupamento));
        QStringList esperados = caso.Esperados;
        esperados << QStringLiteral("e pendentes")  // "fi" comes back as a ligature
                  << QStringLiteral("Fornecedores de 100 até 200 Período de 01/03/2026 até 31/03/2026")
                  << QStringLiteral("Pedidos de 1 até 99") << QStringLiteral("* Excedentes")
                  << QStringLiteral("Usuário: ") << QStringLiteral("Página: 1/1") << QStringLiteral("Kova ERP v.");
        for (const QString& esperado : esperados)
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
        // The line received in excess, and only it, ends with the mark.
        EXPECT_EQ(texto.count(QStringLiteral("* ")) - texto.count(QStringLiteral("* Excedentes")), 1)
            << texto.toStdString();
    }
}

// A logo file that is missing or is no picture never stops the printout;
// a real one is drawn on the header.
TEST_F(FrmListagemComprasTest, CompanyLogoOnTheHeader)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString png = pasta.filePath(QStringLiteral("logo.png"));
    QImage figura(8, 8, QImage::Format_RGB32);
    figura.fill(Qt::red);
    ASSERT_TRUE(figura.save(png));
    const QString texto = pasta.filePath(QStringLiteral("logo.bmp"));
    QFile arquivo(texto);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("não é uma figura");
    arquivo.close();
    const struct {
        QString Logo;
        bool Desenhado;
    } casos[] = {{pasta.filePath(QStringLiteral("sumiu.png")), false}, {texto, false}, {png, true}};
    TFiltroListagemCompras filtro;
    filtro.PedidoInicial = 1;
    filtro.PedidoFinal = 99;
    std::unique_ptr<TKxDataSet> dados = TListagemComprasFacade::SqlListagem(1, filtro).CriaQuery();
    TListagemComprasHandle::AbreListagem(dados.get());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Logo.toStdString());
        m_db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET logotipo = '%1' WHERE PK_EMPRESAS = 1").arg(caso.Logo)});
        TListagemComprasImpressao impressao(QStringLiteral("data"));
        ASSERT_TRUE(impressao.Conecta(dados.get()));
        ASSERT_NO_THROW(impressao.Prepara(QStringLiteral("todos"), QStringLiteral(" "), QStringLiteral(" "),
                                          QStringLiteral(" ")));
        const TRelatorioDocumento documento = impressao.Gera();
        ASSERT_EQ(documento.FolhaCount(), 1);
        const auto& itens = documento.Folhas.at(0).Itens;
        const bool desenhado = std::any_of(itens.begin(), itens.end(), [](const TRelatorioItem& item) {
            return item.Nome == QLatin1String("LogoEmpresa") && item.Tipo == TRelatorioItem::ItemFigura;
        });
        EXPECT_EQ(desenhado, caso.Desenhado);
    }
}

TEST_F(FrmListagemComprasTest, HeaderTexts)
{
    using L = TListagemComprasImpressao;
    const QDate d1(2026, 3, 1);
    const QDate d2(2026, 3, 9);
    EXPECT_EQ(L::TextoProdutos(QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("9"), QStringLiteral("10")),
              QStringLiteral("Produtos de P1 até P2"));
    EXPECT_EQ(L::TextoProdutos({}, {}, QStringLiteral("9"), QStringLiteral("10")),
              QStringLiteral("Grupos de Produto de 9 até 10"));
    EXPECT_EQ(L::TextoProdutos({}, {}, QStringLiteral("0"), {}), QStringLiteral(" "));
    EXPECT_EQ(L::TextoFornecedoresPeriodo({}, {}, d1, d2), QStringLiteral("Período de 01/03/2026 até 09/03/2026"));
    EXPECT_EQ(L::TextoFornecedoresPeriodo(QStringLiteral("0"), {}, {}, {}), QStringLiteral(" "));
    EXPECT_EQ(L::TextoPedidosEntrega(QStringLiteral("9"), QStringLiteral("10"), d1, d2),
              QStringLiteral("Pedidos de 9 até 10     Prog. de entrega de 01/03/2026 até 09/03/2026"));
    EXPECT_EQ(L::TextoPedidosEntrega({}, {}, d1, d2), QStringLiteral("Prog. de entrega de 01/03/2026 até 09/03/2026"));
    EXPECT_EQ(L::TextoEstado(QStringLiteral("pendentes")), QStringLiteral(" somente produtos pendentes "));
    EXPECT_EQ(L::TextoEstado(QStringLiteral("finalizados")), QStringLiteral(" somente produtos finalizados "));
}

TEST(FrmListagemComprasMenu, LeavesOpenTheWizards)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    const struct {
        const char* Apelido;
        const char* Nome;
        const char* Classe;
    } folhas[] = {{"actListagemCompras", "Listagem de Compras", "TFrmListagemCompras"},
                  {"actMapaCompras", "Mapa de Compras", "TFrmMapaComprasNNF"}};
    for (const auto& folha : folhas) {
        SCOPED_TRACE(folha.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(folha.Apelido, QStringLiteral("actCompras"),
                                               QString::fromUtf8(folha.Nome), mensagens, janela));
        EXPECT_STREQ(janela->metaObject()->className(), folha.Classe);
        EXPECT_EQ(mensagens.Texts(), QStringList());
        menu.FechaTelas();
    }
}

} // namespace
