#include "frmnotasaida.h"

#include "franotasaidaitem.h"
#include "frmcancelafinanceironnf.h"
#include "frmnotasaidadados.h"
#include "frmnotasaidapesquisa.h"
#include "frmnotasaidatotais.h"
#include "notasaidaajustehandle.h"
#include "notasaidahandle.h"

#include "framensagenscfop.h"
#include "frapedidonotaimposto.h"
#include "frmpedidonotacondpagto.h"
#include "frmpedidonotanaturezaextra.h"
#include "manfollowup.h"
#include "telasdocumento.h"

#include "cliforgeneric.h"
#include "condpagto.h"
#include "cooperador.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "hintmanager.h"
#include "itemnotasaida.h"
#include "itempedidonotalink.h"
#include "kxchecklist.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdbcombobox.h"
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
#include "lookupform.h"
#include "nfe.h"
#include "notasaida.h"
#include "opernota.h"
#include "pedidonotahandle.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace frmnotasaida {

using telasdocumento::Preferencia;

bool CalculoOnLine()
{
    return Preferencia(TPrefComercial::calculoOnLinePedidoNota) == QLatin1String("1");
}

using telasdocumento::Protegido;

// How a calling screen asks the note it hands over to be opened (1
// consultation, 2 a note to complete and issue): a property of the object.
int Parametro(const QObject* nota)
{
    return nota ? nota->property("Parametro").toInt() : 0;
}

const QString kTotaisIndisponiveis = QString::fromUtf8("Totais não disponíveis no momento");
const QString kTotaisRecalcular =
    QString::fromUtf8("Totais não disponíveis no momento, dê um click duplo para recalcular");

} // namespace frmnotasaida

