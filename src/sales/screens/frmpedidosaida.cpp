/*
 * Runs the sales order and quote screen: the mode (order, quote, quote for PDV or advanced quote)
 * comes from the lowercased name of the action that opened it, and PreparaModo sets captions,
 * visible groups and the search's status filter to match. The constructor builds the toolbar, the
 * search frame and five tabs of frames, and routes their events into this class. m_pedido is the
 * order every frame and handler works on; LigaPedido points it at the screen's own order or at one
 * handed over in the action's data, in which case VerificaConsulta switches the screen to
 * consultation with narrower rights. Saving passes through ToolNavigator1BeforeManagerRec, which
 * validates and can stop it, and then ToolNavigator1AfterManagerRec, which writes the document,
 * the log and commissions. Most state changes end in AtualizaOperacoes, which rebuilds the
 * snapshot the operations frame uses to enable its actions.
 */
#include "frmpedidosaida.h"
#include "frmpedidosaida_comum.h"

#include "calcimpostosfaturamento.h"

#include "framensagenscfop.h"
#include "frapedidonotaimposto.h"
#include "frapedidosaidadados.h"
#include "frapedidosaidaitem.h"
#include "frmanalisecreditonnf.h"
#include "frmbuscavendedor.h"
#include "pedidosaidafacade.h"
#include "pedidosaidagravacao.h"
#include "pedidosaidahandle.h"
#include "pedidosaidapesquisa.h"

#include "checkacess.h"
#include "cliforgeneric.h"
#include "dm.h"
#include "config.h"
#include "cooperador.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "formlauncher.h"
#include "gravadocumento.h"
#include "hintmanager.h"
#include "itempedidosaida.h"
#include "kxchecklist.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "kxwaitsink.h"
#include "manfollowup.h"
#include "lookupform.h"
#include "opernota.h"
#include "pedidonotacondpagto.h"
#include "pedidonotahandle.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "tarefamanager.h"
#include "telasdocumento.h"
#include "workflow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Built once, before any screen exists, so every instance shares these hooks. BuscaVendedor opens
// the seller dialog over a one-row in-memory dataset; it returns false when the dialog is not
// accepted, and otherwise copies the chosen seller into the argument, which can still be 0 if
// nothing was picked.
TfrmPedidoSaida::THooks TfrmPedidoSaida::Hooks = [] {
    THooks hooks;
    hooks.ConsultaCep = &TfrmPedidoSaida::ConsultaCepNaWeb;
    hooks.BuscaVendedor = [](qint64& vendedor) {
        TfrmBuscaVendedor dialogo;
        TKxDataSet dados;
        // The dialog's control edits a dataset field, so a single integer field is defined and one
        // record appended for it to write into.
        dados.FieldDefs().append({QStringLiteral("FK_VENDEDORORCAMENTO"), ftInteger, 0, 0, false, {}});
        dados.CreateDataSet();
        dados.Append();
        TKxDataSource fonte;
        fonte.SetDataSet(&dados);
        dialogo.FK_VENDEDORORCAMENTO->SetDataSource(&fonte);
        if (KxExecModal(&dialogo) != QDialog::Accepted)
            return false;
        // Read back from the row the dialog edited; the caller only uses it when it is above zero.
        vendedor = dados.FieldByName(QStringLiteral("FK_VENDEDORORCAMENTO"))->AsLargeInt();
        return true;
    };
    return hooks;
}();

