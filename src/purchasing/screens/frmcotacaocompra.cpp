#include "frmcotacaocompra.h"

#include "fracotacaoitem.h"
#include "fracotacaotomada.h"
#include "frmcomparativofornecedor.h"
#include "frmcotacaoconsped.h"
#include "frminformacoesfornecedorcotacao.h"
#include "frminformacoesfornecedorcotacaomodelo2.h"
#include "telasdocumento.h"
#include "prefcomercial.h"
#include "cotacaoenvio.h"

#include "cotacao.h"
#include "cotacaofacade.h"
#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"

#include "checkacess.h"
#include "environmentpesist.h"
#include "formlauncher.h"
#include "grfrmpadrao.h"
#include "erpinfo.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "screenregistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

const QString TFrmCotacaoCompra::MsgSemVencedor =
    QString::fromUtf8("-Não é possivel gerar Pedido para esta Cotação, pois não existe nenhum vencedor");
const QString TFrmCotacaoCompra::MsgSemCondicao = QString::fromUtf8(
    "Atenção, informe uma condição de pagameto para o fornecedor no botão Inf. do Fornecedor.");

namespace frmcotacaocompra {

// The boxes of "Somente status", their quotation statuses and their keys in
// the user's settings.
struct TEntradaStatus {
    const char* Legenda;
    int Status;
    const char* Chave;
};

constexpr TEntradaStatus kStatus[] = {{"Aberta", 1, "StatusEmAberto"},
                                      {"Atendida Parcial", 2, "StatusAtendidaParcial"},
                                      {"Atendida Total", 3, "StatusAtendidaTotal"},
                                      {"Liquidada", 4, "StatusLiquidada"},
                                      {"Cancelada", 5, "StatusCancelada"}};

// The wizard that turns a quotation's awards into a purchase order.
constexpr char kAssistentePedido[] = "TFrmAtendimentoCotacao";

} // namespace frmcotacaocompra

