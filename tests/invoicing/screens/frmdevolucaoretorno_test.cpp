// The return wizard offscreen: what each opening action shows, the walk from
// the filters to the saved note (the incoming-note screen scripted), the
// receipts at the end, giving the note up on close, and the editor of the
// products a returned item comes back as.
#include "../retornodevolucao_fixture.h"

#include "frmdevolucaoretorno.h"
#include "frmdevolucaoretornoeditaritem.h"

#include "checkacess.h"
#include "frmnotaentrada.h"

#include "dcmetamanager.h"
#include "kxmessages.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"
#include "itemnotasaida.h"
#include "notasaida.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace frmdevolucaoretorno_test {
namespace {

class FrmDevolucaoRetornoTest : public RetornoDevolucaoTest {
protected:
    void SetUp() override
    {
        RetornoDevolucaoTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_abre = TfrmDevolucaoRetorno::AbreNotaEntrada;
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->hide();
            m_tela.reset();
        }
        TfrmDevolucaoRetorno::AbreNotaEntrada = m_abre;
    }

    TfrmDevolucaoRetorno* Abre(const char* acao, const char* legenda)
    {
        m_acao = std::make_unique<QAction>(QString::fromUtf8(legenda));
        m_acao->setObjectName(QString::fromLatin1(acao));
        m_tela = std::make_unique<TfrmDevolucaoRetorno>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->Acao = m_acao.get();
        m_tela->CreateForm();
        m_tela->show();
        return m_tela.get();
    }

    // The filters of the sale to client 100, returned under operation 60.
    TfrmDevolucaoRetorno* Preenchida()
    {
        TfrmDevolucaoRetorno* tela = Abre("actDevolucaoRetorno", "Devolução / Retorno");
        tela->SetCliente(100);
        tela->SetCondPagto(1);
        tela->SetSerie(QStringLiteral("1"));
        tela->SetOperacao(60);
        tela->dtpEmissaoInicial->setDate(QDate(2026, 3, 1));
        tela->dtpEmissaoFinal->setDate(QDate(2026, 3, 31));
        return tela;
    }

    // Walked to the generated note, saved: 5 of P2 coming back.
    TfrmDevolucaoRetorno* NotaGravada()
    {
        TfrmDevolucaoRetorno* tela = Preenchida();
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos) << m_sink->Texts().join('|').toStdString();
        Devolver(*tela->Handle(), 90102, "5");
        TfrmDevolucaoRetorno::AbreNotaEntrada = [tela](TNotaEntrada*) {
            Completa(*tela->Handle());
            return -1;
        };
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsAjustes) << m_sink->Texts().join('|').toStdString();
        return tela;
    }

    qint64 Status(qint64 nota)
    {
        return Valor(QStringLiteral("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA WHERE PK_PEDIDONOTA = :N"),
                     {{QStringLiteral("N"), nota}});
    }

    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TfrmDevolucaoRetorno> m_tela;
    std::function<int(TNotaEntrada*)> m_abre;
};

TEST_F(FrmDevolucaoRetornoTest, CadaAcaoMostraOSeuModo)
{
    struct TCaso {
        const char* acao;
        const char* legenda;
        TfrmDevolucaoRetorno::TModo modo;
        bool operacao, nota, transformado, cliente, atenderTodos;
        const char* quantidade;
        int escolhida;
    };
    const TCaso casos[] = {
        {"actDevolucaoRetorno", "Devolução / Retorno", TfrmDevolucaoRetorno::ModoRetorno, false, false, false, true,
         false, "Qtd. a Devolver", 0},
        {"actRecepcaoBeneficiamento", "Recepção de Materiais Beneficiados em Terceiros",
         TfrmDevolucaoRetorno::ModoBeneficiamento, true, true, true, true, false, "Qtd. a Devolver", 2},
        {"actRecepcaoNFTransferida", "Recepção de NF Transferida", TfrmDevolucaoRetorno::ModoTransferencia, false,
         true, false, false, true, "Qtd. a Receber", 0},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.acao);
        TfrmDevolucaoRetorno* tela = Abre(caso.acao, caso.legenda);
        EXPECT_EQ(tela->Modo(), caso.modo);
        EXPECT_EQ(!tela->RdoOperRealizar->isHidden(), caso.operacao);
        EXPECT_EQ(!tela->Panel3->isHidden(), caso.nota);
        EXPECT_EQ(!tela->BtnEditarRetorno->isHidden(), caso.transformado);
        EXPECT_EQ(!tela->FK_CLIFOR->isHidden(), caso.cliente);
        EXPECT_EQ(!tela->dtpEmissaoInicial->isHidden(), caso.cliente);
        EXPECT_EQ(!tela->btnAtenderTds->isHidden(), caso.atenderTodos);
        EXPECT_EQ(tela->lblQtdDevolver->text(), QString::fromUtf8(caso.quantidade));
        EXPECT_EQ(tela->pkEmpresa->isEnabled(), caso.modo == TfrmDevolucaoRetorno::ModoTransferencia);
        if (caso.modo != TfrmDevolucaoRetorno::ModoRetorno)
            EXPECT_EQ(tela->windowTitle(), QString::fromUtf8(caso.legenda));
        QAbstractButton* escolhida = caso.escolhida == 0 ? static_cast<QAbstractButton*>(tela->rdoRemessa)
                                                         : static_cast<QAbstractButton*>(tela->rdoAmbos);
        EXPECT_TRUE(escolhida->isChecked());
        m_tela.reset();
    }
    // Processing returns: the note search only for "Somente Cobrança".
    TfrmDevolucaoRetorno* tela = Abre("actRecepcaoBeneficiamento", "Recepção");
    EXPECT_EQ(tela->rdoRemessa->text(), QStringLiteral("Remessa"));
    EXPECT_FALSE(tela->Panel3->isEnabled());
    tela->rdoCobranca->click();
    EXPECT_TRUE(tela->Panel3->isEnabled());
    tela->rdoAmbos->click();
    EXPECT_FALSE(tela->Panel3->isEnabled());
}