TfrmPedidoSaida::TfrmPedidoSaida(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    using namespace frmpedidosaida;
    setObjectName(QStringLiteral("frmPedidoSaida"));
    SetCaption(QStringLiteral("Pedido de Venda"));
    // m_proprio is the order this screen owns for its whole life; m_pedido starts on it but may
    // later point to an order given through the action.
    m_proprio = new TPedidoSaida(this);
    m_pedido = m_proprio;
    // The search returns its ID column in ValorSelecionado, which the copy button turns into the
    // key of the order to copy.
    LookUpForm->ReturnFromField = QStringLiteral("ID");

    Label1 = new QLabel(QStringLiteral("  Item: "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edt = new TKxEdit(this);
    Edt->setObjectName(QStringLiteral("Edt"));
    SpeedButton1 = new QPushButton(QStringLiteral("Pesquisar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    btnAnaliseCredito = new QPushButton(QStringLiteral("Análise de crédito"), this);
    btnAnaliseCredito->setObjectName(QStringLiteral("btnAnaliseCredito"));
    BtnCopiaPedido = new QPushButton(QStringLiteral("Copiar Pedido"), this);
    BtnCopiaPedido->setObjectName(QStringLiteral("BtnCopiaPedido"));
    // The item filter box, its label and the three buttons sit in the navigator's toolbar, beside
    // its record buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Edt, SpeedButton1, btnAnaliseCredito, BtnCopiaPedido})
        ToolNavigator1->addWidget(w);

    fraPesquisa = new TPedidoSaidaPesquisa(KxPagPesquisa);
    // Kept as a member so the status check list can be reached without going through the search
    // frame.
    cbStatus = fraPesquisa->cbStatus;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->insertWidget(0, fraPesquisa);

    dsImpTot = new TKxDataSource(this);
    dsImpTot->setObjectName(QStringLiteral("dsImpTot"));
    QWidget* dados = telasdocumento::ConteudoRolavel(KxPagDados);
    PagePedido = new QTabWidget(dados);
    PagePedido->setObjectName(QStringLiteral("PagePedido"));
    dados->layout()->addWidget(PagePedido);
    // Each tab is created through the shared document helper, which gives it the layout the frames
    // are then added to.
    auto aba = [this](const char* nome, const QString& legenda) {
        return telasdocumento::AbaDocumento(PagePedido, nome, legenda);
    };
    tbsPedido = aba("tbsPedido", QStringLiteral("&Pedido"));
    tbsItens = aba("tbsItens", QStringLiteral("&Itens"));
    tbsTotalImpostos = aba("tbsTotalImpostos", QStringLiteral("Total Impostos / Mensagens"));
    TbsFollowUp = aba("TbsFollowUp", QStringLiteral("Follow-Up"));
    tbsOperacoes = aba("tbsOperacoes", QStringLiteral("Operações"));

    fraDados = new TfraPedidoSaidaDados(DS, dsImpTot, tbsPedido);
    tbsPedido->layout()->addWidget(fraDados);
    fraItens = new TfraPedidoSaidaItem(tbsItens);
    tbsItens->layout()->addWidget(fraItens);
    fraImpostos = new TfraPedidoNotaImposto(tbsTotalImpostos);
    tbsTotalImpostos->layout()->addWidget(fraImpostos);
    fraMensagens = new TfraMensagensCfop(tbsTotalImpostos);
    tbsTotalImpostos->layout()->addWidget(fraMensagens);
    fraFollowUp = new TmanFollowUp(TbsFollowUp);
    TbsFollowUp->layout()->addWidget(fraFollowUp);
    fraOperacoes = new TfraPedidoSaidaOperacoes(tbsOperacoes);
    tbsOperacoes->layout()->addWidget(fraOperacoes);
    // Given as a lambda rather than a pointer so the frame always sees the current order, even
    // after LigaPedido switches m_pedido.
    fraOperacoes->Pedido = [this] { return m_pedido; };
    // Outside consultation the order is reloaded by PKAtual through CarregaPedido, which does
    // nothing while a copy is being made; in consultation the order, possibly one owned by the
    // caller, is reloaded by its own key.
    fraOperacoes->Recarrega = [this] {
        if (!m_consulta)
            CarregaPedido(PKAtual);
        else if (m_pedido && m_pedido->Active())
            m_pedido->LoadByPk(m_pedido->PKValue());
        AtualizaOperacoes();
    };

    fraItens->OnItemAlterando = [this] { ItemAlterando(); };
    fraItens->OnItemGravado = [this] { ItemGravado(); };
    LookUpForm->BeforeExecute = [this](TLookUpForm*) { LookUpFormBeforeExecute(); };
    // Ticking a status rebuilds and runs the search at once, the same path as the search button.
    cbStatus->OnClickCheck = [this](int) { Protegido([this] { LookUpFormBeforeExecute(); })(); };
    connect(SpeedButton1, &QPushButton::clicked, this, Protegido([this] { LookUpFormBeforeExecute(); }));
    connect(BtnCopiaPedido, &QPushButton::clicked, this, Protegido([this] { BtnCopiaPedidoClick(); }));
    connect(btnAnaliseCredito, &QPushButton::clicked, this, Protegido([this] { AnaliseCredito(); }));
    // Each tab change puts the items frame back on its first page; the taxes and follow-up tabs
    // fill their contents only when they are opened.
    connect(PagePedido, &QTabWidget::currentChanged, this, [this] {
        if (fraItens->pgc)
            fraItens->pgc->setCurrentIndex(0);
        if (PagePedido->currentWidget() == tbsTotalImpostos)
            Protegido([this] { tsbTotalImpostosShow(); })();
        else if (PagePedido->currentWidget() == TbsFollowUp)
            Protegido([this] { TbsFollowUpShow(); })();
    });
    fraDados->FK_CLIFOR->OnExit = [this](QWidget*) { FK_CLIFORExit(); };
    fraDados->FK_CLIFOR->BeforeSearch = [this](QObject*) { FK_CLIFORBeforeSearch(); };
    fraDados->Numero->OnExit = [this](QWidget*) { NumeroExit(); };
    fraDados->FK_TABPRECO->OnExit = [this](QWidget*) { FK_TABPRECOExit(); };
    fraDados->vlrEncargoFinan->OnExit = [this](QWidget*) { vlrEncargoFinanExit(); };
    fraDados->FK_TRANSP->OnExit = [this](QWidget*) { FK_TRANSPExit(); };
    fraDados->CepCliFor->OnExit = [this](QWidget*) { CepCliForExit(); };
    fraDados->FK_CONDPAGTO->BeforeSearch = [this](QObject*) { FiltraCondicaoPagamento(); };
    connect(fraDados->btPagamentoCustomizavel, &QPushButton::clicked, this,
            Protegido([this] { btPagamentoCustomizavelClick(); }));
    // The totals panel's events come to this form, where a double click can recalculate totals.
    fraDados->pnlTotGeral->installEventFilter(this);
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSDataChange(); };
}

// The data source callbacks capture this, so they are cleared before the members they call are
// torn down, and the tax data source is detached from the order's dataset.
TfrmPedidoSaida::~TfrmPedidoSaida()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
    dsImpTot->SetDataSet(nullptr);
}

// Document type code for the search and for new records: "6" for a PDV quote, "5" for a plain or
// advanced quote, "2" for an order.
QString TfrmPedidoSaida::TipoDocumento() const
{
    switch (m_modo) {
    case TModoPedidoSaida::OrcamentoPDV:
        return QStringLiteral("6");
    case TModoPedidoSaida::Orcamento:
    case TModoPedidoSaida::OrcamentoAvancado:
        return QStringLiteral("5");
    default:
        return QStringLiteral("2");
    }
}

// m_ambiente must exist before the status filter is loaded or saved, and the own order is bound
// here before any page is shown.
void TfrmPedidoSaida::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    // Checked on saving, yet filled from the client and the price table rather than typed.
    SetRotuloCampo(QStringLiteral("FK_INDICE"), QStringLiteral("Índice"));
    SetRotuloCampo(QStringLiteral("DESDOBRAMENTOSUBSTRIB"), QStringLiteral("Desdobramento de Substituição Tributária"));
    SetRotuloCampo(QStringLiteral("PK_PEDIDONOTA"), QStringLiteral("Itens"));
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    LigaPedido(m_proprio);
    // Preference "0" labels the filter box for a client code, "1" for a product code, and any
    // other value for a serial number.
    const QString tipo = frmpedidosaida::Preferencia(TPrefComercial::TipoPesquisaItem);
    Label1->setText(tipo == QLatin1String("0")   ? QStringLiteral("  Cód. Cliente: ")
                    : tipo == QLatin1String("1") ? QStringLiteral("  Cód. Produto: ")
                                                 : QStringLiteral("  Núm. de série: "));
    // Stays off until the data page is shown, as there is no order to analyse on the search page.
    btnAnaliseCredito->setEnabled(false);
}

// m_pedido is set first because SetBusiness and the frames' setters may already fire events that
// read it; with no tax object the taxes data source is left without a dataset.
void TfrmPedidoSaida::LigaPedido(TPedidoSaida* pedido)
{
    m_pedido = pedido;
    SetBusiness(pedido);
    fraItens->SetItens(pedido->GetItems());
    fraItens->SetDataSetMestre(pedido->GetInternalDataSet());
    TPedidoNotaImposto* imposto = pedido->GetImposto();
    dsImpTot->SetDataSet(imposto ? imposto->GetInternalDataSet() : nullptr);
    fraImpostos->SetImposto(imposto);
    fraMensagens->SetDataSetMestre(pedido->GetInternalDataSet());
    fraMensagens->SetPedidoNota(pedido);
}

// On the first display the mode is set before the base show; consultation rights are applied after
// it so they are the last ones the navigator gets.
void TfrmPedidoSaida::FormShow()
{
    if (PrimeiraExibicao())
        PreparaModo();
    TfrmPadraoBusiness::FormShow();
    if (m_consulta)
        ToolNavigator1->SetDireitos(m_direitosConsulta);
}

void TfrmPedidoSaida::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    // The window is activated again whenever a message box over it closes or
    // the user comes back from another window: the mode is set up once (or
    // when the action's mode changes), so captions, visible groups and the
    // search the user left stay as they were. An order handed over later in
    // the action's tag still opens in consultation.
    if (!m_modoPreparado || ModoDaAcao() != m_modo)
        PreparaModo();
    else
        VerificaConsulta();
    if (m_consulta)
        ToolNavigator1->SetDireitos(m_direitosConsulta);
}

