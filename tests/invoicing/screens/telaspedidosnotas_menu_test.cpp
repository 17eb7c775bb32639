// The leaves of the small screens around orders and notes, each opening its
// screen with the administration cell's rights on a new database.
#include "invoicingscreens.h"
#include "salesscreens.h"

#include "menutestes.h"

#include <gtest/gtest.h>

namespace telaspedidosnotas_menu_test {
namespace {

void RegistraTelas()
{
    RegisterSalesScreens();
    RegisterInvoicingScreens();
}

TEST(TelasPedidosNotasMenu, EachLeafOpensItsScreen)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegistraTelas);
    struct Caso {
        const char* Apelido;
        const char* Pai;
        const char* Nome;
        const char* Classe;
    };
    const Caso casos[] = {
        {"actLiberarMultiplosOrcamentos", "actVendas", "Liberação Multipla de Orçamentos", "TfrmLiberarOrcamentos"},
        {"actReprogPedidoCompra", "actCompras", "Reprogramação de Pedidos", "TFrmReprogramacaoPedido"},
        {"actPedidoNotaComplemento", "actVendas", "Complemento Nota / Pedido", "TFrmPedidoNotaComplemento"},
        {"actGeraNFApartirNFCancelada", "actVendas", "Gerar Cópia de Nota Cancelada",
         "TFrmGeraNFApartirNFCanceladaNNF"},
        {"actHistItem", "actVendas", "Histórico do Item", "TFrmHistoricoItem"},
        {"actDespesasExtrasClientes", "actVendas", "Despesas Extras com Clientes", "TFrmDespesasExtrasCliente"},
        {"actContratoIntegracao", "actVendas", "Contrato de Exportação", "TFrmContratoExportacaoNNF"},
        {"actNotaEntrada", "actCompras", "Nota de Entrada", "TfrmNotaEntrada"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QString::fromLatin1(caso.Pai),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        EXPECT_EQ(QString::fromLatin1(janela->metaObject()->className()), QString::fromLatin1(caso.Classe));
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        menu.FechaTelas();
    }
}

} // namespace
} // namespace telaspedidosnotas_menu_test
