// The sales-order screen driven offscreen: an order typed, saved, released,
// reversed and cancelled; the quotation modes; the enabling of the
// operations as one table; consultation of an order handed by another
// screen; the status filter kept per user; a picture of the screen.
#include "frmpedidosaida_fixture.h"

#include "frapedidosaidadados.h"
#include "pedidosaidapesquisa.h"

#include "config.h"
#include "formlauncher.h"
#include "kxchecklist.h"
#include "kxconnection.h"
#include "kxlocatecode.h"
#include "pedidosaida.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPushButton>

namespace frmpedidosaida_test {
namespace {

using Teste = FrmPedidoSaidaTest;

TEST_F(Teste, OrderTypedSavedReleasedReversed)
{
    // The order screen opened through its plain order action starts in order mode, not in any
    // quotation mode.
    TfrmPedidoSaida* tela = Abre("actPedidoSaida");
    EXPECT_EQ(tela->Modo(), TModoPedidoSaida::Pedido);
    // Moves to the data page before Novo, so the new order is typed there as a user would.
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    {
        // No answers are scripted here. Any box raised while starting the order is recorded, and
        // the assertion prints the recorded texts to explain a refused Novo.
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_TRUE(tela->Pedido()->IsEditing()) << caixas.Texts().join('|').toStdString();
    }
    TPedidoSaida* pedido = tela->Pedido();
    // Client 100, operation 1 and payment condition 1 are records the fixture's database provides.
    // Setting the client fills the two defaults checked below.
    pedido->SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
    pedido->SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
    pedido->SetFieldAsInteger(TPedidoNota::fk_condPagto, 1);
    // The client's defaults: the company's price table and the delivery address.
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoSaida::fk_tabPreco), 1);
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoSaida::fk_endEntrega), 1002);

    TfraPedidoSaidaItem* itens = tela->fraItens;
    itens->ToolNavigator->ButtonClick(nbNovo);
    // GetItems returns the item record of the order. After the item navigator's Novo it is the row
    // being typed.
    TItemPedidoSaida* item = pedido->GetItems();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
    // Runs the product field's exit handler, as leaving the field would. The assertion below
    // expects the unit price 82 after the quantity is set.
    itens->FK_PRODUTOExit();
    item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
    item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
    // Priced from the table.
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("82"));
    // Only once the item's own save ends its editing can the order itself be saved.
    itens->ToolNavigator->ButtonClick(nbGravar);
    ASSERT_FALSE(item->IsEditing());

    {
        TKxScriptedMessageSink caixas;
        // Saving the order with no scripted answers. A box that stops the save shows up in the
        // failure text.
        tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_FALSE(pedido->IsEditing()) << caixas.Texts().join('|').toStdString();
    }
    // The key is read back from the record after the save. A positive value means the row was
    // written and given a key.
    const qint64 chave = pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    ASSERT_GT(chave, 0);
    // Status 1 is the status of a freshly saved open order, the same value the enabling table
    // calls open.
    EXPECT_EQ(StatusGravado(chave), 1);
    // PKAtual must follow the saved order, so later operations act on this key.
    EXPECT_EQ(tela->PKAtual.toLongLong(), chave);
    // The item's delivery schedule was written with it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPROGRAMACAOENTREGA pe INNER JOIN ITEMPEDIDONOTA i "
                                   "ON i.PK_ITEMPEDIDONOTA = pe.FK_ITEMPEDIDONOTA WHERE i.FK_PEDIDONOTA = %1")
                        .arg(chave)),
              1);

    // The operations frame is checked before and after each step: release and reversal are never
    // enabled together in the shown expectations.
    TfraPedidoSaidaOperacoes* ops = tela->fraOperacoes;
    EXPECT_TRUE(ops->actLiberarPedido->isEnabled());
    EXPECT_FALSE(ops->actEstornaLiberacaoPedido->isEnabled());
    {
        // One IDYES answers the single confirmation. The assertion demands that confirmation be
        // the only box shown.
        TKxScriptedMessageSink caixas({IDYES});
        ops->actLiberarPedido->trigger();
        EXPECT_EQ(caixas.Texts(), QStringList{"Confirma Liberação de Pedido?"});
    }
    // Releasing moves the written status from 1 to 3. The record in memory carries 3 too, so the
    // screen does not need a reload to see it.
    EXPECT_EQ(StatusGravado(chave), 3);
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), 3);
    EXPECT_FALSE(ops->actLiberarPedido->isEnabled());
    EXPECT_TRUE(ops->actEstornaLiberacaoPedido->isEnabled());
    EXPECT_TRUE(ops->actAtendimentoPedidoVenda->isEnabled());
    {
        TKxScriptedMessageSink caixas;
        // m_atendidos collects what the attendance action was handed. It is expected to hold
        // exactly this order's number, trimmed of padding.
        ops->actAtendimentoPedidoVenda->trigger();
        EXPECT_EQ(m_atendidos, QStringList{pedido->GetFieldAsString(TPedidoNota::numero).trimmed()});
    }
    {
        // Reversing the release asks one confirmation. After it the status is back to 1 and
        // release is offered again.
        TKxScriptedMessageSink caixas({IDYES});
        ops->actEstornaLiberacaoPedido->trigger();
        EXPECT_EQ(caixas.Texts(), QStringList{"Confirma o Estorno da Liberação do Pedido?"});
    }
    EXPECT_EQ(StatusGravado(chave), 1);
    EXPECT_TRUE(ops->actLiberarPedido->isEnabled());

    // Orders are cancelled, never deleted.
    TKxScriptedMessageSink caixas;
    // MensagemDe returns the message the delete produced. The expected text is a refusal, and the
    // status is checked unchanged right after.
    EXPECT_EQ(MensagemDe([&] { tela->ToolNavigator1->ButtonClick(nbDeletar); }), "-Operação não permitida!");
    EXPECT_EQ(StatusGravado(chave), 1);
}