// Compares the lowercased object name, so "actOrcamentoPDV" gives OrcamentoPDV; no action, or any
// other name, gives a sales order.
TModoPedidoSaida TfrmPedidoSaida::ModoDaAcao() const
{
    const QString acao = Acao() ? Acao()->objectName().toLower() : QString();
    if (acao == QLatin1String("actorcamento"))
        return TModoPedidoSaida::Orcamento;
    if (acao == QLatin1String("actorcamentopdv"))
        return TModoPedidoSaida::OrcamentoPDV;
    if (acao == QLatin1String("actorcamentoavanc"))
        return TModoPedidoSaida::OrcamentoAvancado;
    return TModoPedidoSaida::Pedido;
}

void TfrmPedidoSaida::PreparaModo()
{
    const TModoPedidoSaida modo = ModoDaAcao();
    // Computed before m_modo is overwritten: true on the first preparation or when the mode
    // changed, so the user's status ticks are reloaded only then.
    const bool primeira = !m_modoPreparado || modo != m_modo;
    m_modo = modo;
    fraOperacoes->Modo = modo;
    m_modoPreparado = true;
    const bool orcamento = EhOrcamento(modo);
    const bool pdvOuAvancado = modo == TModoPedidoSaida::OrcamentoPDV || modo == TModoPedidoSaida::OrcamentoAvancado;
    fraDados->grpOrcamentoPDV->setVisible(pdvOuAvancado);
    fraItens->OrcamentoPDV = modo == TModoPedidoSaida::OrcamentoPDV;
    fraItens->btnRevervaItem->hide();
    fraItens->pnlReserva->hide();
    // The PDF button shows for orders and advanced quotes; the registration button also needs the
    // access check to be active and grant its action.
    fraItens->btnPDF->setVisible(modo != TModoPedidoSaida::Orcamento && modo != TModoPedidoSaida::OrcamentoPDV);
    fraItens->btnRegistro->setVisible(modo != TModoPedidoSaida::Orcamento && modo != TModoPedidoSaida::OrcamentoPDV &&
                                      CheckAcess()->Ativo() &&
                                      CheckAcess()->TemAcesso(QStringLiteral("actControleRegistroProduto")));
    fraItens->FK_UNIDADEFISICA->setVisible(modo != TModoPedidoSaida::OrcamentoAvancado);
    fraItens->grpFiscal->setVisible(!pdvOuAvancado);
    if (orcamento) {
        SetCaption(modo == TModoPedidoSaida::Orcamento     ? QStringLiteral("Orçamento")
                   : modo == TModoPedidoSaida::OrcamentoPDV ? QStringLiteral("Orçamento para PDV")
                                                            : QStringLiteral("Orçamento Avançado"));
        fraDados->FK_OPERNOTA->SetCaption(QStringLiteral("Finalidade do Orçamento"));
        fraDados->Numero->SetCaption(QStringLiteral("Nr.do Orçamento"));
        fraOperacoes->actImprimirPedido->setText(QStringLiteral("Imprimir Orçamento"));
        BtnCopiaPedido->setText(QStringLiteral("Copiar Orçamento"));
        fraOperacoes->actEmailPedido->setText(QStringLiteral("Enviar Orç. E-mail"));
        // Only plain quotes can be marked as for a pre-client.
        fraDados->preCliente->setVisible(modo == TModoPedidoSaida::Orcamento);
        fraDados->Fk_UfDest->hide();
    } else {
        fraDados->preCliente->hide();
        // Unchecked as well as hidden, so an order never keeps a pre-client mark from a previous
        // quote mode.
        fraDados->preCliente->setChecked(false);
        fraDados->Numero->SetCaption(QStringLiteral("Número do Pedido"));
        fraDados->Fk_UfDest->show();
    }
    fraDados->DataEnvio->setVisible(modo == TModoPedidoSaida::Orcamento || modo == TModoPedidoSaida::OrcamentoPDV);
    // isVisibleTo is used because the frame itself may not be shown yet; isVisible would then read
    // false.
    fraDados->DataPrevisaoFechamento->setVisible(fraDados->DataEnvio->isVisibleTo(fraDados));
    // With this parameter on, operations are limited to outgoing ones ('S') that belong to no
    // company or to the session's company.
    if (frmpedidosaida::Ligado(QStringLiteral("RESPEITAROPNFEMPRESA")))
        fraDados->FK_OPERNOTA->SetLocateWhere(
            QStringLiteral(" Sentido = 'S' and (fk_empresa is null or fk_empresa=0 or fk_empresa=%1) ")
                .arg(RunTimeSession()->GetERPInfo()->IdEmpresa));
    if (primeira) {
        fraPesquisa->PreparaStatus(orcamento);
        CarregaFiltroStatus();
    }
    // The search SQL is rebuilt without running, so switching modes does not start a query.
    VerificaConsulta();
    MontaPesquisa(false);
    AtualizaOperacoes();
}

