// The report preview: sheets shown one at a time, printing through a printer
// with each sheet's own paper, and the screen put in the registry.
#include "frmvisualizarelatorio.h"
#include "printingscreens.h"
#include "relatorio.h"
#include "screenregistry.h"

#include "poppler.h"
#include "testdatabase.h"

#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Two sheets: a portrait one and a landscape one, each with its text.
TRelatorioDocumento DocumentoDeDuasFolhas()
{
    TRelatorio relatorio(QStringLiteral("Teste"));
    relatorio.Titulo = QStringLiteral("Relatório de teste");
    relatorio.AdicionaPagina(QStringLiteral("Um"))
        ->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 10)
        ->Texto(QStringLiteral("T1"), QRectF(0, 0, 100, 5), QStringLiteral("FOLHA RETRATO"));
    TRelatorioPagina* dois = relatorio.AdicionaPagina(QStringLiteral("Dois"));
    dois->Orientacao = QPageLayout::Landscape;
    dois->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 10)
        ->Texto(QStringLiteral("T2"), QRectF(0, 0, 100, 5), QStringLiteral("FOLHA PAISAGEM"));
    return relatorio.Gera();
}

TEST(FrmVisualizaRelatorioTest, NavegaEntreFolhas)
{
    TFrmVisualizaRelatorio tela;
    auto* anterior = tela.findChild<QPushButton*>(QStringLiteral("btnAnterior"));
    auto* proxima = tela.findChild<QPushButton*>(QStringLiteral("btnProxima"));
    auto* imprimir = tela.findChild<QPushButton*>(QStringLiteral("btnImprimir"));
    EXPECT_FALSE(imprimir->isEnabled());

    tela.SetDocumento(DocumentoDeDuasFolhas());
    EXPECT_TRUE(imprimir->isEnabled());
    EXPECT_FALSE(anterior->isEnabled());
    EXPECT_TRUE(proxima->isEnabled());
    proxima->click();
    EXPECT_EQ(tela.FolhaAtual(), 1);
    EXPECT_FALSE(proxima->isEnabled());
    EXPECT_TRUE(anterior->isEnabled());
    bool achouPosicao = false;
    for (const QLabel* label : tela.findChildren<QLabel*>())
        achouPosicao |= label->text() == QStringLiteral("Página 2 de 2");
    EXPECT_TRUE(achouPosicao);
    tela.MostraFolha(5);
    EXPECT_EQ(tela.FolhaAtual(), 1);
}

TEST(FrmVisualizaRelatorioTest, ImprimeCadaFolhaNoSeuPapel)
{
    TFrmVisualizaRelatorio tela;
    tela.SetDocumento(DocumentoDeDuasFolhas());
    const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/visualiza");
    QDir().mkpath(pasta);
    const QString arquivo = pasta + QStringLiteral("/impressora.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(arquivo);
    tela.Imprime(&printer);

    const QString texto = Poppler(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    EXPECT_LT(texto.indexOf(QStringLiteral("FOLHA RETRATO")), texto.indexOf(QStringLiteral("FOLHA PAISAGEM")));
    EXPECT_GE(texto.indexOf(QStringLiteral("FOLHA RETRATO")), 0);
    const QString info = Poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                            QStringLiteral("2"), arquivo});
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  595 x 842"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  842 x 595"))) << info.toStdString();
}

TEST(FrmVisualizaRelatorioTest, RegistradaComSaidaDeImpressao)
{
    RegisterPrintingScreens();
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmVisualizaRelatorio")));
    EXPECT_TRUE(static_cast<bool>(TRelatorio::ImprimeHook));
}

} // namespace
