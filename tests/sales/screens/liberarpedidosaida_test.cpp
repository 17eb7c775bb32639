// The batch release of sales orders, driven offscreen: clients with open
// orders, the orders of the chosen clients, one order out of the user's
// approval limit blocking the whole batch, the commission question per
// order and the limit used by each client.
#include "../vendas_fixture.h"

#include "frmliberarpedidosaida.h"
#include "salesscreens.h"
#include "pedidosaidaliberacaohandle.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "dm.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace liberarpedidosaida_test {
namespace {

class LiberarPedidoSaidaTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "UPDATE ALLCLIFOR SET NOMERESUMIDO = 'CLIENTE' WHERE PK_CLIFOR = 100",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, CLIENTE) VALUES (300, 'OUTRO', 'OUTRO', '1')",
        });
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
    }

    void TearDown() override
    {
        TCheckAutorizacao::Telas = {};
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        VendasTest::TearDown();
    }

    // A saved order of the client in the status, worth `total`.
    qint64 Pedido(int status, int total, int cliente = 100)
    {
        const qint64 chave = PedidoSalvo(status);
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET TOTALGERAL = %1, TOTALGERALFINANCEIRO = %1, FK_CLIFOR = %2 "
                                     "WHERE PK_PEDIDONOTA = %3")
                          .arg(total)
                          .arg(cliente)
                          .arg(chave)});
        return chave;
    }

    void LimiteDoUsuario(int final)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                           "VALUES (1, 'NIVEL', 'NIVEL', 0, %1, 7)")
                .arg(final),
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 10)",
            "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 7)",
        });
    }

    // Ticks exactly the rows of these orders.
    static void Marca(TfrmLiberarPedidoSaida& tela, const QVector<qint64>& pedidos)
    {
        tela.gridPedidos->SelectAllRows(false);
        TKxDataSet* dados = tela.Handle()->Pedidos();
        for (dados->First(); !dados->Eof(); dados->Next())
            if (pedidos.contains(dados->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt()))
                tela.gridPedidos->SetRowSelected(true);
    }

    static QStringList Listados(TfrmLiberarPedidoSaida& tela)
    {
        QStringList chaves;
        TKxDataSet* dados = tela.Handle()->Pedidos();
        for (dados->First(); !dados->Eof(); dados->Next())
            chaves << dados->FieldByName(QStringLiteral("pk_pedidoNota"))->AsString();
        return chaves;
    }
};

TEST_F(LiberarPedidoSaidaTest, OneOrderOutOfLimitBlocksTheWholeBatch)
{
    LimiteDoUsuario(1000);
    const qint64 a = Pedido(1, 164);
    const qint64 b = Pedido(1, 5000);
    const qint64 c = Pedido(2, 300, 300);  // waiting for release, of a client with no open order

    TfrmLiberarPedidoSaida tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    EXPECT_FALSE(tela.pnlAlcada->isHidden());
    tela.Navega(2);
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tbsSelClientes);
    EXPECT_EQ(tela.lblClientes->text(), "1 cliente(s)");
    EXPECT_EQ(tela.Handle()->Clientes()->FieldByName(QStringLiteral("pk_cliFor"))->AsInteger(), 100);
    tela.Navega(2);
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tbsPedidos);
    EXPECT_EQ(tela.lblPedidos->text(), "3 pedido(s)");
    EXPECT_TRUE(tela.Alcada().DentroDoLimite(QString::number(a)));
    EXPECT_FALSE(tela.Alcada().DentroDoLimite(QString::number(b)));

    {
        TKxScriptedMessageSink caixas({IDYES});
        tela.MarcaTodos(true);
        EXPECT_EQ(tela.gridPedidos->SelectedCount(), 3);
        tela.LiberarPedidos();
        EXPECT_EQ(caixas.Texts(), QStringList{"Documento fora de alçada, não pode ser Liberado!"});
        EXPECT_EQ(StatusGravado(a), 1);
        EXPECT_EQ(StatusGravado(b), 1);
        EXPECT_EQ(StatusGravado(c), 2);
    }
    {
        TKxScriptedMessageSink caixas({IDYES});
        Marca(tela, {a, c});
        tela.LiberarPedidos();
        EXPECT_EQ(caixas.Texts(), QStringList{"Confirma liberação dos Pedidos marcados?"});
        EXPECT_EQ(StatusGravado(a), 3);
        EXPECT_EQ(StatusGravado(b), 1);
        EXPECT_EQ(StatusGravado(c), 3);
        // The list is read again: only the order left open remains.
        EXPECT_EQ(Listados(tela), QStringList{QString::number(b)});
        EXPECT_EQ(tela.lblPedidos->text(), "1 pedido(s)");
    }
    {
        TKxScriptedMessageSink caixas;
        tela.MarcaTodos(false);
        tela.LiberarPedidos();
        EXPECT_EQ(caixas.Texts(), QStringList{"Não existem pedido selecionados !"});
    }
}