QVector<int> TfrmPedidoSaida::FiltroStatus() const
{
    return fraPesquisa->FiltroStatus();
}

void TfrmPedidoSaida::CarregaFiltroStatus()
{
    fraPesquisa->Carrega(m_ambiente.get());
}

void TfrmPedidoSaida::SalvaFiltroStatus()
{
    fraPesquisa->Salva(m_ambiente.get());
}

// The item filter survives only if there is text and the user accepts the slow-search warning;
// empty text searches without filter and without asking.
void TfrmPedidoSaida::LookUpFormBeforeExecute()
{
    m_filtroItem.clear();
    const QString texto = Edt->text().trimmed();
    if (!texto.isEmpty() &&
        Pergunta(QStringLiteral("Atenção, essa consulta pode demorar vários minutos.\" \n\nDeseja continuar?")) == IDYES)
        m_filtroItem = texto;
    MontaPesquisa(true);
}

// RefreshSearch runs only when asked and once the search form exists; otherwise only the search
// definition changes.
void TfrmPedidoSaida::MontaPesquisa(bool executa)
{
    fraPesquisa->MontaPesquisa(LookUpForm, TipoDocumento(), m_filtroItem);
    if (executa && LookUpForm->Form())
        LookUpForm->RefreshSearch();
}

// The action's data can hold an order object or a key. Once in consultation it is not checked
// again; with no object and a key of zero or less nothing changes. For example data 1234 loads the
// own order with key 1234, while an object is bound as it is through LigaPedido.
void TfrmPedidoSaida::VerificaConsulta()
{
    QAction* acao = Acao();
    if (!acao || m_consulta)
        return;
    const QVariant tag = acao->data();
    auto* objeto = qobject_cast<TPedidoSaida*>(tag.value<QObject*>());
    const qint64 chave = !objeto && tag.canConvert<qint64>() ? tag.toLongLong() : 0;
    if (!objeto && chave <= 0)
        return;
    m_consulta = true;
    LookUpForm->ValorSelecionado.clear();
    // Default consultation rights, kept in m_direitosConsulta so the show and activate handlers
    // can apply them again.
    m_direitosConsulta = QStringLiteral("00110");
    SetCaption(QStringLiteral("Consulta de Pedido..."));
    // The search page is hidden so the user stays on the given order.
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    if (objeto) {
        LigaPedido(objeto);
        PKAtual = objeto->PKValue();
    } else {
        m_proprio->LoadByPk(chave);
        PKAtual = chave;
    }
    BtnCopiaPedido->setEnabled(false);
    // The caller narrows the rights through the order's consultation mode.
    const QVariant modo = m_pedido->property("ModoConsulta");
    if (modo.isValid() && modo.toInt() == 0) {
        m_direitosConsulta = QStringLiteral("0100");
        SetDireitos(QStringLiteral("0100"));
    } else if (modo.isValid() && modo.toInt() == 1) {
        m_direitosConsulta = QStringLiteral("00000");
        SetDireitos(QStringLiteral("0000"));
        PagePedido->setTabVisible(PagePedido->indexOf(tbsOperacoes), false);
    }
    ToolNavigator1->SetDireitos(m_direitosConsulta);
    KxPageControl->setCurrentWidget(KxPagDados);
}

// Skipped while copying, so a reload does not overwrite the copy that is being edited.
void TfrmPedidoSaida::CarregaPedido(const QVariant& chave)
{
    if (m_copiando)
        return;
    CarregaBusiness(chave);
}

// Copying needs a row chosen on the search, so the copy button is enabled here and the credit
// analysis disabled.
void TfrmPedidoSaida::KxPagPesquisaShow()
{
    TfrmPadraoBusiness::KxPagPesquisaShow();
    BtnCopiaPedido->setEnabled(true);
    btnAnaliseCredito->setEnabled(false);
}

// In consultation TFormPadraoSql's handler is called directly instead of TfrmPadraoBusiness's;
// while copying neither runs, so the copied data is not reloaded.
void TfrmPedidoSaida::KxPagDadosShow()
{
    if (m_consulta) {
        TFormPadraoSql::KxPagDadosShow();
    } else if (!m_copiando) {
        TfrmPadraoBusiness::KxPagDadosShow();
    }
    // The navigator follows the order just read, within the screen's rights.
    ToolNavigator1->SetDireitos(m_consulta ? m_direitosConsulta : Direitos());
    btnAnaliseCredito->setEnabled(true);
    BtnCopiaPedido->setEnabled(!m_consulta);
    PagePedido->setCurrentWidget(tbsPedido);
    PagePedido->setTabText(0, m_modo == TModoPedidoSaida::OrcamentoPDV ? QStringLiteral("&Orçamento para PDV")
                              : EhOrcamento(m_modo)                    ? QStringLiteral("&Orçamento")
                                                                       : QStringLiteral("&Pedido"));
    // A client whose situation is "B" gets a warning each time an order of theirs is shown on this
    // page.
    TCliForGeneric* cliente = m_pedido->Active() && !m_pedido->IsEmpty() ? m_pedido->GetCliFor() : nullptr;
    if (cliente && !cliente->IsEmpty() && cliente->GetFieldAsString(TCliForGeneric::situacao).trimmed() == QLatin1String("B"))
        Mensagem(QStringLiteral("O Cliente deste pedido está bloqueado."));
    // The items frame's product buffer is reset for this order's key, or -1 when no order is open.
    fraItens->LimpaBufferProduto(m_pedido->Active() ? m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota) : -1);
    AtualizaOperacoes();
}

