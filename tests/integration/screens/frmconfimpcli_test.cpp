// The register check screen offscreen: no temporary folder refuses the run;
// with one, the listing of the failing rows is written there, escaped, as a
// page xmllint reads as HTML, shown and printed through the listing viewer.
#include "frmconfimpclinnf.h"

#include "frmvisualizahtml.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs TfrmConfImpCliNNF against a test database holding client 7001, whose name mixes a tag with
// entity text and whose CPF field the listing reports as an invalid CNPJ/CPF. SetUp swaps the wait
// sink for empty callbacks, and TearDown reinstalls the previous one. The temporary folder lives
// as long as the test. Abre builds, shows and activates the screen before the test drives it.
class ConfImpCliTela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        // KxSetWaitSink returns the sink it replaces, which is kept here for TearDown.
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, CPF) VALUES (7001, "
                      "'Bar <b>&amp; Cia', '1', 'J', '1122233300018A')"});
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    std::unique_ptr<TfrmConfImpCliNNF> Abre()
    {
        auto tela = std::make_unique<TfrmConfImpCliNNF>();
        tela->CreateForm();
        tela->show();
        // The activation event is sent by hand, so whatever the screen does on activation runs
        // before the test touches it.
        QEvent ativa(QEvent::WindowActivate);
        QApplication::sendEvent(tela.get(), &ativa);
        return tela;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

TEST_F(ConfImpCliTela, SemPastaTemporariaNaoRoda)
{
    // The configured folder is a subfolder of the temporary one that is never created.
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'")
                      .arg(QDir(m_pasta.path()).filePath(QStringLiteral("nao-existe")))});
    auto t = Abre();
    // Collects the message boxes raised while it exists, so only those from Navega are counted.
    TKxScriptedMessageSink caixas;
    t->Navega(2);
    // Refused: the wizard stays on its first page, with one message.
    EXPECT_EQ(t->Pages->currentWidget(), t->tsBegin);
    EXPECT_EQ(caixas.Texts(), QStringList({"Diretório temporário não configurado na configuração padrão!"}));
}

TEST_F(ConfImpCliTela, ListagemEscapadaNaPastaTemporaria)
{
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta.path())});
    auto t = Abre();
    t->btnMarcar->click();
    // Clicking the mark button flips its caption. After the inversion, the CNPJ/CPF box is set
    // explicitly, and the listing later shows that check and not the CEP one.
    EXPECT_EQ(t->btnMarcar->text(), QStringLiteral("&Desmarcar Todos"));
    t->btnInverter->click();
    t->chkCNPJInv->setChecked(true);
    TKxScriptedMessageSink caixas;
    t->Navega(2);
    // Lets the work queued by Navega run before the results are read.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(u'|').toStdString();
    EXPECT_EQ(t->Pages->currentWidget(), t->tbsExecute);
    const QString arquivo = QDir(m_pasta.path()).filePath(QStringLiteral("ConfImpCli.html"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The name is escaped as it stands: "<b>" becomes "&lt;b&gt;" and the literal "&amp;" becomes
    // "&amp;amp;".
    EXPECT_TRUE(html.contains(QStringLiteral("Bar &lt;b&gt;&amp;amp; Cia"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("CNPJ/CPF Inválido ")));
    EXPECT_FALSE(html.contains(QStringLiteral("CEP Inválido")));
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Inconsistências do Cadastro de Clientes e Fornecedores"));

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // This check is skipped when xmllint is not installed. Otherwise it must exit with 0 and print
    // nothing on standard error within 30 seconds.
    if (!xmllint.isEmpty()) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--html"), QStringLiteral("--noout"), arquivo});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(p.readAllStandardError().isEmpty());
    }

    int previas = 0;
    // The viewer's static preview hook and settings path are saved, pointed at a counter and at a
    // file inside the temporary folder, and restored after the print click.
    const auto previa = TFrmVisualizaHtml::MostraPreview;
    const QString configuracao = TFrmVisualizaHtml::ArquivoConfiguracao();
    TFrmVisualizaHtml::ArquivoConfiguracao() = QDir(m_pasta.path()).filePath(QStringLiteral("html.ini"));
    TFrmVisualizaHtml::MostraPreview = [&previas](QTextBrowser*, const TRegistro&) { ++previas; };
    t->btnImprimir->click();
    EXPECT_EQ(previas, 1);
    TFrmVisualizaHtml::MostraPreview = previa;
    TFrmVisualizaHtml::ArquivoConfiguracao() = configuracao;
}

}  // namespace