TFrmCotacaoCompra::TFrmCotacaoCompra(QWidget* parent) : TfrmPadraoBusiness(parent), m_cotacao(new TCotacao(this))
{
    using namespace frmcotacaocompra;
    setObjectName(QStringLiteral("FrmCotacaoCompra"));
    setWindowTitle(QString::fromUtf8("Cotação de Compra"));

    auto* grupoStatus = new QGroupBox(QStringLiteral(" Somente status "), KxPagPesquisa);
    grupoStatus->setObjectName(QStringLiteral("gbStatus"));
    auto* grade = new QGridLayout(grupoStatus);
    int coluna = 0;
    for (const TEntradaStatus& entrada : kStatus) {
        auto* caixa = new QCheckBox(QString::fromUtf8(entrada.Legenda), grupoStatus);
        caixa->setObjectName(QStringLiteral("cbStatus%1").arg(entrada.Status));
        caixa->setProperty("Status", entrada.Status);
        grade->addWidget(caixa, 0, coluna++);
        connect(caixa, &QCheckBox::clicked, this, [this] {
            KxProtege([&] {
                cbStatusClick();
            });
        });
        cbStatus << caixa;
    }
    auto* pesquisa = qobject_cast<QBoxLayout*>(KxPagPesquisa->layout());
    if (!pesquisa)
        pesquisa = new QVBoxLayout(KxPagPesquisa);
    pesquisa->addWidget(grupoStatus);
    LookUpForm->ReturnFromField = QString::fromUtf8("Código");
    LookUpForm->AutoExec = true;
    LookUpForm->BeforeExecute = [this](TLookUpForm*) { AtualizaSQLPesquisa(); };
    AtualizaSQLPesquisa();

    auto* pagina = new QVBoxLayout(KxPagDados);
    pagina->setContentsMargins(2, 2, 2, 2);
    pcDados = new QTabWidget(KxPagDados);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    pagina->addWidget(pcDados);

    tsCotacao = new QWidget;
    tsCotacao->setObjectName(QStringLiteral("tsCotacao"));
    auto* layoutCotacao = new QVBoxLayout(tsCotacao);
    gbCotacao = new QGroupBox(tsCotacao);
    gbCotacao->setObjectName(QStringLiteral("gbCotacao"));
    auto* campos = new QGridLayout(gbCotacao);
    PK_COTACAO = new TKxDBEdit(gbCotacao);
    PK_COTACAO->setObjectName(QStringLiteral("PK_COTACAO"));
    PK_COTACAO->SetCaption(QString::fromUtf8("Código"));
    PK_COTACAO->SetDataSource(DS);
    PK_COTACAO->SetDataField(QStringLiteral("PK_COTACAO"));
    PK_COTACAO->SetReadOnly(true);
    const auto busca = [this](const char* nome, const QString& rotulo, const QString& campo, const QString& tabela,
                              const QString& chave, const QString& mostra) {
        auto* c = new TKxLocateCode(gbCotacao);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(rotulo);
        c->LocateTable = tabela;
        c->SetLocateKeyField(chave);
        c->SetLocateSearchFields(mostra);
        c->SetLocateDisplayField(mostra);
        c->SetDataSource(DS);
        c->SetDataField(campo);
        return c;
    };
    FK_COMPRADOR = busca("FK_COMPRADOR", QStringLiteral("Comprador"), QStringLiteral("FK_COMPRADOR"),
                         QStringLiteral("FATCOMPRADOR"), QStringLiteral("PK_COMPRADOR"), QStringLiteral("NOME"));
    FK_COMPRADOR->SetLocateWhere(QStringLiteral("ATIVO = '1'"));
    FK_COTACAOSTATUS = busca("FK_COTACAOSTATUS", QStringLiteral("Status"), QStringLiteral("FK_COTACAOSTATUS"),
                             QStringLiteral("COTACAOSTATUS"), QStringLiteral("PK_COTACAOSTATUS"),
                             QStringLiteral("DESCRICAO"));
    FK_COTACAOSTATUS->SetReadOnly(true);
    OBS = new TKxDBMemo(gbCotacao);
    OBS->setObjectName(QStringLiteral("OBS"));
    OBS->SetCaption(QString::fromUtf8("Observação"));
    OBS->SetDataSource(DS);
    OBS->SetDataField(QStringLiteral("OBS"));
    enviarobs = new TKxDbCheckBox(gbCotacao);
    enviarobs->setObjectName(QStringLiteral("enviarobs"));
    enviarobs->setText(QString::fromUtf8("Enviar Observação"));
    enviarobs->SetValueChecked(QStringLiteral("1"));
    enviarobs->SetValueUnchecked(QStringLiteral("0"));
    enviarobs->SetDataSource(DS);
    enviarobs->SetDataField(QStringLiteral("ENVIAROBS"));
    campos->addWidget(PK_COTACAO, 0, 0);
    campos->addWidget(FK_COMPRADOR, 0, 1, 1, 2);
    campos->addWidget(FK_COTACAOSTATUS, 1, 0, 1, 2);
    campos->addWidget(enviarobs, 1, 2);
    campos->addWidget(OBS, 2, 0, 1, 3);
    campos->setRowStretch(2, 1);
    layoutCotacao->addWidget(gbCotacao);
    pcDados->addTab(tsCotacao, QString::fromUtf8("Cotação"));

    tsTomada = new QWidget;
    tsTomada->setObjectName(QStringLiteral("tsTomada"));
    new QVBoxLayout(tsTomada);
    tsTomada->layout()->setContentsMargins(0, 0, 0, 0);
    pcDados->addTab(tsTomada, QString::fromUtf8("Tomada de Preços"));

    tsOperacoes = new QWidget;
    tsOperacoes->setObjectName(QStringLiteral("tsOperacoes"));
    auto* operacoes = new QVBoxLayout(tsOperacoes);
    tbOperacoes = new QToolBar(tsOperacoes);
    tbOperacoes->setObjectName(QStringLiteral("tbOperacoes"));
    tbOperacoes->setOrientation(Qt::Vertical);
    tbOperacoes->setToolButtonStyle(Qt::ToolButtonTextOnly);
    operacoes->addWidget(tbOperacoes);
    operacoes->addStretch(1);
    pcDados->addTab(tsOperacoes, QString::fromUtf8("Operações"));

    const auto acao = [this](const char* nome, const QString& legenda, void (TFrmCotacaoCompra::*metodo)()) {
        QAction* a = tbOperacoes->addAction(legenda);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, [this, metodo] {
            KxProtege([&] {
                (this->*metodo)();
            });
        });
        return a;
    };
    actCancelarCotacao = acao("actCancelarCotacao", QString::fromUtf8("Cancelar Cotação"),
                              &TFrmCotacaoCompra::actCancelarCotacaoExecute);
    actConsultaPedido = acao("actConsultaPedido", QStringLiteral("Consultar Pedido"),
                             &TFrmCotacaoCompra::actConsultaPedidoExecute);
    actGerarPedido = acao("actGerarPedido", QStringLiteral("Gerar Pedido"), &TFrmCotacaoCompra::actGerarPedidoExecute);
    ActCotacaoEnviarImprimir = acao("ActCotacaoEnviarImprimir", QString::fromUtf8("Enviar/Imprimir Cotação"),
                                    &TFrmCotacaoCompra::ActCotacaoEnviarImprimirExecute);
    ActComparativoFornecedor = acao("ActComparativoFornecedor", QStringLiteral("Comparativo Fornecedor"),
                                    &TFrmCotacaoCompra::ActComparativoFornecedorExecute);
    actFinalizaCotacao = acao("actFinalizaCotacao", QString::fromUtf8("Finalizar Cotação"),
                              &TFrmCotacaoCompra::actFinalizaCotacaoExecute);
    // The wizard comes with its own screen.
    actGerarPedido->setVisible(TScreenRegistry::IsRegistered(QString::fromLatin1(kAssistentePedido)));

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSStateChange(); };
}