TEST_F(FrmDevolucaoRetornoTest, FiltrosSemNotasFicamNoInicio)
{
    TfrmDevolucaoRetorno* tela = Preenchida();
    tela->SetCliente(0);
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);
    EXPECT_EQ(m_sink->Texts(), QStringList{QStringLiteral("Não foram encontradas Notas para o filtro informado !")});
    m_sink->Clear();
    tela->SetCliente(100);
    tela->dtpEmissaoInicial->setDate(QDate(2026, 4, 1));
    tela->dtpEmissaoFinal->setDate(QDate(2026, 4, 30));
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);
    EXPECT_EQ(m_sink->Count(), 1);
}

// The note screen cancelled keeps the wizard on the notes with the note in
// memory; confirmed, the note is saved and committed and there is no way back.
TEST_F(FrmDevolucaoRetornoTest, NotaSalvaQuandoATelaDaNotaConfirma)
{
    TfrmDevolucaoRetorno* tela = Preenchida();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos) << m_sink->Texts().join('|').toStdString();
    EXPECT_EQ(tela->qtdPedidos->text(), QStringLiteral("1 nota(s)"));

    // Nothing typed: nothing to generate.
    TfrmDevolucaoRetorno::AbreNotaEntrada = [](TNotaEntrada*) { return -1; };
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos);
    EXPECT_EQ(m_sink->Last().Text, QStringLiteral("Não foram informados Itens!"));

    Devolver(*tela->Handle(), 90102, "5");
    int aberturas = 0;
    TfrmDevolucaoRetorno::AbreNotaEntrada = [&](TNotaEntrada*) {
        ++aberturas;
        return -2;
    };
    tela->btnNext->click();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos);
    EXPECT_TRUE(tela->Handle()->TransacaoAberta());
    EXPECT_FALSE(tela->NotaGerada());

    TfrmDevolucaoRetorno::AbreNotaEntrada = [tela](TNotaEntrada*) {
        Completa(*tela->Handle());
        return -1;
    };
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsAjustes) << m_sink->Texts().join('|').toStdString();
    EXPECT_TRUE(tela->NotaGerada());
    EXPECT_FALSE(tela->btnBack->isEnabled());
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    const qint64 chave = tela->Handle()->GetNotaEntrada()->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    EXPECT_EQ(Status(chave), 1);
    // Generated twice, saved once: one item.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), chave}}),
              1);
}

// Settled titles declined, or a save that fails: the message is shown and
// the wizard stays on the notes with nothing left open.
TEST_F(FrmDevolucaoRetornoTest, RecusaOuFalhaFicamNasNotas)
{
    Insere(QStringLiteral("FINCREC"), {{QStringLiteral("PK_CREC"), 1},
                                        {QStringLiteral("FK_ORIGEMDOCID"), 901},
                                        {QStringLiteral("FK_SITUACAO"), 2},
                                        {QStringLiteral("NUMDOCTO"), QStringLiteral("777/1")}});
    TfrmDevolucaoRetorno* tela = Preenchida();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos);
    Devolver(*tela->Handle(), 90102, "5");
    TfrmDevolucaoRetorno::AbreNotaEntrada = [tela](TNotaEntrada*) {
        Completa(*tela->Handle());
        return -1;
    };
    m_sink->Clear();
    m_sink->Answer(IDNO);
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos);
    ASSERT_EQ(m_sink->Count(), 2) << m_sink->Texts().join('|').toStdString();
    EXPECT_TRUE(m_sink->Last().Text.contains(QStringLiteral("Operação Cancelada.")));
    EXPECT_FALSE(tela->Handle()->TransacaoAberta());

    m_db.Execute({"CREATE EXCEPTION E_RETORNO_TELA 'falha no link'",
                  "CREATE TRIGGER T_RETORNO_TELA FOR ITEMNOTALINK BEFORE INSERT AS BEGIN "
                  "EXCEPTION E_RETORNO_TELA; END"});
    m_sink->Answer(IDYES);
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos);
    EXPECT_FALSE(tela->NotaGerada());
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("NOTAENTRADA")), 0);
}

