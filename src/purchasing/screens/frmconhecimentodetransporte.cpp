#include "frmconhecimentodetransporte.h"

#include "condpagto.h"

#include "fraconhecimentotransporte.h"

#include "frapedidonotanaturezaextra.h"
#include "frmpedidonotacondpagto.h"
#include "telasdocumento.h"

#include "notaentradafacade.h"

#include "conhecimentotransportenotalink.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "pedidonotanaturezaextra.h"

#include "erpinfo.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "sqlcomando.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace frmconhecimentodetransporte {

// The payment condition whose instalments are typed by hand.
constexpr int kCondicaoCustomizada = 5;
// Origin kind of the titles of incoming notes.
constexpr int kOrigemNotaEntrada = 220;
// The screen of the titles a note generated.
const QString kConsultaTitulos = QStringLiteral("TFrmConsultaFinNotasNNF");

} // namespace frmconhecimentodetransporte

const QString TFrmConhecimentoDeTransporte::MsgSemNatureza = QString::fromUtf8("Informe a Natureza de Operação.");
const QString TFrmConhecimentoDeTransporte::MsgSemValorContabil = QString::fromUtf8("Informe o Valor Contábil.");

TFrmConhecimentoDeTransporte::TFrmConhecimentoDeTransporte(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_nota(new TNotaEntrada(this))
{
    using namespace frmconhecimentodetransporte;
    using telasdocumento::Busca;
    using telasdocumento::Edit;
    setObjectName(QStringLiteral("FrmConhecimentoDeTransporte"));
    setWindowTitle(QStringLiteral("Conhecimento de Transporte"));

    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->AutoExec = true;
    LookUpForm->BeforeExecute = [this](TLookUpForm*) { AtualizaPesquisa(); };
    AtualizaPesquisa();

    auto* pagina = new QVBoxLayout(KxPagDados);
    pagina->setContentsMargins(2, 2, 2, 2);
    pcDados = new QTabWidget(KxPagDados);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    pagina->addWidget(pcDados);

    tsConhecimento = new QWidget;
    tsConhecimento->setObjectName(QStringLiteral("tsConhecimento"));
    auto* conhecimento = new QVBoxLayout(tsConhecimento);
    gbNota = new QGroupBox(tsConhecimento);
    gbNota->setObjectName(QStringLiteral("gbNota"));
    auto* nota = new QGridLayout(gbNota);
    FK_OPERNOTA = Busca(gbNota, "FK_OPERNOTA", QStringLiteral("Finalidade da Nota"), DS, "FK_OPERNOTA", "FatOperNota",
                        "PK_OPERNOTA", "DESCRICAO", "Sentido = 'E' And CONHECIMENTOTRANSPORTE = '1'");
    FK_EMPRESA = Busca(gbNota, "FK_EMPRESA", QStringLiteral("Empresa"), DS, "FK_EMPRESA", "VIEWALLEMPRESAS",
                       "PK_EMPRESAS", "NOME");
    FK_EMPRESA->setEnabled(false);
    FK_CLIFOR = Busca(gbNota, "FK_CLIFOR", QStringLiteral("Fornecedor"), DS, "FK_CLIFOR", "AllCliFor", "PK_CLIFOR",
                      "NOME", "Fornecedor = '1' and  Situacao = 'A'");
    NUMERO = Edit(gbNota, "NUMERO", QString::fromUtf8("Número Nota"), DS, "NUMERO");
    FK_NOTAENTRADASTATUS = Busca(gbNota, "FK_NOTAENTRADASTATUS", QStringLiteral(" Status"), DS,
                                 "FK_NOTAENTRADASTATUS", "NOTAENTRADASTATUS", "PK_NOTAENTRADASTATUS", "DESCRICAO");
    FK_NOTAENTRADASTATUS->setEnabled(false);
    nota->addWidget(FK_OPERNOTA, 0, 0, 1, 2);
    nota->addWidget(FK_EMPRESA, 1, 0, 1, 2);
    nota->addWidget(FK_CLIFOR, 2, 0, 1, 2);
    nota->addWidget(NUMERO, 3, 0);
    nota->addWidget(FK_NOTAENTRADASTATUS, 3, 1);
    conhecimento->addWidget(gbNota);
    gbDatas = new QGroupBox(tsConhecimento);
    gbDatas->setObjectName(QStringLiteral("gbDatas"));
    auto* datas = new QGridLayout(gbDatas);
    DATAEMISSAO = Edit(gbDatas, "DATAEMISSAO", QString::fromUtf8("Data Emissão"), DS, "DATAEMISSAO");
    FK_SERIENOTA = Busca(gbDatas, "FK_SERIENOTA", QString::fromUtf8("Série"), DS, "FK_SERIENOTA", "FatSerieNota",
                         "PK_SERIENOTA", "DESCRICAO");
    DATAENTRADA = Edit(gbDatas, "DATAENTRADA", QStringLiteral("Data Entrada"), DS, "DATAENTRADA");
    FK_CONDPAGTO = Busca(gbDatas, "FK_CONDPAGTO", QString::fromUtf8("Condição de Pagamento"), DS, "FK_CONDPAGTO",
                         "FatCondPagto", "PK_CONDPAGTO", "DESCRICAO");
    ID_NFE = Edit(gbDatas, "ID_NFE", QStringLiteral("Chave de CT-e "), DS, "ID_NFE");
    btnPagamentoCustomizado = new QPushButton(QString::fromUtf8("Pagamento Customizável"), gbDatas);
    btnPagamentoCustomizado->setObjectName(QStringLiteral("btnPagamentoCustomizado"));
    datas->addWidget(DATAEMISSAO, 0, 0);
    datas->addWidget(FK_SERIENOTA, 0, 1);
    datas->addWidget(DATAENTRADA, 1, 0);
    datas->addWidget(FK_CONDPAGTO, 1, 1);
    datas->addWidget(ID_NFE, 2, 0);
    datas->addWidget(btnPagamentoCustomizado, 2, 1);
    conhecimento->addWidget(gbDatas);

    pcNotas = new QTabWidget(tsConhecimento);
    pcNotas->setObjectName(QStringLiteral("pcNotas"));
    tsNotasRelacionadas = new QWidget;
    tsNotasRelacionadas->setObjectName(QStringLiteral("tsNotasRelacionadas"));
    new QVBoxLayout(tsNotasRelacionadas);
    tsNatureza = new QWidget;
    tsNatureza->setObjectName(QStringLiteral("tsNatureza"));
    new QVBoxLayout(tsNatureza);
    pcNotas->addTab(tsNotasRelacionadas, QStringLiteral("Notas Relacionadas"));
    pcNotas->addTab(tsNatureza, QString::fromUtf8("Natureza de Operação"));
    conhecimento->addWidget(pcNotas, 1);
    // The bill and its nature panel are taller than a 768 px screen: scroll.
    auto* rolagem = new QScrollArea;
    rolagem->setObjectName(QStringLiteral("sbConhecimento"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(tsConhecimento);
    pcDados->addTab(rolagem, QStringLiteral("Conhecimento"));

    tsOperacoes = new QWidget;
    tsOperacoes->setObjectName(QStringLiteral("tsOperacoes"));
    auto* operacoes = new QVBoxLayout(tsOperacoes);
    auto* barra = new QToolBar(tsOperacoes);
    barra->setObjectName(QStringLiteral("tbOperacoes"));
    barra->setOrientation(Qt::Vertical);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    operacoes->addWidget(barra);
    operacoes->addStretch(1);
    pcDados->addTab(tsOperacoes, QString::fromUtf8("Operações"));
    const auto acao = [this, barra](const char* nome, const QString& legenda,
                                    void (TFrmConhecimentoDeTransporte::*metodo)()) {
        auto* a = new QAction(legenda, this);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, [this, metodo] { KxProtege([this, metodo] { (this->*metodo)(); }); });
        barra->addAction(a);
        return a;
    };
    actProcessarRecebimentoFiscal =
        acao("actProcessarRecebimentoFiscal", QStringLiteral("Processar Recebimento Fiscal"),
             &TFrmConhecimentoDeTransporte::actProcessarRecebimentoFiscalExecute);
    actCancelarRecebimentoFiscal =
        acao("actCancelarRecebimentoFiscal", QStringLiteral("Cancelar Recebimento Fiscal"),
             &TFrmConhecimentoDeTransporte::actCancelarRecebimentoFiscalExecute);
    actConsultaFinanceiro = acao("actConsultaFinanceiro", QStringLiteral("Consulta Financeiro"),
                                 &TFrmConhecimentoDeTransporte::actConsultaFinanceiroExecute);
    actConsultaFinanceiro->setVisible(TScreenRegistry::IsRegistered(frmconhecimentodetransporte::kConsultaTitulos));

    connect(btnPagamentoCustomizado, &QPushButton::clicked, this,
            [this] { KxProtege([this] { btnPagamentoCustomizadoClick(); }); });
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSStateChange(); };
}

TFrmConhecimentoDeTransporte::~TFrmConhecimentoDeTransporte()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmConhecimentoDeTransporte::FormCreate()
{
    SetBusiness(m_nota);
    pcNotas->setCurrentWidget(tsNotasRelacionadas);
    fraConhecimento = new TFraConhecimentoTransporte(tsNotasRelacionadas);
    tsNotasRelacionadas->layout()->addWidget(fraConhecimento);
    fraConhecimento->SetBusiness(m_nota->GetConhecimentoTransp(), m_nota->GetInternalDataSet());
    // The nature frame scrolls inside its tab, so the screen keeps to a 768-line display.
    auto* rolagemNatureza = new QScrollArea(tsNatureza);
    rolagemNatureza->setObjectName(QStringLiteral("sbNatureza"));
    rolagemNatureza->setFrameShape(QFrame::NoFrame);
    rolagemNatureza->setWidgetResizable(true);
    fraNatureza = new TFraPedidoNotaNaturezaExtra(rolagemNatureza);
    rolagemNatureza->setWidget(fraNatureza);
    tsNatureza->layout()->addWidget(rolagemNatureza);
    fraNatureza->SetPedidoNota(m_nota);
    // One nature for the whole bill: no item grid.
    if (fraNatureza->kxdbgItens)
        fraNatureza->kxdbgItens->setVisible(false);
    // With the item grid hidden the edit panel takes the height its fields need.
    if (fraNatureza->pnlEdit) {
        fraNatureza->pnlEdit->setMinimumHeight(0);
        fraNatureza->pnlEdit->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (fraNatureza->pgc)
        fraNatureza->pgc->setCurrentIndex(0);
    pcDados->setCurrentIndex(0);
    TfrmPadraoBusiness::FormCreate();
}

void TFrmConhecimentoDeTransporte::FormShow()
{
    TfrmPadraoBusiness::FormShow();
    AbreRecebido();
    DSStateChange();
}

void TFrmConhecimentoDeTransporte::AtualizaPesquisa()
{
    const TSqlComando comando = TNotaEntradaDAO::SqlPesquisaConhecimentos();
    LookUpForm->SetSQL({comando.Sql});
    TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(QStringLiteral("EMPRESA"));
    parametro.DataType = ftInteger;
    parametro.Value = comando.Params.value(QStringLiteral("EMPRESA"));
}

// A freight bill handed over by another screen (a receipt wizard opens it in
// mode 3) is shown at once, without the search.
void TFrmConhecimentoDeTransporte::AbreRecebido()
{
    auto* recebida = Acao() ? qobject_cast<TNotaEntrada*>(Acao()->data().value<QObject*>()) : nullptr;
    if (!recebida)
        return;
    m_modoAbertura = recebida->property("Parametro").toInt();
    const QVariant chave = recebida->PKValue();
    if (!CarregaBusiness(chave))
        return;
    PKAtual = chave;
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(1);
}

bool TFrmConhecimentoDeTransporte::Carregada() const
{
    return m_nota->Active() && !m_nota->IsEmpty() && m_nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota) > 0;
}

int TFrmConhecimentoDeTransporte::Status() const
{
    return Carregada() ? m_nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus) : 0;
}

