// The purchasing map on screen, offscreen: only the chosen kind's edit is
// open, a key that is no whole number is refused, and the page is written
// under the map's title in the temporary folder and shown.
#include "frmmapacomprasnnf.h"

#include "erpinfo.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Quotation 7 of requisition 1 (item 11, P1 "PARAFUSO <A&B>") through request 5.
class FrmMapaComprasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (901, 'CONSUMO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO <A&B>')",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, DATA, FK_RMSTATUS, FK_RMFINALIDADE) VALUES (1, 1, '2026-03-01', 2, 901)",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, QUANTIDADE) VALUES (11, 1, 'P1', 10)",
            "INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, DATAPREVENTREGUE) "
            "VALUES (111, 11, 10, '2026-03-20')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, DATA, FK_SCSTATUS) VALUES (5, 1, '2026-03-02', 2)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, QUANTSOLICITADA) VALUES (51, 5, 'P1', 10)",
            "INSERT INTO RMITEMLINKSCITEM (PK_RMITEMLINKSCITEM, FK_RMITEM, FK_SCITEM) VALUES (1, 11, 51)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, NUMERO, FK_COTACAOSTATUS) VALUES (7, 1, '2026-03-03', '0007', 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO) VALUES (71, 7, 'P1')",
            "INSERT INTO SCITEMLINKCOTACAOITEM (PK_SCITEMLINKCOTACAOITEM, FK_SCITEM, FK_COTACAOITEM) VALUES (1, 51, 71)",
            QStringLiteral("UPDATE CONFIGGERAL SET DiretorioTemporarioPadrao = '%1'").arg(m_pasta.path()),
        });
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
    }

    void TearDown() override { RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga; }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    int m_empresaAntiga = 0;
};

TEST_F(FrmMapaComprasTest, KeyCheckedAndPageWrittenAndShown)
{
    auto tela = std::make_unique<TFrmMapaComprasNNF>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->CreateForm();
    tela->show();
    EXPECT_TRUE(tela->edtRM->isEnabled());
    EXPECT_FALSE(tela->edtCO->isEnabled());
    tela->rbCotacao->setChecked(true);
    EXPECT_TRUE(tela->edtCO->isEnabled());
    EXPECT_FALSE(tela->edtRM->isEnabled());

    TKxScriptedMessageSink caixas;
    for (const char* chave : {"", "7 OR 1=1", "'7'"}) {
        caixas.Clear();
        tela->edtCO->setText(QLatin1String(chave));
        tela->btnNext->click();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Informe o número do documento: somente algarismos.")})
            << chave;
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tsOpcoes) << chave;
    }

    caixas.Clear();
    tela->edtCO->setText(QStringLiteral("7"));
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsMapa) << caixas.Texts().join('|').toStdString();
    const QString arquivo = QDir(m_pasta.path()).filePath(QStringLiteral("Mapa de Compras da Cotação 7.html"));
    EXPECT_EQ(tela->Arquivo(), arquivo);
    QFile pagina(arquivo);
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(pagina.readAll());
    for (const char* esperado : {"Mapa de Compras da Cotação 7", "Qtde em Trâmite", "Data Cotação", "0007",
                                 "PARAFUSO &lt;A&amp;B&gt;"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_EQ(tela->Browser->source().toLocalFile(), arquivo);
    // No temporary file left beside the page.
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files), QStringList{QFileInfo(arquivo).fileName()});
}

} // namespace