TEST_F(LiberarPedidoSaidaTest, AuthorisationRequestHoldsTheTickedOrderDescribed)
{
    LimiteDoUsuario(1000);
    Pedido(1, 164);
    const qint64 b = Pedido(1, 5000);
    QStringList enviados;
    TCheckAutorizacao::Telas.Solicitacao = [&](TCheckAutorizacao& checker) {
        for (const TCheckAutorizacao::TDocumento& documento : checker.Documentos())
            enviados << QStringLiteral("%1 %2").arg(documento.IdDoc).arg(documento.InfoDoc);
        return true;
    };
    TfrmLiberarPedidoSaida tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.Navega(2);
    tela.Navega(2);
    EXPECT_FALSE(tela.Alcada().AutorizacaoSolicitada(QString::number(b)));
    Marca(tela, {b});
    tela.SolicitarAutorizacao();
    TCheckAutorizacao::Telas = {};
    EXPECT_EQ(enviados, QStringList{QStringLiteral("%1 Cliente: 100 - CLIENTE ").arg(b)});
}

TEST_F(LiberarPedidoSaidaTest, RefusalStopsTheBatchAndKeepsWhatWasReleased)
{
    Preferencia(QStringLiteral("UTILIZARLIMITECREDITO = '1'"));
    m_db.Execute({"UPDATE ALLCLIFOR SET LIMITECREDITO = 10000 WHERE PK_CLIFOR = 100",
                  "UPDATE ALLCLIFOR SET LIMITECREDITO = 0 WHERE PK_CLIFOR = 300"});
    // Listed by client: 100 ("CLIENTE") first, then 300 ("OUTRO"), who has no credit.
    const qint64 a = Pedido(1, 164);
    const qint64 b = Pedido(1, 164, 300);
    const qint64 c = Pedido(1, 164, 300);
    TfrmLiberarPedidoSaida tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.Navega(2);
    tela.Navega(2);
    Marca(tela, {a, b, c});
    TKxScriptedMessageSink caixas({IDYES});
    const QString mensagem = MensagemDe([&] { tela.LiberarPedidos(); });
    EXPECT_TRUE(mensagem.startsWith("-Valor da Venda mais os títulos em aberto superam")) << mensagem.toStdString();
    EXPECT_EQ(StatusGravado(a), 3) << "released before the refusal, and kept";
    EXPECT_EQ(StatusGravado(b), 1);
    EXPECT_EQ(StatusGravado(c), 1) << "the run stops at the refusal";
    EXPECT_EQ(Listados(tela), (QStringList{QString::number(b), QString::number(c)})) << "the list is read again";
}

TEST_F(LiberarPedidoSaidaTest, OrdersComeFromTheChosenClientsOnly)
{
    const qint64 a = Pedido(1, 164);
    Pedido(2, 300, 300);
    TfrmLiberarPedidoSaida tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    EXPECT_TRUE(tela.pnlAlcada->isHidden()) << "no limit in use";
    tela.Navega(2);
    tela.chkTodosClientes->setChecked(false);
    EXPECT_TRUE(tela.gridClientes->isEnabled());
    {
        TKxScriptedMessageSink caixas;
        tela.Navega(2);
        EXPECT_EQ(tela.Pages->currentWidget(), tela.tbsSelClientes);
        ASSERT_EQ(caixas.Count(), 1);
        EXPECT_TRUE(caixas.Last().Text.contains(QStringLiteral("Cliente não Informado!"))) << caixas.Last().Text.toStdString();
    }
    tela.Handle()->Clientes()->First();
    tela.gridClientes->SetRowSelected(true);
    tela.Navega(2);
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tbsPedidos);
    EXPECT_EQ(Listados(tela), QStringList{QString::number(a)});
}

