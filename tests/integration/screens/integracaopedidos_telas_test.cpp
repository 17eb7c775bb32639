// The order-interchange, web-store and point-of-sale screens offscreen: a
// loopback terminal receives the update line once per chosen name and an
// unreachable one is reported without stopping the next; the web store's
// orders are listed, ticked and imported; the interchange lists and deletes.
#include "../../invoicing/zizirar_fixture.h"

#include "frmdynamicinterchange.h"
#include "frmimportarpedidoskovaweb.h"
#include "frmintegracaokovapdv.h"
#include "frmvendaspdvnnf.h"
#include "configuracaoimportacaolayout.h"
#include "manconfiguracaoimportacao.h"
#include "notasaidainteghandle.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxexitcontrol.h"
#include "kxrtfview.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHostAddress>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Builds the form, shows it and sends WindowActivate synchronously before handing ownership to the
// caller.
template <class T>
std::unique_ptr<T> Abre()
{
    auto tela = std::make_unique<T>();
    tela->CreateForm();
    tela->show();
    QEvent ativa(QEvent::WindowActivate);
    QApplication::sendEvent(tela.get(), &ativa);
    return tela;
}

// What each connection the server accepted sent, in order.
QStringList Recebido(QTcpServer& servidor)
{
    QStringList recebidos;
    // Connections are taken while any are pending, or by waiting up to 200 ms for a new one. The
    // loop ends at the first 200 ms with no connection.
    while (servidor.hasPendingConnections() || servidor.waitForNewConnection(200)) {
        QTcpSocket* conexao = servidor.nextPendingConnection();
        if (!conexao)
            break;
        QByteArray dados = conexao->readAll();
        // Each connection is read until the peer disconnects or stays silent for 500 ms. The final
        // readAll picks up bytes that arrived with the close.
        while (conexao->state() == QAbstractSocket::ConnectedState && conexao->waitForReadyRead(500))
            dados += conexao->readAll();
        dados += conexao->readAll();
        recebidos << QString::fromLatin1(dados);
        // Each accepted socket is deleted once read, so repeated calls see only connections made
        // since the previous drain.
        delete conexao;
    }
    return recebidos;
}

TEST(IntegracaoPDVTela, EachChosenTerminalGetsOneUpdateLine)
{
    TKxTestDatabase db;
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    // A loopback address nobody listens on: refused at once.
    TfrmIntegracaoKovaPDV::Terminais = [] {
        return QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")};
    };
    // Terminais and TempoConexaoMs are static, so they outlive the screen. Terminais is cleared at
    // the end, while TempoConexaoMs stays at 2000 for the rest of the process.
    TfrmIntegracaoKovaPDV::TempoConexaoMs = 2000;
    auto tela = Abre<TfrmIntegracaoKovaPDV>();
    tela->CarregaTerminais();
    // CarregaTerminais fills the list from Terminais, keeping the duplicate, and the port field
    // starts at 5000 until it is replaced by the server's port.
    ASSERT_EQ(tela->lstTerminais->count(), 3);
    EXPECT_EQ(tela->edtPorta->text(), QStringLiteral("5000"));
    tela->edtPorta->setText(QString::number(servidor.serverPort()));

    tela->btnTodos->click();
    EXPECT_EQ(tela->lstTerminais->selectedItems().size(), 3);
    EXPECT_EQ(tela->btnTodos->text(), QStringLiteral("Nenhum"));
    tela->btnTodos->click();
    EXPECT_TRUE(tela->lstTerminais->selectedItems().isEmpty());
    EXPECT_EQ(tela->btnTodos->text(), QStringLiteral("Todos"));

    // The unreachable one first: reported, and the next is still told.
    tela->lstTerminais->item(1)->setSelected(true);
    tela->lstTerminais->item(2)->setSelected(true);
    {
        TKxScriptedMessageSink caixas;
        tela->Envia();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Erro ao conectar...")});
    }
    // The server is drained only after Envia has returned, so the single line shows that only the
    // reachable selected entry connected.
    EXPECT_EQ(Recebido(servidor), QStringList{QStringLiteral("Atualizando...\r\n")});

    tela->btnTodos->click();
    {
        TKxScriptedMessageSink caixas;
        tela->Envia();
        EXPECT_EQ(caixas.Count(), 1);
    }
    EXPECT_EQ(Recebido(servidor), (QStringList{QStringLiteral("Atualizando...\r\n"), QStringLiteral("Atualizando...\r\n")}));
    TfrmIntegracaoKovaPDV::Terminais = nullptr;
}

