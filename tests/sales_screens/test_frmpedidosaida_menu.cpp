// The four menu leaves of the sales-order screen, under "Vendas" with the
// administration cell's rights, each opening the screen in its own way.
#include "frmpedidosaida.h"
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

#include <memory>

namespace frmpedidosaida_menu_test {
namespace {

TEST(PedidoSaidaMenu, EachLeafOpensTheScreenInItsMode)
{
    TKxTestDatabase db;
    TKxDbGrid::SetDictionaryManager(nullptr);
    GetMetaManager()->SetConnection(db.Connection());
    GetMetaManager()->SetUseAppConnection(true);
    RegisterSalesScreens();
    struct Caso {
        const char* Apelido;
        const char* Nome;
        TModoPedidoSaida Modo;
    };
    const Caso casos[] = {
        {"actPedidoSaida", "Pedido de Venda", TModoPedidoSaida::Pedido},
        {"actOrcamento", "Orçamento (Propostas)", TModoPedidoSaida::Orcamento},
        {"actOrcamentoPDV", "Orçamento - PDV", TModoPedidoSaida::OrcamentoPDV},
        {"actOrcamentoAvanc", "Orçamento Avançado", TModoPedidoSaida::OrcamentoAvancado},
    };
    auto dm = std::make_unique<TDM>(db.Connection());
    auto area = std::make_unique<QMdiArea>();
    area->resize(1600, 1200);
    area->show();
    KxSetMdiArea(area.get());
    TCooperador* user = GetCooperador();
    user->SetId(1);
    user->SetStatus(QStringLiteral("2"));
    user->SetUtilizarMDI(true);
    user->SetAdminLogin(false);
    CheckAcess()->Carrega(1, user->IsAdmin(), false);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        std::unique_ptr<TKxDataSet> folha = OpenSQL(
            QStringLiteral("SELECT P.APELIDO AS PAI, A.NOME, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE "
                           "C.FK_CELULA = 1 AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
                           "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = '%1'")
                .arg(QString::fromLatin1(caso.Apelido)));
        ASSERT_FALSE(folha->IsEmpty());
        EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QStringLiteral("actVendas"));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(), QString::fromUtf8(caso.Nome));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);
        QAction* acao = dm->FindAction(QString::fromLatin1(caso.Apelido));
        ASSERT_NE(acao, nullptr);
        TKxScriptedMessageSink mensagens;
        acao->trigger();
        ASSERT_EQ(area->subWindowList().size(), 1) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        auto* tela = qobject_cast<TfrmPedidoSaida*>(area->subWindowList().at(0)->widget());
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->Modo(), caso.Modo);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    KxSetMdiArea(nullptr);
    area.reset();
    dm.reset();
    FreeCheckAcess();
}

} // namespace
} // namespace frmpedidosaida_menu_test