// A sale to RJ under CST 000 whose ICMS class has no rate for RJ: the save
// names the state to register before the order is written with ICMS 0,00,
// and goes on only when the clerk says so.
TEST_F(Teste, ItemWhoseIcmsCannotBeComputedIsToldBeforeTheSave)
{
    // CST 000 is marked to compute ICMS. Class 5 has a rate only for SP, and macro M1 is set to
    // use that CST and class, so an item taking M1 for a client delivering to RJ finds no rate.
    m_db.Execute({
        "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS) "
        "VALUES ('000', 'TRIBUTADA', '1') MATCHING (PK_SITTRIBUTARIA)",
        "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (5, 'NORMAL')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
        "VALUES (51, 5, 'SP', 18, '00')",
        "UPDATE FATMACRO SET CALCULAIMPOSTO = '1', FK_SITTRIBUTARIA = '000', FK_CLASSEICMS = 5, TOTALIZADOR = '1' "
        "WHERE PK_MACRO = 'M1'",
    });
    TfrmPedidoSaida* tela = Abre("actPedidoSaida");
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbNovo);
    }
    TPedidoSaida* pedido = tela->Pedido();
    pedido->SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
    pedido->SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
    pedido->SetFieldAsInteger(TPedidoNota::fk_condPagto, 1);
    TfraPedidoSaidaItem* itens = tela->fraItens;
    itens->ToolNavigator->ButtonClick(nbNovo);
    TItemPedidoSaida* item = pedido->GetItems();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
    itens->FK_PRODUTOExit();
    item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
    item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
    itens->ToolNavigator->ButtonClick(nbGravar);
    ASSERT_FALSE(item->IsEditing());
    // The item must have taken macro M1, otherwise the ICMS warning below would not concern it.
    ASSERT_EQ(item->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed(), "M1");

    // The warning names item 1, product P1, the missing state RJ and class 5 with its description,
    // then asks whether to save anyway.
    const QString aviso = QString::fromUtf8(
        "O ICMS destes itens não pode ser calculado e ficaria 0,00:\r\n"
        " - Item 1 (P1): Estado destino RJ não existente na Classificação de ICMS 5 - NORMAL (cadastre a alíquota "
        "do estado na classificação)\r\n\r\nGravar assim mesmo?");
    {
        // Answering IDNO keeps the order in editing, and no PEDIDONOTA row exists yet for client
        // 100.
        TKxScriptedMessageSink caixas({IDNO});
        tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(caixas.Texts().contains(aviso)) << caixas.Texts().join('|').toStdString();
        EXPECT_TRUE(pedido->IsEditing());
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA WHERE FK_CLIFOR = 100")), 0);
    }
    {
        // The same warning answered IDYES lets the save go through.
        TKxScriptedMessageSink caixas({IDYES});
        tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(caixas.Texts().contains(aviso)) << caixas.Texts().join('|').toStdString();
        EXPECT_FALSE(pedido->IsEditing()) << caixas.Texts().join('|').toStdString();
    }
    // The key exists only after the accepted save.
    const qint64 chave = pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    ASSERT_GT(chave, 0);
    // Totals computed at the save (the company does not compute them on line)
    // are what the release and billing lists read: 2 x 82,00 with the
    // client's 2,5 % financial charge.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(TOTALGERAL * 100 AS BIGINT) FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1")
                        .arg(chave)),
              16810);
}

