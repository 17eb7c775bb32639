// The incoming-note report on screen, offscreen: the state boxes, the pages
// each kind shows, the filter checks as messages, the result and its
// printing, the printed report read back from its PDF, and the menu leaf.
#include "frmrelatoriorecebimentofiscal.h"
#include "relatoriorecebimentofiscalimpressao.h"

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
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1: note "000010" (ALFA, received, entered 02/03, items P1 2 x 50
// with ICMS 18% and IPI 10%, and P2 1 x 10), note "000020" (BETA, open,
// entered 05/03, item P1 1 x 20). Company 2: note "000030".
class FrmRelatorioRecebimentoFiscalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'BETA', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TOTALGERAL) "
            "VALUES (1, 1, 100, '000010', 120)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TOTALGERAL) "
            "VALUES (2, 1, 200, '000020', 20)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TOTALGERAL) "
            "VALUES (3, 2, 100, '000030', 9)",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (1, '2026-03-01')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (2, '2026-03-04')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (3, '2026-03-04')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (1, 4, '2026-03-02')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (2, 1, '2026-03-05')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (3, 4, '2026-03-05')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO, ALIQICMS, ALIQIPI) VALUES (11, 1, 'P1', 'PARAFUSO', 2, 50, 18, 10)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO) VALUES (12, 1, 'P2', 'PORCA', 1, 10)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO) VALUES (21, 2, 'P1', 'PARAFUSO', 1, 20)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
            "VLRUNITARIO) VALUES (31, 3, 'P1', 'PARAFUSO', 1, 9)",
        });
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        m_visualizaAntigo = TFrmRelatorioRecebimentoFiscal::Visualiza;
        TFrmRelatorioRecebimentoFiscal::Visualiza = [this](const TRelatorioDocumento& documento, const QString& titulo) {
            m_folhas = documento.FolhaCount();
            m_titulo = titulo;
        };
    }

    void TearDown() override
    {
        TFrmRelatorioRecebimentoFiscal::Visualiza = m_visualizaAntigo;
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    std::unique_ptr<TFrmRelatorioRecebimentoFiscal> Abre()
    {
        auto tela = std::make_unique<TFrmRelatorioRecebimentoFiscal>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->show();
        return tela;
    }

    // Ticks the boxes and goes to the filters page.
    void AteFiltros(TFrmRelatorioRecebimentoFiscal* tela, bool sintetico)
    {
        tela->chkTodas->setChecked(true);
        if (sintetico)
            tela->rbSintetico->setChecked(true);
        tela->btnNext->click();
        tela->btnNext->click();
        ASSERT_EQ(tela->Pages->currentWidget(), tela->tsFiltros);
    }

    static QString TextoPdf(const TRelatorioRecebimentoFiscalImpressao& relatorio, const QString& nome)
    {
        // Each test process writes its own file: shards share the work folder.
        const QString path = QDir(TKxTestDatabase::WorkDir())
                                 .filePath(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                                           nome + QStringLiteral(".pdf"));
        QFile::remove(path);
        relatorio.GeraPDF(path);
        return Poppler(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                        QStringLiteral("-")})
            .simplified();
    }

    TKxTestDatabase m_db;
    int m_empresaAntiga = 0;
    std::function<void(const TRelatorioDocumento&, const QString&)> m_visualizaAntigo;
    int m_folhas = -1;
    QString m_titulo;
};

TEST_F(FrmRelatorioRecebimentoFiscalTest, StateBoxesAreRequiredAndAllNotesLocksTheOthers)
{
    auto tela = Abre();
    EXPECT_TRUE(tela->rbAnalitico->isChecked());
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Selecione ao menos uma opção de demonstração.")});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsOpcoes);

    tela->chkRecebidas->setChecked(true);
    tela->chkTodas->setChecked(true);
    EXPECT_FALSE(tela->chkRecebidas->isChecked());
    EXPECT_FALSE(tela->chkRecebidas->isEnabled());
    tela->chkTodas->setChecked(false);
    EXPECT_TRUE(tela->chkAberto->isEnabled());
}