TFrmCotacaoCompra::~TFrmCotacaoCompra()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmCotacaoCompra::FormCreate()
{
    m_ambiente = new TEnvironmentPesist(this);
    SetBusiness(m_cotacao);
    fraItem = new TFraCotacaoItem(tsTomada);
    tsTomada->layout()->addWidget(fraItem);
    fraItem->SetCotacao(m_cotacao);
    pcDados->setCurrentWidget(tsCotacao);
    TfrmPadraoBusiness::FormCreate();
}

void TFrmCotacaoCompra::FormShow()
{
    TfrmPadraoBusiness::FormShow();
    RestauraStatus();
    MostraCotacaoRecebida();
    DSStateChange();
}

void TFrmCotacaoCompra::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    RestauraStatus();
    MostraCotacaoRecebida();
}

void TFrmCotacaoCompra::RestauraStatus()
{
    if (m_statusRestaurado)
        return;
    m_statusRestaurado = true;
    LookUpForm->ColumnsCaptions = {QStringLiteral("Status;") + TCotacaoFacade::LegendaStatus()};
    int i = 0;
    for (const auto& entrada : frmcotacaocompra::kStatus) {
        const QVariant valor = m_ambiente ? m_ambiente->ReadValue(QString::fromLatin1(entrada.Chave)) : QVariant();
        if (!valor.isNull())
            cbStatus[i]->setChecked(valor.toBool());
        ++i;
    }
    cbStatusClick();
}

void TFrmCotacaoCompra::KxPagDadosShow()
{
    if (m_recebida)
        TFormPadraoSql::KxPagDadosShow();
    else
        TfrmPadraoBusiness::KxPagDadosShow();
    DSStateChange();
}

