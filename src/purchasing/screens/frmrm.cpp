/*
 * Builds and runs the materials requisition screen (TFrmRm), two modal read-only lists opened from
 * it, and the screen for requisition purposes. TFrmRm filters its search by the "Somente status"
 * boxes, whose choices are kept in a TEnvironmentPesist between sessions. It can also show a
 * requisition handed over by another screen through the action's data. Its Operations tab holds
 * actions that are enabled from the current record's status code and that mostly delegate to
 * TRmFacade or TRMHandle. Each handler runs inside KxProtege, and each data source callback is
 * cleared in the destructor because the lambdas capture the form.
 */
#include "frmrm.h"

#include "frarmitem.h"
#include "frmatendimentorm.h"
#include "frmimportacaormexcelnnf.h"

#include "rm.h"
#include "rmdao.h"
#include "rmfinalidade.h"
#include "rmhandle.h"
#include "rmitem.h"
#include "sc.h"
#include "scfacade.h"

#include "checkacess.h"
#include "config.h"
#include "dm.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "msgstack.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace frmrm {

// One "Somente status" box: the caption shown and the name under which its checked state is stored
// in the environment.
struct TEntradaStatus {
    const char* Legenda;
    const char* Chave;
};

// The entries of "Somente status" (codes 1 to 7) and their settings.
constexpr TEntradaStatus kStatus[] = {
    {"Em Aberto", "StatusEmAberto"},         {"Liberada", "StatusLiberada"},
    {"Atend.Parcial", "StatusAtendidaParcial"}, {"Atend.Total", "StatusAtendidaTotal"},
    {"Liquidada", "StatusLiquidada"},        {"Ag.Liberação", "StatusAguardandoLiberacao"},
    {"Cancelada", "StatusCancelada"},
};

// Creates a data-bound control of type T on the parent. It sets the object name, the caption, the
// data source and the column, in that order.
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

// Builds a data-bound look-up on the table's key column that both searches and shows the same
// column. The extra condition is only applied when it is not empty, so callers may omit it.
TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna,
                     const QString& tabela, const QString& chave, const QString& mostra, const QString& condicao = {})
{
    auto* c = Campo<TKxLocateCode>(pai, ds, nome, rotulo, coluna);
    c->LocateTable = tabela;
    c->SetLocateKeyField(chave);
    c->SetLocateSearchFields(mostra);
    c->SetLocateDisplayField(mostra);
    if (!condicao.isEmpty())
        c->SetLocateWhere(condicao);
    return c;
}

