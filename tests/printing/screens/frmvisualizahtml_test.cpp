// The listing viewer: the page printed with "Página n de N" over every page
// and the kept header and footer restored afterwards, or handed whole to the
// desktop's browser when the installation says so.
#include "frmvisualizahtml.h"

#include "config.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

class FrmVisualizaHtmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFrmVisualizaHtml::ArquivoConfiguracao() = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("impressao.ini"));
        QFile::remove(TFrmVisualizaHtml::ArquivoConfiguracao());
        m_preview = TFrmVisualizaHtml::MostraPreview;
        m_navegador = TFrmVisualizaHtml::AbreNavegador;
        TFrmVisualizaHtml::MostraPreview = [this](QTextBrowser*, const TRegistro& setup) {
            m_cabecalhos << setup.Header;
            TRegistro durante;
            TFrmVisualizaHtml::ReadPageSetup(durante);
            m_durante << durante.Header;
        };
        TFrmVisualizaHtml::AbreNavegador = [this](const QString& arquivo) {
            m_abertos << arquivo;
            return true;
        };
        m_arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("lista viewer.html"));
        QFile f(m_arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>Lista</p></body></html>");
    }
    void TearDown() override
    {
        TFrmVisualizaHtml::MostraPreview = m_preview;
        TFrmVisualizaHtml::AbreNavegador = m_navegador;
        TFrmVisualizaHtml::ArquivoConfiguracao().clear();
    }

    TKxTestDatabase m_db;
    QString m_arquivo;
    QStringList m_cabecalhos, m_durante, m_abertos;
    std::function<void(QTextBrowser*, const TRegistro&)> m_preview;
    std::function<bool(const QString&)> m_navegador;
};

TEST_F(FrmVisualizaHtmlTest, ThePreviewNumbersThePagesAndTheKeptSetupComesBack)
{
    TFrmVisualizaHtml::WritePageSetup({QStringLiteral("&wMeu cabeçalho"), QStringLiteral("&u&b&d")});
    TFrmVisualizaHtml tela;
    tela.CarregaArquivo(m_arquivo);
    TFrmVisualizaHtml::PrintBrowser(tela.Browser());
    EXPECT_EQ(m_cabecalhos, QStringList{QStringLiteral("&bPágina &p de &P")});
    EXPECT_EQ(m_durante, QStringList{QStringLiteral("&bPágina &p de &P")});
    EXPECT_TRUE(m_abertos.isEmpty());
    TRegistro depois;
    TFrmVisualizaHtml::ReadPageSetup(depois);
    EXPECT_EQ(depois.Header, QStringLiteral("&wMeu cabeçalho"));
    EXPECT_EQ(depois.Footer, QStringLiteral("&u&b&d"));
    EXPECT_EQ(TFrmVisualizaHtml::TextoPagina(QStringLiteral("&bPágina &p de &P"), 2, 3), QStringLiteral("Página 2 de 3"));
}

TEST_F(FrmVisualizaHtmlTest, ThePlatformSettingOpensTheFileInTheDesktopsBrowser)
{
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET KOVAPLATAFORMA = '1'")});
    TFrmVisualizaHtml tela;
    tela.CarregaArquivo(m_arquivo);
    TFrmVisualizaHtml::PrintBrowser(tela.Browser());
    EXPECT_TRUE(m_cabecalhos.isEmpty());
    // The path goes whole, blanks and all, as one argument.
    ASSERT_EQ(m_abertos.size(), 1);
    EXPECT_EQ(QFileInfo(m_abertos.first()).canonicalFilePath(), QFileInfo(m_arquivo).canonicalFilePath());
}

}  // namespace