// The filter page starts at fData. Clicking a radio button found by object name switches pgFiltros
// to the page that holds that filter's fields.
TEST(VendasPDVTela, FilterChoiceShowsItsPage)
{
    TKxTestDatabase db;
    auto tela = Abre<TFrmVendasPDVNNF>();
    EXPECT_EQ(tela->pgFiltros->currentIndex(), int(TFrmVendasPDVNNF::fData));
    tela->findChild<QRadioButton*>(QStringLiteral("rbCOO"))->click();
    EXPECT_EQ(tela->pgFiltros->currentIndex(), int(TFrmVendasPDVNNF::fCOO));
    EXPECT_TRUE(tela->pgFiltros->currentWidget()->isAncestorOf(tela->edtCOOInicial));
    tela->findChild<QRadioButton*>(QStringLiteral("rbVenda"))->click();
    EXPECT_TRUE(tela->pgFiltros->currentWidget()->isAncestorOf(tela->edtVendaFinal));
}

// With the date set to 1 March, only W1 and W2 are listed: W3 differs by STATUS 2 and W4 by its
// February date. "Mark all" selects both rows and a second click clears them. Importing both logs
// one error per order, and the final count shows that neither order reached STATUS 2.
TEST(ImportarPedidosKovaWebTela, ListsWaitingOrdersAndTicksThemAll)
{
    TKxTestDatabase db;
    db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
                "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, VLRTOTAL, STATUS) VALUES (1, 'W1', '2026-03-02', 100, 10, 0)",
                "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, VLRTOTAL, STATUS) VALUES (2, 'W2', '2026-03-03', 100, 20, 0)",
                "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, VLRTOTAL, STATUS) VALUES (3, 'W3', '2026-03-03', 100, 20, 2)",
                "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, VLRTOTAL, STATUS) VALUES (4, 'W4', '2026-02-01', 100, 20, 0)"});
    auto tela = Abre<TFrmImportarPedidosKovaWeb>();
    tela->edtDataGeracao->setDate(QDate(2026, 3, 1));
    tela->CarregaPedidos();
    ASSERT_EQ(tela->Pedidos()->RecordCount(), 2);
    tela->chkMarcarTodos->click();
    EXPECT_EQ(tela->dbgPedidos->SelectedBookmarks().size(), 2);
    tela->chkMarcarTodos->click();
    EXPECT_TRUE(tela->dbgPedidos->SelectedBookmarks().isEmpty());
    // No automation for their (missing) items: each is logged, none written.
    tela->chkMarcarTodos->click();
    tela->ImportaSelecionados();
    const QString log = tela->memLog->toPlainText();
    EXPECT_EQ(log.count(QStringLiteral("Importando pedidos Selecionados...")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Houve um erro ao tentar importa o Pedido: W1")));
    EXPECT_TRUE(log.contains(QStringLiteral("Houve um erro ao tentar importa o Pedido: W2")));
    EXPECT_EQ(kxsql::Select(db.Connection(), QStringLiteral("SELECT COUNT(*) FROM CFE WHERE STATUS = 2")).value(0).value(0).toInt(), 1);
}

// Two staged XML rows are added a minute apart: one naming reference C100 with order 30, the other
// naming an unknown reference X with order 20. The pending list must show origem 20 first and the
// client's name on the second row. Deleting the current first row asks for confirmation. A "no"
// answer keeps both rows, and a "yes" answer leaves only the C100 XML and a one-row list.
TEST(DynamicInterchangeTela, ListsWaitingOrdersAndDeletesTheCurrentOne)
{
    TKxTestDatabase db;
    TZizirarTeste staging;
    db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, REFERENCIA) VALUES (100, 'CLIENTE', '1', 'C100')"});
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0));
    staging.Insere(QStringLiteral("<r><pedido><codref value=\"C100\"/><ordemVenda value=\"30\"/></pedido></r>"), 1, 10, base);
    staging.Insere(QStringLiteral("<r><pedido><codref value=\"X\"/><ordemVenda value=\"20\"/></pedido></r>"), 1, 10,
                   base.addSecs(60));
    auto tela = Abre<TfrmDynamicInterchange>();
    TKxDataSet* lista = tela->Handle()->Pendentes();
    ASSERT_EQ(lista->RecordCount(), 2);
    lista->First();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("origem"))->AsInteger(), 20);
    lista->Next();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("nome"))->AsString().trimmed(), QStringLiteral("CLIENTE"));

    lista->First();
    {
        // The sink answers every question with IDNO, so the confirmation appears but nothing is
        // deleted.
        TKxScriptedMessageSink caixas{IDNO};
        tela->btnExcluir->click();
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Confirma a exclusão ?")});
    }
    EXPECT_EQ(staging.Linhas().size(), 2);
    {
        TKxScriptedMessageSink caixas{IDYES};
        tela->btnExcluir->click();
    }
    ASSERT_EQ(staging.Linhas().size(), 1);
    EXPECT_TRUE(staging.Linhas()[0].Xml.contains(QStringLiteral("C100")));
    EXPECT_EQ(lista->RecordCount(), 1);
}