// Data-bound check box that stores "1" when checked and "0" when unchecked in the column.
TKxDbCheckBox* Marca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna)
{
    auto* c = new TKxDbCheckBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setText(rotulo);
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

// Access is granted when there is no access checker or it is inactive. Only an active checker can
// refuse the nickname.
bool TemAcesso(const QString& apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return !acesso || !acesso->Ativo() || acesso->TemAcesso(apelido);
}

// Reads a general setting as trimmed text, so a value of " 1 " still compares equal to "1".
QString Config(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

// True only when the setting "RMReservaIsolada" is exactly "1" after trimming. It gates both
// reservation actions.
bool ReservaIsolada()
{
    return Config("RMReservaIsolada") == QLatin1String("1");
}

// Read-only grid over the given columns. ColumnsChanged is called after the column list is
// assigned so the grid rebuilds its columns. The grid reuses the page's vertical layout when it
// has one, otherwise it gives the page a new one, and it takes all the stretch.
TKxDbGrid* Grade(QWidget* pagina, TKxDataSource* ds, const QVector<TKxDbGridColumn>& colunas)
{
    auto* grade = new TKxDbGrid(pagina);
    grade->SetDataSource(ds);
    grade->Columns() = colunas;
    grade->ColumnsChanged();
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = qobject_cast<QVBoxLayout*>(pagina->layout());
    if (!layout)
        layout = new QVBoxLayout(pagina);
    layout->addWidget(grade, 1);
    return grade;
}

} // namespace frmrm

// Builds every widget in code. The item frame is created later, in FormCreate, once the business
// object is attached.
TFrmRm::TFrmRm(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_rm(new TRm(this))
{
    using namespace frmrm;
    setObjectName(QStringLiteral("FrmRm"));
    setWindowTitle(QStringLiteral("Requisição de Materiais"));

    auto* grupoStatus = new QGroupBox(QStringLiteral(" Somente status "), KxPagPesquisa);
    grupoStatus->setObjectName(QStringLiteral("gbStatus"));
    auto* grade = new QGridLayout(grupoStatus);
    int codigo = 0;
    // codigo is incremented before use, so the boxes carry status codes 1 to 7 in the "Status"
    // property and sit in grid columns 0 to 6. StatusMarcados reads that property back, and
    // cbStatus keeps the order of kStatus, which LoadEnvaiomentPersist and SaveEnvaiomentPersist
    // rely on.
    for (const TEntradaStatus& entrada : kStatus) {
        auto* caixa = new QCheckBox(QString::fromUtf8(entrada.Legenda), grupoStatus);
        ++codigo;
        caixa->setObjectName(QStringLiteral("cbStatus%1").arg(codigo));
        caixa->setProperty("Status", codigo);
        grade->addWidget(caixa, 0, codigo - 1);
        connect(caixa, &QCheckBox::clicked, this, [this] { KxProtege([this] { cbStatusClick(); }); });
        cbStatus << caixa;
    }
    auto* pesquisa = qobject_cast<QBoxLayout*>(KxPagPesquisa->layout());
    if (!pesquisa)
        pesquisa = new QVBoxLayout(KxPagPesquisa);
    pesquisa->addWidget(grupoStatus);
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->AutoExec = true;
    // The search SQL is rebuilt before each execution of the look-up, and once here so it exists
    // before the first search.
    LookUpForm->BeforeExecute = [this](TLookUpForm*) { AtualizaSQLPesquisa(); };
    AtualizaSQLPesquisa();

    auto* pagina = new QVBoxLayout(KxPagDados);
    pagina->setContentsMargins(2, 2, 2, 2);
    pcDados = new QTabWidget(KxPagDados);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    pagina->addWidget(pcDados);

    tsRm = new QWidget;
    tsRm->setObjectName(QStringLiteral("tsRm"));
    auto* layoutRm = new QVBoxLayout(tsRm);
    gbRm = new QGroupBox(tsRm);
    gbRm->setObjectName(QStringLiteral("gbRm"));
    auto* campos = new QGridLayout(gbRm);
    PK_RM = Campo<TKxDBEdit>(gbRm, DS, "PK_RM", QStringLiteral("Código"), QStringLiteral("PK_RM"));
    PK_RM->SetReadOnly(true);
    FK_CENTROCUSTO = Busca(gbRm, DS, "FK_CENTROCUSTO", QStringLiteral("Centro de Custo"),
                           QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("CONCENTROCUSTO"),
                           QStringLiteral("PK_CENTROCUSTO"), QStringLiteral("DESCRICAO"), QStringLiteral("ativo = '1'"));
    // Replaces the static "ativo = '1'" condition before each search. The company is the current
    // record's when one is loaded, otherwise the session's. For example, company 5 with
    // headquarters 1 gives " fk_empresas in (5,1) AND ativo = '1'".
    FK_CENTROCUSTO->BeforeSearch = [this](QObject*) {
        const qint64 empresa = m_rm->Active() && !m_rm->IsEmpty() ? m_rm->GetFieldAsLargeInt(TRm::fk_empresa)
                                                                   : RunTimeSession()->GetERPInfo()->IdEmpresa;
        const qint64 matriz =
            RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsLargeInt(TEmpresa::fk_matriz);
        FK_CENTROCUSTO->SetLocateWhere(
            QStringLiteral(" fk_empresas in (%1,%2) AND ativo = '1'").arg(empresa).arg(matriz));
    };
    DATA = Campo<TKxDBEdit>(gbRm, DS, "DATA", QStringLiteral("Data"), QStringLiteral("DATA"));
    SOLICITANTE = Campo<TKxDBEdit>(gbRm, DS, "SOLICITANTE", QStringLiteral("Solicitante"), QStringLiteral("SOLICITANTE"));
    FK_RMSTATUS = Busca(gbRm, DS, "FK_RMSTATUS", QStringLiteral("Status"), QStringLiteral("FK_RMSTATUS"),
                        QStringLiteral("RMSTATUS"), QStringLiteral("PK_RMSTATUS"), QStringLiteral("DESCRICAO"));
    FK_RMSTATUS->SetReadOnly(true);
    DATAAPROVACAO =
        Campo<TKxDBEdit>(gbRm, DS, "DATAAPROVACAO", QStringLiteral("Data de Aprovação"), QStringLiteral("DATAAPROVACAO"));
    DATAAPROVACAO->SetReadOnly(true);
    FK_RMFINALIDADE = Busca(gbRm, DS, "FK_RMFINALIDADE", QStringLiteral("Finalidade"), QStringLiteral("FK_RMFINALIDADE"),
                            QStringLiteral("rmfinalidade"), QStringLiteral("PK_RMFINALIDADE"),
                            QStringLiteral("DESCRICAO"));
    EMPROCESSOCOMPRA =
        Marca(gbRm, DS, "EMPROCESSOCOMPRA", QStringLiteral("Em processo de Compras"), QStringLiteral("EMPROCESSOCOMPRA"));
    EMPROCESSOCOMPRA->setEnabled(false);
    EMPROCESSOPRODUCAO = Marca(gbRm, DS, "EMPROCESSOPRODUCAO", QStringLiteral("Em processo de Produção"),
                               QStringLiteral("EMPROCESSOPRODUCAO"));
    EMPROCESSOPRODUCAO->setEnabled(false);
    // The service order a requisition was generated from.
    FK_OS = Campo<TKxDBEdit>(gbRm, DS, "FK_OS", QStringLiteral("O.S."), QStringLiteral("FK_OS"));
    OBSERVACAO = Campo<TKxDBMemo>(gbRm, DS, "OBSERVACAO", QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"));
    FK_OF = Busca(gbRm, DS, "FK_OF", QStringLiteral("O.P."), QStringLiteral("FK_OF"), QStringLiteral("PCPOP"),
                  QStringLiteral("PK_OP"), QStringLiteral("NUMEROPEDIDO"));
    FK_ROMANEIO = Busca(gbRm, DS, "FK_ROMANEIO", QStringLiteral("Ordem Coleta"), QStringLiteral("FK_ROMANEIO"),
                        QStringLiteral("ROMANEIO"), QStringLiteral("PK_ROMANEIO"), QStringLiteral("PK_ROMANEIO"),
                        QStringLiteral("coleta='1'"));
    FK_PEDIDONOTA = Campo<TKxDBEdit>(gbRm, DS, "FK_PEDIDONOTA", QStringLiteral("Pedido Venda"),
                                     QStringLiteral("FK_PEDIDONOTA"));
    FK_PEDIDONOTA->SetReadOnly(true);
    campos->addWidget(PK_RM, 0, 0);
    campos->addWidget(DATA, 0, 1);
    campos->addWidget(SOLICITANTE, 0, 2, 1, 2);
    campos->addWidget(FK_CENTROCUSTO, 1, 0, 1, 2);
    campos->addWidget(FK_RMSTATUS, 1, 2);
    campos->addWidget(DATAAPROVACAO, 1, 3);
    campos->addWidget(FK_RMFINALIDADE, 2, 0, 1, 2);
    campos->addWidget(EMPROCESSOCOMPRA, 2, 2);
    campos->addWidget(EMPROCESSOPRODUCAO, 2, 3);
    campos->addWidget(FK_OF, 3, 0);
    // FK_OF and FK_ROMANEIO share cell (3,0). FormShow makes exactly one of the two visible.
    campos->addWidget(FK_ROMANEIO, 3, 0);
    campos->addWidget(FK_PEDIDONOTA, 3, 1);
    campos->addWidget(FK_OS, 3, 2);
    campos->addWidget(OBSERVACAO, 4, 0, 1, 4);
    layoutRm->addWidget(gbRm);

    gbTransferencia = new QGroupBox(QStringLiteral("Transferência"), tsRm);
    gbTransferencia->setObjectName(QStringLiteral("gbTransferencia"));
    auto* transferencia = new QGridLayout(gbTransferencia);
    // Both stock-place look-ups are restricted to the session's company, fixed when the form is
    // built.
    const QString locais = QStringLiteral("Fk_Empresas = %1").arg(RunTimeSession()->GetERPInfo()->IdEmpresa);
    FK_LOCALESTOQUEORIGEM = Busca(gbTransferencia, DS, "FK_LOCALESTOQUEORIGEM", QStringLiteral("Origem"),
                                  QStringLiteral("FK_LOCALESTOQUEORIGEM"), QStringLiteral("FATLOCALESTOQUE"),
                                  QStringLiteral("PK_LOCALESTOQUE"), QStringLiteral("DESCRICAO"), locais);
    FK_LOCALESTOQUEDESTINO = Busca(gbTransferencia, DS, "FK_LOCALESTOQUEDESTINO", QStringLiteral("Destino"),
                                   QStringLiteral("FK_LOCALESTOQUEDESTINO"), QStringLiteral("FATLOCALESTOQUE"),
                                   QStringLiteral("PK_LOCALESTOQUE"), QStringLiteral("DESCRICAO"), locais);
    FK_TRANSP = Busca(gbTransferencia, DS, "FK_TRANSP", QStringLiteral("Transportadora"), QStringLiteral("FK_TRANSP"),
                      QStringLiteral("AllCliFor"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"),
                      QStringLiteral("Transportadora = '1'"));
    // Its register is not part of the program: the imported number is kept.
    FK_TIPOVEICULO = Campo<TKxLocateCode>(gbTransferencia, DS, "FK_TIPOVEICULO", QStringLiteral("Tipo Veículo"),
                                          QStringLiteral("FK_TIPOVEICULO"));
    FK_TIPOVEICULO->hide();
    transferencia->addWidget(FK_LOCALESTOQUEORIGEM, 0, 0);
    transferencia->addWidget(FK_LOCALESTOQUEDESTINO, 0, 1);
    transferencia->addWidget(FK_TRANSP, 1, 0, 1, 2);
    layoutRm->addWidget(gbTransferencia);
    layoutRm->addStretch(1);
    pcDados->addTab(tsRm, QStringLiteral("Requisição de Material"));

    tsItem = new QWidget;
    tsItem->setObjectName(QStringLiteral("tsItem"));
    // The layout is left empty here. FormCreate adds the item frame to it.
    new QVBoxLayout(tsItem);
    tsItem->layout()->setContentsMargins(0, 0, 0, 0);
    pcDados->addTab(tsItem, QStringLiteral("Item"));

    tsOperacoes = new QWidget;
    tsOperacoes->setObjectName(QStringLiteral("tsOperacoes"));
    auto* operacoes = new QVBoxLayout(tsOperacoes);
    auto* barra = new QToolBar(tsOperacoes);
    barra->setObjectName(QStringLiteral("tbOperacoes"));
    barra->setOrientation(Qt::Vertical);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    operacoes->addWidget(barra);
    operacoes->addStretch(1);
    pcDados->addTab(tsOperacoes, QStringLiteral("Operações"));

    // Creates a form-owned action that calls the given member inside KxProtege, and adds it to the
    // vertical Operations toolbar.
    const auto acao = [this, barra](const char* nome, const QString& legenda, void (TFrmRm::*metodo)()) {
        auto* a = new QAction(legenda, this);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, [this, metodo] { KxProtege([this, metodo] { (this->*metodo)(); }); });
        barra->addAction(a);
        return a;
    };
    actAtendimento = acao("actAtendimento", QStringLiteral("Atendimento"), &TFrmRm::actAtendimentoExecute);
    actLiberar = acao("actLiberar", QStringLiteral("Liberar"), &TFrmRm::actLiberarExecute);
    actReservar = acao("actReservar", QStringLiteral("Reservar"), &TFrmRm::actReservarExecute);
    actEstornarReserva =
        acao("actEstornarReserva", QStringLiteral("Estornar Reserva"), &TFrmRm::actEstornarReservaExecute);
    actCancelar = acao("actCancelar", QStringLiteral("Cancelar"), &TFrmRm::actCancelarExecute);
    actConsultaSolicitacoes = acao("actConsultaSolicitacoes", QStringLiteral("Consulta Solicitações"),
                                   &TFrmRm::actConsultaSolicitacoesExecute);
    actEstornaLiberacao =
        acao("actEstornaLiberacao", QStringLiteral("Estorna Liberação"), &TFrmRm::actEstornaLiberacaoExecute);
    actFinalizar = acao("actFinalizar", QStringLiteral("Finalizar Rm"), &TFrmRm::actFinalizarExecute);
    actConsultaCI = acao("actConsultaCI", QStringLiteral("Consulta Controle Int. Estq"), &TFrmRm::actConsultaCIExecute);

    actImportarExcel = new QAction(QStringLiteral("Importar Excel"), this);
    actImportarExcel->setObjectName(QStringLiteral("actImportarExcel"));
    connect(actImportarExcel, &QAction::triggered, this,
            [this] { KxProtege([this] { actImportarExcelExecute(); }); });
    ToolNavigator1->addAction(actImportarExcel);

    // Opening the Operations tab re-evaluates which actions are enabled.
    connect(pcDados, &QTabWidget::currentChanged, this, [this] {
        if (pcDados->currentWidget() == tsOperacoes)
            DSStateChange();
    });
    // Both state and data changes re-run DSStateChange, so moving to another record with a
    // different status updates the actions.
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSStateChange(); };
}

// Clears the callbacks that capture this, so the data source cannot call back into a form being
// destroyed.
TFrmRm::~TFrmRm()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmRm::FormCreate()
{
    // Created here rather than in the constructor. Until then, loading and saving the status
    // choices return without doing anything.
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    SetBusiness(m_rm);
    fraItem = new TFraRmItem(tsItem);
    tsItem->layout()->addWidget(fraItem);
    fraItem->SetBusiness(m_rm->Itens(), m_rm->GetInternalDataSet());
    pcDados->setCurrentIndex(0);
    // The header cost center is hidden when the setting "CentroDeCustoPorItemRM" is "1".
    FK_CENTROCUSTO->setVisible(frmrm::Config("CentroDeCustoPorItemRM") != QLatin1String("1"));
    TfrmPadraoBusiness::FormCreate();
}

void TFrmRm::FormShow()
{
    TfrmPadraoBusiness::FormShow();
    // Liberar and Estorna Liberação share one access right, so they are shown or hidden together.
    const bool libera = frmrm::TemAcesso(QStringLiteral("actLiberarRequisicaoMaterial"));
    actLiberar->setVisible(libera);
    actEstornaLiberacao->setVisible(libera);
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
    // The transfer group appears only when the company's commercial preferences are loaded and
    // name a positive automatic-transfer fiscal operation.
    gbTransferencia->setVisible(pref && pref->Active() && !pref->IsEmpty() &&
                                pref->GetFieldAsInteger(TPrefComercial::Fk_OpFisicaTransfAuto) > 0);
    // Order-collection mode needs both the registered action and access to it. It then shows
    // FK_ROMANEIO in place of FK_OF.
    const bool coleta = DM() && DM()->FindAction(QStringLiteral("actOrdemColeta")) &&
                        frmrm::TemAcesso(QStringLiteral("actOrdemColeta"));
    FK_ROMANEIO->setVisible(coleta);
    FK_OF->setVisible(!coleta);
    AbreFiltro();
    DSStateChange();
}

void TFrmRm::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    AbreFiltro();
}

// Runs on every show and activation. A requisition passed in is picked up each time, but the
// stored status choices are loaded at most once per form, and never after a requisition was
// received.
void TFrmRm::AbreFiltro()
{
    AbreConsulta();
    if (m_recebida || m_filtroCarregado)
        return;
    m_filtroCarregado = true;
    LoadEnvaiomentPersist();
    // Rebuilds the search SQL from the boxes just restored.
    cbStatusClick();
}

// For a received requisition, this calls the TFormPadraoSql page handler directly, bypassing the
// TfrmPadraoBusiness one.
void TFrmRm::KxPagDadosShow()
{
    if (m_recebida)
        TFormPadraoSql::KxPagDadosShow();
    else
        TfrmPadraoBusiness::KxPagDadosShow();
    DSStateChange();
}

// Codes of the checked boxes in box order, for example {1, 3} when "Em Aberto" and "Atend.Parcial"
// are checked. The list is empty when none is checked.
QList<int> TFrmRm::StatusMarcados() const
{
    QList<int> status;
    for (QCheckBox* caixa : cbStatus)
        if (caixa->isChecked())
            status << caixa->property("Status").toInt();
    return status;
}

// With codes 1 and 3 checked, m_condicaoStatus becomes " AND (REQ.FK_RMSTATUS = 1 OR
// REQ.FK_RMSTATUS = 3)". With none checked it is empty. An already open search window is refreshed
// at once.
void TFrmRm::cbStatusClick()
{
    QStringList condicoes;
    for (int status : StatusMarcados())
        condicoes << QStringLiteral("REQ.FK_RMSTATUS = %1").arg(status);
    m_condicaoStatus =
        condicoes.isEmpty() ? QString() : QStringLiteral(" AND (") + condicoes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    AtualizaSQLPesquisa();
    if (LookUpForm->Form())
        LookUpForm->RefreshSearch();
}

// The SQL and the "EMPRESA" parameter both come from TRMDAO for the checked codes. The parameter
// is typed as an integer before its value is set, and the column titles start with "Status;".
void TFrmRm::AtualizaSQLPesquisa()
{
    const TSqlComando comando = TRMDAO::SQLRequisicoes(StatusMarcados());
    LookUpForm->SetSQL({comando.Sql});
    LookUpForm->TitulosColunas = QStringLiteral("Status;") + TRmFacade::TextoStatus();
    TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(QStringLiteral("EMPRESA"));
    parametro.DataType = ftInteger;
    parametro.Value = comando.Params.value(QStringLiteral("EMPRESA"));
}

// A setting that was never stored reads as null and leaves its box unchanged.
void TFrmRm::LoadEnvaiomentPersist()
{
    if (!m_ambiente)
        return;
    for (int i = 0; i < cbStatus.size(); ++i) {
        const QVariant valor = m_ambiente->ReadValue(QString::fromLatin1(frmrm::kStatus[i].Chave));
        if (!valor.isNull())
            cbStatus[i]->setChecked(valor.toBool());
    }
}

// Writes every box's state as a Boolean under its kStatus name, then saves once.
void TFrmRm::SaveEnvaiomentPersist()
{
    if (!m_ambiente)
        return;
    for (int i = 0; i < cbStatus.size(); ++i)
        m_ambiente->SetValue(QString::fromLatin1(frmrm::kStatus[i].Chave), QStringLiteral("Boolean"),
                             cbStatus[i]->isChecked());
    m_ambiente->Save();
}

// Another screen may pass a TRm in the action's data. The data is cleared at once so the next
// activation does not pick it up again.
void TFrmRm::AbreConsulta()
{
    auto* recebida = Acao() ? qobject_cast<TRm*>(Acao()->data().value<QObject*>()) : nullptr;
    if (!recebida)
        return;
    Acao()->setData(QVariant());
    m_recebida = true;
    setWindowTitle(QStringLiteral("Consulta de Requisição de Material..."));
    LookUpForm->ValorSelecionado.clear();
    // The "Parametro" property equal to 1 selects the first rights string and also hides the
    // Operations tab. Any other value selects the second.
    m_somenteLeitura = recebida->property("Parametro").toInt() == 1;
    const QString direitos = m_somenteLeitura ? QStringLiteral("00000") : QStringLiteral("00110");
    SetDireitos(direitos);
    ToolNavigator1->SetDireitos(direitos);
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    if (m_somenteLeitura)
        pcDados->setTabVisible(pcDados->indexOf(tsOperacoes), false);
    // From here the form works on the received object instead of its own: the form, the item frame
    // and PKAtual all move to it before the data page is opened.
    m_rm = recebida;
    SetBusiness(m_rm);
    fraItem->SetBusiness(m_rm->Itens(), m_rm->GetInternalDataSet());
    PKAtual = m_rm->PKValue();
    SetPaginaAtiva(1);
    DSStateChange();
}

// Yields 0 when there is no loaded record, a value that enables no action in DSStateChange.
int TFrmRm::StatusAtual() const
{
    return m_rm && m_rm->Active() && !m_rm->IsEmpty() ? m_rm->GetFieldAsInteger(TRm::fk_RmStatus) : 0;
}

// Yields 0 without a loaded record, which the actions check before doing anything.
qint64 TFrmRm::Chave() const
{
    return m_rm && m_rm->Active() && !m_rm->IsEmpty() ? m_rm->GetFieldAsLargeInt(TRm::pk_rm) : 0;
}

bool TFrmRm::Editando() const
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

// The status codes follow kStatus. Liberar is enabled for 1 or 6, Atendimento and Consulta
// Solicitações for 2 or 3, Cancelar for 1, Consulta CI for 3 or 4, Finalizar for 3 outside
// editing, and Estorna Liberação for 2. Nothing is enabled when read-only or with no record.
// Fields can only be edited while the data set is editing or inserting.
void TFrmRm::DSStateChange()
{
    const bool editando = Editando();
    const bool ativo = m_rm && m_rm->Active() && !m_rm->IsEmpty();
    const int s = ativo ? StatusAtual() : 0;
    const bool ok = ativo && !m_somenteLeitura;
    gbRm->setEnabled(editando);
    gbTransferencia->setEnabled(editando);
    actLiberar->setEnabled(ok && (s == 1 || s == 6));
    actAtendimento->setEnabled(ok && (s == 2 || s == 3));
    actConsultaSolicitacoes->setEnabled(ok && (s == 2 || s == 3));
    actCancelar->setEnabled(ok && s == 1);
    actConsultaCI->setEnabled(ok && (s == 3 || s == 4));
    actFinalizar->setEnabled(ok && !editando && s == 3);
    const bool reserva = ok && frmrm::ReservaIsolada() && (s == 2 || s == 3);
    actReservar->setEnabled(reserva);
    actEstornarReserva->setEnabled(reserva);
    actEstornaLiberacao->setEnabled(ok && s == 2);
    // A new record always brings the header tab to the front.
    if (DS->State() == dsInsert)
        pcDados->setCurrentWidget(tsRm);
}

void TFrmRm::actAtendimentoExecute()
{
    if (Chave() == 0)
        return;
    // After the modal service window closes, the requisition is reloaded so a changed status
    // reaches the actions.
    TFrmAtendimentoRM::Executa(Chave(), m_rm->GetFieldAsLargeInt(TRm::fk_of));
    m_rm->LoadByPk(Chave());
    DSStateChange();
}

void TFrmRm::actLiberarExecute()
{
    // DSStateChange runs whether the user confirms or not.
    if (Pergunta(QStringLiteral("Confirma Liberação da Requisição?")) == IDYES)
        TRmFacade::MontaResumoItensRM(*m_rm);
    DSStateChange();
}

void TFrmRm::actCancelarExecute()
{
    if (Pergunta(QStringLiteral("Confirma Cancelamento da Requisição?")) == IDYES)
        TRmFacade::CancelaRM(*m_rm);
    DSStateChange();
}

void TFrmRm::actEstornaLiberacaoExecute()
{
    if (Pergunta(QStringLiteral("Confirma o Estorno da Liberação da Requisição de Material?")) != IDYES)
        return;
    // Columns used from each row: 0 holds the request key and 2 its status text.
    const TSqlComando comando = TScFacade::SQLSolicitacoesDaRM(Chave());
    const QVector<kxsql::TRow> solicitacoes = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    if (!solicitacoes.isEmpty()) {
        // The first request decides.
        const QString status = kxsql::Text(solicitacoes[0][2]).trimmed();
        // Only a status of "ABERTO", or one starting with "AGUARDANDO", lets the reversal proceed.
        // Any other status stops it with a message.
        if (status != QLatin1String("ABERTO") && status.left(10) != QLatin1String("AGUARDANDO")) {
            Mensagem(QStringLiteral("Existem Solicitações que impedem o Estorno!"));
            return;
        }
        if (Pergunta(QStringLiteral("A Solicitação em Aberto será cancelada, confirma?")) != IDYES)
            return;
        // The request is cancelled only if its key loads. Without it, the reversal still runs.
        TSC sc;
        if (sc.LoadByPk(kxsql::Key(solicitacoes[0][0]))) {
            try {
                TScFacade::Cancelar(sc);
            } catch (...) {
                // Told, and the reversal goes on.
                KxShowError(std::current_exception());
            }
        }
    }
    // Reached when there are no requests, or once the open request is handled.
    TRmFacade::EstornaLiberacao(*m_rm);
    DSStateChange();
}

void TFrmRm::actFinalizarExecute()
{
    if (Pergunta(QStringLiteral("Confirma a Finalização da Requisição de Material?")) == IDYES)
        TRmFacade::FinalizaRM(*m_rm);
    DSStateChange();
}

void TFrmRm::actReservarExecute()
{
    // Also refuses when isolated reservation is off, even though the action is then disabled. The
    // origin stock place goes to the reservation window.
    if (!frmrm::ReservaIsolada() || Chave() == 0)
        return;
    TfrmRMAtendimentoReserva::Executa(Chave(),
                                      m_rm->FieldByName(QStringLiteral("FK_LOCALESTOQUEORIGEM"))->AsInteger());
}

void TFrmRm::actEstornarReservaExecute()
{
    if (Chave() == 0 || Pergunta(QStringLiteral("Deseja realmente estornar todas as reservas dessa RM?")) != IDYES)
        return;
    // Every reservation of the requisition goes, or none.
    TKxTransacao transacao;
    // An exception here skips Commit, leaving the transaction uncommitted when it goes out of
    // scope.
    TRMHandle::EstornaReservas(*m_rm);
    transacao.Commit();
}

void TFrmRm::actConsultaSolicitacoesExecute()
{
    if (Chave() > 0)
        TFrmRMConsultaSCNNF::Executa(Chave());
}

void TFrmRm::actConsultaCIExecute()
{
    if (Chave() > 0)
        TFrmRmConsultaCI::Executa(Chave());
}

void TFrmRm::actImportarExcelExecute()
{
    TFrmImportacaoRmExcelNNF::Executa();
}

void TFrmRm::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // True only while an insert is being saved. It is reset after the operation either way.
    m_inserindo = operation == kxNavGravar && DS->State() == dsInsert;
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TFrmRm::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    m_inserindo = false;
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    // Announces the requisition after any save without a transaction error, edits included, as
    // long as a key exists.
    if (operation == kxNavGravar && !erroTrans && Chave() > 0)
        TRMHandle::AvisaNovaRM(Chave());
}

