// The wizard of the release to the outside fiscal program offscreen: its page
// checks, the series list, the advanced settings and a run to the file.
#include "configuracaoinicial.h"
#include "fiscalbooksscreens.h"
#include "fiscalhandle.h"
#include "frmliberacaofiscalgerartexto.h"
#include "frmliberacaofiscalgerartextoavancado.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class LiberacaoFiscalTela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        // Only the places and series made here, not a new database's own.
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, ESPECIE, SERIE) VALUES ('1', 'SERIE 1', 'NF', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, ESPECIE, SERIE) VALUES ('U', 'UNICA', 'NF', 'U')",
        });
        RunTimeSession()->SetCompany(1);
        m_dir = TKxTestDatabase::WorkDir() + QStringLiteral("/libfiscal-") +
                QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(m_dir);
        m_tela = new TFrmLiberacaoFiscalGerarTexto;
        m_tela->CreateForm();
        m_tela->show();
        m_tela->FormActivate();
    }

    void TearDown() override
    {
        TFrmLiberacaoFiscalGerarTextoAvancado::Mostra = [](TFrmLiberacaoFiscalGerarTextoAvancado& d) { d.exec(); };
        delete m_tela;
        QDir(m_dir).removeRecursively();
        KxSetWaitSink(m_espera);
    }

    // Advances one page; the messages its check showed.
    QStringList Avanca()
    {
        TKxScriptedMessageSink mensagens;
        m_tela->Navega(2);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return mensagens.Texts();
    }

    void Preenche(const QString& arquivo, const char* inicio, const char* fim)
    {
        m_tela->edtArquivo->setText(arquivo);
        m_tela->edtDataInicial->setText(QString::fromLatin1(inicio));
        m_tela->edtDataFinal->setText(QString::fromLatin1(fim));
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QString m_dir;
    TFrmLiberacaoFiscalGerarTexto* m_tela = nullptr;
};

TEST_F(LiberacaoFiscalTela, OpensFromItsActionWithTheSessionCompanyAndTheServersMonth)
{
    const auto folha = kxsql::Select(m_db.Connection(), QStringLiteral("SELECT NOME FROM WFATIVIDADE WHERE "
                                                                       "APELIDO = 'actLiberacaoFiscal'"));
    ASSERT_EQ(folha.size(), 1);
    EXPECT_EQ(kxsql::Text(folha[0][0]), QStringLiteral("Liberação Fiscal (N)"));
    RegisterFiscalbooksScreens();
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmLiberacaoFiscalGerarTexto")));
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmLiberacaoFiscalGerarTextoAvancado")));
    EXPECT_EQ(m_tela->lcbEmpresa->currentData().toInt(), 1);
    const QDate hoje = m_db.Connection()->DATE();
    EXPECT_EQ(m_tela->edtDataInicial->text(), QDate(hoje.year(), hoje.month(), 1).toString("dd/MM/yyyy"));
    EXPECT_TRUE(m_tela->rbSaidas->isChecked());
    EXPECT_TRUE(m_tela->Handle()->GerarVencimentos);
}

TEST_F(LiberacaoFiscalTela, PageChecksRefuseInTheirOrder)
{
    struct {
        QString arquivo;
        const char *inicio, *fim;
        QStringList mensagens;
    } casos[] = {
        {QStringLiteral("/nao/existe/FISCAL.TXT"), "01/03/2026", "31/03/2026", {"Diretório inválido!"}},
        {QStringLiteral("FISCAL.TXT"), "01/03/2026", "31/03/2026", {"Diretório inválido!"}},
        {m_dir + QStringLiteral("/"), "01/03/2026", "31/03/2026", {"Necessário informar nome do arquivo!"}},
        {m_dir + QStringLiteral("/F.TXT"), "15/03/2026", "10/03/2027", {"Vocë só pode liberar o período de 1 mês!"}},
        {m_dir + QStringLiteral("/F.TXT"), "31/03/2026", "01/04/2026", {"Vocë só pode liberar o período de 1 mês!"}},
        {m_dir + QStringLiteral("/F.TXT"), "01/03/2026", "31/03/2026", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString() + " " + c.inicio);
        m_tela->Pages->setCurrentWidget(m_tela->tsSelecao);
        Preenche(c.arquivo, c.inicio, c.fim);
        EXPECT_EQ(Avanca(), c.mensagens);
        EXPECT_EQ(m_tela->Pages->currentWidget(), c.mensagens.isEmpty() ? m_tela->tsNotas : m_tela->tsSelecao);
    }
}

