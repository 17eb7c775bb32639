// The billing wizard walked offscreen from the released orders to the notes
// handed over for issue, and the page checks that keep it where it is.
#include "frmfaturarpedidosaida.h"

#include "../../sales/atendimento_fixture.h"

#include "faturamento.h"
#include "invoicingscreens.h"
#include "dm.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "notasaida.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace faturarpedidosaida_test {
namespace {

class TEmissaoGravada final : public TPedidoSaidaAtendimentoParaNotaHandle::TEmissao {
public:
    bool Imprimir(TNotaSaida& nota) override
    {
        Notas << nota.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        return true;
    }
    QList<qint64> Notas;
};

class FaturarPedidoSaidaTest : public AtendimentoTest {
protected:
    void SetUp() override
    {
        AtendimentoTest::SetUp();
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
            QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta.path()),
        });
        Preferencia(QStringLiteral("FK_SERIENOTASAIDA = '1'"));
        InstalaFaturamento();
        m_anterior = TPedidoSaidaAtendimentoParaNotaHandle::Emissao();
        TPedidoSaidaAtendimentoParaNotaHandle::InstalaEmissao(&m_emissao);
    }

    void TearDown() override
    {
        TPedidoSaidaAtendimentoParaNotaHandle::InstalaEmissao(m_anterior);
        AtendimentoTest::TearDown();
    }

    QString Pagina(TfrmFaturarPedidoSaida& form) { return form.PageCaption(form.Pages->currentWidget()); }

    QTemporaryDir m_pasta;
    TEmissaoGravada m_emissao;
    TPedidoSaidaAtendimentoParaNotaHandle::TEmissao* m_anterior = nullptr;
};

TEST_F(FaturarPedidoSaidaTest, FromPendingOrdersToNotesHandedOverForIssue)
{
    const qint64 pedido = Pedido({{"P1", "4"}});
    TKxScriptedMessageSink mensagens;
    TfrmFaturarPedidoSaida form;
    form.CreateForm();
    form.show();
    EXPECT_TEXTO(Pagina(form), QStringLiteral("Faturamento de Pedidos Pendentes"));

    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Selecione os Clientes"));
    EXPECT_TEXTO(form.lblQtdClientes->text(), QStringLiteral("1 cliente(s)"));

    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Pedidos Pendentes"));
    EXPECT_TEXTO(form.lblQtdPedidos->text(), QStringLiteral("1 pedido(s)"));
    EXPECT_TEXTO(Slot(*form.Handle(), pedido), QStringLiteral("TOTAL"));
    // The item the stock serves whole is written in the legend's green.
    ASSERT_GT(form.grdItens->model()->rowCount(), 0);
    EXPECT_EQ(form.grdItens->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));

    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Notas Geradas"));
    ASSERT_EQ(form.Handle()->ParaNota()->QtdNotas(), 1);
    EXPECT_TRUE(form.NotasNaoSalvas());

    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Notas a Imprimir"));
    EXPECT_FALSE(form.NotasNaoSalvas());
    EXPECT_FALSE(form.BotoesPermitidos().contains(bwVoltar));
    const qint64 nota = form.Handle()->ParaNota()->Nota(0)->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = %1").arg(nota)), 9);

    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Processo Terminado"));
    EXPECT_TRUE(form.lblTerminado->isVisibleTo(&form));
    EXPECT_EQ(m_emissao.Notas, QList<qint64>{nota});
    EXPECT_TRUE(mensagens.Texts().isEmpty()) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FaturarPedidoSaidaTest, PageChecksKeepTheWizardWhereItIs)
{
    Pedido({{"P1", "4"}});
    TKxScriptedMessageSink mensagens;
    TfrmFaturarPedidoSaida form;
    form.CreateForm();
    form.show();
    form.chkAtendimentoAutomatico->setChecked(false);

    form.chkPedidoEspecifico->setChecked(true);
    form.Navega(2);
    EXPECT_TEXTO(mensagens.Last().Text, QStringLiteral("Informe o número do pedido específico!"));
    form.edtNumeroPedido->setText(QStringLiteral("999999"));
    form.Navega(2);
    EXPECT_TEXTO(mensagens.Last().Text, QStringLiteral("Pedido específicado não encontrado!"));
    EXPECT_TEXTO(Pagina(form), QStringLiteral("Faturamento de Pedidos Pendentes"));
    form.chkPedidoEspecifico->setChecked(false);

    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Selecione os Clientes"));
    form.chkTodosClientes->setChecked(false);
    form.Navega(2);
    EXPECT_TEXTO(mensagens.Last().Text, QStringLiteral("Selecione os Clientes!"));
    EXPECT_TEXTO(Pagina(form), QStringLiteral("Selecione os Clientes"));

    form.chkTodosClientes->setChecked(true);
    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Pedidos Pendentes"));
    form.Navega(2);
    EXPECT_TEXTO(mensagens.Last().Text, QStringLiteral("Não existe Item a Faturar!"));
    EXPECT_TEXTO(Pagina(form), QStringLiteral("Pedidos Pendentes"));
}