TfrmNotaSaida::TfrmNotaSaida(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    using namespace frmnotasaida;
    setObjectName(QStringLiteral("FrmNotaSaida"));
    SetCaption(QStringLiteral("Nota de Venda @"));
    m_propria = new TNotaSaida(this);
    m_nota = m_propria;
    LookUpForm->ReturnFromField = QStringLiteral("ID");

    impNFarquivo = new QPushButton(QStringLiteral("Importar ARQ TEXTO"), this);
    impNFarquivo->setObjectName(QStringLiteral("impNFarquivo"));
    BtnCopiaNota = new QPushButton(QStringLiteral("Copiar Nota"), this);
    BtnCopiaNota->setObjectName(QStringLiteral("BtnCopiaNota"));
    BtnCopiaNota->setEnabled(false);
    btnInfoNFe = new QPushButton(QStringLiteral("NF-e Autorizada"), this);
    btnInfoNFe->setObjectName(QStringLiteral("btnInfoNFe"));
    for (QWidget* w : std::initializer_list<QWidget*>{impNFarquivo, BtnCopiaNota, btnInfoNFe})
        ToolNavigator1->addWidget(w);

    fraPesquisa = new TNotaSaidaPesquisa(KxPagPesquisa);
    cbStatus = fraPesquisa->cbStatus;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->insertWidget(0, fraPesquisa);

    dsImpTot = new TKxDataSource(this);
    dsImpTot->setObjectName(QStringLiteral("dsImpTot"));
    QWidget* dados = telasdocumento::ConteudoRolavel(KxPagDados);
    PagePedido = new QTabWidget(dados);
    PagePedido->setObjectName(QStringLiteral("PagePedido"));
    fraTotais = new TfraNotaSaidaTotais(DS, dsImpTot, dados);
    if (auto* layout = qobject_cast<QVBoxLayout*>(dados->layout())) {
        layout->addWidget(PagePedido, 1);
        layout->addWidget(fraTotais);
    }
    auto aba = [this](const char* nome, const QString& legenda) {
        return telasdocumento::AbaDocumento(PagePedido, nome, legenda);
    };
    tbsNota = aba("tbsNota", QStringLiteral("&Notas"));
    tsItens = aba("tsItens", QStringLiteral("&Itens"));
    tsbTotalImpostos = aba("tsbTotalImpostos", QStringLiteral("&Total Impostos / Mensagens"));
    tbsFollowUp = aba("tbsFollowUp", QStringLiteral("Follow-Up"));
    TabSheet1 = aba("TabSheet1", QString::fromUtf8("&Operações"));

    fraDados = new TfraNotaSaidaDados(DS, tbsNota);
    tbsNota->layout()->addWidget(fraDados);
    fraItens = new TfraNotaSaidaItem(tsItens);
    tsItens->layout()->addWidget(fraItens);
    fraImpostos = new TfraPedidoNotaImposto(tsbTotalImpostos);
    tsbTotalImpostos->layout()->addWidget(fraImpostos);
    fraMensagens = new TfraMensagensCfop(tsbTotalImpostos);
    tsbTotalImpostos->layout()->addWidget(fraMensagens);
    fraFollowUp = new TmanFollowUp(tbsFollowUp);
    tbsFollowUp->layout()->addWidget(fraFollowUp);

    tbOperacoes = new QToolBar(TabSheet1);
    tbOperacoes->setObjectName(QStringLiteral("tbOperacoes"));
    tbOperacoes->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbOperacoes->setOrientation(Qt::Vertical);
    TabSheet1->layout()->addWidget(tbOperacoes);
    m_acoes = new TNotaSaidaAcoes(this, tbOperacoes);

    pnlAjusteReprocessamento = new QWidget(TabSheet1);
    pnlAjusteReprocessamento->setObjectName(QStringLiteral("pnlAjusteReprocessamento"));
    auto* painel = new QHBoxLayout(pnlAjusteReprocessamento);
    auto* ajuste = new QGroupBox(QStringLiteral("Ajuste"), pnlAjusteReprocessamento);
    SpeedButton2 = new QPushButton(QStringLiteral("Ajustar Nota Fiscal"), ajuste);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    Edit1 = new QLineEdit(ajuste);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QString::fromUtf8("Número"));
    JvDateEdit1 = new QDateEdit(ajuste);
    JvDateEdit1->setObjectName(QStringLiteral("JvDateEdit1"));
    JvDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    JvDateEdit1->setMinimumDate(QDate(1899, 12, 30));
    JvDateEdit1->setSpecialValueText(QStringLiteral(" "));
    JvDateEdit1->setDate(JvDateEdit1->minimumDate());
    auto* gradeAjuste = new QHBoxLayout(ajuste);
    gradeAjuste->addWidget(Edit1);
    gradeAjuste->addWidget(JvDateEdit1);
    gradeAjuste->addWidget(SpeedButton2);
    auto* reprocessa = new QGroupBox(QStringLiteral("Reprocessamento"), pnlAjusteReprocessamento);
    spCancelarFinanceiro = new QPushButton(QStringLiteral("&Cancelar Financeiro"), reprocessa);
    spCancelarFinanceiro->setObjectName(QStringLiteral("spCancelarFinanceiro"));
    spRefazerFinanceiro = new QPushButton(QStringLiteral("&Refazer Financeiro"), reprocessa);
    spRefazerFinanceiro->setObjectName(QStringLiteral("spRefazerFinanceiro"));
    auto* gradeReprocessa = new QHBoxLayout(reprocessa);
    gradeReprocessa->addWidget(spCancelarFinanceiro);
    gradeReprocessa->addWidget(spRefazerFinanceiro);
    painel->addWidget(ajuste);
    painel->addWidget(reprocessa);
    TabSheet1->layout()->addWidget(pnlAjusteReprocessamento);

    fraItens->OnAntesAlterarItem = [this] { ItemAlterando(); };
    fraItens->OnItemGravado = [this] { ItemGravado(); };
    LookUpForm->BeforeExecute = [this](TLookUpForm*) { MontaPesquisa(); };
    cbStatus->OnClickCheck = [this](int) { Protegido([this] { MontaPesquisa(); LookUpForm->Execute(); })(); };
    connect(BtnCopiaNota, &QPushButton::clicked, this, Protegido([this] { BtnCopiaNotaClick(); }));
    connect(impNFarquivo, &QPushButton::clicked, this, Protegido([this] { m_acoes->ImportaTexto(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, Protegido([this] { SpeedButton2Click(); }));
    connect(spCancelarFinanceiro, &QPushButton::clicked, this,
            Protegido([] { TFrmCancelaFinanceiroNNF::Executa(); }));
    connect(spRefazerFinanceiro, &QPushButton::clicked, this, Protegido([] { TFrmRefazFinanceiroNNF::Executa(); }));
    connect(fraDados->sbNatExtra, &QPushButton::clicked, m_acoes->actNaturezaExtraNotaSaida, &QAction::trigger);
    connect(m_acoes->actNaturezaExtraNotaSaida, &QAction::changed, this,
            [this] { fraDados->sbNatExtra->setEnabled(m_acoes->actNaturezaExtraNotaSaida->isEnabled()); });
    connect(fraDados->btPagamentoCustomizavel, &QPushButton::clicked, this, Protegido([this] {
                TfrmPedidoNotaCondPagto::EditaPagamentoCustomizado(BusinessDataSet(), m_nota);
            }));
    connect(PagePedido, &QTabWidget::currentChanged, this, [this](int) {
        Protegido([this] {
            if (PagePedido->currentWidget() == tsbTotalImpostos)
                tsbTotalImpostosShow();
            else if (PagePedido->currentWidget() == tbsFollowUp)
                tbsFollowUpShow();
        })();
    });
    fraDados->FK_CLIFOR->OnExit = [this](QWidget*) { FK_CLIFORExit(); };
    fraDados->FK_CLIFOR->BeforeSearch = [this](QObject*) {
        fraDados->FK_CLIFOR->SetLocateWhere(CliForFilter(Editando(), 1));
    };
    fraDados->FK_TABPRECO->OnExit = [this](QWidget*) { FK_TABPRECOExit(); };
    fraTotais->vlrDesconto->OnExit = [this](QWidget*) { vlrDescontoExit(); };
    fraTotais->vlrEncargoFinan->OnExit = [this](QWidget*) { vlrEncargoFinanExit(); };
    fraTotais->installEventFilter(this);
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaEstado(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSDataChange(); };
    btnInfoNFe->hide();
}

TfrmNotaSaida::~TfrmNotaSaida()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
    dsImpTot->SetDataSet(nullptr);
}

void TfrmNotaSaida::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    // The note without items is refused on its key.
    SetRotuloCampo(QStringLiteral("PK_PEDIDONOTA"), QStringLiteral("Itens"));
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    LigaNota(m_propria);
    fraDados->LdbNossoNumero->setVisible(frmnotasaida::Preferencia(TPrefComercial::HabilitaNossoNumero) ==
                                         QLatin1String("1"));
    m_notaGerada = false;
    TCooperador* usuario = GetCooperador();
    pnlAjusteReprocessamento->setVisible(usuario && usuario->Login().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0);
}

