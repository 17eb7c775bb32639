// The delivery replanning screens, offscreen: the item form's navigator
// presets each new row and refuses deletes and edits of closed rows, the
// close asks and keeps or drops; the wizard finds the order only through its
// search.
#include "../reprogramacao_fixture.h"

#include "frmreprogramacaopedido.h"
#include "frmreprogramacaopedidoitem.h"
#include "reprogramacaopedidohandle.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxtoolnavigator.h"

#include <QLineEdit>

namespace reprogramacaopedido_screens_test {
namespace {

class ReprogramacaoTelasTest : public ReprogramacaoPedidoTest {
protected:
    void SetUp() override
    {
        ReprogramacaoPedidoTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        TFrmReprogramacaoPedido::ExecutaItem = [](TFrmReprogramacaoPedidoItem* form) { form->exec(); };
    }
};

TEST_F(ReprogramacaoTelasTest, ItemFormPresetsNewRowsAndKeepsOrDropsAtClose)
{
    const QString antes = Programacao();
    for (const int resposta : {IDNO, IDYES}) {
        SCOPED_TRACE(resposta == IDYES ? "Yes" : "No");
        TFrmReprogramacaoPedidoItem form;
        form.CodigoPedido = 50;
        form.CodigoItem = 501;
        form.Inicia();
        TItemProgramacaoEntrega* linhas = form.Reprogramacao()->Programacoes();
        EXPECT_FALSE(form.pnlDados->isEnabled());
        form.ToolNavigator1->ButtonClick(nbNovo);
        EXPECT_TRUE(form.pnlDados->isEnabled());
        EXPECT_EQ(linhas->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade), DecReprogramacao("11"));
        linhas->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega,
                                   QDateTime(QDate::currentDate().addDays(20), QTime()));
        form.ToolNavigator1->ButtonClick(nbGravar);
        // Nothing left: the New is undone with its message; a delete is refused quietly.
        {
            TKxScriptedMessageSink caixas;
            form.ToolNavigator1->ButtonClick(nbNovo);
            EXPECT_EQ(caixas.Texts(), QStringList{TReprogramacaoEntregaItem::MsgSemQuantidade});
            EXPECT_FALSE(linhas->IsEditing());
            form.ToolNavigator1->ButtonClick(nbDeletar);
            EXPECT_EQ(linhas->GetInternalDataSet()->RecordCount(), 1);
        }
        TKxScriptedMessageSink caixas({resposta});
        EXPECT_TRUE(form.Encerra());
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Deseja aplicar as alterações nas Programações")});
        EXPECT_FALSE(GetDefaultConnection()->InTransaction());
        if (resposta == IDNO)
            EXPECT_EQ(Programacao(), antes);
        else
            EXPECT_EQ(Programacao(), QStringLiteral("3/3 1 fechada|10/4 1 fechada|5/0 1 fechada|11/0 0 aberta"));
    }
}

TEST_F(ReprogramacaoTelasTest, WizardReplansTheItemOfTheOrderChosenInTheSearch)
{
    TFrmReprogramacaoPedido tela;
    tela.CreateForm();
    // Typed by hand: no order.
    tela.numeroPedidoCompra->setText(QStringLiteral("000050"));
    tela.CarregaPedido();
    EXPECT_EQ(tela.Handle()->Itens()->RecordCount(), 0);

    // As the search returns it.
    tela.lkfPedidoCompraAfterExecute();
    EXPECT_EQ(tela.Pedido(), 50);
    tela.CarregaPedido();
    ASSERT_EQ(tela.Handle()->Itens()->RecordCount(), 2);
    EXPECT_EQ(tela.Handle()->Programacoes()->RecordCount(), 2);

    qint64 itemAberto = 0;
    TFrmReprogramacaoPedido::ExecutaItem = [&](TFrmReprogramacaoPedidoItem* form) {
        itemAberto = form->CodigoItem;
        form->Inicia();
        form->Encerra();  // no new row: nothing kept
    };
    tela.SpeedButton1Click();
    EXPECT_EQ(itemAberto, 501);
    EXPECT_EQ(tela.Handle()->Programacoes()->RecordCount(), 2);
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
}

} // namespace
} // namespace reprogramacaopedido_screens_test