// Finalizar runs the receipts asked for; the fiscal one in a transaction of
// its own, after which the wizard closes without asking to cancel.
TEST_F(FrmDevolucaoRetornoTest, FinalizarRecebeANota)
{
    TfrmDevolucaoRetorno* tela = NotaGravada();
    const qint64 chave = tela->Handle()->GetNotaEntrada()->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsFinal);
    m_sink->Clear();
    m_sink->Answer(IDYES);
    m_sink->Answer(IDYES);
    tela->Finaliza();
    EXPECT_EQ(m_sink->Texts().mid(0, 2), (QStringList{QStringLiteral("Deseja processar o Recebimento Fisico ?"),
                                                      QStringLiteral("Deseja processar o Recebimento Fiscal ?")}))
        << m_sink->Texts().join('|').toStdString();
    EXPECT_FALSE(tela->NotaGerada());
    EXPECT_EQ(Status(chave), 4) << m_sink->Texts().join('|').toStdString();
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    // The sale shows what came back.
    EXPECT_EQ(Decimal(QStringLiteral("SELECT QTDDEVOLVIDA FROM ITEMNOTA WHERE PK_ITEMPEDIDONOTA = 90102")), Dec("5"));
    EXPECT_FALSE(tela->isVisible());
}

// The purchase order looked up on the generated note is served when the
// end is reached from there; another open order stays as it was.
TEST_F(FrmDevolucaoRetornoTest, PedidoDeCompraInformadoFicaAtendido)
{
    PedidoCompra(710);
    PedidoCompra(711);
    TfrmDevolucaoRetorno* tela = NotaGravada();
    tela->numeroPedidoCompra->setText(QStringLiteral("000710"));
    tela->lkfPedidoCompraAfterExecute();
    EXPECT_EQ(tela->PedidoCompra(), 710);
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsFinal);
    const auto status = [this](int pedido) {
        return Valor(QStringLiteral("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA WHERE PK_PEDIDONOTA = :P"),
                     {{QStringLiteral("P"), pedido}});
    };
    EXPECT_EQ(status(710), 4);
    EXPECT_EQ(status(711), 3);
}

TEST_F(FrmDevolucaoRetornoTest, FecharDepoisDeGravarCancelaANotaSeConfirmado)
{
    TfrmDevolucaoRetorno* tela = NotaGravada();
    const qint64 chave = tela->Handle()->GetNotaEntrada()->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    m_sink->Clear();
    m_sink->Answer(IDNO);
    tela->close();
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(m_sink->Texts(), QStringList{TfrmDevolucaoRetorno::MsgAbandonar});
    EXPECT_EQ(Status(chave), 1);

    m_sink->Answer(IDYES);
    tela->close();
    EXPECT_FALSE(tela->isVisible()) << m_sink->Texts().join('|').toStdString();
    EXPECT_EQ(Status(chave), 5);
    EXPECT_EQ(Decimal(QStringLiteral("SELECT SUM(L.QUANTIDADE) FROM ITEMNOTALINK L INNER JOIN ITEMPEDIDONOTA I "
                                     "ON (I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) WHERE I.FK_PEDIDONOTA = :N"),
                      {{QStringLiteral("N"), chave}}),
              Dec("0"));
}

// Closed before anything was saved: the note in memory goes with the
// rollback, nothing is asked.
TEST_F(FrmDevolucaoRetornoTest, FecharAntesDeGravarDesfazATransacao)
{
    TfrmDevolucaoRetorno* tela = Preenchida();
    tela->btnNext->click();
    Devolver(*tela->Handle(), 90102, "5");
    TfrmDevolucaoRetorno::AbreNotaEntrada = [](TNotaEntrada*) { return -2; };
    tela->btnNext->click();
    ASSERT_TRUE(tela->Handle()->TransacaoAberta());
    m_sink->Clear();
    tela->close();
    EXPECT_EQ(m_sink->Count(), 0);
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
}

