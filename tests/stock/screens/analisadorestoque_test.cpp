// The stock analysis wizard offscreen: the early start date warned about but
// not refused, the three result pages filled, and the ticked products handed
// to the analytic print in the grid's order.
#include "frmestoqueanalisennf.h"

#include "estoqueanalisehandle.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class AnalisadorEstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (901, 'FERRAGENS')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('A', 'PARAFUSO', 901)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('B', 'PORCA', 901)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('C', 'ARRUELA', 901)",
        });
        // Each enters 1 at 1.00 with a recorded 2.00 on the 2nd of March: all differ.
        for (const char* produto : {"A", "B", "C"})
            kxsql::Exec(m_db.Connection(),
                        QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, "
                                       "TIPOTABELA, QTDE, PRECOUNIT, QTDETOTAL, CUSTOMEDIOTOTAL) VALUES "
                                       "(GEN_ID(FATPRECOMEDIO, 1), :P, 1, 'CO', '2026-03-02', 'PERM', 1, 1, 1, 2)"),
                        {{"P", QString::fromLatin1(produto)}});
    }
    TKxTestDatabase m_db;
};

TEST_F(AnalisadorEstoqueTest, DataAnteriorA2005AvisaSemImpedirAAnalise)
{
    TFrmEstoqueAnaliseNFF tela;
    tela.CreateForm();
    {
        TKxScriptedMessageSink caixas;
        tela.edtDataInicial->setText("30/06/2005");
        tela.DataInicialExit();
        EXPECT_EQ(caixas.Texts(),
                  QStringList{"O sistema está preparado para este processo somente a partir de 01/07/2005 !"});
        EXPECT_EQ(tela.dtpDataInicial->date(), QDate(2005, 6, 30));
    }
    {
        TKxScriptedMessageSink caixas;
        tela.edtDataInicial->setText("01/07/2005");
        tela.DataInicialExit();
        EXPECT_TRUE(caixas.Texts().isEmpty());
    }
    tela.edtDataInicial->setText("30/06/2005");
    tela.dtpDataFinal->setDate(QDate(2026, 3, 31));
    EXPECT_EQ(tela.edtDataFinal->text(), "31/03/2026");
    tela.lcGrupoInicial->SetValorCampo(901);
    tela.lcGrupoFinal->SetValorCampo(901);
    tela.Pages->setCurrentWidget(tela.tsGrupos);
    tela.tsGruposShow();
    EXPECT_EQ(tela.Analise()->Produtos().size(), 3);
    EXPECT_EQ(tela.grdGrupos->DataSource()->DataSet()->RecordCount(), 1);
    EXPECT_EQ(tela.grdProdutos->DataSource()->DataSet()->RecordCount(), 3);
    EXPECT_EQ(tela.grdMovimentos->DataSource()->DataSet()->RecordCount(), 3);

    // "Todos os Produtos" switches the ranges off and back on.
    tela.ckbTodosProd->setChecked(true);
    EXPECT_FALSE(tela.gbGrupos->isEnabled());
    tela.ckbTodosProd->setChecked(false);
    EXPECT_TRUE(tela.gbGrupos->isEnabled());
}

TEST_F(AnalisadorEstoqueTest, AnaliticoRecebeOsProdutosMarcadosNaOrdemDaGrade)
{
    TFrmEstoqueAnaliseNFF tela;
    tela.CreateForm();
    tela.edtDataInicial->setText("01/03/2026");
    tela.edtDataFinal->setText("31/03/2026");
    tela.lcGrupoInicial->SetValorCampo(901);
    tela.lcGrupoFinal->SetValorCampo(901);
    tela.tsGruposShow();
    TKxClientDataSet* produtos = tela.grdProdutos->DataSource()->DataSet();
    produtos->SetRecNo(3);
    tela.grdProdutos->SetRowSelected(true);
    produtos->SetRecNo(1);
    tela.grdProdutos->SetRowSelected(true);
    EXPECT_EQ(tela.ProdutosSelecionados(), (QStringList{"A", "C"}));
    // A second run rebuilds the pages and forgets the marks.
    tela.tsGruposShow();
    EXPECT_EQ(produtos->RecordCount(), 3);
    EXPECT_TRUE(tela.ProdutosSelecionados().isEmpty());
}

}  // namespace
