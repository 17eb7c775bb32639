// The fiscal-printer wizards offscreen: the day-file import from a folder
// and the summary map numbered and saved as PDF.
#include "fiscalbooksscreens.h"
#include "frmecfimportacao.h"
#include "frmmaparesumoecf.h"

#include "checkacess.h"
#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "ecfimportacaohandle.h"
#include "maparesumoecfhandle.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EcfTelasTest : public ::testing::Test {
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
        m_db.Execute({
            "INSERT INTO ECFCONFIGIMPORT (PK_CONFIGIMPORT, FK_EMPRESAS, FK_CFOP, FK_CFOPSUBST) VALUES (1, 1, '5.102', '5.405')",
            "INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, FK_CONFIGIMPORT, NUMEROMAQUINA) VALUES (1, 'MFDA', 1, 11)",
        });
        // A folder of this test's own: the day files of another process never mix in.
        m_pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("telaecf-") + QUuid::createUuid().toString(QUuid::Id128));
        QDir().mkpath(m_pasta);
    }

    void DiaDeArquivo(const QString& nome)
    {
        const QString linhas[] = {
            QStringLiteral("01001002310320162359590"),
            QStringLiteral("1MFDA           0000000055") + QString(48, u'0') + QStringLiteral("000012000007000011003"),
            QStringLiteral("210032016") + QStringLiteral("%1").arg(10000, 16, 10, QLatin1Char('0')) +
                QString(16, u'0') + QStringLiteral("01800") + QString(64, u'0') + QStringLiteral("10032016"),
            QStringLiteral("60000001000000" "4"),
        };
        QFile f(QDir(m_pasta).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : linhas)
            f.write(KxCp1252Encode(l) + "\r\n");
    }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(EcfTelasTest, ImportacaoDaPastaSelecionadaEPastaEmBranco)
{
    DiaDeArquivo(QStringLiteral("loja.ecf"));
    TfrmECFImportacao tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    tela.NomeArquivo->clear();
    {
        TKxScriptedMessageSink mensagens;
        tela.btnNext->click();
        EXPECT_EQ(mensagens.Texts(), QStringList({"Diretório / Nome do arquivo está em branco."}));
        EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    }
    tela.NomeArquivo->setText(m_pasta);
    ASSERT_EQ(tela.FileListBox->count(), 1);
    tela.FileListBox->item(0)->setSelected(true);
    tela.btnNext->click();
    EXPECT_EQ(tela.lblImportacao->text(), QStringLiteral("Importação realizada com sucesso."));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_pasta).filePath(QStringLiteral("loja.BCK"))));
    EXPECT_EQ(tela.FileListBox->count(), 0);
    const auto linhas = kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT COUNT(*) FROM ECF"));
    EXPECT_EQ(linhas.value(0).value(0).toInt(), 1);
}

TEST_F(EcfTelasTest, MapaNumeradoESalvoEmPdf)
{
    DiaDeArquivo(QStringLiteral("loja.ECF"));
    ASSERT_EQ(TECFImportacaoHandle::ImportaArquivos({QDir(m_pasta).filePath(QStringLiteral("loja.ECF"))}),
              QStringLiteral("Importação realizada com sucesso."));
    TFrmMapaResumoECF tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    EXPECT_EQ(tela.pk_empresas->value(), 1);
    tela.dtpInicial->setDate(QDate(2016, 3, 10));
    tela.dtpFinal->setDate(QDate(2016, 3, 10));
    tela.btnNext->click();
    ASSERT_EQ(tela.dbgMapaDisponivel->rowCount(), 1);
    EXPECT_EQ(tela.dbgMapaDisponivel->item(0, 3)->text(), QStringLiteral("Indefinido"));
    EXPECT_FALSE(tela.dbgMapaDisponivel->isEnabled());
    const QString pdf = QDir(m_pasta).filePath(QStringLiteral("mapa.pdf"));
    const auto anterior = TFrmMapaResumoECF::EscolhePdf;
    TFrmMapaResumoECF::EscolhePdf = [pdf](QWidget*) { return pdf; };
    tela.btnPdf->click();
    TFrmMapaResumoECF::EscolhePdf = anterior;
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_EQ(tela.dbgMapaDisponivel->item(0, 3)->text(), QStringLiteral("1"));
}

} // namespace

#include "ecfsped.h"
#include "frmecf.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QAction>
#include <QGroupBox>