// Catalogue fields 1 and 2 belong to 'CP' and field 3 to 'CR'. Configuration 5 uses kind 12, and
// its two fields are inserted out of position order. The lookup must show kind 12 as
// BAIXA_TITULOS_CONTAS_RECEBER, the catalogue must offer only the two 'CP' fields, and the printed
// layout must list CODIGO at 1 before VALOR at 7.
TEST(ConfiguracaoImportacaoTela, KindOffersItsCatalogueAndTheLayoutIsPrinted)
{
    TKxTestDatabase db;
    TKxDbGrid::SetDictionaryManager(nullptr);
    KxSetSaidaAbortada(false);
    GetMetaManager()->SetConnection(db.Connection());
    GetMetaManager()->SetUseAppConnection(true);
    RunTimeSession()->SetCompany(1);
    db.Execute({"INSERT INTO ALLCAMPOSIMPORTACAODADOS (PK_CAMPOSIMPORTACAO, DESCRICAO, TAMANHO, CASADECIMAL, TIPOTABELA) "
                "VALUES (1, 'CODIGO', 6, 0, 'CP')",
                "INSERT INTO ALLCAMPOSIMPORTACAODADOS (PK_CAMPOSIMPORTACAO, DESCRICAO, TAMANHO, CASADECIMAL, TIPOTABELA) "
                "VALUES (2, 'VALOR', 12, 2, 'CP')",
                "INSERT INTO ALLCAMPOSIMPORTACAODADOS (PK_CAMPOSIMPORTACAO, DESCRICAO, TAMANHO, CASADECIMAL, TIPOTABELA) "
                "VALUES (3, 'CLIENTE', 10, 0, 'CR')",
                "INSERT INTO ALLCONFIGURACAOIMPORTACAO (PK_CONFIGIMPORTACAO, DESCRICAO, TIPOIMPORTACAO) "
                "VALUES (5, 'BAIXAS A PAGAR', 12)",
                "INSERT INTO ALLCONFIGURACAOIMPORTACAOADJ (FK_CONFIGIMPORTACAO, FK_CAMPOSIMPORTACAO, POSICAOINICIAL, "
                "TAMANHO, CASADECIMAL) VALUES (5, 2, 7, 12, 2)",
                "INSERT INTO ALLCONFIGURACAOIMPORTACAOADJ (FK_CONFIGIMPORTACAO, FK_CAMPOSIMPORTACAO, POSICAOINICIAL, "
                "TAMANHO, CASADECIMAL) VALUES (5, 1, 1, 6, 0)"});
    auto tela = std::make_unique<TManConfiguracaoImportacao>();
    tela->CreateForm();
    tela->show();
    // FormActivate is called directly so the lookup form exists before the search.
    tela->FormActivate();
    ASSERT_NE(tela->LookUpForm1->Form(), nullptr);
    tela->LookUpForm1->Form()->Search();
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("CODIGO"), 5));
    EXPECT_EQ(tela->LookUpForm1->Form()->Query->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed(),
              QStringLiteral("BAIXA_TITULOS_CONTAS_RECEBER"));
    // Opening the data page loads configuration 5, the record found by the lookup, into
    // qConfigImportacao.
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_TRUE(tela->qConfigImportacao->Active());
    ASSERT_EQ(tela->qConfigImportacao->FieldByName(QStringLiteral("PK_CONFIGIMPORTACAO"))->AsInteger(), 5);
    QStringList catalogo;
    for (tela->qCamposImportacao->First(); !tela->qCamposImportacao->Eof(); tela->qCamposImportacao->Next())
        catalogo << tela->qCamposImportacao->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    EXPECT_EQ(catalogo, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("VALOR")}));
    EXPECT_EQ(tela->rtfLayout->Rtf(),
              TConfiguracaoImportacaoLayout::RtfLayout(QStringLiteral("BAIXAS A PAGAR"),
                                                       {{QStringLiteral("CODIGO"), 1, 6, 0},
                                                        {QStringLiteral("VALOR"), 7, 12, 2}}));
    // A layout with fields keeps its kind.
    tela->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_FALSE(tela->cboTipo->isEnabled());
    // CancelaSemPerguntar leaves edit mode without a confirmation box, and the form is then hidden
    // and destroyed explicitly before the unique_ptr releases it.
    tela->ToolNavigator1->CancelaSemPerguntar();
    tela->hide();
    tela->DestroyForm();
}

} // namespace
