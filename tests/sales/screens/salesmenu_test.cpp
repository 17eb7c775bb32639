// The sales registers' menu leaves, under "Vendas" with the administration
// cell's rights, each opening its screen.
#include "frmanalisecreditonnf.h"
#include "frmliberarpedidosaida.h"
#include "mancondpagto.h"
#include "manlistapreco.h"
#include "manpromocao.h"
#include "salesscreens.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class SalesMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }
    void TearDown() override
    {
        KxSetMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        FreeCheckAcess();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
};

TEST_F(SalesMenuTest, EachLeafOpensItsScreen)
{
    RegisterSalesScreens();
    struct Caso {
        const char* apelido;
        const char* nome;
        std::function<bool(QWidget*)> tela;
    } casos[] = {
        {"ACTCOMSAITABPR", "Listas de preço", [](QWidget* w) { return qobject_cast<TManListaPreco*>(w) != nullptr; }},
        {"ACTCOMSAITABPRP", "Preço Promocional", [](QWidget* w) { return qobject_cast<TManPromocao*>(w) != nullptr; }},
        {"ACTCOMTABCONPAG", "Condições de Pagamento",
         [](QWidget* w) { return qobject_cast<TManCondPagto*>(w) != nullptr; }},
        {"actLiberarPedidoVenda", "Liberação de Pedidos de Venda",
         [](QWidget* w) { return qobject_cast<TfrmLiberarPedidoSaida*>(w) != nullptr; }},
        {"actAnaliseCredito", "Análise de Crédito",
         [](QWidget* w) { return qobject_cast<TfrmAnaliseCreditoNNF*>(w) != nullptr; }},
    };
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

    for (const Caso& caso : casos) {
        std::unique_ptr<TKxDataSet> folha = OpenSQL(
            QStringLiteral("SELECT P.APELIDO AS PAI, A.NOME, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE "
                           "C.FK_CELULA = 1 AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
                           "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = '%1'")
                .arg(QString::fromLatin1(caso.apelido)));
        ASSERT_FALSE(folha->IsEmpty()) << caso.apelido;
        EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QStringLiteral("actVendas"));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(), QString::fromUtf8(caso.nome));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1) << caso.apelido;

        QAction* acao = m_dm->FindAction(QString::fromLatin1(caso.apelido));
        ASSERT_NE(acao, nullptr) << caso.apelido;
        TKxScriptedMessageSink mensagens;
        acao->trigger();
        ASSERT_EQ(m_area->subWindowList().size(), 1) << caso.apelido << ": "
                                                     << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(caso.tela(m_area->subWindowList().at(0)->widget())) << caso.apelido;
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        m_area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