namespace {

TEST_F(EcfTelasTest, ImpressoraNovaDaEmpresaDaSessao)
{
    TFrmECF tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    tela.LookUpForm->ValorSelecionado.clear();
    tela.actManutCons->trigger();
    tela.ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_TRUE(tela.pnlDados->isEnabled());
    EXPECT_EQ(tela.Ecf()->GetFieldAsInteger(TECF_Sped::Fk_Empresa), 1);
    tela.Ecf()->SetFieldAsString(TECF_Sped::Modelo, QStringLiteral("ECF-IF"));
    tela.Ecf()->SetFieldAsString(TECF_Sped::Num_Serie, QStringLiteral("BE0123"));
    tela.Ecf()->SetFieldAsInteger(TECF_Sped::Num_Caixa, 5);
    {
        TKxScriptedMessageSink sink;
        tela.ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(u'|').toStdString();
    }
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT NUM_SERIE, FK_EMPRESA FROM ECF_SPED"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Text(linhas[0][0]).trimmed(), QStringLiteral("BE0123"));
    EXPECT_EQ(linhas[0][1].toInt(), 1);
    // The search offers only the company's printers.
    EXPECT_TRUE(TFrmECF::SqlPesquisa(1).endsWith(QStringLiteral("WHERE FK_EMPRESA = 1")));
}

} // namespace

#include "frmpdvconsulta.h"
#include "fraperiodo.h"

#include <QComboBox>
#include <QTextBrowser>

namespace {

TEST_F(EcfTelasTest, ConsultaMfdDaMaquinaEscolhidaNaPagina)
{
    DiaDeArquivo(QStringLiteral("loja.ECF"));
    ASSERT_EQ(TECFImportacaoHandle::ImportaArquivos({QDir(m_pasta).filePath(QStringLiteral("loja.ECF"))}),
              QStringLiteral("Importação realizada com sucesso."));
    // A machine of another company's configuration is not offered.
    m_db.Execute({"INSERT INTO ECFCONFIGIMPORT (PK_CONFIGIMPORT, FK_EMPRESAS, FK_CFOP, FK_CFOPSUBST) VALUES (2, 99, 'X', 'Y')",
                  "INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, FK_CONFIGIMPORT) VALUES (2, 'outra', 2)"});
    TfrmPDVConsulta tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    ASSERT_EQ(tela.PK_ECFLISTA->count(), 2);
    EXPECT_EQ(tela.PK_ECFLISTA->itemText(1), QStringLiteral("MFDA"));
    tela.PK_ECFLISTA->setCurrentIndex(1);
    tela.Periodo->SetDataInicial(QDate(2016, 3, 1));
    tela.Periodo->SetDataFinal(QDate(2016, 3, 31));
    tela.btnNext->click();
    EXPECT_TRUE(tela.Pagina().endsWith(QStringLiteral("ApDadosMFD.html")));
    EXPECT_TRUE(tela.WebBrowser->toPlainText().contains(QStringLiteral("MFDA")))
        << tela.WebBrowser->toPlainText().toStdString();
    EXPECT_TRUE(tela.WebBrowser->toPlainText().contains(QStringLiteral("100,00")));
}

} // namespace

#include "ecfconfigimport.h"
#include "ecflista.h"
#include "fraecflistaitem.h"
#include "frmecflista.h"

namespace {

TEST_F(EcfTelasTest, CadastroDeMaquinasSerieRepetidaEEmpresaDaSessao)
{
    // The existing MFDA is another company's.
    m_db.Execute({"UPDATE ECFCONFIGIMPORT SET FK_EMPRESAS = 99", "ALTER SEQUENCE ECFCONFIGIMPORT RESTART WITH 100",
                  "ALTER SEQUENCE ECFLISTA RESTART WITH 100"});
    TFrmECFLista tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    tela.LookUpForm->ValorSelecionado.clear();
    tela.actManutCons->trigger();
    tela.ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_EQ(tela.Configuracao()->GetFieldAsInteger(TECFConfigImport::fk_empresas), 1);
    tela.Configuracao()->SetFieldAsInteger(TECFConfigImport::fk_empresas, 99);  // another company chosen
    {
        TKxScriptedMessageSink sink;
        tela.ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_EQ(sink.Texts(), QStringList({"CFO inválido"}));
    }
    tela.Configuracao()->SetFieldAsString(TECFConfigImport::FK_CFOP, QStringLiteral("5.102"));
    tela.Configuracao()->SetFieldAsString(TECFConfigImport::FK_CFOPSUBST, QStringLiteral("5.405"));
    TECFLista* lista = tela.Configuracao()->GetLista();
    tela.fraItens->ToolNavigator->ButtonClick(nbNovo);
    lista->SetFieldAsString(TECFLista::codmfd, QStringLiteral("MFDA"));
    {
        TKxScriptedMessageSink sink;
        tela.fraItens->ToolNavigator->ButtonClick(nbGravar);
        EXPECT_EQ(sink.Texts(), QStringList({"Máquina já cadastrada"}));
    }
    lista->SetFieldAsString(TECFLista::codmfd, QStringLiteral("MFDN"));
    lista->SetFieldAsString(TECFLista::numeroprimeiromapa, QStringLiteral("0"));
    {
        TKxScriptedMessageSink sink;
        tela.fraItens->ToolNavigator->ButtonClick(nbGravar);
        EXPECT_EQ(sink.Texts(), QStringList({"O número do primeiro mapa deve ser preenchido"}));
    }
    lista->SetFieldAsString(TECFLista::numeroprimeiromapa, QStringLiteral("5"));
    {
        TKxScriptedMessageSink sink;
        tela.fraItens->ToolNavigator->ButtonClick(nbGravar);
        tela.ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(u'|').toStdString();
    }
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT C.FK_EMPRESAS, L.NUMEROPRIMEIROMAPA FROM ECFLISTA L "
                       "INNER JOIN ECFCONFIGIMPORT C ON (C.PK_CONFIGIMPORT = L.FK_CONFIGIMPORT) WHERE L.CODMFD = 'MFDN'"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toInt(), 1);  // the session company, in the one save
    EXPECT_EQ(linhas[0][1].toInt(), 5);
}

} // namespace