void TfrmNotaSaida::LigaNota(TNotaSaida* nota)
{
    m_nota = nota;
    SetBusiness(nota);
    fraItens->SetItens(nota->GetItems());
    fraItens->SetDataSetMestre(nota->GetInternalDataSet());
    TPedidoNotaImposto* imposto = nota->GetImposto();
    dsImpTot->SetDataSet(imposto ? imposto->GetInternalDataSet() : nullptr);
    fraImpostos->SetImposto(imposto);
    fraMensagens->SetDataSetMestre(nota->GetInternalDataSet());
    fraMensagens->SetPedidoNota(nota);
}

void TfrmNotaSaida::FormShow()
{
    if (PrimeiraExibicao()) {
        fraPesquisa->Carrega(m_ambiente.get());
        RecebeNota();
        // The search page opens with the search in place, as the order's does.
        if (!m_recebida)
            MontaPesquisa();
    }
    TfrmPadraoBusiness::FormShow();
}

void TfrmNotaSaida::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    if (TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("RESPEITAROPNFEMPRESA")))
        fraDados->fk_opernota->SetLocateWhere(
            QStringLiteral(" Sentido = 'S' and (fk_empresa is null or fk_empresa=0 or fk_empresa=%1) ")
                .arg(RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toLongLong()));
}

void TfrmNotaSaida::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    Q_UNUSED(object);
    if (!params.isEmpty() && params.first().toString().toUpper() == QLatin1String("SAIDABENEFICIAMENTO"))
        m_retornoCliente = true;
}

// A note handed over by another screen through the opening action.
void TfrmNotaSaida::RecebeNota()
{
    using frmnotasaida::Parametro;
    auto* recebida = Acao() ? qobject_cast<TNotaSaida*>(Acao()->data().value<QObject*>()) : nullptr;
    if (!recebida)
        return;
    m_recebida = true;
    LookUpForm->ValorSelecionado.clear();
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetCaption(QStringLiteral("Nota gerada a partir de Pedido..."));
    LigaNota(recebida);
    SetPaginaAtiva(1);
    PKAtual = recebida->PKValue();
    if (Parametro(recebida) == 1) {
        SetDireitos(QStringLiteral("00000"));
    } else if (Parametro(recebida) == 2) {
        SetDireitos(QStringLiteral("01000"));
        m_notaGerada = true;
        tsItens->setEnabled(true);
        const bool alteraPreco = TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("AlteraPrecoAtendPedVenda"));
        fraItens->GroupBox2->setEnabled(alteraPreco);
        for (QWidget* w : std::initializer_list<QWidget*>{fraItens->FK_PRODUTO, fraItens->btEditDescri,
                                                          fraItens->FK_UNIDADEFISICA, fraItens->agrupamento,
                                                          fraItens->tbsCentroCusto, fraItens->tbsImpostos,
                                                          fraItens->tbsNotaItemLink})
            w->setEnabled(false);
    } else {
        SetDireitos(QStringLiteral("00110"));
    }
    AtualizaEstado();
}

