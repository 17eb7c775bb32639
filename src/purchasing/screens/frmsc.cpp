#include "frmsc.h"

#include "frascitem.h"
#include "frascitemcusto.h"
#include "frascitemprogentrega.h"
#include "frmgerarsc.h"
#include "frmscconsultapedcotac.h"

#include "sc.h"
#include "scfacade.h"
#include "schandle.h"
#include "scitem.h"

#include "checkacess.h"
#include "erpinfo.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "ocorrenciamanager.h"
#include "runtimesession.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace frmsc {

// The entries of "Somente status" and the statuses they select, in the list's order.
struct TEntradaStatus {
    const char* Legenda;
    int Status;
};

constexpr TEntradaStatus kStatus[] = {{"Em Aberto", 1},        {"Aguardando lib.", 6}, {"Liberada", 2},
                                      {"Atendida Parcial", 3}, {"Atendida Total", 4},  {"Liquidada", 5}};

// Occurrence raised when a new request is saved.
constexpr qint64 kOcorrenciaNovaSc = 85;

template <class T>
T* Campo(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna)
{
    auto* c = new T(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

bool TemAcesso(const QString& apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return !acesso || !acesso->Ativo() || acesso->TemAcesso(apelido);
}

} // namespace frmsc

TFrmSc::TFrmSc(QWidget* parent) : TfrmPadraoBusiness(parent), m_sc(new TSC(this))
{
    using namespace frmsc;
    setObjectName(QStringLiteral("FrmSc"));
    setWindowTitle(QString::fromUtf8("Solicitação Compra"));

    // Search page: the statuses under the embedded search.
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

    // Data page.
    auto* pagina = new QVBoxLayout(KxPagDados);
    pagina->setContentsMargins(2, 2, 2, 2);
    pcDados = new QTabWidget(KxPagDados);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    pagina->addWidget(pcDados);

    tsSC = new QWidget;
    tsSC->setObjectName(QStringLiteral("tsSC"));
    auto* layoutSc = new QVBoxLayout(tsSC);
    gbSC = new QGroupBox(tsSC);
    gbSC->setObjectName(QStringLiteral("gbSC"));
    auto* campos = new QGridLayout(gbSC);
    data = Campo<TKxDBEdit>(gbSC, DS, "data", QStringLiteral("Data"), QStringLiteral("DATA"));
    data->ApplyEditMask(QStringLiteral("!99/99/00;1;_"));
    data->SetReadOnly(true);
    fk_cooperador = Campo<TKxLocateCode>(gbSC, DS, "fk_cooperador", QStringLiteral("Cooperador"),
                                         QStringLiteral("FK_COOPERADOR"));
    fk_cooperador->LocateTable = QStringLiteral("WFCOOPERADOR");
    fk_cooperador->SetLocateKeyField(QStringLiteral("PK_COOPERADOR"));
    fk_cooperador->SetLocateSearchFields(QStringLiteral("NOME"));
    fk_cooperador->SetLocateDisplayField(QStringLiteral("NOME"));
    pk_sc = Campo<TKxDBEdit>(gbSC, DS, "pk_sc", QString::fromUtf8("Código"), QStringLiteral("PK_SC"));
    pk_sc->SetReadOnly(true);
    FK_SCSTATUS = Campo<TKxLocateCode>(gbSC, DS, "FK_SCSTATUS", QStringLiteral("Status"), QStringLiteral("FK_SCSTATUS"));
    FK_SCSTATUS->LocateTable = QStringLiteral("SCSTATUS");
    FK_SCSTATUS->SetLocateKeyField(QStringLiteral("PK_SCSTATUS"));
    FK_SCSTATUS->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_SCSTATUS->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_SCSTATUS->SetReadOnly(true);
    observacao = Campo<TKxDBMemo>(gbSC, DS, "observacao", QString::fromUtf8("Observação"), QStringLiteral("OBSERVACAO"));
    campos->addWidget(data, 0, 0);
    campos->addWidget(fk_cooperador, 0, 1, 1, 2);
    campos->addWidget(pk_sc, 1, 0);
    campos->addWidget(FK_SCSTATUS, 1, 1, 1, 2);
    campos->addWidget(observacao, 2, 0, 1, 3);
    campos->setRowStretch(2, 1);
    layoutSc->addWidget(gbSC);
    pcDados->addTab(tsSC, QStringLiteral("SC"));

    tsItem = new QWidget;
    tsItem->setObjectName(QStringLiteral("tsItem"));
    new QVBoxLayout(tsItem);
    tsItem->layout()->setContentsMargins(0, 0, 0, 0);
    pcDados->addTab(tsItem, QStringLiteral("Item"));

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

    const auto acao = [this](const char* nome, const QString& legenda, void (TFrmSc::*metodo)()) {
        auto* a = new QAction(legenda, this);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, [this, metodo] {
            KxProtege([&] {
                (this->*metodo)();
            });
        });
        return a;
    };
    actLiberaSc = acao("actLiberaSc", QStringLiteral("Libera"), &TFrmSc::actLiberaScExecute);
    actCancelarSC = acao("actCancelarSC", QStringLiteral("Cancelar"), &TFrmSc::actCancelarSCExecute);
    actEstornaLiberacao = acao("actEstornaLiberacao", QString::fromUtf8("Estorna Liberação"),
                               &TFrmSc::actEstornaLiberacaoExecute);
    ActCosultaPedCotac = acao("ActCosultaPedCotac", QString::fromUtf8("Consulta Pedido/Cotação"),
                              &TFrmSc::ActCosultaPedCotacExecute);
    actFinalizarSc = acao("actFinalizarSc", QStringLiteral("Finalizar S.C."), &TFrmSc::actFinalizarScExecute);
    const auto botao = [this](QAction* a, const QString& legenda) {
        QAction* b = tbOperacoes->addAction(legenda);
        b->setObjectName(a->objectName() + QStringLiteral("Botao"));
        connect(b, &QAction::triggered, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] {
            b->setEnabled(a->isEnabled());
            b->setVisible(a->isVisible());
        });
    };
    botao(actLiberaSc, QStringLiteral("Liberar"));
    botao(actCancelarSC, QStringLiteral("Cancelar"));
    botao(actEstornaLiberacao, QString::fromUtf8("Estornar Liberação"));
    botao(ActCosultaPedCotac, QString::fromUtf8("Consultar Pedido/Cotação"));
    botao(actFinalizarSc, QStringLiteral("Finalizar S.C."));

    KxButton2 = acao("KxButton2", QStringLiteral("Necessidades de compra"), &TFrmSc::KxButton2Click);
    ToolNavigator1->addAction(KxButton2);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSStateChange(); };
}

