// The SPED Fiscal wizard offscreen: the checks made on the way to the IPI
// page with scripted answers, the linked check boxes, the ECF list, the
// settings kept per user and the generation run from the last page.
#include "fiscalbooksscreens.h"
#include "frmspedfiscal.h"

#include "checkacess.h"
#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a QString in a failed expectation as quoted text, converted with toStdString.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

class SpedFiscalTelaTest : public ::testing::Test {
protected:
    // Runs before each test against the fixture's own TKxTestDatabase: the meta manager is pointed
    // at its connection, the session company is set to 1, and access data is freed before it is
    // loaded again, so nothing loaded by an earlier test carries over.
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
    }

    // A screen shown and activated, its first page filled with valid entries.
    void Prepara(TFrmSpedFiscal& tela)
    {
        // CreateForm comes before show, and qWait(1) gives the event loop one pass so the events
        // of showing are handled before any field is filled.
        tela.CreateForm();
        tela.show();
        QTest::qWait(1);
        // These values pass every check made by the Next button: March 2016 with start before end,
        // a destination, a fiscal file and an account. The 'tudo certo' case relies on them to
        // reach the IPI page with no message.
        tela.DataIni->setDate(QDate(2016, 3, 1));
        tela.DataFin->setDate(QDate(2016, 3, 31));
        tela.JvFilenameDestino->setText(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("tela_sped.txt")));
        tela.JvFilenameFiscal->setText(QStringLiteral("/tmp/fiscal.txt"));
        tela.edCtaContabil->setText(QStringLiteral("1.1.04"));
    }

    TKxTestDatabase m_db;
};

TEST_F(SpedFiscalTelaTest, ConferenciaAoIrParaOIpiVoltaAoPrimeiroPasso)
{
    // An empty file at this path makes the two 'destino existe' cases meet the question about an
    // existing destination; the inner scope closes it before any screen is built.
    const QString existente = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("existente.txt"));
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Each case breaks Prepara's valid entries through altera, queues respostas as the answers to
    // questions in order, lists in textos every message expected in order, and sets volta when the
    // wizard must stay on tsBegin instead of reaching tsIPI.
    const struct {
        const char* caso;
        std::function<void(TFrmSpedFiscal&)> altera;
        QList<int> respostas;
        QStringList textos;
        bool volta;
    } casos[] = {
        {"tudo certo", [](TFrmSpedFiscal&) {}, {}, {}, false},
        {"datas invertidas", [](TFrmSpedFiscal& t) { t.DataFin->setDate(QDate(2016, 2, 1)); }, {},
         {"A Data Incial não pode ser MAIOR que a Data Final!"}, true},
        {"sem destino", [](TFrmSpedFiscal& t) { t.JvFilenameDestino->clear(); }, {}, {"Informe o caminho destino!"},
         true},
        {"destino existe, não exclui", [&](TFrmSpedFiscal& t) { t.JvFilenameDestino->setText(existente); }, {IDNO},
         {QStringLiteral("Arquivo [") + existente + QStringLiteral("] já existe! Deseja excluir?")}, true},
        {"destino existe, exclui", [&](TFrmSpedFiscal& t) { t.JvFilenameDestino->setText(existente); }, {IDYES},
         {QStringLiteral("Arquivo [") + existente + QStringLiteral("] já existe! Deseja excluir?")}, false},
        {"sem arquivo fiscal, não prossegue", [](TFrmSpedFiscal& t) { t.JvFilenameFiscal->clear(); }, {IDNO},
         {"O arquivo não será validado sem a Apuração de Impostos! Deseja prosseguir?"}, true},
        {"sem arquivo fiscal, prossegue", [](TFrmSpedFiscal& t) { t.JvFilenameFiscal->clear(); }, {IDYES},
         {"O arquivo não será validado sem a Apuração de Impostos! Deseja prosseguir?"}, false},
        {"sem conta", [](TFrmSpedFiscal& t) { t.edCtaContabil->clear(); }, {}, {"Obrigatório Definir a Conta Contábil!"},
         true},
        {"datas invertidas e sem conta",
         [](TFrmSpedFiscal& t) {
             // Two failures at once: both messages are expected, date first, so the checks must go
             // on after the first failure and report in this order.
             t.DataFin->setDate(QDate(2016, 2, 1));
             t.edCtaContabil->clear();
         },
         {},
         {"A Data Incial não pode ser MAIOR que a Data Final!", "Obrigatório Definir a Conta Contábil!"},
         true},
    };
    for (const auto& c : casos) {
        // A new screen for each case, so no entry changed by an earlier case is left on it.
        TFrmSpedFiscal tela;
        Prepara(tela);
        c.altera(tela);
        TKxScriptedMessageSink mensagens;
        for (int r : c.respostas)
            mensagens.Answer(r);
        tela.btnNext->click();
        EXPECT_EQ(mensagens.Texts(), c.textos) << c.caso;
        EXPECT_EQ(tela.Pages->currentWidget(), c.volta ? tela.tsBegin : tela.tsIPI) << c.caso;
        // Zero pending answers proves each scripted answer was used, so a case that expects a
        // question fails if the question is never asked.
        EXPECT_EQ(mensagens.PendingAnswers(), 0) << c.caso;
        tela.hide();
    }
}