TEST_F(Teste, CancellingAnOrderAsksAboutItsQuotation)
{
    // Each case gives the answer to the second question, about the linked quotation, and the
    // status that quotation must end with.
    struct Caso {
        const char* Nome;
        int Resposta;
        int StatusOrcamento;
        QString Aviso;
    };
    const Caso casos[] = {
        {"quotation cancelled too", IDYES, 7, QString()},
        {"quotation reopened", IDNO, 1, QStringLiteral("está com status [ABERTO]!")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A saved quotation, of document type 5, with status 3. GerarPedido below turns it into an
        // order and fills numero with the new order's number.
        const qint64 orcamento = PedidoSalvo(3, "5");
        QString numero;
        {
            TPedidoSaida objeto;
            objeto.LoadByPk(orcamento);
            TKxScriptedMessageSink caixas;
            TPedidoSaidaFacade::GerarPedido(objeto, QStringLiteral("##########"), numero);
        }
        // Once it has generated an order, the quotation carries status 9, the same value the
        // enabling table calls generated.
        ASSERT_EQ(StatusGravado(orcamento), 9);
        // The generated order is found by type 2 and the number GerarPedido returned.
        const qint64 pedido =
            Valor(QStringLiteral("SELECT PK_PEDIDONOTA FROM PEDIDONOTA WHERE TIPODOCUMENTO = '2' AND NUMERO = '%1'")
                      .arg(numero));
        ASSERT_GT(pedido, 0);

        // A fresh screen per case. MostraPedido brings the generated order into it.
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(pedido);
        ASSERT_TRUE(tela->fraOperacoes->actCancelarPedidoSaida->isEnabled());
        // IDYES confirms the order's cancellation. Answer appends the case's reply to the question
        // about the quotation.
        TKxScriptedMessageSink caixas({IDYES});
        caixas.Answer(caso.Resposta);
        tela->fraOperacoes->actCancelarPedidoSaida->trigger();
        // The order is cancelled, status 7, whatever the reply. Only the quotation's status
        // depends on it: 7 when cancelled too, 1 when reopened.
        EXPECT_EQ(StatusGravado(pedido), 7);
        EXPECT_EQ(StatusGravado(orcamento), caso.StatusOrcamento);
        ASSERT_GE(caixas.Texts().size(), 2) << caixas.Texts().join('|').toStdString();
        EXPECT_EQ(caixas.Texts()[0], "Confirma Cancelamento do Pedido?");
        // The second box starts with the quotation question followed by its number. Its exact
        // layout of line breaks is part of the check.
        EXPECT_TRUE(caixas.Texts()[1].startsWith("Confirma Cancelamento do Orçamento vinculado?\n\r\n\rNº: ["));
        // Cancelling the quotation too shows exactly two boxes. Reopening it adds a last box
        // telling the quotation is now open.
        if (caso.Aviso.isEmpty())
            EXPECT_EQ(caixas.Texts().size(), 2);
        else
            EXPECT_TRUE(caixas.Texts().last().endsWith(caso.Aviso));
        // The form is destroyed and the fixture's pointer cleared, so the next case's Abre builds
        // a new screen.
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(Teste, AnUnconfirmedCancellationLeavesTheQuotationAlone)
{
    const qint64 orcamento = PedidoSalvo(3, "5");
    QString numero;
    {
        TPedidoSaida objeto;
        objeto.LoadByPk(orcamento);
        TKxScriptedMessageSink caixas;
        TPedidoSaidaFacade::GerarPedido(objeto, QStringLiteral("##########"), numero);
    }
    const qint64 pedido =
        Valor(QStringLiteral("SELECT PK_PEDIDONOTA FROM PEDIDONOTA WHERE TIPODOCUMENTO = '2' AND NUMERO = '%1'").arg(numero));
    // The reason prompt is replaced by one that reports no reason given. The cancellation must
    // then stop after its first confirmation.
    TPedidoSaidaFacade::Hooks.ObterMotivo = [](QString&, int&) { return false; };
    TfrmPedidoSaida* tela = Abre("actPedidoSaida");
    MostraPedido(pedido);
    // Two answers are scripted. The test expects the confirmation and then the notice that nothing
    // will be processed.
    TKxScriptedMessageSink caixas({IDYES, IDNO});
    tela->fraOperacoes->actCancelarPedidoSaida->trigger();
    EXPECT_EQ(caixas.Texts(), (QStringList{"Confirma Cancelamento do Pedido?", "Cancelamento não será processado !"}));
    // Both records keep their statuses: the order stays open at 1, and the quotation stays at 9,
    // generated.
    EXPECT_EQ(StatusGravado(pedido), 1);
    EXPECT_EQ(StatusGravado(orcamento), 9);
}

TEST_F(Teste, QuotationModes)
{
    // Each quotation action gives its mode, its window title prefix, the document type its search
    // uses, and whether the salesman group of the data frame is shown.
    struct Caso {
        const char* Acao;
        TModoPedidoSaida Modo;
        QString Titulo;
        QString Tipo;
        bool GrupoVendedor;
    };
    const Caso casos[] = {
        {"actOrcamento", TModoPedidoSaida::Orcamento, QStringLiteral("Orçamento"), QStringLiteral("5"), false},
        {"actOrcamentoPDV", TModoPedidoSaida::OrcamentoPDV, QStringLiteral("Orçamento para PDV"), QStringLiteral("6"), true},
        {"actOrcamentoAvanc", TModoPedidoSaida::OrcamentoAvancado, QStringLiteral("Orçamento Avançado"),
         QStringLiteral("5"), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Acao);
        TfrmPedidoSaida* tela = Abre(caso.Acao);
        EXPECT_EQ(tela->Modo(), caso.Modo);
        EXPECT_TRUE(tela->windowTitle().startsWith(caso.Titulo)) << tela->windowTitle().toStdString();
        EXPECT_EQ(tela->TipoDocumento(), caso.Tipo);
        // isVisibleTo is checked against the frame, so the test does not depend on the window
        // itself being shown.
        EXPECT_EQ(tela->fraDados->grpOrcamentoPDV->isVisibleTo(tela->fraDados), caso.GrupoVendedor);
        // Quotation modes offer four status boxes against the order's seven. The third box is the
        // generated-order status.
        ASSERT_EQ(tela->cbStatus->count(), 4);
        EXPECT_EQ(tela->cbStatus->item(2)->text(), "Gerou Pedido");
        // Ticking boxes 0 and 3 yields statuses 1 and 7: in quotation mode the box index is not
        // the status minus one.
        for (int i = 0; i < 4; ++i)
            tela->cbStatus->SetChecked(i, i == 0 || i == 3);
        EXPECT_EQ(tela->FiltroStatus(), (QVector<int>{1, 7}));
        // Building the search puts the ticked statuses into the SQL and the mode's document type
        // into its TIPODOCUMENTO parameter.
        tela->MontaPesquisa(false);
        EXPECT_TRUE(tela->LookUpForm->SQL().join(' ').contains("fk_PedidoSaidaStatus IN (1,7)"));
        EXPECT_EQ(tela->LookUpForm->Parameters().ParamByName("TIPODOCUMENTO").Value.toString(), caso.Tipo);
        // Order release stays hidden in every quotation mode, matching the enabling table where
        // release is visible only in order mode.
        EXPECT_FALSE(tela->fraOperacoes->actLiberarPedido->isVisible());
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(Teste, NewPointOfSaleQuotationAsksTheSalesman)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, CLIENTE, SITUACAO) "
                  "VALUES (500, 'BALCAO', 'BALCAO', '1', 'A')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR, SITUACAO) "
                  "VALUES (700, 'JOANA', 'JOANA', '1', 'A')"});
    // Preferences set the point-of-sale client 500, the operation 1 and a default validity of 5
    // days for quotations.
    Preferencia(QStringLiteral("FK_CLIPDV = 500, FK_OPERNOTAPDV = 1, DIASDEFAULTVALIDORCAM = 5"));
    int perguntas = 0;
    // The salesman search hook counts its calls and answers salesman 700, standing in for the
    // user's pick.
    TfrmPedidoSaida::Hooks.BuscaVendedor = [&](qint64& vendedor) {
        ++perguntas;
        vendedor = 700;
        return true;
    };
    TfrmPedidoSaida* tela = Abre("actOrcamentoPDV");
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    TPedidoSaida* orcamento = tela->Pedido();
    // Novo asks for the salesman exactly once, and the answer lands in the quotation's salesman
    // field.
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(orcamento->GetFieldAsString(TPedidoNota::tipoDocumento), "6");
    EXPECT_EQ(orcamento->GetFieldAsInteger(TPedidoNota::fk_clifor), 500);
    EXPECT_EQ(orcamento->GetFieldAsInteger(TPedidoNota::fk_operNota), 1);
    EXPECT_EQ(orcamento->GetFieldAsInteger(TPedidoNota::fk_vendedororcamento), 700);
    EXPECT_EQ(orcamento->GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), 1);
    // The validity date is today's date from the database connection plus the 5 days of the
    // preferences.
    EXPECT_EQ(orcamento->GetFieldAsDateTime(TPedidoSaida::dataValidade).date(),
              GetDefaultConnection()->DATE().addDays(5));
    // After Novo the screen goes straight to the items tab.
    EXPECT_EQ(tela->PagePedido->currentWidget(), tela->tbsItens);
}