bool TfrmNotaSaida::NotaAtiva() const
{
    return m_nota && m_nota->Active() && !m_nota->IsEmpty();
}

bool TfrmNotaSaida::Editando() const
{
    TKxDataSet* dados = BusinessDataSet();
    return dados && (dados->State() == dsEdit || dados->State() == dsInsert);
}

bool TfrmNotaSaida::SerieNFe() const
{
    return NotaAtiva() && TNotaHandle::GetModeloDocto(m_nota->GetFieldAsString(TNota::fk_serieNota).trimmed()) == 55;
}

void TfrmNotaSaida::MontaPesquisa()
{
    fraPesquisa->MontaPesquisa(LookUpForm);
}

void TfrmNotaSaida::KxPagPesquisaShow()
{
    TfrmPadraoBusiness::KxPagPesquisaShow();
    AtualizaEstado();
}

void TfrmNotaSaida::KxPagDadosShow()
{
    if (!m_recebida) {
        TfrmPadraoBusiness::KxPagDadosShow();
        bool ok = false;
        const qint64 chave = LookUpForm->ValorSelecionado.trimmed().toLongLong(&ok);
        PKAtual = LookUpForm->ValorSelecionado.trimmed().isEmpty() ? -1 : (ok ? chave : 0);
        CarregaBusiness(PKAtual);
    } else {
        TFormPadraoSql::KxPagDadosShow();
    }
    BtnCopiaNota->setEnabled(!m_recebida);
    PagePedido->setCurrentWidget(tbsNota);
    if (NotaAtiva()) {
        fraItens->CarregaBufferProdutos(m_nota->GetFieldAsInteger(TPedidoNota::fk_empresa));
        const bool carta = !kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT FIRST 1 CC.PK_CARTACORRECAO FROM CARTACORRECAO CC "
                                                         "WHERE CC.FK_NOTA = :NOTA"),
                                          {{QStringLiteral("NOTA"), m_nota->PKValue()}})
                                .isEmpty();
        fraDados->CartaCorrecao->setText(carta ? QString::fromUtf8("Nota Possui Carta de Correção") : QString());
        TCliForGeneric* cliente = m_nota->GetCliFor();
        if (cliente && !cliente->IsEmpty() &&
            cliente->GetFieldAsString(TCliForGeneric::situacao).trimmed() == QLatin1String("B"))
            Mensagem(QString::fromUtf8("O Cliente desta Nota está bloqueado."));
    } else {
        fraDados->CartaCorrecao->clear();
    }
    m_followUpLigado = false;
    AtualizaEstado();
}

TEstadoNotaSaida TfrmNotaSaida::Estado() const
{
    TEstadoNotaSaida e;
    e.Ativa = NotaAtiva() && BusinessDataSet() && BusinessDataSet()->State() != dsInsert;
    e.Editando = Editando();
    e.NotaGerada = m_notaGerada;
    e.Modo = frmnotasaida::Parametro(m_nota);
    if (!NotaAtiva())
        return e;
    e.Status = m_nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
    e.SerieNFe = SerieNFe();
    TOperNota* operacao = m_nota->GetOperNota();
    e.EntregaFutura = operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::entregaFutura);
    const int protocolo = m_nota->IndexOfColumn(QStringLiteral("PROTOCOLOCANCELAMENTO"));
    e.ProtocoloCancelamento = protocolo > 0 && !m_nota->GetFieldAsString(protocolo).trimmed().isEmpty();
    if (e.SerieNFe && !e.Editando) {
        std::unique_ptr<TKxDataSet> nfe = TNotaHandle::GetDadosNFe(m_nota->PKValue().toInt());
        if (!nfe->IsEmpty()) {
            e.Recibo = !nfe->FieldByName(QStringLiteral("NUMERORECIBO"))->AsString().trimmed().isEmpty();
            e.Protocolo = !nfe->FieldByName(QStringLiteral("NUMPROTOCOLOREC"))->AsString().trimmed().isEmpty();
            e.RetornoNFe = nfe->FieldByName(QStringLiteral("TEXTORETORNO"))->AsString().trimmed();
            e.Autorizada = e.RetornoNFe.toUpper().contains(QStringLiteral("AUTORI"));
            e.Contingencia = nfe->FieldByName(QStringLiteral("CONTINGENCIA"))->AsString().trimmed() == QLatin1String("5");
        }
    }
    if (m_notaGerada) {
        TItemNotaSaida* itens = m_nota->GetItems();
        e.LinkPedido = false;
        itens->PushBookmark();
        for (itens->First(); !itens->Eof() && !e.LinkPedido; itens->Next())
            e.LinkPedido = itens->GetItemPedidoNotaLink() && !itens->GetItemPedidoNotaLink()->IsEmpty();
        itens->PopBookmark();
    }
    return e;
}