TFrmSc::~TFrmSc()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmSc::FormCreate()
{
    SetBusiness(m_sc);
    CriaFrameItem();
    pcDados->setCurrentWidget(tsSC);
    TfrmPadraoBusiness::FormCreate();
}

void TFrmSc::CriaFrameItem()
{
    fraItem = new TFraScItem(tsItem);
    tsItem->layout()->addWidget(fraItem);
    fraItem->SetBusiness(m_sc->Itens(), m_sc->GetInternalDataSet());
}

void TFrmSc::FormShow()
{
    TfrmPadraoBusiness::FormShow();
    actLiberaSc->setVisible(frmsc::TemAcesso(QStringLiteral("actLiberarSc")));
    actEstornaLiberacao->setVisible(frmsc::TemAcesso(QStringLiteral("actEstornaLiberacaoSc")));
    MostraSolicitacaoRecebida();
    DSStateChange();
}

void TFrmSc::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    MostraSolicitacaoRecebida();
}

void TFrmSc::KxPagDadosShow()
{
    // A request handed over stays as it came: there is no chosen key to load.
    if (m_recebida)
        TFormPadraoSql::KxPagDadosShow();
    else
        TfrmPadraoBusiness::KxPagDadosShow();
    DSStateChange();
}

QList<int> TFrmSc::StatusMarcados() const
{
    QList<int> status;
    for (QCheckBox* caixa : cbStatus)
        if (caixa->isChecked())
            status << caixa->property("Status").toInt();
    return status;
}

void TFrmSc::cbStatusClick()
{
    QString texto = QStringLiteral(" (");
    for (int status : StatusMarcados())
        texto += QStringLiteral(" FK_SCSTATUS = %1 OR ").arg(status);
    m_condicaoStatus = texto == QLatin1String(" (") ? QString() : QStringLiteral(" AND ") + texto.chopped(4) + QLatin1Char(')');
    AtualizaSQLPesquisa();
    if (LookUpForm->Form())
        LookUpForm->RefreshSearch();
}

void TFrmSc::AtualizaSQLPesquisa()
{
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const TSqlComando comando = TScFacade::SQLPesquisa(empresa, StatusMarcados());
    LookUpForm->SetSQL({comando.Sql});
    TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(QStringLiteral("EMPRESA"));
    parametro.DataType = ftInteger;
    parametro.Value = empresa;
}

void TFrmSc::MostraSolicitacaoRecebida()
{
    auto* recebida = Acao() ? qobject_cast<TSC*>(Acao()->data().value<QObject*>()) : nullptr;
    if (!recebida)
        return;
    Acao()->setData(QVariant());
    m_recebida = true;
    LookUpForm->ValorSelecionado.clear();
    QString direitos = QStringLiteral("00110");
    const int marca = recebida->property("Parametro").toInt();
    if (marca == 1)
        direitos = QStringLiteral("00000");
    else if (marca == 2)
        direitos = QStringLiteral("01000");
    SetDireitos(direitos);
    ToolNavigator1->SetDireitos(direitos);
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    // The screen works on the request it was given; the caller keeps it.
    m_sc = recebida;
    LigaDataSources(m_sc);
    PKAtual = m_sc->PKValue();
    SetPaginaAtiva(1);
    if (marca == 1) {
        actLiberaSc->setEnabled(false);
        ActCosultaPedCotac->setEnabled(false);
        actCancelarSC->setEnabled(false);
    }
    DSStateChange();
}

