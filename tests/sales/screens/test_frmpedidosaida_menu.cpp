// The four menu leaves of the sales-order screen, under "Vendas" with the
// administration cell's rights, each opening the screen in its own way.
#include "frmpedidosaida.h"
#include "salesscreens.h"

#include "menutestes.h"

#include <gtest/gtest.h>

namespace frmpedidosaida_menu_test {
namespace {

TEST(PedidoSaidaMenu, EachLeafOpensTheScreenInItsMode)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterSalesScreens);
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
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QStringLiteral("actVendas"),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        auto* tela = qobject_cast<TfrmPedidoSaida*>(janela);
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->Modo(), caso.Modo);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        menu.FechaTelas();
    }
}

} // namespace
} // namespace frmpedidosaida_menu_test
