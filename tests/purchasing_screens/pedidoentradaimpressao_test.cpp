// Printing a purchase order by the company's print type: nothing without a
// type, the layout only after the dialog was confirmed, the report types
// refused until a report is laid out for them.
#include "pedidoentradaimpressao.h"

#include "empresa.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "pedidoentrada.h"
#include "pedidoentradahandle.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "selecionaimpressaonota.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test starts on company 1 with the layout printer installed; TearDown clears the dialog hook
// so one test's hook cannot answer the next test's dialog.
class PedidoEntradaImpressaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        InstalaPedidoEntradaImpressao(std::make_unique<TPedidoEntradaImpressaoLayout>());
    }
    void TearDown() override { SetSelecionaImpressaoNotaHook({}); }

    // Writes the print type and layout '77' straight to the table, then reloads preference row 1
    // so the session reads the new type rather than the values it already loaded.
    void TipoImpressao(const char* tipo)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET TIPOIMPRESSAOPEDCOMPRA = '%1', "
                                     "LAYOUTMATRICPEDCOMP = '77'")
                          .arg(QString::fromLatin1(tipo))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    TKxTestDatabase m_db;
};

TEST_F(PedidoEntradaImpressaoTest, ACancelledDialogPrintsNothing)
{
    TipoImpressao("M");
    int dialogos = 0;
    QString grupo;
    // Counts how often the selection dialog opens and keeps its group name; returning false plays
    // a cancelled dialog.
    SetSelecionaImpressaoNotaHook([&](TSelecaoImpressaoNota& selecao) {
        ++dialogos;
        grupo = selecao.GroupName;
        return false;
    });
    TPedidoEntrada pedido;
    TKxScriptedMessageSink caixas;
    EXPECT_NO_THROW(TPedidoEntradaHandle::Imprimir(pedido));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(grupo, QStringLiteral("PEDIDO_COMPRA"));
    // A cancel is silent: no message box is shown.
    EXPECT_EQ(caixas.Count(), 0);

    // Confirmed, the chosen layout is printed: here one that does not exist.
    SetSelecionaImpressaoNotaHook([](TSelecaoImpressaoNota& selecao) {
        // Returning true confirms the dialog, so printing looks up layout key 999, and the test
        // expects that lookup to throw EKxError.
        selecao.LayoutKey = QStringLiteral("999");
        return true;
    });
    EXPECT_THROW(TPedidoEntradaHandle::Imprimir(pedido), EKxError);
}

TEST_F(PedidoEntradaImpressaoTest, WithoutAPrintTypeOnlyTheWarningIsShownAndReportTypesAreRefused)
{
    TPedidoEntrada pedido;
    TipoImpressao("");
    TKxScriptedMessageSink caixas;
    // An empty type must not throw; its only effect is the warning text in the sink.
    TPedidoEntradaHandle::Imprimir(pedido);
    EXPECT_EQ(caixas.Texts().join('|'), QStringLiteral("Tipo de Impressão do Pedido de Compra não configurado."));

    TipoImpressao("L");
    const QString recusa = QStringLiteral("Tipo de Impressão do Pedido de Compra inválido, Verifique as Configurações.");
    // Printing and e-mailing must both be refused for type "L" with the same message.
    for (const auto& acao : {std::function<void()>([&] { TPedidoEntradaHandle::Imprimir(pedido); }),
                             std::function<void()>([&] { TPedidoEntradaHandle::EnviaPorEmail(pedido); })}) {
        try {
            acao();
            // Reached only when the action returned without throwing.
            ADD_FAILURE() << "not refused";
        } catch (const EKxError& erro) {
            EXPECT_EQ(erro.Message(), recusa);
        }
    }
}

} // namespace