TEST_F(LiberarPedidoSaidaTest, CommissionIsAskedOnlyForTheOrderWithoutSalesmen)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET ALERTACOMISSAOPEDIDOVENDA = '1', COMISSAOPORNOTAFISCAL = '1'"});
    const qint64 comVendedor = Pedido(1, 164);
    const qint64 semVendedor = Pedido(1, 164);
    m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, "
                                 "PERCCOMISSAO) VALUES (1, %1, 200, 3)")
                      .arg(comVendedor)});
    const QString numero =
        Texto(QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(semVendedor));

    TfrmLiberarPedidoSaida tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.Navega(2);
    tela.Navega(2);
    TKxScriptedMessageSink caixas({IDYES, IDNO});
    tela.MarcaTodos(true);
    tela.LiberarPedidos();
    EXPECT_EQ(caixas.Texts(),
              (QStringList{"Confirma liberação dos Pedidos marcados?",
                           "Comissão não foi lançada, confirma a liberação sem comissão ?\n\r\n\rPedido: " + numero}));
    EXPECT_EQ(StatusGravado(comVendedor), 3);
    EXPECT_EQ(StatusGravado(semVendedor), 1);
}

TEST_F(LiberarPedidoSaidaTest, LimitUsedIsTheClientsCreditTakenWhenTheCompanyChecksIt)
{
    m_db.Execute({
        "UPDATE ALLCLIFOR SET LIMITECREDITO = 1000 WHERE PK_CLIFOR = 100",
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, DTVENCIMENTO, VALORPARCELA) "
        "VALUES (1, 1, 100, 'T1', 1, '2030-01-10', 300)",
    });
    Pedido(1, 164);
    Pedido(1, 200);
    for (const bool verifica : {false, true}) {
        SCOPED_TRACE(verifica);
        Preferencia(QStringLiteral("UTILIZARLIMITECREDITO = '%1'").arg(verifica ? 1 : 0));
        TfrmLiberarPedidoSaida tela;
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.CreateForm();
        tela.Navega(2);
        tela.Navega(2);
        TKxDataSet* pedidos = tela.Handle()->Pedidos();
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
            EXPECT_EQ(pedidos->FieldByName(QStringLiteral("LimiteUtilizado"))->AsBCD(), Dec(verifica ? "300" : "0"));
    }
}


// "Detalhes do Pedido" hands the order to the order screen read-only, without
// its operations: releasing belongs to this screen.
TEST_F(LiberarPedidoSaidaTest, OrderDetailsOpenTheOrderScreenReadOnly)
{
    const qint64 pedido = Pedido(1, 164);
    TfrmLiberarPedidoSaida tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.Navega(2);
    tela.Navega(2);
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tbsPedidos);
    // Without the order screen in the program.
    EXPECT_EQ(MensagemDe([&] { tela.DetalhesPedido(); }), "-A tela de pedidos de venda não está disponível.");

    RegisterSalesScreens();
    TDM dm(m_db.Connection());
    QAction* acao = dm.FindAction(QStringLiteral("actPedidoSaida"));
    ASSERT_NE(acao, nullptr);
    // What the screen finds in its action when the launcher opens it.
    QObject::disconnect(acao, &QAction::triggered, &dm, nullptr);
    const QString dica = acao->toolTip();
    qint64 recebido = 0;
    QVariant modo;
    QString dicaRecebida;
    QObject::connect(acao, &QAction::triggered, [&] {
        if (auto* objeto = qobject_cast<TPedidoSaida*>(acao->data().value<QObject*>())) {
            recebido = objeto->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
            modo = objeto->property("ModoConsulta");
        }
        dicaRecebida = acao->toolTip();
    });
    EXPECT_EQ(MensagemDe([&] { tela.DetalhesPedido(); }), "<no exception>");
    EXPECT_EQ(recebido, pedido);
    EXPECT_EQ(modo, QVariant(1));
    EXPECT_EQ(dicaRecebida, "MODAL");
    EXPECT_FALSE(acao->data().isValid());
    EXPECT_EQ(acao->toolTip(), dica);
}

} // namespace
} // namespace liberarpedidosaida_test