void TfrmNotaSaida::AtualizaEstado()
{
    if (!m_acoes || !m_nota)
        return;
    const bool editando = Editando();
    fraDados->HabilitaEdicao(editando);
    fraTotais->pnlTotais->setEnabled(editando);
    fraItens->btnDescontoEspecial->setEnabled(editando);
    const TEstadoNotaSaida estado = Estado();
    m_acoes->Aplica(estado);
    fraDados->sbNatExtra->setEnabled(m_acoes->actNaturezaExtraNotaSaida->isEnabled());
    fraDados->MostraCancelamento(estado.Status, NotaAtiva());
    // An issued note whose NF-e was refused or never reached the authority says so
    // beside its status, with the reason, until an authorisation replaces it.
    const bool nfePendente = estado.SerieNFe && !estado.Autorizada && !estado.RetornoNFe.isEmpty();
    fraDados->SituacaoNFe->setText(nfePendente ? QStringLiteral("NF-e: ") + estado.RetornoNFe : QString());
    fraDados->SituacaoNFe->setVisible(nfePendente);
    // A note waiting for billing came from an order: only its delivery and payment may change.
    if (editando && BusinessDataSet()->State() == dsEdit && estado.Status == 9)
        TravaAguardandoFaturamento();
    else
        for (QWidget* w : std::initializer_list<QWidget*>{tbsFollowUp, tsItens, fraTotais, fraDados->Numero,
                                                          fraDados->ldbSeuPedido, fraDados->KxLSerie})
            w->setEnabled(true);
    if (m_notaGerada)
        fraItens->QTDPEDIDA->setEnabled(false);
    if (!editando)
        AtualizaValores();
}

void TfrmNotaSaida::AtualizaValores()
{
    if (!NotaAtiva()) {
        fraTotais->vlrDesconto->clear();
        fraTotais->vlrEncargoFinan->clear();
        return;
    }
    fraTotais->vlrDesconto->setText(FormatByMask(QStringLiteral("0.00"), m_nota->GetValorDesconto().Rescaled(2).ToDouble()));
    fraTotais->vlrEncargoFinan->setText(
        FormatByMask(QStringLiteral("0.00000"), m_nota->GetValorEncargoFinan().Rescaled(5).ToDouble()));
}

void TfrmNotaSaida::DSDataChange()
{
    if (!NotaAtiva())
        return;
    const qint64 cliente = m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    fraDados->fk_ContatoCliFor->SetLocateWhere(QStringLiteral("(ATIVO <> '0') AND (FK_CLIFOR = %1)").arg(cliente));
    fraDados->fk_endentrega->SetLocateWhere(QStringLiteral("fk_clifor=%1 and entrega = '1'").arg(cliente));
    fraDados->FK_EndComercial->SetLocateWhere(
        QStringLiteral("fk_clifor=%1 and ( Faturamento = '1' or Comercial = '1')").arg(cliente));
    TCondPagto* condicao = m_nota->GetCondPagto();
    const int especial = condicao && !condicao->IsEmpty() ? condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) : 0;
    fraDados->btPagamentoCustomizavel->setEnabled(especial == 5 || especial == 7);
    const bool temCondicao = !m_nota->GetFieldAsString(TPedidoNota::fk_condPagto).trimmed().isEmpty();
    fraDados->KxLocateCode2->setEnabled(
        !temCondicao || frmnotasaida::Preferencia(TPrefComercial::BloquearCondicaoPagamento) != QLatin1String("1"));
    if (fraMensagens->btnIncluirMensagem)
        fraMensagens->btnIncluirMensagem->setEnabled(Editando());
    const QString nfes = LookUpForm->GetFieldValue(QStringLiteral("Numero NFES")).trimmed();
    fraDados->EdtRps->setVisible(!nfes.isEmpty() && !m_recebida);
    fraDados->EdtRps->setText(nfes);
    if (!Editando())
        AtualizaValores();
}