// Runs its body only the first time the data page becomes current in this form's life. PDV and
// advanced quotes then lose the tax and follow-up tabs, the item tax and traceability pages, the
// items footer and the alternative code column, found by field name ignoring case.
void TfrmPedidoSaida::KxPageControlChange()
{
    TfrmPadraoBusiness::KxPageControlChange();
    if (!PaginaDadosAtual() || !m_primeiraVezDados)
        return;
    m_primeiraVezDados = false;
    if (m_modo == TModoPedidoSaida::OrcamentoPDV || m_modo == TModoPedidoSaida::OrcamentoAvancado) {
        PagePedido->setTabVisible(PagePedido->indexOf(tbsTotalImpostos), false);
        PagePedido->setTabVisible(PagePedido->indexOf(TbsFollowUp), false);
        fraItens->pgc->setTabVisible(fraItens->pgc->indexOf(fraItens->tbsImpostos), false);
        fraItens->pgc->setTabVisible(fraItens->pgc->indexOf(fraItens->tbsRastreabilidade), false);
        fraItens->pnlRodape->hide();
        const auto& colunas = fraItens->kxdbgItens->Columns();
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas[i].FieldName.compare(QLatin1String("CODIGOALTERNATIVO"), Qt::CaseInsensitive) == 0)
                fraItens->kxdbgItens->SetColumnVisible(i, false);
    }
}

bool TfrmPedidoSaida::PedidoEditando() const
{
    return frmpedidosaida::Editando(BusinessDataSet());
}

// Each state change re-enables the editing controls, refilters payment conditions and refreshes
// the operations; inserting jumps to the order tab and editing puts focus on the client when it
// can take it.
void TfrmPedidoSaida::DSStateChange()
{
    const bool editando = PedidoEditando();
    fraDados->HabilitaEdicao(editando);
    FiltraCondicaoPagamento();
    fraItens->btnDescontoEspecial->setEnabled(editando);
    fraItens->btnInserirConjunto->setEnabled(editando);
    if (BusinessDataSet() && BusinessDataSet()->State() == dsInsert)
        PagePedido->setCurrentWidget(tbsPedido);
    if (editando && fraDados->FK_CLIFOR->isVisible() && fraDados->FK_CLIFOR->isEnabled())
        fraDados->FK_CLIFOR->setFocus();
    // The cancellation reason shows only for an open, non-empty order whose status is cancelled.
    fraDados->MostraMotivoCancelamento(m_pedido->Active() && !m_pedido->IsEmpty() &&
                                       m_pedido->GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus) ==
                                           TPedidoSaida::stCancelado);
    AtualizaOperacoes();
}

// Called on every data change; it returns at once while the order dataset is closed.
void TfrmPedidoSaida::DSDataChange()
{
    if (!m_pedido->Active())
        return;
    // The contact and address lookups follow the current client: client 42 limits deliveries to
    // "fk_clifor=42 and entrega = '1'".
    const qint64 cliente = m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    fraDados->fk_ContatoCliFor->SetLocateWhere(QStringLiteral("(ATIVO <> '0') AND (FK_CLIFOR = %1)").arg(cliente));
    fraDados->FK_ENDENTREGA->SetLocateWhere(QStringLiteral("fk_clifor=%1 and entrega = '1'").arg(cliente));
    fraDados->FK_EndComercial->SetLocateWhere(
        QStringLiteral("fk_clifor=%1 and ( Faturamento = '1' or Comercial = '1')").arg(cliente));
    // With the lock preference "1", the payment condition cannot be changed once the order has
    // one.
    fraDados->FK_CONDPAGTO->setEnabled(
        !(frmpedidosaida::Preferencia(TPrefComercial::BloquearCondicaoPagamento) == QLatin1String("1") &&
          !m_pedido->GetFieldAsString(TPedidoNota::fk_condPagto).trimmed().isEmpty()));
    if (PedidoEditando())
        FiltraCondicaoPagamento();
    AtualizaPagamentoCustomizavel();
    AtualizaValores();
}

// Discount and charge can only be typed when the total is above zero; otherwise both value fields
// are cleared and disabled.
void TfrmPedidoSaida::AtualizaValores()
{
    const bool comTotal = m_pedido->Active() && !m_pedido->IsEmpty() &&
                          m_pedido->GetFieldAsDecimal(TPedidoNota::totalGeral) > TKxDecimal(0, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{fraDados->PercDesconto, fraDados->PercEncargoFinan,
                                                      fraDados->vlrDesconto, fraDados->vlrEncargoFinan})
        w->setEnabled(comTotal);
    if (!comTotal) {
        fraDados->vlrDesconto->clear();
        fraDados->vlrEncargoFinan->clear();
        return;
    }
    fraDados->vlrDesconto->setText(FormatMoney(m_pedido->GetValorDesconto().ToDouble()));
    fraDados->vlrEncargoFinan->setText(FormatMoney(m_pedido->GetValorEncargoFinan().ToDouble()));
}

