// The accounting-release wizard offscreen: its first page's rules, the page
// checks, a run from the choices to the written file, and the legend filters.
#include "dcmetamanager.h"
#include "finlibctbe.h"
#include "frmliberacaocontabil.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QRadioButton>
#include <QTabWidget>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class LiberacaoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CTACTB_FOR_DES) VALUES (101, 'Forn', '2101')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'DESP', 'DESPESAS', 'D')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (30, 'ORFA', 'SEM', 'D')",
            "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, FORMULA) VALUES (1, '@:Liquido')",
            "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (1, 'Principal', '1')",
            "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (2, 'Velha', '0')",
            "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (11, 1, 10)",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, "
            "FK_ORIGEMCONTA, FK_FORMULAVALOR, HISTORICO) VALUES (111, 11, '0', 'D', 2, 1, 'PAGTO @DOCTO')",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, "
            "FK_ORIGEMCONTA, FK_FORMULAVALOR, HISTORICO, CONTACONTABILFIXA) "
            "VALUES (112, 11, '0', 'C', 4, 1, 'PAGTO @DOCTO', '1001')",
            "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, FK_EDITIPO) VALUES (5, 'CONTABIL', 6)",
            // Title 1 settled on 10/12/2026; title 2 of an appropriation missing from the mesh.
            "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_TIPODOC, VALORPARCELA) "
            "VALUES (1, 1, 101, 'NF7', 1, 100, 250)",
            "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, VALORRATEIO) VALUES (1, 1, 10, 250)",
            "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, VALORDOCTOPAG, "
            "VALORADIANTAMENTO) VALUES (1, 40, 1, '2026-12-10', 250, 0)",
            "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (1, 1, 1)",
            "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_TIPODOC, VALORPARCELA) "
            "VALUES (2, 1, 101, 'NF8', 1, 100, 40)",
            "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, VALORRATEIO) VALUES (2, 2, 30, 40)",
            "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, VALORDOCTOPAG, "
            "VALORADIANTAMENTO) VALUES (2, 40, 1, '2026-12-11', 40, 0)",
            "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (2, 2, 2)",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_dir = TKxTestDatabase::WorkDir() + QStringLiteral("/libtela-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(m_dir);
        m_tela = new TfrmLibCtbe;
        m_tela->CreateForm();
        m_tela->show();
        m_tela->FormActivate();
    }

    void TearDown() override
    {
        m_tela->hide();
        delete m_tela;
        QDir(m_dir).removeRecursively();
    }

    // Advances one page; the messages the page check showed.
    QStringList Avanca()
    {
        TKxScriptedMessageSink mensagens;
        m_tela->Navega(2);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return mensagens.Texts();
    }

    TKxTestDatabase m_db;
    QString m_dir;
    TfrmLibCtbe* m_tela = nullptr;
};

TEST_F(LiberacaoScreensTest, CaixasSeguemAFormaDeLiberacao)
{
    EXPECT_TRUE(m_tela->cbLancCC->isEnabled());
    EXPECT_FALSE(m_tela->cbEstoque->isEnabled());
    m_tela->cbLancCC->setChecked(true);
    m_tela->rbProv->setChecked(true);
    EXPECT_FALSE(m_tela->cbLancCC->isEnabled());
    EXPECT_FALSE(m_tela->cbLancCC->isChecked());
    EXPECT_TRUE(m_tela->cbEstoque->isEnabled());
    EXPECT_TRUE(m_tela->cbNotaEntrada->isEnabled());
    m_tela->cbEstoque->setChecked(true);
    m_tela->cbNotaEntrada->setChecked(true);
    m_tela->rbBaixa->setChecked(true);
    EXPECT_FALSE(m_tela->cbEstoque->isChecked());
    EXPECT_FALSE(m_tela->cbNotaEntrada->isChecked());
    EXPECT_TRUE(m_tela->cbLancCC->isEnabled());
}