void TFrmConhecimentoDeTransporte::DSStateChange()
{
    const bool editando = DS->State() == dsEdit || DS->State() == dsInsert;
    gbNota->setEnabled(editando);
    gbDatas->setEnabled(editando);
    actProcessarRecebimentoFiscal->setEnabled(!editando && Carregada() && Status() == 1 && m_modoAbertura != 3);
    actCancelarRecebimentoFiscal->setEnabled(!editando && Carregada() && Status() == 3);
    actConsultaFinanceiro->setEnabled(Carregada());
    TCondPagto* condicao = m_nota->Active() && !m_nota->IsEmpty() ? m_nota->GetCondPagto() : nullptr;
    btnPagamentoCustomizado->setEnabled(condicao && condicao->Active() && !condicao->IsEmpty() &&
                                        condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) ==
                                            frmconhecimentodetransporte::kCondicaoCustomizada);
}

bool TFrmConhecimentoDeTransporte::NaturezaValida()
{
    TPedidoNotaNaturezaExtra* naturezas = m_nota->GetNaturezaExtra();
    if (naturezas && naturezas->Active() && naturezas->IsEditing())
        naturezas->Post();
    const bool semLinha = !naturezas || !naturezas->Active() || naturezas->IsEmpty();
    if (semLinha)
        Mensagem(MsgSemNatureza);
    if (semLinha || naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::VLRCONTABIL) == TKxDecimal()) {
        Mensagem(MsgSemValorContabil);
        return false;
    }
    return true;
}