// Collects everything the operations frame needs into one snapshot and hands it over in one call.
void TfrmPedidoSaida::AtualizaOperacoes()
{
    TSituacaoOperacoes s;
    s.Modo = m_modo;
    // A record being inserted does not count as active, so no operation is offered before the
    // first save.
    s.Ativo = m_pedido && m_pedido->Active() && !m_pedido->IsEmpty() && BusinessDataSet() &&
              BusinessDataSet()->State() != dsInsert;
    s.Editando = PedidoEditando();
    s.Direito = [](const QString& apelido) { return CheckAcess()->Ativo() && CheckAcess()->TemAcesso(apelido); };
    s.FinalizarPedidoAberto = frmpedidosaida::Preferencia(TPrefComercial::FinalizarPedidoAberto) == QLatin1String("1");
    QAction* atendimento = DM() ? DM()->FindAction(QStringLiteral("actAtendimentoPedidoVenda")) : nullptr;
    // Service is allowed when the action is not registered or is enabled; requisitions need the
    // action to exist and be enabled.
    s.AtendimentoDisponivel = !atendimento || atendimento->isEnabled();
    QAction* rm = DM() ? DM()->FindAction(QStringLiteral("actRM")) : nullptr;
    s.RequisicoesDisponiveis = rm && rm->isEnabled();
    if (s.Ativo) {
        const qint64 chave = m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        s.Status = m_pedido->GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus);
        // Quotes ask whether an active order exists for them and whether the client is only a
        // pre-client; orders ask whether notes were generated from them.
        if (EhOrcamento(m_modo)) {
            s.OrcamentoSemPedidoAtivo = TPedidoSaidaFacade::OrcamentoSemPedidoAtivo(chave);
            TCliForGeneric* cliente = m_pedido->GetCliFor();
            s.PreClienteNaoCliente =
                cliente && !cliente->IsEmpty() &&
                cliente->GetFieldAsString(TCliForGeneric::preCliente).trimmed() == QLatin1String("1") &&
                cliente->GetFieldAsString(TCliForGeneric::cliente).trimmed() != QLatin1String("1");
        } else {
            s.PossuiNotas = TPedidoSaidaFacade::PossuiNotasGeradas(chave);
        }
    }
    fraOperacoes->Aplica(s);
    // For an active quote the pre-client box mirrors the state the operations frame worked out.
    if (EhOrcamento(m_modo) && s.Ativo)
        fraDados->preCliente->setChecked(fraOperacoes->Estado().PreClienteMarcado);
    btnAnaliseCredito->setVisible(CheckAcess()->Ativo() && CheckAcess()->TemAcesso(QStringLiteral("actAnaliseCredito")));
}

// Before a save it checks the IPI split, copies the screen's flags into the order and validates
// instalments and ICMS; setting trap to false stops the save. Other operations go through the base
// first and stop when it clears trap.
void TfrmPedidoSaida::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace frmpedidosaida;
    if (operation == kxNavGravar) {
        TPedidoNotaImposto* imposto = m_pedido->GetImposto();
        // Counts as no IPI when there is no tax object, it is closed or empty, or its IPI value is
        // zero; for example split "2" with zero IPI raises the error after focusing the split
        // field.
        const bool semIpi = !imposto || !imposto->Active() || imposto->IsEmpty() ||
                            imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI).IsZero();
        if (semIpi && m_pedido->GetFieldAsString(TPedidoNota::DesdobramentoIPI).trimmed() == QLatin1String("2")) {
            PagePedido->setCurrentWidget(tbsPedido);
            fraDados->PageDados->setCurrentIndex(0);
            fraDados->DesdobrIPI->setFocus();
            throw EKxError(QStringLiteral("-Não é possível desdobramento com IPI zerado!"));
        }
        // The order's Renumerar flag follows the box at save time, and both manual-entry boxes are
        // stored as "1" or "0".
        fraDados->RenumerarPedido->setEnabled(true);
        m_pedido->Renumerar = fraDados->RenumerarPedido->isChecked();
        m_pedido->SetFieldAsString(TPedidoNota::informouPesoManualmente,
                                   fraDados->informouPesoManualmente->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        m_pedido->SetFieldAsString(TPedidoNota::informouVolumeManualmente,
                                   fraDados->informouVolumeManualmente->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // Quotes are always saved with status open.
        if (EhOrcamento(m_modo))
            m_pedido->SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, TPedidoSaida::stAberto);
        fraItens->btnRegistro->setEnabled(true);
        // The order's total may have changed since the instalments were typed.
        TPedidoNotaCondPagto* parcelas = m_pedido->GetCondPagtoCustom();
        if (parcelas && parcelas->Active() && !parcelas->IsEmpty())
            parcelas->RecalculaValores();
        if (!TPedidoNotaHandle::ValidaRateioCondPagto(m_pedido)) {
            trap = false;
            return;
        }
        // An item whose ICMS cannot be computed is told now, not by the NF-e.
        if (!TCalcImpostosFaturamento::ConfirmaGravacaoSemIcms(m_pedido)) {
            trap = false;
            return;
        }
        // The save itself is this screen's (after the navigator's post).
        TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
        return;
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavNovo) {
        // A new record proposes renumbering from the preference; edit and cancel uncheck and lock
        // it, so only new records can renumber.
        const bool renumera = Preferencia(TPrefComercial::SempreRenumerarPedido) == QLatin1String("1");
        fraDados->RenumerarPedido->setChecked(renumera);
        fraDados->RenumerarPedido->setEnabled(true);
        fraItens->btnRegistro->setEnabled(false);
    } else if (operation == kxNavEditar || operation == kxNavCancelar) {
        fraDados->RenumerarPedido->setChecked(false);
        fraDados->RenumerarPedido->setEnabled(false);
        fraItens->btnRegistro->setEnabled(false);
    }
}