#include "ecfredz.h"
#include "ecfredztotal.h"
#include "fraecfredztotal.h"
#include "frmreducaoz.h"
#include "kxlocatecode.h"

namespace {

TEST_F(EcfTelasTest, ReducaoZGravadaComTotalizadoresEImpressorasDaEmpresa)
{
    m_db.Execute({"INSERT INTO ECF_SPED (PK_ECF, MODELO, NUM_SERIE, NUM_CAIXA, FK_EMPRESA) VALUES (1, 'M', 'S1', 5, 1)"});
    TFrmReducaoZ tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    tela.LookUpForm->ValorSelecionado.clear();
    tela.actManutCons->trigger();
    tela.ToolNavigator1->ButtonClick(nbNovo);
    tela.Reducao()->SetFieldAsInteger(TEcf_Red_Z::Fk_Ecf, 1);
    tela.Reducao()->SetFieldAsDateTime(TEcf_Red_Z::DataMov, QDateTime(QDate(2016, 3, 10), QTime(0, 0)));
    tela.Reducao()->SetFieldAsInteger(TEcf_Red_Z::CRZ, 10);
    TEcf_Red_Z_Total* totais = tela.Reducao()->GetTotalizadores();
    tela.fraTotalizadores->ToolNavigator->ButtonClick(nbNovo);
    totais->SetFieldAsString(TEcf_Red_Z_Total::Descricao, QStringLiteral("01T1800"));
    totais->SetFieldAsFloat(TEcf_Red_Z_Total::Valor, 100);
    {
        TKxScriptedMessageSink sink;
        tela.fraTotalizadores->ToolNavigator->ButtonClick(nbGravar);
        tela.ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(u'|').toStdString();
    }
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT R.CRZ, T.DESCRICAO FROM ECF_RED_Z R "
                                                     "INNER JOIN ECF_RED_Z_TOTAL T ON (T.FK_ECF_RED_Z = R.PK_REDUCAO)"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toInt(), 10);
    EXPECT_EQ(kxsql::Text(linhas[0][1]).trimmed(), QStringLiteral("01T1800"));
    // The printer lookup keeps to the session company, search after search.
    for (int i = 0; i < 2; ++i) {
        tela.Fk_Ecf->BeforeSearch(tela.Fk_Ecf);
        EXPECT_EQ(tela.Fk_Ecf->LocateWhere(), QStringLiteral("Fk_Empresa = 1"));
    }
}

} // namespace

#include "menutestes.h"

namespace {

// From a fresh database, every fiscal-printer leaf opens its screen.
TEST(EcfMenu, CadaFolhaAbreSuaTela)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterFiscalbooksScreens);
    const struct {
        const char* Apelido;
        const char* Nome;
        const char* Classe;
    } casos[] = {
        {"actEcf", "Cadastro de ECF", "TFrmECF"},
        {"actVendasPDVCadastroMFD", "Cadastro de Máquinas", "TFrmECFLista"},
        {"actVendasImportarDadosMFD", "Importar Dados MFD", "TfrmECFImportacao"},
        {"actMapaResumoECF", "Mapa Resumo ECF", "TFrmMapaResumoECF"},
        {"actVendasPDVConsultaDadosMFD", "Consultar Dados MFD", "TfrmPDVConsulta"},
        {"actReducaoZ", "Redução Z", "TFrmReducaoZ"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QStringLiteral("actFiscal"),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        ASSERT_NE(janela, nullptr);
        EXPECT_STREQ(janela->metaObject()->className(), caso.Classe);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        menu.FechaTelas();
    }
}

} // namespace
