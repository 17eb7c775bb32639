// The note import's screens offscreen: the defaults written from the
// controls and read back, and the import page listing the critique.
#include "frmpadroesimportpedidonota.h"
#include "frmpedidonotaimportnnf.h"
#include "frmprodutoimport.h"
#include "padroesimportpedidonota.h"

#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh database, a wait sink whose callbacks do nothing (restored in TearDown)
// and company 1 on the session.
class NotasImportTela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        RunTimeSession()->SetCompany(1);
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
};

// One screen stores operation 70, macro "MT" and the second IPI choice. The stored defaults are
// read back by name, with FK_TRANSP empty and the configuration name ending in the company key
// after '#'. A second screen then loads the same choices into its controls.
TEST_F(NotasImportTela, PadroesDosControlesEDeVolta)
{
    {
        TFrmPadroesImportPedidoNota tela;
        tela.CreateForm();
        tela.CarregaPadroes();
        tela.Lookups.at(1)->DataSource()->DataSet()->FieldByName(QStringLiteral("fk_operNota"))->SetAsInteger(70);
        tela.Lookups.at(2)->DataSource()->DataSet()->FieldByName(QStringLiteral("fk_macro"))->SetAsString(QStringLiteral("MT"));
        tela.desdobramentoIPI->setCurrentIndex(1);
        tela.SalvaPadroes();
    }
    TPadroesImportPedidoNota* p = GetPadroesImportPedidoNota(1);
    // Load is called before the values are read, so they reflect what is stored for company 1.
    p->Load();
    EXPECT_EQ(p->GetValue(QStringLiteral("fk_operNota")).toString(), QStringLiteral("70"));
    EXPECT_EQ(p->GetValue(QStringLiteral("fk_macro")).toString(), QStringLiteral("MT"));
    EXPECT_EQ(p->GetValue(QStringLiteral("FK_TRANSP")).toString(), QString());
    // The combo's index 1 is stored as its item text, not as a number, and the second screen turns
    // it back into index 1.
    EXPECT_EQ(p->GetValue(QStringLiteral("desdobramentoIPI")).toString(), QStringLiteral("2 - IPI EM PARCELA SEPARADA"));
    EXPECT_EQ(p->GetValue(QStringLiteral("CONFIG_NAME")).toString(), QStringLiteral("PADROES_IMPORT_PEDIDONOTA#1"));

    TFrmPadroesImportPedidoNota outra;
    outra.CreateForm();
    outra.CarregaPadroes();
    EXPECT_EQ(outra.desdobramentoIPI->currentIndex(), 1);
    EXPECT_EQ(outra.Lookups.at(1)->DataSource()->DataSet()->FieldByName(QStringLiteral("fk_operNota"))->AsInteger(), 70);
}

// An empty folder is given as the path, and Importa lists a single critique row with code "00", "
// XX " and the no-file message.
TEST_F(NotasImportTela, PastaVaziaListaACritica)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Layout 40 is inserted so SetLayout(40) refers to an existing row.
    m_db.Execute({"INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO) VALUES (40, 'Notas')"});
    TFrmPedidoNotaImportNNF tela;
    tela.CreateForm();
    tela.edtArquivo->setText(pasta.path());
    tela.SetLayout(40);
    tela.Importa();
    ASSERT_EQ(tela.grdCritica->rowCount(), 1);
    EXPECT_EQ(tela.grdCritica->item(0, 0)->text(), QStringLiteral("00"));
    EXPECT_EQ(tela.grdCritica->item(0, 1)->text(), QStringLiteral(" XX "));
    EXPECT_EQ(tela.grdCritica->item(0, 2)->text(), QStringLiteral("Nenhum arquivo para importação no diretório !"));
}

// The edit group stays disabled until Novo. Saving with a product but no CFOP is refused with one
// box and writes nothing. After the CFOP is set, saving succeeds, closes the edit group and lists
// the mapping, stored with company 1 from the session.
TEST_F(NotasImportTela, MapeamentoSemCfopRecusadoDepoisGravado)
{
    // UPDATE OR INSERT makes the CFOP row exist whether or not the test database already holds
    // 1102.
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('123', 'PARAFUSO')",
                  "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('1102', 'COMPRA')"});
    TFrmProdutoImport tela;
    tela.CreateForm();
    EXPECT_FALSE(tela.grpEdicao->isEnabled());
    tela.Novo();
    EXPECT_TRUE(tela.grpEdicao->isEnabled());
    tela.Edicao()->FieldByName(QStringLiteral("fk_produto"))->SetAsString(QStringLiteral("123"));
    TKxScriptedMessageSink mensagens;
    EXPECT_FALSE(tela.Grava());
    EXPECT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT 1 FROM FATPRODUTOIMPORT")).size(), 0);
    tela.Edicao()->FieldByName(QStringLiteral("fk_cfop"))->SetAsString(QStringLiteral("1102"));
    EXPECT_TRUE(tela.Grava());
    EXPECT_FALSE(tela.grpEdicao->isEnabled());
    ASSERT_EQ(tela.grdPesquisa->rowCount(), 1);
    EXPECT_EQ(tela.grdPesquisa->item(0, 1)->text(), QStringLiteral("123"));
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(),
                                        QStringLiteral("SELECT FK_EMPRESA || '|' || FK_CFOP FROM FATPRODUTOIMPORT"))
                              .value(0)
                              .value(0)),
              QStringLiteral("1|1102"));
}

} // namespace
