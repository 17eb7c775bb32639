// The titles-from-XML wizard offscreen: no kind chosen refuses, a run over the
// chosen files logs each title, failures in red and counted at the end.
#include "frmgerafinxml.h"

#include "../nfefornecedor_fixture.h"

#include "actioncatalogue.h"
#include "empresa.h"
#include "invoicingscreens.h"
#include "screenregistry.h"
#include "faturamento.h"
#include "fintestes.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class FrmGeraFinXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({fintestes::kContaCaixa,
                      "UPDATE ALLEMPRESAS SET CNPJ = '99.888.777/0001-66' WHERE PK_EMPRESAS = 1"});
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InstalaFaturamento();
        ASSERT_TRUE(m_pasta.isValid());
        m_boa = m_pasta.filePath(QStringLiteral("boa.xml"));
        m_outra = m_pasta.filePath(QStringLiteral("outra.xml"));
        nfefornecedor::TFixture outra;
        outra.Destino = QStringLiteral("11111111000191");
        for (const auto& [caminho, xml] : {std::pair{m_boa, nfefornecedor::NotaFornecedor()},
                                          std::pair{m_outra, nfefornecedor::NotaFornecedor(outra)}}) {
            QFile arquivo(caminho);
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(xml);
        }
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    QString m_boa;
    QString m_outra;
};

TEST_F(FrmGeraFinXmlTest, WithoutAKindNothingIsImported)
{
    TKxScriptedMessageSink caixas;
    TFrmGeraFinXML tela;
    tela.CreateForm();
    tela.show();
    tela.SetArquivos({m_boa});
    tela.btnNext->click();
    EXPECT_TRUE(caixas.Texts().contains(QStringLiteral("Escolha um tipo. <Pagar> / <Receber>")));
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM FINCPAG"))[0][0]), "0");
}

TEST_F(FrmGeraFinXmlTest, EveryChosenFileIsImportedAndTheFailuresCounted)
{
    TKxScriptedMessageSink caixas;
    TFrmGeraFinXML tela;
    tela.CreateForm();
    tela.show();
    tela.rbPagar->setChecked(true);
    tela.SetArquivos({m_boa, m_outra});
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsProcessando);
    const QString log = tela.memLog->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Titulo :002, importado com sucesso."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("XML não pertence a empresa Selecionada.")));
    EXPECT_TRUE(log.contains(QStringLiteral("1 falha(s) na importação")));
    EXPECT_TRUE(tela.memLog->toHtml().contains(QStringLiteral("#ff0000")));
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM FINCPAG"))[0][0]), "2");
}

TEST_F(FrmGeraFinXmlTest, TheMenuLeafSitsUnderFinanceAndOpensTheRegisteredWizard)
{
    RegisterInvoicingScreens();
    const QVector<kxsql::TRow> linha = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT P.APELIDO FROM WFATIVIDADE A JOIN WFATIVIDADE P "
                                          "ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = 'actImportaTitulosXml'"));
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(kxsql::Text(linha[0][0]).trimmed(), "actFin");
    const TAcaoCatalogo* acao = FindAcaoCatalogo(QStringLiteral("actImportaTitulosXml"));
    ASSERT_NE(acao, nullptr);
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass)));
}

} // namespace