TEST_F(FrmRelatorioRecebimentoFiscalTest, SyntheticKindHidesProductsAndNoteListFollowsTheStates)
{
    auto tela = Abre();
    tela->chkAberto->setChecked(true);
    tela->rbSintetico->setChecked(true);
    tela->btnNext->click();
    EXPECT_FALSE(tela->rbProduto->isVisible());
    EXPECT_TRUE(tela->rbData->isChecked());
    tela->rbNota->setChecked(true);
    tela->btnNext->click();
    EXPECT_FALSE(tela->fk_produtoInicial->isVisible());
    ASSERT_EQ(tela->edtNotaInicial->count(), 1);
    EXPECT_EQ(tela->edtNotaInicial->itemText(0), QStringLiteral("000020"));
    // Back to the groupings: the entry date is chosen again.
    tela->btnBack->click();
    EXPECT_TRUE(tela->rbData->isChecked());
}

TEST_F(FrmRelatorioRecebimentoFiscalTest, FilterChecksShowTheirMessagesAndStay)
{
    auto tela = Abre();
    ASSERT_NO_FATAL_FAILURE(AteFiltros(tela.get(), false));
    struct Caso {
        const char* NotaIni;
        const char* NotaFim;
        const char* DataIni;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"", "", "", "Selecione ao menos um filtro."},
        {"10", "9", "", "Nota Fiscal Inicial não pode ser maior que Nota Fiscal Final."},
        {"1 OR 1=1", "9", "", "Nota Fiscal Inicial deve ser um número."},
        {"", "", "31/02/2026", "Data Inicial inválida."},
        {"", "", "01/03/2026", "Data Final não pode estar em branco."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Mensagem);
        tela->edtNotaInicial->setEditText(QString::fromUtf8(caso.NotaIni));
        tela->edtNotaFinal->setEditText(QString::fromUtf8(caso.NotaFim));
        tela->edtDataInicial->setText(QString::fromUtf8(caso.DataIni));
        tela->edtDataFinal->clear();
        TKxScriptedMessageSink caixas;
        tela->btnNext->click();
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8(caso.Mensagem)});
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tsFiltros);
    }
}

TEST_F(FrmRelatorioRecebimentoFiscalTest, ResultOfTheCompanyIsShownAndPrinted)
{
    auto tela = Abre();
    ASSERT_NO_FATAL_FAILURE(AteFiltros(tela.get(), false));
    tela->edtDataInicial->setText(QStringLiteral("01/03/2026"));
    tela->edtDataFinal->setText(QStringLiteral("05/03/2026"));
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsDados) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(tela->Dados()->RecordCount(), 3);
    EXPECT_EQ(tela->dbgDados->model()->rowCount(), 3);
    EXPECT_TRUE(tela->btnImprimir->isEnabled());
    tela->btnImprimir->click();
    EXPECT_EQ(m_folhas, 1);
    EXPECT_EQ(m_titulo, QStringLiteral("Relatório de Notas de Entrada"));

    // A range with no note leaves nothing to print.
    tela->btnBack->click();
    tela->edtDataInicial->setText(QStringLiteral("01/01/2020"));
    tela->edtDataFinal->setText(QStringLiteral("02/01/2020"));
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsDados);
    EXPECT_TRUE(tela->Dados()->IsEmpty());
    EXPECT_FALSE(tela->btnImprimir->isEnabled());
}