// The real incoming-note screen, cancelled on the note as the wizard hands
// it over: the answer is -2 and the note in memory keeps what was built.
TEST_F(FrmDevolucaoRetornoTest, TelaDaNotaCanceladaNaoPerdeANota)
{
    TRetornoDevolucaoHandle h;
    Filtros(h, TRetornoDevolucaoHandle::OpAmbos);
    h.CarregaNotas();
    Devolver(h, 90102, "5");
    h.GeraNotaEntrada();
    TNotaEntrada* nota = h.GetNotaEntrada();
    KxSetSaidaAbortada(false);
    m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')"});
    FreeCheckAcess();
    CheckAcess()->Carrega(10, true, false);
    QAction acao;
    acao.setObjectName(QStringLiteral("actNotaEntrada"));
    acao.setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    auto tela = std::make_unique<TfrmNotaEntrada>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->SetAcao(&acao);
    tela->CreateForm();
    tela->resize(1280, 900);
    tela->show();
    tela->PopMessage(TMsgObject{}, {QStringLiteral("RECEBIMENTODEVOLUCAO")});
    ASSERT_TRUE(tela->RecebimentoDevolucao());
    if (!tela->Editando())
        tela->ToolNavigator1->ButtonClick(nbEditar);
    m_sink->Answer(IDYES);
    tela->ToolNavigator1->ButtonClick(nbCancelar);
    EXPECT_EQ(acao.data().toInt(), -2) << m_sink->Texts().join('|').toStdString();
    tela->DestroyForm();
    tela.reset();
    FreeCheckAcess();
    // Generated again, the note has its header and what is typed.
    ASSERT_NO_THROW(h.GeraNotaEntrada());
    nota = h.GetNotaEntrada();
    EXPECT_EQ(nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor), 100);
    EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_operNota), 60);
    EXPECT_EQ(nota->GetItems()->RecordCount(), 1);
    Completa(h);
    EXPECT_NO_THROW(h.GravaNota());
}

// On an outgoing note a new product takes the returned item's CFOP and
// devolution formula, is tied to it, and is refused without stock.
TEST_F(FrmDevolucaoRetornoTest, EditorRecusaItemDeSaidaSemEstoque)
{
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
                  "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (11, 2, 1, 'S', 'N')",
                  // The devolution formula is one the note's operation allows.
                  "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1' WHERE PK_OPERNOTA = 1",
                  "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'MD'",
                  "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
                  "VALUES (1, 1, 'MD', 'MD')"});
    // The note a return to the client builds, still in memory.
    TNotaSaida nota;
    NovoCabecalho(nota);
    nota.SetFieldAsInteger(TNotaSaida::fk_endEntrega, 1002);
    TFrmDevolucaoRetornoEditarItem editor(&nota, 90103, 0);
    TFraDevolucaoRetornoEditarItem* frame = editor.Frame();
    EXPECT_TRUE(frame->ItensVisiveis().isEmpty());
    EXPECT_TRUE(frame->kxdbgItens->model() == nullptr || frame->kxdbgItens->model()->rowCount() == 0);

    frame->ToolNavigator->ButtonClick(nbNovo);
    TItemNota* itens = nota.GetItems();
    ASSERT_TRUE(itens->IsEditing()) << m_sink->Texts().join('|').toStdString();
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_cfop).trimmed(), QStringLiteral("5202"));
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed(), QStringLiteral("MD"));
    EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica), 2);
    EXPECT_TRUE(frame->ItensVisiveis().contains(frame->ItemInserido()));

    itens->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("T1"));
    itens->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("T1"));
    itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
    itens->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("3"));
    itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("1"));
    m_sink->Clear();
    frame->ToolNavigator->ButtonClick(nbGravar);
    EXPECT_EQ(m_sink->Texts(),
              QStringList{QStringLiteral("Atenção, O Item não tem Saldo suficiente em estoque, Verifique.")});
    EXPECT_TRUE(itens->IsEditing());

    // Under an operation that moves no stock it is saved, tied to the returned item.
    itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
    frame->ToolNavigator->ButtonClick(nbGravar);
    ASSERT_FALSE(itens->IsEditing()) << m_sink->Texts().join('|').toStdString();
    TItemNotaLink* link = itens->GetItemNotaLink();
    ASSERT_EQ(link->RecordCount(), 1);
    EXPECT_EQ(link->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest), 90103);
    EXPECT_TRUE(link->GetFieldAsBoolean(TItemNotaLink::materialTransformado));
    EXPECT_TRUE(editor.Encerra());
    EXPECT_FALSE(itens->GetInternalDataSet()->Filtered());
}

} // namespace
} // namespace frmdevolucaoretorno_test