void TFrmCotacaoCompra::closeEvent(QCloseEvent* event)
{
    if (Editando() && Pergunta(QStringLiteral("Cancelar as alterações efetuadas?")) == IDNO) {
        event->ignore();
        return;
    }
    KxProtege([&] {
        if (Editando())
            m_cotacao->Cancel();
        if (m_ambiente) {
            int i = 0;
            for (const auto& entrada : frmcotacaocompra::kStatus)
                m_ambiente->SetValue(QString::fromLatin1(entrada.Chave), QStringLiteral("Boolean"),
                                     cbStatus[i++]->isChecked());
            m_ambiente->Save();
        }
    });
    TfrmPadraoBusiness::closeEvent(event);
}

QList<int> TFrmCotacaoCompra::StatusMarcados() const
{
    QList<int> status;
    for (QCheckBox* caixa : cbStatus)
        if (caixa->isChecked())
            status << caixa->property("Status").toInt();
    return status;
}

void TFrmCotacaoCompra::cbStatusClick()
{
    AtualizaSQLPesquisa();
    if (LookUpForm->Form())
        LookUpForm->RefreshSearch();
}

void TFrmCotacaoCompra::AtualizaSQLPesquisa()
{
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const TSqlComando comando = TCotacaoFacade::SQLPesquisa(empresa, StatusMarcados());
    LookUpForm->SetSQL({comando.Sql});
    TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(QStringLiteral("EMPRESA"));
    parametro.DataType = ftInteger;
    parametro.Value = empresa;
}

void TFrmCotacaoCompra::MostraCotacaoRecebida()
{
    auto* recebida = Acao() ? qobject_cast<TCotacao*>(Acao()->data().value<QObject*>()) : nullptr;
    if (!recebida)
        return;
    Acao()->setData(QVariant());
    m_recebida = true;
    LookUpForm->ValorSelecionado.clear();
    const QString direitos =
        recebida->property("Parametro").toInt() == 1 ? QStringLiteral("00000") : QStringLiteral("00110");
    SetDireitos(direitos);
    ToolNavigator1->SetDireitos(direitos);
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetCaption(QStringLiteral("Consulta de Pedido..."));
    // The screen works on the quotation it was given; the caller keeps it.
    m_cotacao = recebida;
    SetBusiness(m_cotacao);
    fraItem->SetCotacao(m_cotacao);
    PKAtual = m_cotacao->PKValue();
    SetPaginaAtiva(1);
    DSStateChange();
}

int TFrmCotacaoCompra::StatusAtual() const
{
    return m_cotacao && m_cotacao->Active() && !m_cotacao->IsEmpty()
               ? m_cotacao->GetFieldAsInteger(TCotacao::fk_CotacaoStatus)
               : 0;
}

bool TFrmCotacaoCompra::Editando() const
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

void TFrmCotacaoCompra::DSStateChange()
{
    const bool editando = Editando();
    const int status = StatusAtual();
    const bool somenteLeitura = m_recebida && m_cotacao->property("Parametro").toInt() == 1;
    const bool aberta = !editando && (status == TCotacao::StatusAberta || status == TCotacao::StatusAtendidaParcial) &&
                        !somenteLeitura;
    gbCotacao->setEnabled(editando);
    actCancelarCotacao->setEnabled(aberta);
    actConsultaPedido->setEnabled(!editando && status != 0);
    actGerarPedido->setEnabled(aberta);
    actFinalizaCotacao->setEnabled(aberta);
    if (DS->State() == dsInsert) {
        pcDados->setCurrentWidget(tsCotacao);
        if (FK_COMPRADOR->isVisible() && FK_COMPRADOR->isEnabled())
            FK_COMPRADOR->setFocus();
    }
    if (fraItem)
        fraItem->AtualizaEstado();
}

void TFrmCotacaoCompra::actCancelarCotacaoExecute()
{
    if (StatusAtual() == 0)
        return;
    if (Pergunta(QString::fromUtf8("Confirma Cancelamento da Cotação ?")) == IDYES)
        TCotacaoFacade::CancelarCotacao(*m_cotacao);
    DSStateChange();
}

void TFrmCotacaoCompra::actConsultaPedidoExecute()
{
    if (StatusAtual() == 0)
        return;
    TfrmCotacaoConsPed::Executa(m_cotacao->PKValue().toLongLong());
}