// Place 1 holds 10 units of P1: the first order takes them all, the second none.
TEST_F(FaturarPedidoSaidaTest, TryToServeSaysHowManyItemsWereServed)
{
    const qint64 primeiro = Pedido({{"P1", "10"}});
    const qint64 segundo = Pedido({{"P1", "5"}, {"P1", "5"}});
    TKxScriptedMessageSink mensagens;
    TfrmFaturarPedidoSaida form;
    form.CreateForm();
    form.show();
    form.Navega(2);
    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Pedidos Pendentes"));
    struct Caso {
        qint64 pedido;
        const char* mensagem;
    } const casos[] = {
        {segundo, "Tentativa de Atendimento efetuada: nenhum item pôde ser atendido."},
        {primeiro, "Tentativa de Atendimento efetuada: 1 item(ns) atendido(s)."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.pedido);
        ASSERT_TRUE(VaiParaPedido(*form.Handle(), caso.pedido));
        mensagens.Clear();
        form.btnTentarAtender->click();
        EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8(caso.mensagem)});
    }
    // Released by the first, the stock serves both items of the second.
    VaiParaPedido(*form.Handle(), primeiro);
    form.Handle()->CancelaAtendimento();
    ASSERT_TRUE(VaiParaPedido(*form.Handle(), segundo));
    mensagens.Clear();
    form.btnTentarAtender->click();
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Tentativa de Atendimento efetuada: 2 item(ns) atendido(s).")});
}

// "Detalhes da Nota" hands the note in memory to the note screen in mode 2 (a
// note made elsewhere, to be looked over), as a modal screen.
TEST_F(FaturarPedidoSaidaTest, NoteDetailsHandTheNoteToTheNoteScreen)
{
    Pedido({{"P1", "4"}});
    TKxScriptedMessageSink mensagens;
    TfrmFaturarPedidoSaida form;
    form.CreateForm();
    form.show();
    form.Navega(2);
    form.Navega(2);
    form.Navega(2);
    ASSERT_TEXTO(Pagina(form), QStringLiteral("Notas Geradas"));
    TNotaSaida* nota = form.Handle()->ParaNota()->NotaAtual();
    ASSERT_NE(nota, nullptr);
    // Without the note screen in the program.
    EXPECT_TEXTO(MensagemDe([&] { form.DetalhesNota(); }), QStringLiteral("-A tela de notas de saída não está disponível."));

    RegisterInvoicingScreens();
    TDM dm(m_db.Connection());
    QAction* acao = dm.FindAction(QStringLiteral("actNotaSaida"));
    ASSERT_NE(acao, nullptr);
    QObject::disconnect(acao, &QAction::triggered, &dm, nullptr);
    const QString dica = acao->toolTip();
    QObject* recebido = nullptr;
    QVariant modo;
    QString dicaRecebida;
    QObject::connect(acao, &QAction::triggered, [&] {
        recebido = acao->data().value<QObject*>();
        modo = recebido ? recebido->property("Parametro") : QVariant();
        dicaRecebida = acao->toolTip();
    });
    EXPECT_TEXTO(MensagemDe([&] { form.DetalhesNota(); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(recebido, nota);
    EXPECT_EQ(modo, QVariant(2));
    EXPECT_TEXTO(dicaRecebida, QStringLiteral("MODAL"));
    EXPECT_FALSE(acao->data().isValid());
    EXPECT_TEXTO(acao->toolTip(), dica);
    // Looking the note over saves nothing: the wizard still holds it unsaved.
    EXPECT_TRUE(form.NotasNaoSalvas());
}

} // namespace
} // namespace faturarpedidosaida_test