// The advanced quotation starts its first item at once, which needs the
// delivery address of the preferences' client: without one, Novo must not
// meet the item's refusal.
TEST_F(Teste, AdvancedQuotationStartsItsItemOnlyWithADeliveryAddress)
{
    // Each case sets the point-of-sale client in the preferences and tells whether Novo must also
    // leave an item in editing.
    struct Caso {
        const char* Nome;
        const char* Preferencias;
        bool ItemIniciado;
    };
    const Caso casos[] = {
        {"no point-of-sale client", "FK_CLIPDV = NULL, FK_OPERNOTAPDV = 1", false},
        {"a client with its delivery address", "FK_CLIPDV = 100, FK_OPERNOTAPDV = 1", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The preferences change before the screen opens, since Novo reads them.
        Preferencia(QString::fromLatin1(caso.Preferencias));
        TfrmPedidoSaida* tela = Abre("actOrcamentoAvanc");
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        {
            TKxScriptedMessageSink caixas;
            tela->ToolNavigator1->ButtonClick(nbNovo);
            EXPECT_TRUE(tela->Pedido()->IsEditing());
            EXPECT_EQ(tela->Pedido()->GetItems()->IsEditing(), caso.ItemIniciado);
            // No box at all may appear: without a client the item is simply not started, rather
            // than started and then refused.
            EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join('|').toStdString();
        }
        // Closing the form may raise boxes, for instance over the order left in editing. This sink
        // takes them so the loop does not stop on a real dialog.
        TKxScriptedMessageSink fechamento;
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(Teste, StatusFilterKeptPerUser)
{
    TfrmPedidoSaida* tela = Abre("actPedidoSaida");
    // The order screen's seven status boxes map index i to status i+1, so boxes 2 and 4 are
    // statuses 3 and 5.
    ASSERT_EQ(tela->cbStatus->count(), 7);
    for (int i = 0; i < 7; ++i)
        tela->cbStatus->SetChecked(i, i == 2 || i == 4);
    EXPECT_EQ(tela->FiltroStatus(), (QVector<int>{3, 5}));
    // The form is closed before it is destroyed, and the ticked boxes are kept when the screen is
    // opened again by the same user.
    tela->close();
    m_tela->DestroyForm();
    m_tela.reset();

    tela = Abre("actPedidoSaida");
    EXPECT_EQ(tela->FiltroStatus(), (QVector<int>{3, 5}));
    // The quotation screen keeps its own boxes under the same user.
    m_tela->DestroyForm();
    m_tela.reset();
    // The quotation screen keeps its own four boxes instead of reusing the order screen's seven.
    tela = Abre("actOrcamento");
    EXPECT_EQ(tela->cbStatus->count(), 4);
}

// A commission out of the cost band is released only by the login of the
// setting, and only once the authorisation dialog checked its password.
TEST_F(Teste, CommissionOutOfTheCostBandNeedsTheSupervisorLogin)
{
    // COMISSAOFAIXACUSTO turns on the check of commissions against the cost band, which makes
    // releasing this order raise the commission warning first.
    Preferencia(QStringLiteral("COMISSAOFAIXACUSTO = '1'"));
    struct Caso {
        const char* Nome;
        const char* Ajuste;
        bool Confirmado;
        const char* Login;
        int Status;
        bool Negado;
    };
    // Login matching ignores letter case: the default login passes in lower case, and the
    // configured CHEFE passes as chefe. Any other login is refused with the permission message.
    const Caso casos[] = {
        {"default login confirmed", "", true, "maioral", 3, false},
        {"another login confirmed", "", true, "ANA", 1, true},
        {"dialog not confirmed", "", false, "MAIORAL", 1, false},
        {"the setting names another login", "CHEFE", true, "MAIORAL", 1, true},
        {"the setting's login confirmed", "CHEFE", true, "chefe", 3, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // An empty setting is written as NULL and any other one as a quoted string.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET LOGINLIBERACOMISSAOFAIXA = %1")
                          .arg(*caso.Ajuste ? QStringLiteral("'%1'").arg(QString::fromLatin1(caso.Ajuste))
                                            : QStringLiteral("NULL"))});
        // The general settings are reloaded, so the screen sees the login just written.
        GetConfigGeral()->Load();
        int dialogos = 0;
        // The authorisation hook counts the dialogs, hands back the case's login and reports
        // whether it was confirmed.
        TfraPedidoSaidaOperacoes::Hooks.Autorizacao = [&](QString& login) {
            ++dialogos;
            login = QString::fromLatin1(caso.Login);
            return caso.Confirmado;
        };
        // A fresh open order per case, so every case starts its release from status 1.
        const qint64 chave = PedidoSalvo(1);
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        // IDOK closes the commission warning and IDYES confirms the release when the release goes
        // on.
        TKxScriptedMessageSink caixas({IDOK, IDYES});
        tela->fraOperacoes->actLiberarPedido->trigger();
        // The authorisation dialog opens once in every case, even when it ends up not confirmed.
        EXPECT_EQ(dialogos, 1);
        EXPECT_EQ(StatusGravado(chave), caso.Status);
        // value(0) yields an empty string when no box was shown, so the check fails instead of
        // reading out of range.
        EXPECT_TRUE(caixas.Texts().value(0).startsWith("A comissão do produto P1"));
        // A dialog that is not confirmed refuses quietly: the permission message appears only when
        // a confirmed login is not the allowed one.
        EXPECT_EQ(caixas.Texts().contains("Usuario não tem permissão para liberar esse Pedido."), caso.Negado);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(Teste, AutomaticCommissionSavedWithTheOrder)
{
    // Client 100 has two sellers, one active and one inactive. The inactive one has a related
    // seller. With automatic commission on, the expected sellers are the active one and the
    // related one, but not the inactive seller himself.
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR, SITUACAO) VALUES (700, 'JOANA', 'JOANA', '1', 'A')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR, SITUACAO) VALUES (701, 'PAULO', 'PAULO', '1', 'I')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR, SITUACAO) VALUES (702, 'RITA', 'RITA', '1', 'A')",
        "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (1, 100, 700)",
        "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (2, 100, 701)",
        // The inactive seller's related seller still comes.
        "INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, FK_CLIFORRELACIONADOS, "
        "FK_TIPORELACIONAMENTO) VALUES (1, 701, 702, 3)",
        "UPDATE CONFIGGERAL SET COMISSAOAUTOMATIZADAPEDIDONOTA = '1'",
    });
    struct Caso {
        const char* Nome;
        const char* PorNota;
        const char* Consulta;
        const char* Esperado;
    };
    // The same two sellers are expected whether commission is kept per note or per item. Only the
    // table that receives them differs.
    const Caso casos[] = {
        {"per note", "1", "SELECT FK_VENDEDOR FROM PEDIDONOTAVENDEDOR WHERE FK_PEDIDONOTA = %1 ORDER BY 1", "700|702"},
        {"per item", "0",
         "SELECT iv.FK_VENDEDOR FROM ITEMPEDIDONOTAVENDEDOR iv INNER JOIN ITEMPEDIDONOTA i ON "
         "i.PK_ITEMPEDIDONOTA = iv.FK_ITEMPEDIDONOTA WHERE i.FK_PEDIDONOTA = %1 ORDER BY 1",
         "700|702"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The per-note setting is written and reloaded before each case, since the save reads it.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '%1'").arg(QString::fromLatin1(caso.PorNota))});
        GetConfigGeral()->Load();
        const qint64 chave = PedidoSalvo(1);
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        tela->ToolNavigator1->ButtonClick(nbEditar);
        // Assigns the number its own value, so the order goes through its save without any change
        // to its data.
        tela->Pedido()->SetFieldAsString(TPedidoNota::numero, tela->Pedido()->GetFieldAsString(TPedidoNota::numero));
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_FALSE(tela->Pedido()->IsEditing()) << caixas.Texts().join('|').toStdString();
        // Texto gives the query's rows joined by '|', the form of the expected strings.
        EXPECT_EQ(Texto(QString::fromLatin1(caso.Consulta).arg(chave)), caso.Esperado);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

// Mode, status and rights against what the operations tab enables.
TEST(OperacoesPedidoSaida, EnablingRules)
{
    using M = TModoPedidoSaida;
    // Each case gives mode, status, editing, billed notes, whether a quotation has no active
    // order, whether settling an open order is allowed, and the rights withheld.
    struct Caso {
        const char* Nome;
        M Modo;
        int Status;
        bool Editando;
        bool PossuiNotas;
        bool SemPedidoAtivo;
        bool FinalizarAberto;
        QStringList SemDireito;
        // Enabled, in this order: Liberar Estornar Atender Finalizar Cancelar ConsultaNotas
        // LiberarOrc EstornarOrc GerarPedido CancelarOrc
        const char* Esperado;
    };
    const Caso casos[] = {
        {"open order", M::Pedido, 1, false, false, false, false, {}, "1000100000"},
        {"open order, being edited", M::Pedido, 1, true, false, false, false, {}, "0000000000"},
        {"open order, settled open allowed", M::Pedido, 1, false, false, false, true, {}, "1001100000"},
        {"waiting order", M::Pedido, 2, false, false, false, false, {}, "1000100000"},
        {"released order", M::Pedido, 3, false, false, false, false, {}, "0111100000"},
        {"released order with notes", M::Pedido, 3, false, true, false, false, {}, "0011010000"},
        {"partly billed order", M::Pedido, 5, false, true, false, false, {}, "0011010000"},
        {"billed order", M::Pedido, 4, false, true, false, false, {}, "0000010000"},
        {"cancelled order", M::Pedido, 7, false, false, false, false, {}, "0000000000"},
        {"no right to cancel", M::Pedido, 1, false, false, false, false, {"actCancelarPedVenda"}, "1000000000"},
        {"no right to release", M::Pedido, 1, false, false, false, false, {"actLiberarPedidoVenda"}, "0000100000"},
        {"no right to settle", M::Pedido, 5, false, false, false, true, {"actFinalizaPedVenda"}, "0010000000"},
        {"open quotation", M::Orcamento, 1, false, false, true, false, {}, "0000001001"},
        {"released quotation", M::Orcamento, 3, false, false, true, false, {}, "0000000111"},
        {"released quotation with an active order", M::Orcamento, 3, false, false, false, false, {}, "0000000000"},
        {"quotation whose order was cancelled", M::Orcamento, 3, false, false, true, false, {}, "0000000111"},
        {"quotation that generated an order", M::Orcamento, 9, false, false, false, false, {}, "0000000000"},
        {"PDV quotation without the right to release", M::OrcamentoPDV, 1, false, false, true, false,
         {"actLiberaOrcamento"}, "0000000001"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Ativo is set in every case, so the table never covers a screen without a current record.
        TSituacaoOperacoes s;
        s.Modo = caso.Modo;
        s.Ativo = true;
        s.Editando = caso.Editando;
        s.Status = caso.Status;
        s.PossuiNotas = caso.PossuiNotas;
        s.OrcamentoSemPedidoAtivo = caso.SemPedidoAtivo;
        s.FinalizarPedidoAberto = caso.FinalizarAberto;
        // The rights check captures the case by reference and denies only the aliases listed in
        // SemDireito.
        s.Direito = [&caso](const QString& apelido) { return !caso.SemDireito.contains(apelido); };
        const TEstadoOperacoes e = TfraPedidoSaidaOperacoes::CalculaEstado(s);
        QString obtido;
        // The string is built in the same order as the comment in the case type, one digit per
        // operation.
        for (const TEstadoAcao* a : {&e.Liberar, &e.Estornar, &e.Atender, &e.Finalizar, &e.Cancelar, &e.ConsultaNotas,
                                     &e.LiberarOrc, &e.EstornarOrc, &e.GerarPedido, &e.CancelarOrc})
            obtido += a->Habilitada ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(obtido.toStdString(), caso.Esperado);
        const bool pedido = caso.Modo == M::Pedido;
        // Order release and quotation release are never visible together, while the commission
        // operation is visible in every case.
        EXPECT_EQ(e.Liberar.Visivel, pedido);
        EXPECT_EQ(e.LiberarOrc.Visivel, !pedido);
        EXPECT_TRUE(e.Comissao.Visivel);
    }
}

TEST_F(Teste, ConsultationModes)
{
    // Each case gives the ModoConsulta property put on the handed order, or none, together with
    // the navigator rights and whether the operations tab shows.
    struct Caso {
        const char* Nome;
        QVariant Modo;
        QString Direitos;
        bool Operacoes;
    };
    const Caso casos[] = {
        {"mode 0: edit only", 0, QStringLiteral("0100"), true},
        {"mode 1: nothing", 1, QStringLiteral("00000"), false},
        {"no mode", QVariant(), QStringLiteral("00110"), true},
    };
    // The order is saved once with status 3 and loaded afresh for each case.
    const qint64 chave = PedidoSalvo(3);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The order object lives on the stack, so the form is destroyed at the end of each
        // iteration while the object is still alive.
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        if (caso.Modo.isValid())
            pedido.setProperty("ModoConsulta", caso.Modo);
        // The order is handed as a QObject parameter. The screen then works on that very object
        // instead of loading its own.
        TfrmPedidoSaida* tela = Abre("actPedidoSaida", QVariant::fromValue(static_cast<QObject*>(&pedido)));
        EXPECT_TRUE(tela->EmConsulta());
        EXPECT_EQ(tela->Pedido(), &pedido);
        EXPECT_EQ(tela->ToolNavigator1->Direitos(), caso.Direitos);
        EXPECT_TRUE(tela->windowTitle().startsWith(QStringLiteral("Consulta de Pedido..."))) << tela->windowTitle().toStdString();
        EXPECT_EQ(tela->KxPageControl->currentWidget(), tela->KxPagDados);
        // In consultation the search page is hidden and the data page is current, so the screen
        // shows only the handed order.
        EXPECT_FALSE(tela->KxPageControl->isTabVisible(tela->KxPageControl->indexOf(tela->KxPagPesquisa)));
        EXPECT_EQ(tela->PagePedido->isTabVisible(tela->PagePedido->indexOf(tela->tbsOperacoes)), caso.Operacoes);
        // Copying an order is disabled during a consultation.
        EXPECT_FALSE(tela->BtnCopiaPedido->isEnabled());
        EXPECT_EQ(tela->PKAtual.toLongLong(), chave);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

// Under a window manager the window is activated again whenever a message box
// over it closes or the user comes back from another window: the mode is set
// up once, so a quotation being consulted stays in consultation, and the
// status boxes the user ticked stay ticked.
TEST_F(Teste, AnotherActivationKeepsTheConsultationAndTheTickedStatuses)
{
    // One activation event is sent several times. sendEvent does not take ownership of it, so a
    // stack event can be reused.
    QEvent ativa(QEvent::WindowActivate);
    const qint64 chave = PedidoSalvo(3);
    {
        // Block scope ends the order object's life only after its form has been destroyed.
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        TfrmPedidoSaida* tela = Abre("actOrcamento", QVariant::fromValue(static_cast<QObject*>(&pedido)));
        // After the first activation the screen must be in consultation. The repeated activations
        // that follow must change none of it.
        QCoreApplication::sendEvent(tela, &ativa);
        ASSERT_TRUE(tela->EmConsulta());
        QCoreApplication::sendEvent(tela, &ativa);
        QCoreApplication::sendEvent(tela, &ativa);
        EXPECT_EQ(tela->Modo(), TModoPedidoSaida::Orcamento);
        EXPECT_TRUE(tela->windowTitle().startsWith(QStringLiteral("Consulta de Pedido...")))
            << tela->windowTitle().toStdString();
        EXPECT_EQ(tela->Pedido(), &pedido);
        EXPECT_EQ(tela->KxPageControl->currentWidget(), tela->KxPagDados);
        // The navigator rights stay at the consultation string of an order handed with no mode.
        EXPECT_EQ(tela->ToolNavigator1->Direitos(), QStringLiteral("00110"));
        m_tela->DestroyForm();
        m_tela.reset();
    }
    TfrmPedidoSaida* tela = Abre("actPedidoSaida");
    QCoreApplication::sendEvent(tela, &ativa);
    for (int i = 0; i < tela->cbStatus->count(); ++i)
        tela->cbStatus->SetChecked(i, i == 1 || i == 2);
    QCoreApplication::sendEvent(tela, &ativa);
    EXPECT_EQ(tela->FiltroStatus(), (QVector<int>{2, 3}));
    EXPECT_EQ(tela->Modo(), TModoPedidoSaida::Pedido);
}

TEST_F(Teste, ScreenshotOfTheOrderScreen)
{
    const qint64 chave = PedidoSalvo(1);
    TfrmPedidoSaida* tela = Abre("actPedidoSaida");
    MostraPedido(chave);
    // The items tab is shown, and processEvents lets the layout settle before the grab.
    tela->PagePedido->setCurrentWidget(tela->tbsItens);
    QCoreApplication::processEvents();
    // The artefact folder comes from KOVA_ARTEFACTS_DIR when it is set.
    QString pasta = qEnvironmentVariable("KOVA_ARTEFACTS_DIR");
    // Else the process's own folder: the run's folder and the program's are shared by parallel runs.
    if (pasta.isEmpty())
        pasta = TKxTestDatabase::WorkDir();
    // mkpath also succeeds when the folder already exists.
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = pasta + QStringLiteral("/pedido_saida.png");
    ASSERT_TRUE(tela->grab().save(arquivo)) << arquivo.toStdString();
    // A non-empty file shows the grab produced an image, not just that save returned true.
    EXPECT_GT(QFileInfo(arquivo).size(), 0);
}


TEST_F(Teste, CommissionOpensTheDialogOfTheConfiguredKind)
{
    const qint64 chave = PedidoSalvo(1);
    // Setting 1 opens the per-note commission dialog and setting 0 the per-item one.
    const struct {
        const char* Configuracao;
        const char* Classe;
    } casos[] = {{"1", "TfrmComissaoPorNotaFiscal"}, {"0", "TfrmComissaoPorItemNotaFiscal"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Configuracao);
        // The setting is written before the screen opens, so each case's screen chooses its dialog
        // from it.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '%1'")
                          .arg(QString::fromLatin1(caso.Configuracao))});
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        QAction* acao = tela->fraOperacoes->actComissoesPedido;
        EXPECT_TRUE(acao->isVisible());
        ASSERT_TRUE(acao->isEnabled());
        QString classe;
        QVariantList valores;
        // The modal runner is replaced so the dialog is not run. Its class name and four
        // properties are recorded, and 0 is returned as its result.
        const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
            classe = QString::fromLatin1(dialogo->metaObject()->className());
            for (const char* nome : {"Documento", "Cliente", "Data", "Contrato"})
                valores << dialogo->property(nome);
            return 0;
        });
        TKxScriptedMessageSink caixas;
        acao->trigger();
        // The previous runner is put back right after the trigger, so later code runs dialogs as
        // before.
        KxSetModalRunner(anterior);
        EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
        EXPECT_EQ(classe.toStdString(), caso.Classe);
        ASSERT_EQ(valores.size(), 4);
        // The dialog receives the order key, client 100, the order's generation date, and Contrato
        // false.
        EXPECT_EQ(valores[0].toLongLong(), chave);
        EXPECT_EQ(valores[1].toLongLong(), 100);
        EXPECT_EQ(valores[2].toDate(), tela->Pedido()->GetFieldAsDateTime(TPedidoNota::dataGeracao).date());
        EXPECT_FALSE(valores[3].toBool());
        // The screen is hidden before being destroyed, as in every case.
        m_tela->hide();
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

} // namespace
} // namespace frmpedidosaida_test