void TFrmCotacaoCompra::actGerarPedidoExecute()
{
    if (StatusAtual() == 0)
        return;
    TCotacaoTomada* tomadas = m_cotacao->Itens()->Tomada();
    int vencedor = 0;
    if (tomadas->Active() && !tomadas->IsEmpty()) {
        tomadas->PushBookmark();
        try {
            for (tomadas->First(); !tomadas->Eof() && vencedor == 0; tomadas->Next())
                if (tomadas->GetFieldAsString(TCotacaoTomada::Vencedor).trimmed() == QLatin1String("1"))
                    vencedor = tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor);
        } catch (...) {
            tomadas->PopBookmark();
            throw;
        }
        tomadas->PopBookmark();
    }
    if (vencedor == 0)
        throw EKxError(MsgSemVencedor);

    bool comTermos = false;
    TCotacaoFornecedor* termos = m_cotacao->CotacaoFornecedor();
    if (termos->Active() && !termos->IsEmpty()) {
        termos->PushBookmark();
        for (termos->First(); !termos->Eof() && !comTermos; termos->Next())
            comTermos = termos->GetFieldAsInteger(TCotacaoFornecedor::fk_CliFor) != 0;
        termos->PopBookmark();
    }
    if (!comTermos) {
        Mensagem(MsgSemCondicao);
        return;
    }
    const TScreenRegistry::TEntry* entrada =
        TScreenRegistry::Find(QString::fromLatin1(frmcotacaocompra::kAssistentePedido));
    if (!entrada)
        return;
    // The wizard is opened here without its menu action: its right still holds.
    if (CheckAcess()->Ativo() && !CheckAcess()->TemAcesso(QStringLiteral("actAtendimentoCotacao")))
        throw EKxError(QString::fromUtf8("-Usuário sem acesso ao Atendimento de Cotação."));
    std::unique_ptr<QWidget> assistente(entrada->Create(nullptr));
    auto* dialogo = qobject_cast<TGRFrmPadrao*>(assistente.get());
    if (!dialogo)
        return;
    // Read by the wizard when it is created: it starts on this quotation and
    // its winner.
    dialogo->setProperty("Empresa", RunTimeSession()->GetERPInfo()->IdEmpresa);
    dialogo->setProperty("Fornecedor", vencedor);
    dialogo->setProperty("CotacaoEspecifica", m_cotacao->PKValue());
    dialogo->CreateForm();
    KxExecModal(dialogo);
    // The order put quantities in transit: show them.
    const QVariant chave = m_cotacao->PKValue();
    if (DS->State() == dsBrowse)
        m_cotacao->LoadByPk(chave);
    DSStateChange();
}

void TFrmCotacaoCompra::ActCotacaoEnviarImprimirExecute()
{
    if (StatusAtual() == 0)
        return;
    // The company chooses the layout its quotations go out in.
    if (telasdocumento::Preferencia(TPrefComercial::LayoutImpressaoCotacao) == QLatin1String("1"))
        TFrmInformacoesFornecedorCotacaoModelo2::Executa(*m_cotacao->CotacaoFornecedor(), *m_cotacao, 0);
    else
        TFrmInformacoesFornecedorCotacao::Executa(*m_cotacao->CotacaoFornecedor(), *m_cotacao, 0);
}

void TFrmCotacaoCompra::ActComparativoFornecedorExecute()
{
    if (StatusAtual() == 0)
        return;
    TFrmComparativoFornecedor::Executa(TCotacaoEnvio::ComparativoFornecedores(*m_cotacao));
}

void TFrmCotacaoCompra::actFinalizaCotacaoExecute()
{
    if (StatusAtual() == 0)
        return;
    if (Pergunta(QString::fromUtf8("Confirma a Finalização da Cotação?")) == IDYES)
        TCotacaoHandle::FinalizaCotacao(*m_cotacao);
    DSStateChange();
}
