// The stock count and revaluation screens offscreen: the count's buttons
// follow its state, both count actions open the same screen, and a processed
// revaluation cannot be edited.
#include "frmcontagemestoque.h"
#include "frminventariosimples.h"
#include "frmreavaliacaoestq.h"

#include "checkacess.h"
#include "contagemestoque.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "reavaliacaoestq.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "stockscreens.h"
#include "testdatabase.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TelasContagemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({"INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (30, 'INV', 1)",
                      "INSERT INTO REAVALIACAOESTQ (PK_REAVALIACAO, DATAGERACAO, DATAPROC) "
                      "VALUES (8, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)"});
        FreeCheckAcess();
        CheckAcess()->Carrega(1, true, false);
    }

    void TearDown() override
    {
        for (TfrmPadraoBusiness* tela : {static_cast<TfrmPadraoBusiness*>(m_contagem.get()),
                                         static_cast<TfrmPadraoBusiness*>(m_reavaliacao.get())})
            if (tela) {
                tela->hide();
                tela->DestroyForm();
            }
        m_contagem.reset();
        m_reavaliacao.reset();
        m_acao.reset();
        KxSetMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        FreeCheckAcess();
    }

    template <class T>
    static void Mostra(T* tela, qint64 chave)
    {
        tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
        tela->LookUpForm->ValorSelecionado = QString::number(chave);
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    }

    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        TKxScriptedMessageSink caixas;
        navegador->ButtonClick(TKxNavigatorButton(botao));
        return caixas.Texts();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TfrmContagemEstoque> m_contagem;
    std::unique_ptr<TFrmReavaliacaoEstq> m_reavaliacao;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
    std::unique_ptr<QAction> m_acao;
};

TEST_F(TelasContagemTest, AnUnsavedCountCannotBeProcessedAndAClosedOneOnlyShown)
{
    m_contagem = std::make_unique<TfrmContagemEstoque>();
    m_contagem->setAttribute(Qt::WA_DeleteOnClose, false);
    m_acao = std::make_unique<QAction>();
    m_acao->setObjectName(QStringLiteral("actContagemEstoque"));
    m_contagem->SetAcao(m_acao.get());
    m_contagem->CreateForm();
    m_contagem->resize(1000, 700);
    m_contagem->show();
    EXPECT_NO_THROW(m_contagem->KxPageControl->setCurrentWidget(m_contagem->KxPagDados));
    EXPECT_NO_THROW(Clica(m_contagem->ToolNavigator1, nbNovo));
    ASSERT_TRUE(m_contagem->Contagem()->IsEditing());
    for (QPushButton* botao : {m_contagem->btnProcesso, m_contagem->btnFechar, m_contagem->btnCancelar,
                               m_contagem->btnImportar})
        EXPECT_FALSE(botao->isEnabled()) << botao->objectName().toStdString();
    {
        TKxScriptedMessageSink caixas;
        m_contagem->Importa(QStringLiteral("/nao/existe.csv"));
        EXPECT_EQ(caixas.Texts(), QStringList({QStringLiteral("Código do inventário não localizado.\rPrimeiro "
                                                              "insira os dados principais do Inventário.")}));
    }
    EXPECT_NO_THROW(Clica(m_contagem->ToolNavigator1, nbCancelar));

    m_db.Execute({"INSERT INTO CONTAGEMESTOQUE (PK_CONTAGEMESTOQUE, DESCRICAO, FK_OPERFISICA, STATUS) "
                  "VALUES (7, 'FECHADA', 30, 5)"});
    EXPECT_NO_THROW(Mostra(m_contagem.get(), 7));
    ASSERT_EQ(m_contagem->Contagem()->GetFieldAsInteger(TContagemEstoque::Status), 5);
    for (QPushButton* botao : {m_contagem->btnProcesso, m_contagem->btnFechar, m_contagem->btnCancelar,
                               m_contagem->btnImportar})
        EXPECT_FALSE(botao->isEnabled()) << botao->objectName().toStdString();
    EXPECT_EQ(m_contagem->btnProcesso->text(), QStringLiteral("Validar 3a. contagem"));
}

TEST_F(TelasContagemTest, AProcessedRevaluationCannotBeEdited)
{
    m_reavaliacao = std::make_unique<TFrmReavaliacaoEstq>();
    m_reavaliacao->setAttribute(Qt::WA_DeleteOnClose, false);
    m_acao = std::make_unique<QAction>();
    m_acao->setObjectName(QStringLiteral("actReavaliacaoEstq"));
    m_reavaliacao->SetAcao(m_acao.get());
    m_reavaliacao->CreateForm();
    m_reavaliacao->resize(1000, 700);
    m_reavaliacao->show();
    Mostra(m_reavaliacao.get(), 8);
    EXPECT_FALSE(m_reavaliacao->btn1->isEnabled());
    EXPECT_EQ(Clica(m_reavaliacao->ToolNavigator1, nbEditar), QStringList({QStringLiteral("Alteração não permitida !")}));
    EXPECT_FALSE(m_reavaliacao->Reavaliacao()->IsEditing());
}

TEST_F(TelasContagemTest, AReleasedInventoryCannotBeEditedOnTheScreen)
{
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'L1', 1)",
                  "INSERT INTO CONTAGEMESTOQUE (PK_CONTAGEMESTOQUE, DESCRICAO, STATUS, FK_LOCALESTQ, FK_COOPERADOR) "
                  "VALUES (9, 'INV', 2, 1, 1)"});
    auto tela = std::make_unique<TFrmInventarioSimples>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    m_acao = std::make_unique<QAction>();
    m_acao->setObjectName(QStringLiteral("actInventSimples"));
    tela->SetAcao(m_acao.get());
    tela->CreateForm();
    tela->resize(1000, 700);
    tela->show();
    Mostra(tela.get(), 9);
    EXPECT_TRUE(tela->btnProcessar->isEnabled());
    EXPECT_FALSE(tela->btnLiberar->isEnabled());
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList({QStringLiteral("Status não permite alteração.")}));
    tela->hide();
    tela->DestroyForm();
}

TEST_F(TelasContagemTest, BothCountActionsOpenTheSameScreen)
{
    RegisterStockScreens();
    m_dm = std::make_unique<TDM>(m_db.Connection());
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1600, 1200);
    m_area->show();
    KxSetMdiArea(m_area.get());
    TCooperador* user = GetCooperador();
    user->SetId(1);
    user->SetStatus(QStringLiteral("2"));
    user->SetUtilizarMDI(true);
    user->SetAdminLogin(false);
    CheckAcess()->Carrega(1, user->IsAdmin(), false);
    for (const char* apelido : {"actContagemEstoque", "actCOMESTINV"}) {
        SCOPED_TRACE(apelido);
        QAction* acao = m_dm->FindAction(QString::fromLatin1(apelido));
        ASSERT_NE(acao, nullptr);
        TKxScriptedMessageSink mensagens;
        acao->trigger();
        ASSERT_EQ(m_area->subWindowList().size(), 1) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        auto* tela = qobject_cast<TfrmContagemEstoque*>(m_area->subWindowList().at(0)->widget());
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->windowTitle(), QStringLiteral("Inventário Contábil"));
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        m_area->closeAllSubWindows();
    }
}

}  // namespace