void TfrmNotaSaida::ValidaDesdobramentoIPI()
{
    TPedidoNotaImposto* imposto = m_nota->GetImposto();
    const bool semIpi = !imposto || !imposto->Active() || imposto->IsEmpty() ||
                        imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI).IsZero();
    if (semIpi && m_nota->GetFieldAsString(TPedidoNota::DesdobramentoIPI).trimmed() == QLatin1String("2")) {
        PagePedido->setCurrentWidget(tbsNota);
        fraDados->PageDados->setCurrentIndex(0);
        fraDados->DESDOBRAMENTOIPI->setFocus();
        throw EKxError(QString::fromUtf8("-Não é possível desdobramento com IPI zerado!"));
    }
}

void TfrmNotaSaida::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavDeletar)
        throw EKxError(QString::fromUtf8("-Operação não permitida!"));
    if (operation == kxNavGravar) {
        bool ligada = false;
        TItemNotaSaida* itens = m_nota->GetItems();
        itens->PushBookmark();
        for (itens->First(); !itens->Eof() && !ligada; itens->Next())
            ligada = itens->GetItemPedidoNotaLink() && !itens->GetItemPedidoNotaLink()->IsEmpty();
        itens->PopBookmark();
        if (ligada && m_nota->GetFieldAsDecimal(TPedidoNota::totalGeral).Sign() <= 0)
            throw EKxError(QString::fromUtf8("-Não é permitida nota com valor igual a zero!"));
        if (!TPedidoNotaHandle::ValidaRateioCondPagto(m_nota)) {
            trap = false;
            return;
        }
        ValidaDesdobramentoIPI();
        // The save itself is this screen's (after the navigator's post).
        TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
        return;
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TfrmNotaSaida::TravaAguardandoFaturamento()
{
    for (QWidget* w : std::initializer_list<QWidget*>{fraDados->grPedidoA, fraDados->Numero,
                                                      fraDados->FK_NOTASAIDASTATUS, fraDados->ldbSeuPedido,
                                                      fraDados->KxLSerie, fraDados->dataEmissao,
                                                      fraDados->horaEmissao, fraTotais})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{tbsNota, fraDados->grPedidoB, fraDados->tbsPagamento,
                                                      fraDados->TbsComplemeto, fraDados->tsEnderecos,
                                                      fraDados->tbsFrete, fraDados->grValoresAdic})
        w->setEnabled(true);
    if (frmnotasaida::Parametro(m_nota) != 2) {
        if (!TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("AlteraPrecoAtendPedVenda")))
            tsItens->setEnabled(false);
        else
            fraDados->ldbSeuPedido->setEnabled(true);
    } else {
        fraDados->ldbSeuPedido->setEnabled(true);
    }
    tbsFollowUp->setEnabled(false);
}