void TFrmConhecimentoDeTransporte::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavGravar && !NaturezaValida()) {
        trap = false;
        return;
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TFrmConhecimentoDeTransporte::btnPagamentoCustomizadoClick()
{
    TfrmPedidoNotaCondPagto::EditaPagamentoCustomizado(BusinessDataSet(), m_nota);
}

void TFrmConhecimentoDeTransporte::actProcessarRecebimentoFiscalExecute()
{
    if (!actProcessarRecebimentoFiscal->isEnabled())
        return;
    TNotaEntradaFacade::ProcessaRecebimentoFiscal(m_nota);
    DSStateChange();
}

void TFrmConhecimentoDeTransporte::actCancelarRecebimentoFiscalExecute()
{
    if (!actCancelarRecebimentoFiscal->isEnabled())
        return;
    if (Pergunta(QStringLiteral("Deseja Cancelar o Recebimento Fiscal?")) != IDYES)
        return;
    TNotaEntradaFacade::CancelaRecebimentoFiscal(m_nota);
    DSStateChange();
}

void TFrmConhecimentoDeTransporte::actConsultaFinanceiroExecute()
{
    if (!Carregada())
        return;
    // The titles' consultation lives above purchasing: found by its class name.
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(frmconhecimentodetransporte::kConsultaTitulos);
    if (!entrada)
        return;
    std::unique_ptr<QWidget> tela(entrada->Create(nullptr));
    tela->setProperty("Nota", m_nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    tela->setProperty("TipoDocumento", frmconhecimentodetransporte::kOrigemNotaEntrada);
    QMetaObject::invokeMethod(tela.get(), "Consulta");
}
