// The EFD-Contribuições wizard offscreen: its defaults, and the run started
// by the last page with the values typed on the first.
#include "fiscalbooksscreens.h"
#include "frmspedpiscofinsnnf.h"

#include "checkacess.h"
#include "dcmetamanager.h"
#include "kxcombobox.h"
#include "kxdbgrid.h"
#include "kxeditnum.h"
#include "kxlabeledit.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SpedPisCofinsTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        FreeCheckAcess();
        CheckAcess()->Carrega(1, true, false);
        RegisterFiscalbooksScreens();
        // The static EmpresaSessao is replaced so the screen takes company 1, the same company the
        // session is set to.
        TFrmSpedPisCofinsNNF::EmpresaSessao = [] { return 1; };
    }

    TKxTestDatabase m_db;
};

TEST_F(SpedPisCofinsTelaTest, AbreNoMesAnteriorENoPrimeiroRegime)
{
    TFrmSpedPisCofinsNNF tela;
    tela.CreateForm();
    const QDate hoje = QDate::currentDate();
    // The expected period is the whole previous month: run on 15 May it is 1 April to 30 April,
    // and in January QDate(y, 1, 1).addMonths(-1) gives 1 December of the year before.
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    EXPECT_EQ(tela.DtIni->date(), inicio);
    EXPECT_EQ(tela.DtFim->date(), inicio.addMonths(1).addDays(-1));
    EXPECT_EQ(tela.CbRegApuraCsll->currentIndex(), 0);
    EXPECT_EQ(tela.CbRegApuraCsll->count(), 3);
    // Rates start as zero with a comma decimal and two places, and lbl1 stays empty until a run.
    EXPECT_EQ(tela.EdtAliqPis->text(), QStringLiteral("0,00"));
    EXPECT_EQ(tela.EdtAliqCofins->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(tela.lbl1->text().isEmpty());
}

TEST_F(SpedPisCofinsTelaTest, UltimaPaginaGeraOArquivoOuMostraORecusa)
{
    // Gives company 1 a municipality code and a CNPJ before any file is generated.
    m_db.Execute({"UPDATE ALLMUNICIPIO SET CODIBGE = '3550308' WHERE PK_MUNICIPIO = 1",
                  "UPDATE ALLEMPRESAS SET FK_MUNICIPIO = 1, CNPJ = '11222333000181' WHERE PK_EMPRESAS = 1"});
    // A folder named after the process id keeps two runs of this binary from sharing files.
    const QString pasta =
        QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("tela-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(pasta);
    TKxScriptedMessageSink caixas;
    // Two past months must write the file and the success label with no message. The first day of
    // the month after today, e.g. 1 January 2027 when run in December 2026, must be refused with
    // one message mentioning the current month and no file.
    const struct {
        const char* caso;
        QDate inicio;
        const char* arquivo;
        bool gera;
    } casos[] = {
        {"março de 2016", QDate(2016, 3, 1), "tela_efd.txt", true},
        {"mês de 2026", QDate(2026, 3, 1), "tela_2026.txt", true},
        {"mês ainda por vir", QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(1),
         "tela_futuro.txt", false},
    };
    for (const auto& c : casos) {
        caixas.Clear();
        TFrmSpedPisCofinsNNF tela;
        tela.CreateForm();
        tela.show();
        QTest::qWait(1);
        const QString destino = QDir(pasta).filePath(QString::fromLatin1(c.arquivo));
        // Removing the destination first means the existence check sees only what this run wrote.
        QFile::remove(destino);
        tela.DtIni->setDate(c.inicio);
        // The end is the last day of the start month: 1 March 2016 plus one month minus one day
        // gives 31 March 2016.
        tela.DtFim->setDate(c.inicio.addMonths(1).addDays(-1));
        tela.DestArq->setText(destino);
        tela.EdtCstPis->setText(QStringLiteral("01"));
        tela.EdtCstCofins->setText(QStringLiteral("01"));
        tela.EdtAliqPis->setText(QStringLiteral("0,65"));
        // Moving to TbsGerar starts the run with the values typed above; no button is clicked.
        tela.Pages->setCurrentWidget(tela.TbsGerar);
        QTest::qWait(1);
        EXPECT_EQ(QFileInfo::exists(destino), c.gera) << c.caso;
        EXPECT_EQ(tela.lbl1->text(), c.gera ? QStringLiteral("Arquivo gerado com sucesso!") : QString()) << c.caso;
        const QStringList textos = caixas.Texts();
        EXPECT_EQ(textos.size(), c.gera ? 0 : 1) << c.caso;
        // The first text is read only when there is one, so a failed size check does not also call
        // constFirst on an empty list.
        if (!c.gera && !textos.isEmpty())
            EXPECT_TRUE(textos.constFirst().contains(QStringLiteral("mês corrente"))) << textos.constFirst().toStdString();
    }
}

// Under a window manager the wizard (a tool window) may never be told it is
// active; being on screen is enough for its last page to write the file.
TEST_F(SpedPisCofinsTelaTest, GerarRodaSemAAtivacaoDoSistemaDeJanelas)
{
    m_db.Execute({"UPDATE ALLMUNICIPIO SET CODIBGE = '3550308' WHERE PK_MUNICIPIO = 1",
                  "UPDATE ALLEMPRESAS SET FK_MUNICIPIO = 1, CNPJ = '11222333000181' WHERE PK_EMPRESAS = 1"});
    const QString pasta =
        QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("ativa-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(pasta);
    const QString destino = QDir(pasta).filePath(QStringLiteral("sem_ativar.txt"));
    QFile::remove(destino);
    TKxScriptedMessageSink caixas;
    TFrmSpedPisCofinsNNF tela;
    tela.CreateForm();
    // Shown where no window system sees it: no activation ever comes.
    tela.setAttribute(Qt::WA_DontShowOnScreen);
    tela.show();
    QTest::qWait(1);
    // FormAtivado must be true though no activation arrives under WA_DontShowOnScreen. EdtAliqPis
    // is left at its default, and the file is still expected.
    EXPECT_TRUE(tela.FormAtivado());
    tela.DtIni->setDate(QDate(2016, 3, 1));
    tela.DtFim->setDate(QDate(2016, 3, 31));
    tela.DestArq->setText(destino);
    tela.EdtCstPis->setText(QStringLiteral("01"));
    tela.EdtCstCofins->setText(QStringLiteral("01"));
    tela.Pages->setCurrentWidget(tela.TbsGerar);
    EXPECT_TRUE(QFileInfo::exists(destino));
    EXPECT_EQ(tela.lbl1->text(), QStringLiteral("Arquivo gerado com sucesso!"));
    tela.hide();
}

} // namespace