TEST_F(FrmRelatorioRecebimentoFiscalTest, PrintedReportHasGroupsTotalsAndHeaderTexts)
{
    TFiltroRecebimentoFiscal filtro;
    filtro.Status = {1, 2, 4, 6, 7, 8, 9, 10, 11};
    filtro.Ordem = QStringLiteral("fornecedor");
    std::unique_ptr<TKxDataSet> dados =
        TRelatorioRecebimentoFiscalFacade::SQLRelatorio(QStringLiteral("analitico"), 1, filtro).CriaQuery();
    TRelatorioRecebimentoFiscalHandle::AbreRelatorio(dados.get());
    TRelatorioRecebimentoFiscalHandle::OrdenaAnalitico(dados.get(), filtro.Ordem);
    TRelatorioRecebimentoFiscalImpressao analitico(true, filtro.Ordem);
    ASSERT_TRUE(analitico.Conecta(dados.get()));
    analitico.Prepara(QStringLiteral("- contendo todas as notas "),
                      TRelatorioRecebimentoFiscalImpressao::TextoDatasNotas(QDate(2026, 3, 1), QDate(2026, 3, 5),
                                                                            QString(), QString()),
                      TRelatorioRecebimentoFiscalImpressao::TextoFornecedoresProdutos(
                          QString(), QString(), QStringLiteral("P1"), QStringLiteral("P2")));
    const QString texto = TextoPdf(analitico, QStringLiteral("recebimento-analitico"));
    for (const char* esperado :
         {"Relatório de Notas de Entrada Por Fornecedor", "Analítico - contendo todas as notas",
          "Data de 01/03/2026 até 05/03/2026", "Produtos de P1 até P2", "Fornecedor: ALFA", "Fornecedor: BETA",
          // ALFA: 2 + 1 units, 110 + 10; BETA: 1 unit, 20; in all 4 units, 140.
          "Total do Grupo: 3,000 120,000", "Total do Grupo: 1,000 20,000", "Total Geral: 4,000 140,000"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Fornecedores de"))) << texto.toStdString();
    // The standard strip: user, page of pages, company and the program's version.
    for (const char* esperado : {"Usuário: ", "Página: 1/1", "Kova ERP v."})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    filtro.Ordem = QStringLiteral("nota");
    std::unique_ptr<TKxDataSet> notas =
        TRelatorioRecebimentoFiscalFacade::SQLRelatorio(QStringLiteral("sintetico"), 1, filtro).CriaQuery();
    TRelatorioRecebimentoFiscalHandle::AbreRelatorio(notas.get());
    TRelatorioRecebimentoFiscalHandle::OrdenaSintetico(notas.get(), filtro.Ordem);
    TRelatorioRecebimentoFiscalImpressao sintetico(false, filtro.Ordem);
    ASSERT_TRUE(sintetico.Conecta(notas.get()));
    sintetico.Prepara(QStringLiteral("- contendo somente notas recebidas "),
                      TRelatorioRecebimentoFiscalImpressao::TextoDatasNotas(QDate(), QDate(), QStringLiteral("000010"),
                                                                            QStringLiteral("000020")),
                      TRelatorioRecebimentoFiscalImpressao::TextoFornecedoresProdutos(
                          QStringLiteral("100"), QStringLiteral("200"), QString(), QString()));
    const QString resumo = TextoPdf(sintetico, QStringLiteral("recebimento-sintetico"));
    for (const char* esperado :
         {"Relatório de Notas de Entrada Por Nota", "Sintético - contendo somente notas recebidas",
          "Nota Fiscal de 000010 até 000020", "Fornecedores de 100 até 200", "Nota Fiscal: 000010",
          "Nota Fiscal: 000020", "Total Geral: 0,000 0,000 0,000 140,000"})
        EXPECT_TRUE(resumo.contains(QString::fromUtf8(esperado))) << esperado << "\n" << resumo.toStdString();
}

TEST_F(FrmRelatorioRecebimentoFiscalTest, HeaderRangesTexts)
{
    using R = TRelatorioRecebimentoFiscalImpressao;
    EXPECT_EQ(R::TextoDatasNotas(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("1"), QStringLiteral("9")),
              QStringLiteral("Data de 01/03/2026 até 02/03/2026     Nota Fiscal de 1 até 9"));
    EXPECT_EQ(R::TextoDatasNotas(QDate(), QDate(), QString(), QString()), QString());
    EXPECT_EQ(R::TextoFornecedoresProdutos(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A"),
                                           QStringLiteral("B")),
              QStringLiteral("Fornecedores de 1 até 2     Produtos de A até B"));
    EXPECT_EQ(R::TextoFornecedoresProdutos(QStringLiteral("0"), QStringLiteral("0"), QString(), QString()), QString());
}

TEST(FrmRelatorioRecebimentoFiscalMenu, LeafOpensTheWizard)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(menu.AbreFolha("actRelatoriosRecebimentoFiscal", QStringLiteral("actCompras"),
                                           QStringLiteral("Relatorios de Notas de Entrada"), mensagens, janela));
    EXPECT_STREQ(janela->metaObject()->className(), "TFrmRelatorioRecebimentoFiscal");
    EXPECT_EQ(mensagens.Texts(), QStringList());
    menu.FechaTelas();
}

} // namespace