void TfrmNotaSaida::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace frmnotasaida;
    if (operation == kxNavGravar) {
        fraItens->btnRegistro->setEnabled(true);
        if (m_retornoCliente) {
            if (m_nota->property("OperacaoRealizar").toInt() == 2 && TPedidoNotaHandle::SemNaturezaExtra(m_nota))
                TFrmPedidoNotaNaturezaExtra::Executa(m_nota);
            if (m_nota->IsEditing())
                m_nota->Post();
            if (Acao())
                Acao()->setData(-1);
            close();
            return;
        }
        TOperNota* operacao = m_nota->GetOperNota();
        if (operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::complICMS) &&
            TPedidoNotaHandle::SemNaturezaExtra(m_nota))
            TFrmPedidoNotaNaturezaExtra::Executa(m_nota);
        fraDados->CartaCorrecao->clear();
        AnotaOperacao(operation);
        if (!VerificaFechamento(BusinessDataSet())) {
            m_nota->Edit();
            throw EKxAbort();
        }
        try {
            TNotaSaidaAjusteHandle::Grava(m_nota, [this, operation](TNotaSaida* nota) {
                GravaLogDados(BusinessDataSet(), operation, nota->GetMainTableName());
                for (TfraPadraoBusiness* frame : findChildren<TfraPadraoBusiness*>())
                    frame->GravaLogPendente(GetDefaultConnection());
                TNotaSaidaAjusteHandle::ComissoesAutomaticas(nota);
            });
        } catch (...) {
            // The note goes back to editing with the user's changes.
            try {
                if (!Editando())
                    m_nota->Edit();
            } catch (...) {
            }
            throw;
        }
        for (TfraPadraoBusiness* frame : findChildren<TfraPadraoBusiness*>())
            frame->LimpaLogPendente();
        PKAtual = m_nota->PKValue();
        const int operacaoNota = m_nota->GetFieldAsInteger(TPedidoNota::fk_operNota);
        TItemNotaSaida* itens = m_nota->GetItems();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (itens->GetFieldAsInteger(TItemPedidoNota::fk_operNota) != operacaoNota)
                CaixaMensagem(QString::fromUtf8("Existem itens com operação de nota inválida!"),
                              QString::fromUtf8("Atenção"), MB_ICONEXCLAMATION, MB_OK);
        }
    } else if (operation == kxNavCancelar && m_retornoCliente) {
        if (Acao())
            Acao()->setData(-2);
        close();
        return;
    } else {
        TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    }
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    if (operation == kxNavNovo) {
        fraItens->btnRegistro->setEnabled(false);
        m_nota->SetFieldAsString(TPedidoNota::informouPesoManualmente,
                                 Preferencia(TPrefComercial::PesoInfAutomatico) == QLatin1String("1") ? QStringLiteral("0")
                                                                                                      : QStringLiteral("1"));
        m_nota->SetFieldAsString(TPedidoNota::informouVolumeManualmente,
                                 Preferencia(TPrefComercial::VolumeInfAutomatico) == QLatin1String("1")
                                     ? QStringLiteral("0")
                                     : QStringLiteral("1"));
        m_nota->SetFieldAsString(TPedidoNota::tipoFrete, QStringLiteral("1"));
        if (pref && pref->GetFieldAsInteger(TPrefComercial::Fk_OperNotaSaida) > 0)
            m_nota->SetFieldAsInteger(TPedidoNota::fk_operNota, pref->GetFieldAsInteger(TPrefComercial::Fk_OperNotaSaida));
    } else if (operation == kxNavEditar) {
        fraItens->btnRegistro->setEnabled(false);
    }
    if (operation == kxNavNovo || operation == kxNavEditar || operation == kxNavGravar) {
        fraItens->agrupamento->setEnabled(TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("habilitaGrupoImpressao")));
        fraItens->CarregaBufferProdutos(m_nota->GetFieldAsInteger(TPedidoNota::fk_empresa));
    }
    if (!CalculoOnLine())
        fraTotais->MostraTotais(!(fraItens->DataSetItens() && (fraItens->DataSetItens()->State() == dsEdit ||
                                                               fraItens->DataSetItens()->State() == dsInsert)));
    AtualizaEstado();
}

void TfrmNotaSaida::RecarregaNota()
{
    if (m_nota && PKAtual.toLongLong() > 0)
        m_nota->LoadByPk(PKAtual);
    AtualizaEstado();
}

void TfrmNotaSaida::FK_CLIFORExit()
{
    const int cliente = m_nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
    if (cliente <= 0)
        return;
    if (TPedidoNotaHandle::LicencaQuimicaVencida(cliente)) {
        Mensagem(QString::fromUtf8("Cliente está com Licença(s) Quimica(s) vencida(s), Verifique."));
        m_nota->SetFieldNull(TPedidoNota::fk_clifor);
        fraDados->FK_CLIFOR->setFocus();
        return;
    }
    if (TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("MostrarObservacaoCliente"))) {
        const QVector<kxsql::TRow> obs =
            kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT OBS FROM ALLCLIFOR WHERE PK_CLIFOR = :C"),
                          {{QStringLiteral("C"), cliente}});
        if (!obs.isEmpty() && !obs[0][0].toString().trimmed().isEmpty())
            GetHintManager()->ShowHint(QString::fromUtf8("Observação Cliente: ") + obs[0][0].toString(), ToolNavigator1, 400);
    }
}