TEST_F(SpedFiscalTelaTest, ItensForcamFaturaEListaEcfNaoRepete)
{
    TFrmSpedFiscal tela;
    Prepara(tela);
    // Checking chkC170 forces CkbFatura on and unchecking it turns it off, but checking CkbFatura
    // alone leaves chkC170 off, so the link runs one way. CkbInventario starts checked, and
    // Finalidade is 0 by default and 1 with rbSubstituto.
    tela.chkC170->setChecked(true);
    EXPECT_TRUE(tela.CkbFatura->isChecked());
    tela.chkC170->setChecked(false);
    EXPECT_FALSE(tela.CkbFatura->isChecked());
    tela.CkbFatura->setChecked(true);
    EXPECT_FALSE(tela.chkC170->isChecked());
    EXPECT_TRUE(tela.CkbInventario->isChecked());
    EXPECT_EQ(tela.Finalidade(), 0);
    tela.rbSubstituto->setChecked(true);
    EXPECT_EQ(tela.Finalidade(), 1);

    // EscolheArquivo is a replaceable static chooser. The stub returns the same path on both
    // clicks to show the list keeps one copy, and the original is put back before the ASSERT so a
    // failure there cannot leave the stub for later tests.
    const auto anterior = TFrmSpedFiscal::EscolheArquivo;
    TFrmSpedFiscal::EscolheArquivo = [](QWidget*, const QString&, const QString&, const QString&) {
        return QStringLiteral("/tmp/ecf1.txt");
    };
    tela.btnECF->click();
    tela.btnECF->click();
    TFrmSpedFiscal::EscolheArquivo = anterior;
    ASSERT_EQ(tela.lstECF->count(), 1);
    EXPECT_EQ(tela.lstECF->item(0)->text(), QStringLiteral("/tmp/ecf1.txt"));
    tela.hide();
}

TEST_F(SpedFiscalTelaTest, ContaECaminhoVoltamNaProximaVezDoUsuario)
{
    {
        // This screen is filled, taken through three Next clicks to the last page and finished
        // inside the scope, so it is destroyed before the second one opens.
        TFrmSpedFiscal tela;
        Prepara(tela);
        tela.edCtaContabil->setText(QStringLiteral("3.2.01"));
        tela.JvFilenameDestino->setText(QStringLiteral("/tmp/sped_marco_inexistente.txt"));
        TKxScriptedMessageSink mensagens;
        for (int i = 0; i < 3; ++i)
            tela.btnNext->click();
        ASSERT_TRUE(tela.btnFinish->isEnabled());
        tela.btnFinish->click();
    }
    // The second screen gets no Prepara: the account and destination it shows can only come from
    // what the first one kept.
    TFrmSpedFiscal outra;
    outra.CreateForm();
    outra.show();
    QTest::qWait(1);
    EXPECT_EQ(outra.edCtaContabil->text(), QStringLiteral("3.2.01"));
    EXPECT_EQ(outra.JvFilenameDestino->text(), QStringLiteral("/tmp/sped_marco_inexistente.txt"));
    outra.hide();
}

TEST_F(SpedFiscalTelaTest, ExportarGeraEMostraOResultado)
{
    TFrmSpedFiscal tela;
    Prepara(tela);
    TKxScriptedMessageSink mensagens;
    // Three Next clicks reach tsExportar, and arriving there runs the generation; with no notes in
    // the period it shows one message, labels the result and writes no destination file.
    tela.btnNext->click();
    tela.btnNext->click();
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsExportar);
    // The fresh database has no note in March 2016.
    EXPECT_EQ(tela.lblResultado->text(), QStringLiteral("Nenhum arquivo gerado."));
    EXPECT_EQ(mensagens.Texts(),
              QStringList({"Nenhum registro foi lozalizado.\r\nClique em voltar e verifique os Parâmetros."}));
    EXPECT_FALSE(QFileInfo::exists(tela.JvFilenameDestino->text()));
    tela.hide();
}

// Under a window manager the wizard (a tool window) may never be told it is
// active; being on screen is enough for its last page to run.
TEST_F(SpedFiscalTelaTest, ExportarRodaSemAAtivacaoDoSistemaDeJanelas)
{
    TFrmSpedFiscal tela;
    // Prepara is not used here because WA_DontShowOnScreen has to be set between CreateForm and
    // show.
    tela.CreateForm();
    // Shown where no window system sees it: no activation ever comes.
    tela.setAttribute(Qt::WA_DontShowOnScreen);
    tela.show();
    QTest::qWait(1);
    EXPECT_TRUE(tela.FormAtivado());
    tela.DataIni->setDate(QDate(2016, 3, 1));
    tela.DataFin->setDate(QDate(2016, 3, 31));
    tela.JvFilenameDestino->setText(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("tela_sem_ativar.txt")));
    tela.JvFilenameFiscal->setText(QStringLiteral("/tmp/fiscal.txt"));
    tela.edCtaContabil->setText(QStringLiteral("1.1.04"));
    TKxScriptedMessageSink mensagens;
    // Jumping straight to tsExportar skips the Next checks; the run still gives one message and
    // the same empty result as the test above.
    tela.Pages->setCurrentWidget(tela.tsExportar);
    EXPECT_EQ(tela.lblResultado->text(), QStringLiteral("Nenhum arquivo gerado."));
    EXPECT_EQ(mensagens.Texts().size(), 1);
    tela.hide();
}

} // namespace
