// The accounting package's export screen offscreen: the series edit follows
// the boxes of the layouts that take a series, and "Avançar" writes one file
// per checked layout beside the typed path.
#include "exportacaosci_fixture.h"

#include "frmexportacaosci.h"
#include "integrationscreens.h"

#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a database filled by FixtureExportacaoSCI, company 1 as the session's, and a
// TFrmExportacaoSCI that is built, shown and sent a window-activation event. The wait sink is
// replaced by empty callbacks for the length of the test. TearDown destroys the screen first and
// only then reinstalls the previous sink, so the screen is torn down while the empty sink is still
// installed.
class ExportacaoSCITela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        m_db.Execute(FixtureExportacaoSCI());
        RunTimeSession()->SetCompany(1);
        m_tela = std::make_unique<TFrmExportacaoSCI>();
        m_tela->CreateForm();
        m_tela->show();
        QEvent ativa(QEvent::WindowActivate);
        QApplication::sendEvent(m_tela.get(), &ativa);
    }
    void TearDown() override
    {
        m_tela.reset();
        KxSetWaitSink(m_espera);
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    std::unique_ptr<TFrmExportacaoSCI> m_tela;
};

TEST_F(ExportacaoSCITela, SerieHabilitadaEnquantoUmLayoutComSerieEstaMarcado)
{
    TFrmExportacaoSCI& t = *m_tela;
    EXPECT_FALSE(t.lblSerieNota->isEnabled());
    // Each step sets one box and states whether the series label should then be enabled. The label
    // follows whether any of CkbServicos, CkbDuplicatas, CkbBaixas or CkbServicos2 is still
    // checked, while CkbItenNF and CkbSaidas never enable it. For example, the fifth step unchecks
    // Servicos, but Duplicatas is still on, so the label stays enabled.
    const struct {
        QCheckBox* Caixa;
        bool Marca;
        bool Habilitada;
    } passos[] = {
        {t.CkbServicos, true, true},    {t.CkbServicos, false, false}, {t.CkbServicos, true, true},
        {t.CkbDuplicatas, true, true},  {t.CkbServicos, false, true},  {t.CkbDuplicatas, false, false},
        {t.CkbItenNF, true, false},     {t.CkbBaixas, true, true},     {t.CkbItenNF, false, true},
        {t.CkbServicos2, true, true},   {t.CkbBaixas, false, true},    {t.CkbServicos2, false, false},
        {t.CkbSaidas, true, false},
    };
    int i = 0;
    for (const auto& p : passos) {
        p.Caixa->setChecked(p.Marca);
        // The step index printed on failure counts from 0.
        EXPECT_EQ(t.lblSerieNota->isEnabled(), p.Habilitada) << "passo " << i;
        ++i;
    }
}

TEST_F(ExportacaoSCITela, AvancarGravaUmArquivoPorLayoutMarcado)
{
    QTemporaryDir pasta;
    TFrmExportacaoSCI& t = *m_tela;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("sci.txt"));
    t.CkbSaidas->setChecked(true);
    t.CkbEntradas->setChecked(true);
    t.CkbDuplicatas->setChecked(true);
    // The series is set through the work table's field, and Serie() reads it back.
    t.WorkTable->FieldByName(QStringLiteral("FK_SERIENOTA"))->SetAsString(QStringLiteral("S"));
    EXPECT_EQ(t.Serie(), QStringLiteral("S"));
    t.DtIni->setDate(QDate(2026, 11, 1));
    t.DtFin->setDate(QDate(2026, 11, 30));
    t.edtCaminho->setText(caminho);
    TKxScriptedMessageSink caixas;
    t.Navega(2);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(QLatin1Char('|')).toStdString();
    // The wizard ends on TabSheet1, and the label holds the duplicates layout's closing message.
    EXPECT_EQ(t.Pages->currentWidget(), t.TabSheet1);
    EXPECT_EQ(t.lblRetorno->text(), QStringLiteral("Movimento de Duplicatas finalizado"));
    // The typed path itself is never written. Each layout's file is named "sci - " plus the
    // layout's name, in the same folder.
    EXPECT_FALSE(QFile::exists(caminho));
    // Counts CRLF line ends in a written file, or returns -1 when the file cannot be opened, so a
    // missing file fails apart from an empty one.
    auto linhas = [&](const QString& nome) {
        QFile f(QDir(pasta.path()).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\r\n")) : -1;
    };
    // The expected counts come from FixtureExportacaoSCI's rows within the November 2026 range.
    EXPECT_EQ(linhas(QStringLiteral("sci - Mov. de Saída.txt")), 4);
    EXPECT_EQ(linhas(QStringLiteral("sci - Mov. de Entrada.txt")), 1);
    // Duplicates of series "S" alone.
    EXPECT_EQ(linhas(QStringLiteral("sci - Duplicatas.txt")), 2);
}

TEST(ExportacaoSCIRegistro, DataVaziaDoEditEhNula)
{
    QDateEdit e;
    e.setMinimumDate(QDate(1899, 12, 30));
    e.setDate(QDate(1899, 12, 30));
    // 30 December 1899 in the edit stands for an empty date, so DataDoEdit returns a null QDate.
    // Any other date comes back unchanged.
    EXPECT_FALSE(TFrmExportacaoSCI::DataDoEdit(&e).isValid());
    e.setDate(QDate(2026, 11, 1));
    EXPECT_EQ(TFrmExportacaoSCI::DataDoEdit(&e), QDate(2026, 11, 1));
}

}  // namespace
