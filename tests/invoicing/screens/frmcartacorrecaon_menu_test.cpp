// The two menu leaves of the correction letters, with the administration
// cell's rights, each opening the screen for its kind of note.
#include "frmcartacorrecaon.h"
#include "invoicingscreens.h"

#include "kxedit.h"
#include "menutestes.h"

#include <gtest/gtest.h>

namespace frmcartacorrecaon_menu_test {
namespace {

TEST(CartaCorrecaoMenu, EachLeafOpensTheScreenForItsKindOfNote)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterInvoicingScreens);
    struct Caso {
        const char* Apelido;
        const char* Pai;
        const char* Nome;
        bool Saida;
        const char* Parte;
    };
    const Caso casos[] = {
        {"actCartaCorrecao", "actVendas", "Carta Correção (Nota Venda)", true, "Cliente"},
        {"actCartaCorrecaoE", "actCompras", "Carta Correção (Nota Entrada)", false, "Fornecedor"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QString::fromLatin1(caso.Pai),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        auto* tela = qobject_cast<TFrmCartaCorrecaoN*>(janela);
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->Saida(), caso.Saida);
        EXPECT_EQ(tela->kxCliFor->Caption(), QString::fromLatin1(caso.Parte));
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        menu.FechaTelas();
    }
}

} // namespace
} // namespace frmcartacorrecaon_menu_test