void TFrmRm::closeEvent(QCloseEvent* event)
{
    // Answering No to discarding pending edits keeps the form open.
    if (Editando() && Pergunta(QStringLiteral("Cancelar as alterações efetuadas?")) == IDNO) {
        event->ignore();
        return;
    }
    // Pending edits are cancelled before the status choices are saved. Both run inside KxProtege
    // before the base close handling.
    KxProtege([this] {
        if (Editando())
            m_rm->Cancel();
        SaveEnvaiomentPersist();
    });
    TfrmPadraoBusiness::closeEvent(event);
}

// --- consultations

TFrmRMConsultaSCNNF::TFrmRMConsultaSCNNF(qint64 rm, QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_rm(rm)
{
    // Modal list of the purchase requests generated from one requisition. It has no finish button
    // and only the first page.
    setObjectName(QStringLiteral("FrmRMConsultaSCNNF"));
    setWindowTitle(QStringLiteral("Pesquisa Solicitações Geradas"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Solicitações Geradas"));
    Label2->hide();
    btnCancFinish->setVisible(false);
    m_ds = new TKxDataSource(this);
    dbgSolicitacoes = frmrm::Grade(tsBegin, m_ds,
                                   {TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_SC"), QStringLiteral("Código"), 70),
                                    TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATA"), QStringLiteral("Data "), 90),
                                    TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"),
                                                                    QStringLiteral("Descrição"), 200)});
    dbgSolicitacoes->setObjectName(QStringLiteral("dbgSolicitacoes"));
}

TFrmRMConsultaSCNNF::~TFrmRMConsultaSCNNF()
{
    // Detaches the grid's source from the query before the query is destroyed along with the form.
    m_ds->SetDataSet(nullptr);
}

void TFrmRMConsultaSCNNF::Executa(qint64 rm)
{
    // The form lives on the stack for the modal run only, and CreateForm is called before showing
    // it.
    TFrmRMConsultaSCNNF form(rm, KxMainWindow());
    form.CreateForm();
    KxExecModal(&form);
}

void TFrmRMConsultaSCNNF::FormActivate()
{
    TGRFrmPadraoWizard::FormActivate();
    // The list is reloaded each time the window is activated.
    KxProtege([this] { Abre(); });
}

void TFrmRMConsultaSCNNF::Abre()
{
    // The source is detached before m_dados is replaced, so it never refers to the freed query,
    // and the grid is rebound once the new one is attached.
    m_ds->SetDataSet(nullptr);
    m_dados = TScFacade::SQLSolicitacoesDaRM(m_rm).CriaQuery();
    m_dados->Open();
    m_ds->SetDataSet(m_dados.get());
    dbgSolicitacoes->Rebind();
}

TFrmRmConsultaCI::TFrmRmConsultaCI(qint64 rm, QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_rm(rm)
{
    // Modal list of the internal stock controls generated by one requisition. A double click opens
    // the chosen control.
    setObjectName(QStringLiteral("FrmRmConsultaCI"));
    setWindowTitle(QStringLiteral("Controle(s) Interno(s) gerados pela RM."));
    Label2->hide();
    btnCancFinish->setVisible(false);
    m_ds = new TKxDataSource(this);
    // Member pointer to the static column factory, used only to shorten the column list.
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgControles = frmrm::Grade(tsBegin, m_ds,
                                {coluna(QStringLiteral("PK_CONTROLEINTERNOEST"), QStringLiteral("Código"), 70),
                                 coluna(QStringLiteral("DATA"), QStringLiteral("Data "), 90),
                                 coluna(QStringLiteral("SOLICITANTE"), QStringLiteral("Solicitante"), 150),
                                 coluna(QStringLiteral("OBS"), QStringLiteral("Observação"), 300)});
    dbgControles->setObjectName(QStringLiteral("dbgControles"));
    dbgControles->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { dbgControlesDblClick(); }); };
}

TFrmRmConsultaCI::~TFrmRmConsultaCI()
{
    // Clears the double-click callback that captures this, then detaches the query.
    dbgControles->OnDblClick = nullptr;
    m_ds->SetDataSet(nullptr);
}

void TFrmRmConsultaCI::Executa(qint64 rm)
{
    TFrmRmConsultaCI form(rm, KxMainWindow());
    form.CreateForm();
    KxExecModal(&form);
}

void TFrmRmConsultaCI::FormActivate()
{
    TGRFrmPadraoWizard::FormActivate();
    KxProtege([this] { Abre(); });
}

void TFrmRmConsultaCI::Abre()
{
    // Same reopening order as the request list: detach, replace, open, reattach, rebind.
    m_ds->SetDataSet(nullptr);
    m_dados = TRMDAO::SQLControlesDaRequisicao(m_rm).CriaQuery();
    m_dados->Open();
    m_ds->SetDataSet(m_dados.get());
    dbgControles->Rebind();
}

void TFrmRmConsultaCI::dbgControlesDblClick()
{
    // Nothing happens without a row, or when the main module lacks the action.
    if (!m_dados || !m_dados->Active() || m_dados->IsEmpty())
        return;
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("ACTCOMESTCONINT")) : nullptr;
    if (!acao)
        return;
    // Queues the target form's name and the chosen control's key on the message stack for the
    // action to pick up.
    DM()->MsgStack()->Push(
        nullptr, QStringLiteral("ManControleInternoEst"),
        {QStringLiteral("CONTROLEINTERNOEST"), m_dados->FieldByName(QStringLiteral("PK_CONTROLEINTERNOEST"))->AsString()});
    // The tooltip and data are reset after the trigger, and also when it throws, before the
    // exception is passed on.
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setToolTip(QString());
        acao->setData(QVariant());
        throw;
    }
    acao->setToolTip(QString());
    acao->setData(QVariant());
}