TEST_F(LiberacaoFiscalTela, SeriesListIsRebuiltOnEachActivationKeepingTheChosenSeries)
{
    EXPECT_EQ(m_tela->cbSeries->count(), 3);
    EXPECT_EQ(m_tela->cbSeries->itemText(0), QStringLiteral("Todas"));
    EXPECT_EQ(m_tela->cbSeries->itemText(1), QStringLiteral("1-SERIE 1"));
    EXPECT_EQ(m_tela->cbSeries->currentIndex(), -1);
    EXPECT_EQ(m_tela->SerieSelecionada(), QString());
    m_tela->cbSeries->setCurrentIndex(2);
    EXPECT_EQ(m_tela->SerieSelecionada(), QStringLiteral("U"));
    m_tela->cbSeries->setCurrentIndex(0);
    EXPECT_EQ(m_tela->SerieSelecionada(), QString());

    // Activated again (one of its messages closed, the user back from another
    // window): a series registered meanwhile is listed and the choice stays.
    m_tela->cbSeries->setCurrentIndex(m_tela->cbSeries->findText(QStringLiteral("U-UNICA")));
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, ESPECIE, SERIE) VALUES ('2', 'SERIE 2', 'NF', '2')"});
    m_tela->FormActivate();
    EXPECT_EQ(m_tela->cbSeries->count(), 4);
    EXPECT_NE(m_tela->cbSeries->findText(QStringLiteral("2-SERIE 2")), -1);
    EXPECT_EQ(m_tela->SerieSelecionada(), QStringLiteral("U"));
    m_tela->cbSeries->setCurrentIndex(0);
    m_tela->FormActivate();
    EXPECT_EQ(m_tela->cbSeries->currentIndex(), 0);

    // A series gone from the table leaves none chosen, never another one.
    m_tela->cbSeries->setCurrentIndex(m_tela->cbSeries->findText(QStringLiteral("2-SERIE 2")));
    m_db.Execute({"DELETE FROM FATSERIENOTA WHERE PK_SERIENOTA = '2'"});
    m_tela->FormActivate();
    EXPECT_EQ(m_tela->cbSeries->count(), 3);
    EXPECT_EQ(m_tela->cbSeries->currentIndex(), -1);
    EXPECT_EQ(m_tela->SerieSelecionada(), QString());
}

// Under a window manager a message closing over the wizard activates it again
// (offscreen it does not): the series chosen before the message stays chosen.
TEST_F(LiberacaoFiscalTela, ChosenSeriesSurvivesAMessageClosingOverTheWizard)
{
    m_tela->activateWindow();
    QTest::qWaitForWindowActive(m_tela);
    m_tela->cbSeries->setCurrentIndex(m_tela->cbSeries->findText(QStringLiteral("U-UNICA")));
    QTimer::singleShot(300, [] {
        if (auto* mensagem = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            mensagem->accept();
    });
    QMessageBox::warning(m_tela, QStringLiteral("Erro"), QStringLiteral("-Data inicial inválida."));
    QTest::qWait(300);
    EXPECT_EQ(m_tela->SerieSelecionada(), QStringLiteral("U"));
}

TEST_F(LiberacaoFiscalTela, OptionsReachTheHandle)
{
    m_tela->cbVencimentos->click();
    EXPECT_FALSE(m_tela->Handle()->GerarVencimentos);
    TFrmLiberacaoFiscalGerarTextoAvancado::Mostra = [](TFrmLiberacaoFiscalGerarTextoAvancado& d) {
        d.edtCodCli->setText(QStringLiteral("77"));
    };
    m_tela->btnAvancado->click();
    EXPECT_EQ(m_tela->Handle()->ConsumidorFinal, 77);
    TFrmLiberacaoFiscalGerarTextoAvancado::Mostra = [](TFrmLiberacaoFiscalGerarTextoAvancado& d) {
        d.edtCodCli->clear();
    };
    m_tela->btnAvancado->click();
    EXPECT_EQ(m_tela->Handle()->ConsumidorFinal, 77);
}

TEST_F(LiberacaoFiscalTela, IncomingNotesShowNoMapsAndFinalizarWritesTheFile)
{
    m_db.Execute({"INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, CODFISCALMFD) VALUES (1, 'MFD1', 3)",
                  "INSERT INTO ECF (PK_ECF, MFD, COO, CF_INICIAL, CF_FINAL, CRO, FK_EMPRESA, NUMEROMAPA) "
                  "VALUES (1, 'MFD1', 10, 1, 9, 1, 1, 5)",
                  "INSERT INTO ECFFISCAL (PK_ECFFISCAL, FK_ECF, DATA, VLR_LIQUIDO, BASE_ICMS, ALIQ_ICMS, VLR_ICMS) "
                  "VALUES (1, 1, '2026-03-04', 100, 100, 18, 18)"});
    const QString arquivo = m_dir + QStringLiteral("/FISCAL.TXT");
    m_tela->Pages->setCurrentWidget(m_tela->tsSelecao);
    Preenche(arquivo, "01/03/2026", "31/03/2026");
    ASSERT_EQ(Avanca(), QStringList());
    EXPECT_FALSE(m_tela->gbMapas->isHidden());
    EXPECT_EQ(m_tela->Handle()->ListaMapas()->RecordCount(), 1);
    m_tela->Navega(1);
    m_tela->rbEntradas->setChecked(true);
    ASSERT_EQ(Avanca(), QStringList());
    EXPECT_TRUE(m_tela->gbMapas->isHidden());

    TKxScriptedMessageSink mensagens;
    m_tela->btnFinish->click();
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    EXPECT_FALSE(m_tela->isVisible());
    ASSERT_TRUE(QFile::exists(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 0);  // incoming notes only: the maps go with the outgoing ones
}

} // namespace