void TFrmSc::LigaDataSources(TSC* sc)
{
    SetBusiness(sc);
    fraItem->SetBusiness(sc->Itens(), sc->GetInternalDataSet());
}

int TFrmSc::StatusAtual() const
{
    return m_sc && m_sc->Active() && !m_sc->IsEmpty() ? m_sc->GetFieldAsInteger(TSC::fk_scstatus) : 0;
}

bool TFrmSc::Editando() const
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

void TFrmSc::DSStateChange()
{
    const bool editando = Editando();
    const bool ativo = m_sc && m_sc->Active() && !m_sc->IsEmpty();
    const int status = StatusAtual();
    const bool somenteLeitura = m_recebida && m_sc->property("Parametro").toInt() == 1;
    gbSC->setEnabled(editando);
    const bool aberta = ativo && (status == TSC::StatusAberta || status == TSC::StatusAguardandoLiberacao || status == 7);
    actLiberaSc->setEnabled(aberta && !somenteLeitura);
    actCancelarSC->setEnabled(aberta && !somenteLeitura);
    actEstornaLiberacao->setEnabled(ativo && status == TSC::StatusLiberada &&
                                    TScHandle::SemItensEmTramite(m_sc->GetFieldAsLargeInt(TSC::pk_sc)));
    ActCosultaPedCotac->setEnabled(ativo && !somenteLeitura);
    actFinalizarSc->setEnabled(ativo && !editando && status == TSC::StatusAtendidaParcial);
    if (editando && fk_cooperador->isVisible() && fk_cooperador->isEnabled())
        fk_cooperador->setFocus();
    if (DS->State() == dsInsert)
        pcDados->setCurrentWidget(tsSC);
    fk_cooperador->SetLocateWhere(editando ? QStringLiteral(" Status <> '1'") : QString());
}

void TFrmSc::actLiberaScExecute()
{
    if (Pergunta(QString::fromUtf8("Confirma Liberação da Solicitação de Compras ?")) == IDYES)
        TScFacade::Liberar(*m_sc);
    DSStateChange();
}

void TFrmSc::actCancelarSCExecute()
{
    if (Pergunta(QString::fromUtf8("Confirma cancelamento da Solicitação de Compras ?")) == IDYES)
        TScFacade::Cancelar(*m_sc);
    DSStateChange();
}

void TFrmSc::actEstornaLiberacaoExecute()
{
    if (Pergunta(QString::fromUtf8("Confirma o Estorno da Liberação da Solicitação de Compra?")) == IDYES)
        TScFacade::EstornarLiberacao(*m_sc);
    DSStateChange();
}

void TFrmSc::actFinalizarScExecute()
{
    if (Pergunta(QString::fromUtf8("Confirma a Finalização da Solicitação de Compra?")) == IDYES)
        TScFacade::Finalizar(*m_sc);
    DSStateChange();
}

void TFrmSc::ActCosultaPedCotacExecute()
{
    if (StatusAtual() == 0)
        return;
    TFrmScConsultaPedCotac::Consulta(m_sc->GetFieldAsLargeInt(TSC::pk_sc));
}

TFrmGerarSC* TFrmSc::UltimaNecessidade() const
{
    return qobject_cast<TFrmGerarSC*>(m_necessidade.data());
}

void TFrmSc::KxButton2Click()
{
    auto* assistente = new TFrmGerarSC;
    assistente->setAttribute(Qt::WA_DeleteOnClose, true);
    assistente->CreateForm();
    m_necessidade = assistente;
    assistente->show();
}

void TFrmSc::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    m_inserindo = operation == kxNavGravar && DS->State() == dsInsert;
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TFrmSc::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    const bool novo = m_inserindo;
    m_inserindo = false;
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (!novo || operation != kxNavGravar || erroTrans)
        return;
    TOcorrenciaManager ocorrencia;
    if (!ocorrencia.CarregaMapa(frmsc::kOcorrenciaNovaSc))
        return;
    const qint64 chave = m_sc->GetFieldAsLargeInt(TSC::pk_sc);
    ocorrencia.Texto = QString::fromUtf8("Nova inclusão de Solicitação de Compra! [") + QString::number(chave) +
                       QLatin1Char(']');
    ocorrencia.IdDoc = chave;
    ocorrencia.TipoDoc = TScHandle::TipoDocSc;
    ocorrencia.Referencia = QString::number(chave);
    ocorrencia.GeraTarefa();
}