// After a save it may create a workflow task, checks period closing, writes the document with log
// and commission and warns about items on another operation; after a new record it fills defaults
// by mode. Every operation ends by refreshing totals and operations.
void TfrmPedidoSaida::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace frmpedidosaida;
    if (operation == kxNavGravar) {
        if (TPedidoSaidaHandle::OperacaoGeraWorkflow(m_pedido->GetFieldAsInteger(TPedidoNota::fk_operNota)))
            GeraTarefaWorkflow();
        AnotaOperacao(operation);
        // A closed period puts the order back into editing and aborts the save.
        if (!VerificaFechamento(BusinessDataSet())) {
            m_pedido->Edit();
            throw EKxAbort();
        }
        // GravaDocumento runs the logging and the commission inside its call, after writing the
        // order.
        try {
            GravaDocumento(m_pedido, [this, operation] {
                GravaLogDados(BusinessDataSet(), operation, m_pedido->GetMainTableName());
                GeraComissaoAutomatica();
            });
        } catch (...) {
            // The order goes back to editing with the user's changes.
            try {
                // Errors while returning to editing are swallowed, so the save's own exception is
                // the one rethrown.
                if (!PedidoEditando())
                    m_pedido->Edit();
            } catch (...) {
            }
            throw;
        }
        PKAtual = m_pedido->PKValue();
        TItemPedidoSaida* itens = m_pedido->GetItems();
        const int operacao = m_pedido->GetFieldAsInteger(TPedidoNota::fk_operNota);
        // Warns once, at the first item whose note operation differs from the order's, and stops
        // looking.
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (itens->GetFieldAsInteger(TItemPedidoNota::fk_operNota) != operacao) {
                CaixaMensagem(QStringLiteral("Existem itens com operação de nota diferente de ") + windowTitle() +
                                  QStringLiteral("!"),
                              QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
                break;
            }
        }
        fraItens->btnRegistro->setEnabled(true);
        // Every mode but the plain quote starts the order's process after saving.
        if (m_modo != TModoPedidoSaida::Orcamento)
            TPedidoSaidaHandle::IniciaProcesso(*m_pedido);
    } else {
        TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    }
    if (operation == kxNavNovo) {
        TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        if (EhOrcamento(m_modo)) {
            m_pedido->SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, TPedidoSaida::stAberto);
            // Validity is the connection's date plus the preference's days: with 15 days it falls
            // 15 days after the server's date.
            m_pedido->SetFieldAsDateTime(
                TPedidoSaida::dataValidade,
                QDateTime(GetDefaultConnection()->DATE().addDays(pref->GetFieldAsInteger(TPrefComercial::DiasDefaultValidOrcam)),
                          QTime()));
            // Set to "5" for all quotes; the PDV branch below replaces it with "6".
            m_pedido->SetFieldAsString(TPedidoNota::tipoDocumento, QStringLiteral("5"));
            fraItens->btnRegistro->setEnabled(false);
            // PDV and advanced quotes take the default client and operation from the PDV
            // preferences, only when these are above zero, and open on the items tab.
            if (m_modo != TModoPedidoSaida::Orcamento) {
                if (pref->GetFieldAsInteger(TPrefComercial::fk_clipdv) > 0)
                    m_pedido->SetFieldAsInteger(TPedidoNota::fk_clifor, pref->GetFieldAsInteger(TPrefComercial::fk_clipdv));
                if (pref->GetFieldAsInteger(TPrefComercial::fk_opernotapdv) > 0)
                    m_pedido->SetFieldAsInteger(TPedidoNota::fk_operNota,
                                                pref->GetFieldAsInteger(TPrefComercial::fk_opernotapdv));
                PagePedido->setCurrentWidget(tbsItens);
            }
            if (m_modo == TModoPedidoSaida::OrcamentoPDV) {
                m_pedido->SetFieldAsString(TPedidoNota::tipoDocumento, QStringLiteral("6"));
                qint64 vendedor = 0;
                // The seller is stored only when the hook exists, the dialog is accepted and a
                // seller above zero was chosen.
                if (Hooks.BuscaVendedor && Hooks.BuscaVendedor(vendedor) && vendedor > 0)
                    m_pedido->SetFieldAsInteger(TPedidoNota::fk_vendedororcamento, vendedor);
            }
            // The item starts at once only where the preferences gave a client
            // with a delivery address: an item cannot be priced without one.
            if (m_modo == TModoPedidoSaida::OrcamentoAvancado
                && m_pedido->GetFieldAsInteger(TPedidoSaida::fk_endEntrega) > 0)
                fraItens->ToolNavigator->ButtonClick(nbNovo);
        } else if (pref->GetFieldAsInteger(TPrefComercial::Fk_OperNotaSaida) > 0) {
            m_pedido->SetFieldAsInteger(TPedidoNota::fk_operNota, pref->GetFieldAsInteger(TPrefComercial::Fk_OperNotaSaida));
        }
        fraDados->informouPesoManualmente->setChecked(pref->GetFieldAsString(TPrefComercial::PesoInfAutomatico).trimmed() ==
                                                      QLatin1String("1"));
        fraDados->informouVolumeManualmente->setChecked(
            pref->GetFieldAsString(TPrefComercial::VolumeInfAutomatico).trimmed() != QLatin1String("1"));
    }
    if (operation == kxNavCancelar)
        fraItens->btnRegistro->setEnabled(true);
    // After new, edit or save, print grouping follows its parameter and the product buffer is
    // reset for the current order.
    if (operation == kxNavNovo || operation == kxNavEditar || operation == kxNavGravar) {
        fraItens->agrupamento->setEnabled(Ligado(QStringLiteral("habilitaGrupoImpressao")));
        fraItens->LimpaBufferProduto(m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    }
    // Without online calculation the totals panel shows only while no item is being edited.
    if (Preferencia(TPrefComercial::calculoOnLinePedidoNota) != QLatin1String("1"))
        MostraTotais(!Editando(fraItens->DataSetItens()));
    AtualizaOperacoes();
}

void TfrmPedidoSaida::GeraTarefaWorkflow()
{
    GeraTarefaWorkflowPedido(*m_pedido);
}

// Once the parameter sets m_comissaoPorNota, nothing here sets it back, so it stays true for later
// saves in this form.
void TfrmPedidoSaida::GeraComissaoAutomatica()
{
    if (frmpedidosaida::Ligado(QStringLiteral("ComissaoPorNotaFiscal")))
        m_comissaoPorNota = true;
    GeraComissaoAutomaticaPedido(*m_pedido, m_comissaoPorNota);
}

