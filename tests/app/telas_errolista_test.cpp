#include "telas_fixture.h"

#include "frmpadraobusiness.h"
#include "frmshowerros.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

namespace telas_errolista {
namespace {

// The error list of a refused save names each field as the screen labels it:
// the caption of its control (an edit, a code look-up), or for a field checked
// but not shown, the caption the screen gives it; never the column's name.
class TelasErroListaTest : public TelasFixture {
protected:
    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        TelasFixture::TearDown();
    }
};

TEST_F(TelasErroListaTest, BlankSaveListsFieldsByTheirCaptionsNotColumnNames)
{
    struct Caso {
        const char* Acao;
        QStringList Rotulos;  // among the list's "Campo" entries
    };
    const Caso casos[] = {
        // A plain captioned edit.
        {"ACTCOMTABFISCLAFIS", {QStringLiteral("Desmembramento"), QStringLiteral("Classificação")}},
        // Code look-ups, and a column the order checks without showing it (its
        // index comes filled from the default price table of a new database).
        {"actPedidoSaida",
         {QStringLiteral("Finalidade do Pedido"), QStringLiteral("Cliente"), QStringLiteral("Itens")}},
        {"actNotaSaida", {QStringLiteral("Finalidade da Nota"), QStringLiteral("Itens")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Acao);
        QStringList campos;
        TfrmShowErros::ModalRunner() = [&campos](TfrmShowErros* lista) {
            for (int i = 0; i < lista->LV->topLevelItemCount(); ++i)
                campos << lista->LV->topLevelItem(i)->text(1);
            lista->btCancelarClick();
            return lista->result();
        };
        QAction* acao = DM()->FindAction(QString::fromLatin1(caso.Acao));
        ASSERT_NE(acao, nullptr);
        acao->trigger();
        QApplication::processEvents();
        QMdiSubWindow* janela = KxMdiArea() ? KxMdiArea()->activeSubWindow() : nullptr;
        auto* tela = janela ? qobject_cast<TfrmPadraoBusiness*>(janela->widget()) : nullptr;
        ASSERT_NE(tela, nullptr) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        tela->ToolNavigator1->Buttons(nbNovo)->trigger();
        QApplication::processEvents();
        tela->ToolNavigator1->Buttons(nbGravar)->trigger();
        QApplication::processEvents();

        ASSERT_FALSE(campos.isEmpty()) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
        for (const QString& rotulo : caso.Rotulos)
            EXPECT_TRUE(campos.contains(rotulo)) << rotulo.toStdString() << " em "
                                                  << campos.join(QStringLiteral(", ")).toStdString();
        for (const QString& campo : campos) {
            const bool coluna = campo == campo.toUpper() && tela->BusinessDataSet()->FindField(campo);
            EXPECT_FALSE(coluna) << "nome de coluna na lista: " << campo.toStdString();
        }
        m_sink.DefaultAnswer = IDYES;  // "Cancelar as alterações efetuadas?"
        FechaTelas();
        m_sink.DefaultAnswer = IDNO;
        m_sink.Clear();
    }
}

} // namespace
} // namespace telas_errolista