TEST_F(LiberacaoScreensTest, UmaMalhaAtivaEAEmpresaDaSessaoVemEscolhidas)
{
    EXPECT_EQ(m_tela->lcbMalha->count(), 1);
    EXPECT_EQ(m_tela->lcbMalha->currentData().toInt(), 1);
    EXPECT_EQ(m_tela->lcbEmpresa->currentData().toInt(), 1);
}

TEST_F(LiberacaoScreensTest, ConferenciaDaPrimeiraPaginaMostraTudoJunto)
{
    m_tela->lcbMalha->setCurrentIndex(-1);
    m_tela->lcbEmpresa->setCurrentIndex(-1);
    for (QCheckBox* c : {m_tela->cbLibCP, m_tela->cbLibCR, m_tela->cbLancCC})
        c->setChecked(false);
    const QStringList mensagens = Avanca();
    ASSERT_EQ(mensagens.size(), 1);
    for (const char* trecho : {"Selecione pelo menos uma das opções de Registros a liberar:",
                               "Contas a Pagar, Contas a Receber ou Lançamentos .",
                               "Selecione a malha que será usada na liberação.", "Selecione a empresa."})
        EXPECT_TRUE(mensagens.first().contains(QString::fromUtf8(trecho))) << trecho;
    EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsBegin);
}

TEST_F(LiberacaoScreensTest, LiberaRevisaFiltraEGravaOArquivoSCI)
{
    m_tela->edDataInicial->setDate(QDate(2026, 12, 1));
    m_tela->edDataFinal->setDate(QDate(2026, 12, 31));
    m_tela->cbLibCR->setChecked(false);
    m_tela->cbLancCC->setChecked(false);
    EXPECT_TRUE(Avanca().isEmpty());
    // The run moves on by itself to the review, with no way back.
    ASSERT_EQ(m_tela->Pages->currentWidget(), m_tela->tsVis);
    EXPECT_FALSE(m_tela->btnBack->isEnabled());
    TKxDataSet* e = m_tela->Proc()->DataSet(8);
    EXPECT_EQ(e->RecordCount(), 5);  // two entries, an error and two totals

    m_tela->RadioButton2->setChecked(true);
    EXPECT_EQ(e->RecordCount(), 1);
    EXPECT_TRUE(m_tela->Msg->isVisible());
    EXPECT_EQ(m_tela->Msg->toPlainText(), QStringLiteral("Apropriação não encontrada na malha: ORFA"));
    m_tela->RadioButton3->setChecked(true);
    EXPECT_EQ(e->RecordCount(), 0);
    m_tela->RadioButton1->setChecked(true);
    EXPECT_EQ(e->RecordCount(), 5);

    EXPECT_TRUE(Avanca().isEmpty());
    ASSERT_EQ(m_tela->Pages->currentWidget(), m_tela->TabSheet1);
    EXPECT_TRUE(QFile::exists(TfrmLibCtbe::ArquivoListagem()));
    EXPECT_TRUE(m_tela->Browser->toHtml().contains(QStringLiteral("PAGTO NF7")));

    EXPECT_TRUE(Avanca().isEmpty());
    ASSERT_EQ(m_tela->Pages->currentWidget(), m_tela->tsSelDest);
    EXPECT_EQ(m_tela->edPrimeiroLote->text(), QStringLiteral("000003"));
    QStringList mensagens = Avanca();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.first().contains(QStringLiteral("Informe o nome do arquivo de exportação.")));
    m_tela->edPath->setText(m_dir + QStringLiteral("/nao/existe.txt"));
    mensagens = Avanca();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.first().contains(QStringLiteral("O caminho informado no arquivo não existe.")));
    EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsSelDest);

    // An existing file is left alone by the check and replaced by the export.
    const QString arquivo = m_dir + QStringLiteral("/CTB.TXT");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    m_tela->tbSCI->setChecked(true);
    m_tela->edPath->setText(arquivo);
    EXPECT_TRUE(Avanca().isEmpty());
    ASSERT_EQ(m_tela->Pages->currentWidget(), m_tela->tsFim);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1,20261210,2101,1001,250.00,0,PAGTO NF7,DCTONF7,1,,,A,,,,,\r\n"));
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), QStringList({"CTB.TXT"}));
}

}  // namespace