// Copies the order chosen on the search into the current order and leaves it in editing.
// m_copiando keeps CarregaPedido and KxPagDadosShow from reloading while the page changes, and is
// cleared both on success and on failure.
void TfrmPedidoSaida::BtnCopiaPedidoClick()
{
    const QString escolhido = LookUpForm->ValorSelecionado.trimmed();
    if (escolhido.isEmpty())
        throw EKxError(QStringLiteral("-Nenhum pedido selecionado."));
    m_copiando = true;
    BtnCopiaPedido->setEnabled(false);
    
    try {
        // The PDV quote asks nothing and passes false; quotes ask whether to mark the source as
        // revised, orders whether to keep history between the documents.
        bool resposta = false;
        if (m_modo == TModoPedidoSaida::OrcamentoPDV) {
            KxWaitShow(QStringLiteral("Aguarde, Gerando cópia do Orçamento para PDV..."));
        } else if (EhOrcamento(m_modo)) {
            KxWaitShow(QStringLiteral("Aguarde, Gerando cópia do Orçamento..."));
            resposta = Pergunta(QStringLiteral("Marcar Orçamento Origem como revisado ?")) == IDYES;
        } else {
            KxWaitShow(QStringLiteral("Aguarde, Gerando cópia do Pedido de Venda..."));
            resposta = Pergunta(QStringLiteral("Manter histórico entre os documentos ?")) == IDYES;
        }
        TPedidoSaidaHandle::CopiarPedido(*m_pedido, escolhido.toLongLong(), resposta);
        KxWaitHide();
        KxPageControl->setCurrentWidget(KxPagDados);
        if (!PedidoEditando())
            m_pedido->Edit();
        m_copiando = false;
    } catch (...) {
        m_copiando = false;
        KxWaitHide();
        try {
            if (PedidoEditando())
                m_pedido->Cancel();
        } catch (...) {
        }
        BtnCopiaPedido->setEnabled(true);
        throw;
    }
}

void TfrmPedidoSaida::AnaliseCredito()
{
    // With no open order the analysis is opened for client 0.
    TfrmAnaliseCreditoNNF::Executa(m_pedido->Active() ? m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor) : 0);
}

// Text that does not parse counts as zero, so "abc" stores a discount of 0.00 with two decimals.
void TfrmPedidoSaida::vlrDescontoExit()
{
    double valor = 0;
    const bool ok = KxTryStrToFloat(fraDados->vlrDesconto->text(), &valor);
    m_pedido->SetValorDesconto(TKxDecimal::FromDouble(ok ? valor : 0.0, 2));
}

void TfrmPedidoSaida::vlrEncargoFinanExit()
{
    double valor = 0;
    const bool ok = KxTryStrToFloat(fraDados->vlrEncargoFinan->text(), &valor);
    // After storing the charge, AtualizaValores reformats both value fields from the order.
    m_pedido->SetValorEncargoFinan(TKxDecimal::FromDouble(ok ? valor : 0.0, 2));
    AtualizaValores();
}

// An empty notice keeps the label's previous text.
void TfrmPedidoSaida::MostraTotais(bool disponiveis, const QString& aviso)
{
    fraDados->pnlTotais->setVisible(disponiveis);
    fraDados->lblTotaisIndisponiveis->setVisible(!disponiveis);
    if (!aviso.isEmpty())
        fraDados->lblTotaisIndisponiveis->setText(aviso);
}

// Only without online calculation: totals go stale as soon as an item starts changing, and stay
// hidden after it is saved until recalculated.
void TfrmPedidoSaida::ItemAlterando()
{
    if (frmpedidosaida::Preferencia(TPrefComercial::calculoOnLinePedidoNota) != QLatin1String("1"))
        MostraTotais(false, QStringLiteral("Totais não disponíveis no momento"));
}

void TfrmPedidoSaida::ItemGravado()
{
    if (frmpedidosaida::Preferencia(TPrefComercial::calculoOnLinePedidoNota) != QLatin1String("1"))
        MostraTotais(false, QStringLiteral("Totais não disponíveis no momento de um click duplo para recalcular"));
}

// Recalculates only when no item is being edited and the order is open, then shows the totals
// again.
void TfrmPedidoSaida::pnlTotGeralDblClick()
{
    if (frmpedidosaida::Editando(fraItens->DataSetItens()) ||
        m_pedido->GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus) != TPedidoSaida::stAberto)
        return;
    m_pedido->CalculaTotais();
    MostraTotais(true);
}

// Automatic messages are generated only while editing, and only when the message set exists and
// has no rows, so messages already there are kept; a row left in editing is posted.
void TfrmPedidoSaida::tsbTotalImpostosShow()
{
    TPedidoNotaMensagem* mensagens = m_pedido->GetMensagens();
    if (!PedidoEditando() || !mensagens || (mensagens->Active() && !mensagens->IsEmpty()))
        return;
    TPedidoSaidaHandle::GeraMensagensAutomaticas(*m_pedido, false);
    if (mensagens->Active() && !mensagens->IsEmpty() && mensagens->IsEditing())
        mensagens->Post();
}

void TfrmPedidoSaida::TbsFollowUpShow()
{
    // Nothing is loaded until the order is open and has a record.
    if (!m_pedido->Active() || m_pedido->IsEmpty())
        return;
    fraFollowUp->SetDocumento(QStringLiteral("CT"), 210, m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota),
                              m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
    fraFollowUp->Atualizar();
}

void TfrmPedidoSaida::closeEvent(QCloseEvent* event)
{
    // Answering no keeps the window open with the changes; otherwise the edit is cancelled and the
    // status ticks saved before the base closes it.
    if (PedidoEditando() && Pergunta(QStringLiteral("Cancelar as alterações efetuadas?")) == IDNO) {
        event->ignore();
        return;
    }
    KxProtege([&] {
        if (PedidoEditando())
            m_pedido->Cancel();
        SalvaFiltroStatus();
    });
    TfrmPadraoBusiness::closeEvent(event);
}