// --- purposes

TFrmRmFinalidade::TFrmRmFinalidade(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_finalidade(new TRmFinalidade(this))
{
    // Register of requisition purposes, with code, description and the stock-movement date flag.
    setObjectName(QStringLiteral("FrmRmFinalidade"));
    setWindowTitle(QStringLiteral("Finalidades para RM"));
    LookUpForm->SetSQL({TRmFinalidadeFacade::SQLFinalidades()});
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->AutoExec = true;
    auto* pagina = new QVBoxLayout(KxPagDados);
    gbFinalidade = new QGroupBox(KxPagDados);
    gbFinalidade->setObjectName(QStringLiteral("gbFinalidade"));
    auto* campos = new QGridLayout(gbFinalidade);
    PK_RMFINALIDADE = frmrm::Campo<TKxDBEdit>(gbFinalidade, DS, "PK_RMFINALIDADE", QStringLiteral("Código"),
                                              QStringLiteral("PK_RMFINALIDADE"));
    PK_RMFINALIDADE->SetReadOnly(true);
    DESCRICAO = frmrm::Campo<TKxDBEdit>(gbFinalidade, DS, "DESCRICAO", QStringLiteral("Descrição"),
                                        QStringLiteral("DESCRICAO"));
    // Upper-cases the description as the user types and keeps the cursor where it was. setText
    // does not emit textEdited, so this does not recurse.
    connect(DESCRICAO, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (texto != texto.toUpper()) {
            const int posicao = DESCRICAO->cursorPosition();
            DESCRICAO->setText(texto.toUpper());
            DESCRICAO->setCursorPosition(posicao);
        }
    });
    ATENDRMNADATARM = frmrm::Marca(gbFinalidade, DS, "ATENDRMNADATARM",
                                   QStringLiteral("Efetuar Mov. de Estoque na data de entrega do item"),
                                   QStringLiteral("ATENDRMNADATARM"));
    campos->addWidget(PK_RMFINALIDADE, 0, 0);
    campos->addWidget(DESCRICAO, 0, 1);
    campos->addWidget(ATENDRMNADATARM, 1, 0, 1, 2);
    pagina->addWidget(gbFinalidade);
    pagina->addStretch(1);
    // The destructor clears this callback because it captures the form.
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
}

TFrmRmFinalidade::~TFrmRmFinalidade()
{
    DS->OnStateChange = nullptr;
}

void TFrmRmFinalidade::FormCreate()
{
    // The business object is attached before the base FormCreate runs.
    SetBusiness(m_finalidade);
    TfrmPadraoBusiness::FormCreate();
}

void TFrmRmFinalidade::DSStateChange()
{
    // The fields are enabled only while editing or inserting, and the description takes focus if
    // it is shown.
    const bool editando = DS->State() == dsEdit || DS->State() == dsInsert;
    gbFinalidade->setEnabled(editando);
    if (editando && DESCRICAO->isVisible())
        DESCRICAO->setFocus();
}