void TfrmNotaSaida::FK_TABPRECOExit()
{
    const QString tabela = m_nota->GetFieldAsString(TNotaSaida::fk_tabPreco).trimmed();
    if (tabela == m_tabPrecoAnterior)
        return;
    m_tabPrecoAnterior = tabela;
    m_nota->GetItems()->DescricaoComTabela =
        Pergunta(QString::fromUtf8("Deseja adicionar a descrição da Tabela de preço nas descrições dos Itens ?")) == IDYES;
}

void TfrmNotaSaida::vlrDescontoExit()
{
    TKxDecimal valor(0, 2);
    if (!TKxDecimal::TryParse(fraTotais->vlrDesconto->text(), &valor))
        valor = TKxDecimal(0, 2);
    m_nota->SetValorDesconto(valor);
}

void TfrmNotaSaida::vlrEncargoFinanExit()
{
    TKxDecimal valor(0, 2);
    if (!fraTotais->vlrEncargoFinan->text().trimmed().isEmpty() &&
        !TKxDecimal::TryParse(fraTotais->vlrEncargoFinan->text(), &valor))
        throw EKxError(QStringLiteral("'%1' is not a valid floating point value").arg(fraTotais->vlrEncargoFinan->text()));
    m_nota->SetValorEncargoFinan(valor);
}

void TfrmNotaSaida::ItemAlterando()
{
    if (!frmnotasaida::CalculoOnLine())
        fraTotais->MostraTotais(false);
    fraTotais->lblTotaisIndisponiveis->setText(frmnotasaida::kTotaisIndisponiveis);
}

void TfrmNotaSaida::ItemGravado()
{
    if (!frmnotasaida::CalculoOnLine())
        fraTotais->MostraTotais(false);
    fraTotais->lblTotaisIndisponiveis->setText(frmnotasaida::kTotaisRecalcular);
}

void TfrmNotaSaida::pnlTotGeralDblClick()
{
    TKxClientDataSet* itens = fraItens->DataSetItens();
    if (frmnotasaida::CalculoOnLine() || (itens && (itens->State() == dsEdit || itens->State() == dsInsert)) ||
        !NotaAtiva() || m_nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus) != 1)
        return;
    m_nota->CalculaTotais();
    fraTotais->MostraTotais(true);
}

bool TfrmNotaSaida::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fraTotais && event->type() == QEvent::MouseButtonDblClick) {
        frmnotasaida::Protegido([this] { pnlTotGeralDblClick(); })();
        return true;
    }
    return TfrmPadraoBusiness::eventFilter(watched, event);
}

void TfrmNotaSaida::tsbTotalImpostosShow()
{
    if (!Editando())
        return;
    TPedidoNotaMensagem* mensagens = m_nota->GetMensagens();
    if (!mensagens || !mensagens->IsEmpty())
        return;
    TNotaSaidaHandle::GeraMensagens(m_nota, false);
    if (!mensagens->IsEmpty()) {
        mensagens->Edit();
        mensagens->Post();
    }
}

void TfrmNotaSaida::tbsFollowUpShow()
{
    if (!NotaAtiva())
        return;
    fraFollowUp->SetDocumento(QStringLiteral("CR"), 215, m_nota->PKValue().toLongLong(),
                              m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
    fraFollowUp->Atualizar();
    m_followUpLigado = true;
}

void TfrmNotaSaida::BtnCopiaNotaClick()
{
    const qint64 chave = LookUpForm->ValorSelecionado.trimmed().toLongLong();
    BtnCopiaNota->setEnabled(false);
    try {
        m_acoes->CopiaNota(chave);
    } catch (...) {
        // A copy that failed says why, and may be tried again.
        BtnCopiaNota->setEnabled(true);
        throw;
    }
}

void TfrmNotaSaida::SpeedButton2Click()
{
    const QDate data = JvDateEdit1->date() == JvDateEdit1->minimumDate() ? QDate() : JvDateEdit1->date();
    m_acoes->AjustaNota(Edit1->text(), data);
}

void TfrmNotaSaida::FocaAjuste(bool numero)
{
    if (numero)
        Edit1->setFocus();
    else
        JvDateEdit1->setFocus();
}

void TfrmNotaSaida::closeEvent(QCloseEvent* event)
{
    if (!PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        event->ignore();
        return;
    }
    KxProtege([&] {
        fraPesquisa->Salva(m_ambiente.get());
    });
    PagePedido->setCurrentWidget(tbsNota);
    TfrmPadraoBusiness::closeEvent(event);
}
