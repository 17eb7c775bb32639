/*
 * Contract register screen: a search page, whose lookup is filtered by client, licence and checked
 * statuses, and a tabbed data page that edits the TContrato business object through the DS data
 * source. FormCreate builds the business object and its item, equipment and follow-up frames;
 * FormShow and FormActivate read the client passed from the client register and run the first
 * search exactly once. The status check boxes are saved and reloaded through an environment store.
 * DS state and data callbacks, together with the page shows and every guarded action, feed
 * AtualizaAcoes, which enables each status operation by contract status, edit state and user
 * right. The operations hand the current contract to the maintenance facade or open the notes,
 * adjustment, charge and commission dialogs.
 */
#include "frmcontrato.h"

#include "contratotelas.h"
#include "fracontratoitem.h"
#include "frmconsultanotasgeradas.h"
#include "frmlicencabuscacontrato.h"
#include "frmquadrohorario.h"

#include "cephandle.h"
#include "config.h"
#include "contrato.h"
#include "contratoequipamento.h"
#include "contratoitem.h"
#include "contratomanutencaofacade.h"
#include "contratomanutencaohandle.h"
#include "environmentpesist.h"
#include "formlauncher.h"
#include "frmcomissaoporitemnotafiscal.h"
#include "frmcomissaopornotafiscal.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manfollowup.h"
#include "kxconnection.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QLocale>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Paired by index with kCaixas: the i-th check entry adds the i-th code here to the search filter.
const QVector<int> TFrmContrato::CodigosStatus = {1, 2, 3, 5, 6, 8};

namespace frmcontrato {

// Captions of the check list and the settings key of each box, in order.
const char* const kCaixas[][2] = {{"Aberto", "StatusAberto"},
                                  {"Aguard Liberação", "StatusAguardandoLiberacao"},
                                  {"Liberado", "StatusLiberado"},
                                  {"Cancelado", "StatusCancelado"},
                                  {"Suspenso", "StatusSuspenso"},
                                  {"Aprov Cobrança", "StatusAprovadoParaCobranca"}};

// Creates a titled group box with a fixed object name, so lookups by name find it.
QGroupBox* Grupo(QWidget* pai, const char* nome, const QString& titulo)
{
    auto* grupo = new QGroupBox(titulo, pai);
    grupo->setObjectName(QString::fromLatin1(nome));
    return grupo;
}

QAction* Acao(QObject* pai, const char* nome, const QString& texto)
{
    auto* acao = new QAction(texto, pai);
    acao->setObjectName(QString::fromLatin1(nome));
    return acao;
}

// True only for a business object that exists, is open and has a current row; a null pointer gives
// false, so callers can pass GetItems() of a missing contract.
bool Aberto(TBusiness* objeto)
{
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

} // namespace frmcontrato

namespace fct = frmcontrato;
using contratotelas::Direito;

// Lists only contracts whose status is one of the two codes in the query and returns the chosen
// key. It returns 0 on cancel, and also when the selected text is not a number, because toLongLong
// then yields 0.
std::function<qint64(QWidget* parent)> TFrmContrato::EscolheVinculado = [](QWidget* parent) -> qint64 {
    TLookUpForm busca(parent);
    busca.SetConnection(GetDefaultConnection());
    busca.Title = QStringLiteral("Contrato vinculado");
    busca.ReturnFromField = QStringLiteral("Codigo");
    busca.SetSQL({QStringLiteral(
        "SELECT C.NUMEROCONTRATO AS \"Numero\", CF.NOME, ST.DESCRICAO, E.NOMEEMPRESA AS \"Empresa\", "
        "C.PK_CONTRATO AS \"Codigo\" FROM CONTRATO C "
        "INNER JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = C.FK_CLIFOR "
        "INNER JOIN CONTRATOSTATUS ST ON ST.PK_CONTRATOSTATUS = C.FK_CONTRATOSTATUS "
        "INNER JOIN VIEWALLEMPRESAS E ON E.PK_EMPRESAS = C.FK_EMPRESA "
        "WHERE C.FK_CONTRATOSTATUS IN (5, 8)")});
    busca.Execute();
    return busca.Cancelado ? 0 : busca.ValorSelecionado.trimmed().toLongLong();
};

TFrmContrato::TFrmContrato(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    using namespace contratotelas;
    setObjectName(QStringLiteral("FrmContrato"));
    SetCaption(QStringLiteral("Contrato"));
    LookUpForm->ReturnFromField = QString::fromUtf8("Código");

    // --- search page: the status list and the licence on the navigator bar
    // "Somente status": one checkable entry per status, on the navigator bar.
    btnStatus = new QToolButton(ToolNavigator1);
    btnStatus->setObjectName(QStringLiteral("btnStatus"));
    btnStatus->setText(QStringLiteral("Somente status"));
    btnStatus->setPopupMode(QToolButton::InstantPopup);
    auto* menuStatus = new QMenu(btnStatus);
    for (const auto& caixa : fct::kCaixas) {
        QAction* acao = menuStatus->addAction(QString::fromUtf8(caixa[0]));
        acao->setCheckable(true);
        chkStatus << acao;
        // Re-runs the search on each check change only once a search has happened and not while
        // CarregaStatus is restoring saved states; otherwise restoring six boxes would run up to
        // six searches before the screen is ready.
        connect(acao, &QAction::toggled, this, [this] {
            if (m_pesquisou && !m_carregandoStatus)
                KxProtege([&] { ExecutaLookUpForm(); });
        });
    }
    btnStatus->setMenu(menuStatus);
    ToolNavigator1->addSeparator();
    ToolNavigator1->addWidget(btnStatus);
    ToolNavigator1->addWidget(new QLabel(QString::fromUtf8("  Licença: "), ToolNavigator1));
    edtLicenca = new QLineEdit(ToolNavigator1);
    edtLicenca->setObjectName(QStringLiteral("edtLicenca"));
    edtLicenca->setMaximumWidth(160);
    ToolNavigator1->addWidget(edtLicenca);
    btnLicenca = new QToolButton(ToolNavigator1);
    btnLicenca->setObjectName(QStringLiteral("btnLicenca"));
    btnLicenca->setText(QStringLiteral("..."));
    ToolNavigator1->addWidget(btnLicenca);
    btnQuadroHorario = ToolNavigator1->addAction(QString::fromUtf8("Quadro Horário"));
    btnQuadroHorario->setObjectName(QStringLiteral("btnQuadroHorario"));
    connect(btnQuadroHorario, &QAction::triggered, this, [this] {
        KxProtege([&] {
            // The working-hour tables the contracts point to, as a register of their own.
            TFrmQuadroHorario tela(this);
            // The dialog lives on the stack, so delete-on-close must stay off or closing it would
            // delete a local object.
            tela.setAttribute(Qt::WA_DeleteOnClose, false);
            tela.CreateForm();
            KxExecModal(&tela);
        });
    });

    // --- data page
    auto* pagina = KxLayoutDaPagina(KxPagDados);
    pgContrato = new QTabWidget(KxPagDados);
    pgContrato->setObjectName(QStringLiteral("pgContrato"));
    pagina->addWidget(pgContrato, 1);
    // Builds one tab page named for object lookup and returns it for the layouts below.
    auto aba = [this](const char* nome, const QString& titulo) {
        auto* w = new QWidget(pgContrato);
        w->setObjectName(QString::fromLatin1(nome));
        pgContrato->addTab(w, titulo);
        return w;
    };
    tsContrato = aba("tsContrato", QStringLiteral("Contrato"));
    tsItens = aba("tsItens", QStringLiteral("Itens"));
    tsObservacoes = aba("tsObservacoes", QString::fromUtf8("Observações"));
    tsEquipamentos = aba("tsEquipamentos", QStringLiteral("Equipamentos"));
    tsFollowUp = aba("tsFollowUp", QStringLiteral("Follow-Up"));
    tsOperacoes = aba("tsOperacoes", QString::fromUtf8("Operações"));

    auto* contrato = new QVBoxLayout(tsContrato);
    grpDadosCadastrais = fct::Grupo(tsContrato, "grpDadosCadastrais", QStringLiteral(" Dados Cadastrais "));
    grpDatas = fct::Grupo(tsContrato, "grpDatas", QStringLiteral(" Datas "));
    grpPrestacao = fct::Grupo(tsContrato, "grpPrestacao", QString::fromUtf8(" Dados da Prestação de Serviço "));
    grpMotivoCancelamento = fct::Grupo(tsContrato, "grpMotivoCancelamento", QStringLiteral(" Motivo Cancelamento "));
    for (QGroupBox* g : {grpDadosCadastrais, grpDatas, grpPrestacao, grpMotivoCancelamento})
        contrato->addWidget(g);
    contrato->addStretch(1);

    QWidget* p = grpDadosCadastrais;
    auto* g1 = new QGridLayout(p);
    g1->setContentsMargins(6, 22, 6, 6);
    g1->setVerticalSpacing(18);
    FK_EMPRESA = Busca(p, DS, "FK_EMPRESA", QStringLiteral("Empresa"), QStringLiteral("FK_EMPRESA"),
                       QStringLiteral("VIEWALLEMPRESAS"), QStringLiteral("PK_EMPRESAS"), QStringLiteral("NOME"));
    // Company and status are shown read-only: status changes only through the operations toolbar.
    FK_EMPRESA->setEnabled(false);
    FK_CLIFOR = Busca(p, DS, "FK_CLIFOR", QStringLiteral("Cliente"), QStringLiteral("FK_CLIFOR"),
                      QStringLiteral("AllCliFor"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"),
                      QStringLiteral("Cliente = '1' and  Situacao = 'A'"));
    FK_CONTRATOSTATUS = Busca(p, DS, "FK_CONTRATOSTATUS", QStringLiteral("Status"), QStringLiteral("FK_CONTRATOSTATUS"),
                              QStringLiteral("CONTRATOSTATUS"), QStringLiteral("PK_CONTRATOSTATUS"),
                              QStringLiteral("DESCRICAO"));
    FK_CONTRATOSTATUS->setEnabled(false);
    fk_contratoTipo = Busca(p, DS, "fk_contratoTipo", QStringLiteral("Tipo de contrato"), QStringLiteral("FK_CONTRATOTIPO"),
                            QStringLiteral("ContratoTipo"), QStringLiteral("PK_CONTRATOTIPO"), QStringLiteral("DESCRICAO"));
    FK_INDICE = Busca(p, DS, "FK_INDICE", QString::fromUtf8("Índice de reajuste"), QStringLiteral("FK_INDICE"),
                      QStringLiteral("AllIndice"), QStringLiteral("PK_INDICE"), QStringLiteral("DESCRICAO"));
    COBRANCAPELAMATRIZ = Marca(p, DS, "COBRANCAPELAMATRIZ", QStringLiteral("Cobrar pela matriz"),
                               QStringLiteral("COBRANCAPELAMATRIZ"));
    numeroContrato = Edit(p, DS, "numeroContrato", QString::fromUtf8("Número Contrato"), QStringLiteral("NUMEROCONTRATO"));
    seuPedido = Edit(p, DS, "seuPedido", QString::fromUtf8("Número do pedido (cliente)"), QStringLiteral("SEUPEDIDO"));
    numeroContrato->setProperty("CharCase", QStringLiteral("upper"));
    seuPedido->setProperty("CharCase", QStringLiteral("upper"));
    gerarNotaSeparada = Marca(p, DS, "gerarNotaSeparada", QStringLiteral("Gerar nota separada por Item desse contrato"),
                              QStringLiteral("GERARNOTASEPARADA"));
    edtValorUltimaCobranca = new QLineEdit(p);
    edtValorUltimaCobranca->setObjectName(QStringLiteral("edtValorUltimaCobranca"));
    edtValorUltimaCobranca->setEnabled(false);
    GeraNotaContrato = Marca(p, DS, "GeraNotaContrato", QStringLiteral("Gerar Nota Separada para esse Contrato"),
                             QStringLiteral("GERANOTACONTRATO"));
    CONTRATONAOEXPIRA = Marca(p, DS, "CONTRATONAOEXPIRA", QString::fromUtf8("Contrato Não Expira"),
                              QStringLiteral("CONTRATONAOEXPIRA"));
    FK_ContratoVinculado = Edit(p, DS, "FK_ContratoVinculado", QStringLiteral("Contrato vinculado"),
                                QStringLiteral("FK_CONTRATOVINCULADO"));
    // The linked contract is read-only in the field and set only through the button beside it,
    // which accepts a key only while the contract is being edited.
    FK_ContratoVinculado->setReadOnly(true);
    btnContratoVinculado = new QToolButton(p);
    btnContratoVinculado->setObjectName(QStringLiteral("btnContratoVinculado"));
    btnContratoVinculado->setText(QStringLiteral("..."));
    auto* ultima = new QWidget(p);
    auto* lu = new QVBoxLayout(ultima);
    lu->setContentsMargins(0, 0, 0, 0);
    lu->addWidget(new QLabel(QString::fromUtf8("Valor Última Cobrança"), ultima));
    lu->addWidget(edtValorUltimaCobranca);
    g1->addWidget(FK_EMPRESA, 0, 0, 1, 2);
    g1->addWidget(FK_CLIFOR, 0, 2, 1, 3);
    g1->addWidget(FK_CONTRATOSTATUS, 1, 0, 1, 2);
    g1->addWidget(fk_contratoTipo, 1, 2, 1, 2);
    g1->addWidget(FK_INDICE, 1, 4);
    g1->addWidget(numeroContrato, 2, 0);
    g1->addWidget(seuPedido, 2, 1);
    g1->addWidget(ultima, 2, 2);
    g1->addWidget(FK_ContratoVinculado, 2, 3);
    g1->addWidget(btnContratoVinculado, 2, 4, Qt::AlignBottom | Qt::AlignLeft);
    g1->addWidget(COBRANCAPELAMATRIZ, 3, 0);
    g1->addWidget(gerarNotaSeparada, 3, 1, 1, 2);
    g1->addWidget(GeraNotaContrato, 3, 3);
    g1->addWidget(CONTRATONAOEXPIRA, 3, 4);

    p = grpDatas;
    auto* g2 = new QGridLayout(p);
    g2->setContentsMargins(6, 22, 6, 6);
    g2->setVerticalSpacing(18);
    DATAINICIOVALIDADE = Edit(p, DS, "DATAINICIOVALIDADE", QString::fromUtf8("Início"), QStringLiteral("DATAINICIOVALIDADE"));
    DATAFINALVALIDADE = Edit(p, DS, "DATAFINALVALIDADE", QString::fromUtf8("Término"), QStringLiteral("DATAFINALVALIDADE"));
    DATAASSINATURA = Edit(p, DS, "DATAASSINATURA", QStringLiteral("Contrato devolvido em"),
                          QStringLiteral("DATAASSINATURACONTRATO"));
    DATACADASTRO = Edit(p, DS, "DATACADASTRO", QStringLiteral("Data cadastro"), QStringLiteral("DATACADASTRO"));
    HORACADASTRO = Edit(p, DS, "HORACADASTRO", QStringLiteral("Hora"), QStringLiteral("HORACADASTRO"));
    DATACADASTRO->setEnabled(false);
    HORACADASTRO->setEnabled(false);
    StatusCustom = Edit(p, DS, "StatusCustom", QStringLiteral("Status"), QStringLiteral("STATUSCUSTOM"));
    MargemLiquida = Edit(p, DS, "MargemLiquida", QStringLiteral("Margem Liquida %"), QStringLiteral("MARGEMLIQUIDA"));
    MargemBruta = Edit(p, DS, "MargemBruta", QStringLiteral("Margem Bruta %"), QStringLiteral("MARGEMBRUTA"));
    DATAENVIO = Edit(p, DS, "DATAENVIO", QStringLiteral("Contrato enviado em"), QStringLiteral("DATAENVIO"));
    DataCancelamento = Edit(p, DS, "DataCancelamento", QStringLiteral("Data Cancelamento"),
                            QStringLiteral("DATACANCELAMENTO"));
    DataBloqueio = Edit(p, DS, "DataBloqueio", QStringLiteral("Data Bloqueio"), QStringLiteral("DATABLOQUEIO"));
    DataCancelamento->setEnabled(false);
    DataBloqueio->setEnabled(false);
    const QList<QWidget*> datas = {DATAINICIOVALIDADE, DATAFINALVALIDADE, DATAASSINATURA, DATACADASTRO, HORACADASTRO,
                                   StatusCustom,       MargemLiquida,     MargemBruta,    DATAENVIO,    DataCancelamento,
                                   DataBloqueio};
    // Six per row: the 11 widgets fill row 0 with six and row 1 with five; for example i = 7 goes
    // to row 1, column 1.
    for (int i = 0; i < datas.size(); ++i)
        g2->addWidget(datas.at(i), i / 6, i % 6);

    p = grpPrestacao;
    auto* g3 = new QGridLayout(p);
    g3->setContentsMargins(6, 22, 6, 6);
    g3->setVerticalSpacing(18);
    cep = Edit(p, DS, "cep", QStringLiteral("Cep"), QStringLiteral("CEP"));
    endereco = Edit(p, DS, "endereco", QString::fromUtf8("Endereço"), QStringLiteral("ENDERECO"));
    numero = Edit(p, DS, "numero", QString::fromUtf8("Número"), QStringLiteral("NUMERO"));
    complemento = Edit(p, DS, "complemento", QStringLiteral("Complemento"), QStringLiteral("COMPLEMENTO"));
    pontoReferencia = Edit(p, DS, "pontoReferencia", QString::fromUtf8("Ponto de referência"),
                           QStringLiteral("PONTOREFERENCIA"));
    bairro = Edit(p, DS, "bairro", QStringLiteral("Bairro"), QStringLiteral("BAIRRO"));
    FK_MUNICIPIO = Busca(p, DS, "FK_MUNICIPIO", QString::fromUtf8("Município"), QStringLiteral("FK_MUNICIPIO"),
                         QStringLiteral("AllMunicipio"), QStringLiteral("PK_MUNICIPIO"), QStringLiteral("MUNICIPIO"));
    FK_UF = Busca(p, DS, "FK_UF", QStringLiteral("Estado"), QStringLiteral("FK_UF"), QStringLiteral("AllUF"),
                  QStringLiteral("PK_UF"), QStringLiteral("ESTADO"));
    FK_CLIENTEEMUSO = Busca(p, DS, "FK_CLIENTEEMUSO", QStringLiteral("Cliente em uso"), QStringLiteral("FK_CLIENTEEMUSO"),
                            QStringLiteral("AllCliFor"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"));
    g3->addWidget(cep, 0, 0);
    g3->addWidget(endereco, 0, 1, 1, 3);
    g3->addWidget(numero, 0, 4);
    g3->addWidget(complemento, 1, 0, 1, 2);
    g3->addWidget(pontoReferencia, 1, 2, 1, 2);
    g3->addWidget(bairro, 1, 4);
    g3->addWidget(FK_MUNICIPIO, 2, 0, 1, 2);
    g3->addWidget(FK_UF, 2, 2);
    g3->addWidget(FK_CLIENTEEMUSO, 2, 3, 1, 2);

    auto* g4 = new QVBoxLayout(grpMotivoCancelamento);
    g4->setContentsMargins(6, 22, 6, 6);
    motivoCancelamento = new TKxDBMemo(grpMotivoCancelamento);
    motivoCancelamento->setObjectName(QStringLiteral("motivoCancelamento"));
    motivoCancelamento->SetDataSource(DS);
    motivoCancelamento->SetDataField(QStringLiteral("MOTIVOCANCELAMENTO"));
    motivoCancelamento->setFixedHeight(50);
    g4->addWidget(motivoCancelamento);
    // Hidden at start; AtualizaAcoes shows it only when the open contract has the cancelled
    // status.
    grpMotivoCancelamento->setVisible(false);

    auto* obs = new QVBoxLayout(tsObservacoes);
    obscontrato = new TKxDBMemo(tsObservacoes);
    obscontrato->setObjectName(QStringLiteral("obscontrato"));
    obscontrato->SetDataSource(DS);
    obscontrato->SetDataField(QStringLiteral("OBSCONTRATO"));
    Fk_HistoricoItem = Busca(tsObservacoes, DS, "Fk_HistoricoItem", QStringLiteral("Historico do Item"),
                             QStringLiteral("FK_HISTORICOITEM"), QStringLiteral("HistoricoItem"),
                             QStringLiteral("PK_HISTORICO"), QStringLiteral("DESCRICAO"));
    FK_ApropFinan = Busca(tsObservacoes, DS, "FK_ApropFinan", QString::fromUtf8("Apropriação Financeira"),
                          QStringLiteral("FK_APROPFINAN"), QStringLiteral("FinApropFinan"), QStringLiteral("PK_APROPFINAN"),
                          QStringLiteral("DESCRICAO"), QStringLiteral("ativo = '1'"));
    obs->addWidget(obscontrato, 1);
    obs->addWidget(Fk_HistoricoItem);
    obs->addWidget(FK_ApropFinan);

    // --- operations
    actContratoStatusLiberado = fct::Acao(this, "actContratoStatusLiberado", QStringLiteral("Liberar"));
    actContratoStatusFinalizado = fct::Acao(this, "actContratoStatusFinalizado", QStringLiteral("Finalizar"));
    actContratoStatusCancelado = fct::Acao(this, "actContratoStatusCancelado", QStringLiteral("Cancelar"));
    actContratoStatusSuspender = fct::Acao(this, "actContratoStatusSuspender", QStringLiteral("Bloquear"));
    actContratoStatusDesbloquear = fct::Acao(this, "actContratoStatusDesbloquear", QStringLiteral("Desbloquear"));
    actContratoComissao = fct::Acao(this, "actContratoComissao", QString::fromUtf8("Comissão"));
    actContratoAprovarCobranca = fct::Acao(this, "actContratoAprovarCobranca", QString::fromUtf8("Liberar Cobrança"));
    actConsultaNota = fct::Acao(this, "actConsultaNota", QStringLiteral("Consulta Notas Geradas"));
    actExcluirReajuste = fct::Acao(this, "actExcluirReajuste", QStringLiteral("Reajuste Efetuado"));
    actCobranca = fct::Acao(this, "actCobranca", QString::fromUtf8("Cobrança"));
    // Both item dialogs run inside Protege so the actions are refreshed after they close.
    connect(actExcluirReajuste, &QAction::triggered, this, [this] {
        Protege([&] { TFrmContratoItemReajuste::Executa(BusinessDataSet(), m_contrato); });
    });
    connect(actCobranca, &QAction::triggered, this, [this] {
        Protege([&] { TFrmContratoItemCobranca::Executa(BusinessDataSet(), m_contrato); });
    });
    auto* ops = new QVBoxLayout(tsOperacoes);
    auto* barra = new QToolBar(tsOperacoes);
    barra->setObjectName(QStringLiteral("tbOperacoes"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barra->addActions({actContratoStatusLiberado, actContratoStatusFinalizado, actContratoStatusCancelado,
                       actContratoStatusSuspender, actContratoStatusDesbloquear, actContratoComissao,
                       actContratoAprovarCobranca, actConsultaNota});
    ops->addWidget(barra);
    ops->addStretch(1);

    connect(actContratoStatusLiberado, &QAction::triggered, this, [this] { Protege([&] { actLiberarExecute(); }); });
    connect(actContratoStatusFinalizado, &QAction::triggered, this, [this] { Protege([&] { actFinalizarExecute(); }); });
    connect(actContratoStatusCancelado, &QAction::triggered, this, [this] { Protege([&] { actCancelarExecute(); }); });
    connect(actContratoStatusSuspender, &QAction::triggered, this, [this] { Protege([&] { actBloquearExecute(); }); });
    connect(actContratoStatusDesbloquear, &QAction::triggered, this,
            [this] { Protege([&] { actDesbloquearExecute(); }); });
    connect(actContratoComissao, &QAction::triggered, this, [this] { Protege([&] { actComissaoExecute(); }); });
    connect(actContratoAprovarCobranca, &QAction::triggered, this,
            [this] { Protege([&] { actAprovarCobrancaExecute(); }); });
    connect(actConsultaNota, &QAction::triggered, this, [this] { Protege([&] { actConsultaNotaExecute(); }); });
    connect(btnLicenca, &QToolButton::clicked, this, [this] { KxProtege([&] { btnLicencaClick(); }); });
    connect(btnContratoVinculado, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            // The chooser runs only while the contract is in edit mode and a chooser function is
            // set; a result of 0 from a cancelled lookup is ignored by EscolheContratoVinculado.
            if (m_contrato && m_contrato->IsEditing() && EscolheVinculado)
                EscolheContratoVinculado(EscolheVinculado(this));
        });
    });
    cep->OnExit = [this](QWidget*) { KxProtege([&] { CepExit(); }); };
    // Replaces the lookup's SQL on every query with one built from the current client, licence and
    // checked statuses, so a requery by the lookup itself still honours the filters; the
    // parameters come from PreparaPesquisa.
    LookUpForm->BeforeActiveQuery = [this](TLookUpForm*, QString& sql) {
        sql = TContratoManutencaoFacade::GetSQLPesquisa(FiltroCliFor, m_registro, StatusMarcados()).Sql;
    };
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField* campo) { DSDataChange(campo); };
}

TFrmContrato::~TFrmContrato()
{
    // Clears every callback that captures this, so neither the data source nor the lookup can call
    // into the form once its destruction has begun.
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
    LookUpForm->BeforeActiveQuery = nullptr;
    cep->OnExit = nullptr;
}

void TFrmContrato::Protege(const std::function<void()>& acao)
{
    // After the guarded action the enabled state of every operation is recomputed, since a status
    // change or a failed call may change which operations apply.
    KxProtege(acao);
    AtualizaAcoes();
}

void TFrmContrato::FormCreate()
{
    // The environment store must exist before CarregaStatus below, which does nothing without it.
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    TfrmPadraoBusiness::FormCreate();
    FiltroCliFor = 0;
    m_contrato = new TContrato(this);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pgContrato->setCurrentWidget(tsContrato);
    // The frames must exist before SetBusiness and the wiring of the item and equipment frames
    // that follows.
    CreateFrames();
    SetBusiness(m_contrato);
    fraItens->SetDataSetMestre(BusinessDataSet());
    fraItens->SetItens(m_contrato->GetItems());
    fraEquipamentos->SetDataSetMestre(BusinessDataSet());
    fraEquipamentos->SetEquipamentos(m_contrato->GetEquipamentos());
    // Contracts cannot be deleted from this screen.
    PermiteExcluir = false;
    CarregaStatus();
    // Applies the initial enabled state of the groups and actions for the data source's current
    // state.
    DSStateChange();
}

void TFrmContrato::CreateFrames()
{
    tsItens->setLayout(new QVBoxLayout);
    tsItens->layout()->setContentsMargins(0, 0, 0, 0);
    fraItens = new TFraContratoItem(tsItens);
    tsEquipamentos->setLayout(new QVBoxLayout);
    tsEquipamentos->layout()->setContentsMargins(0, 0, 0, 0);
    fraEquipamentos = new TFraContratoEquipamento(tsEquipamentos);
    auto* fu = new QVBoxLayout(tsFollowUp);
    fu->setContentsMargins(0, 0, 0, 0);
    fraFollowUp = new TmanFollowUp(tsFollowUp);
    fu->addWidget(fraFollowUp);
}

void TFrmContrato::FormShow()
{
    // The first search (run by the base at the first show) has the client
    // and the licence of the client register already.
    if (PrimeiraExibicao()) {
        // Reads the client before PreparaPesquisa so the search the base class runs at first show
        // already carries the client filter and any licence chosen.
        LeCliForDoCadastro();
        KxProtege([&] { PreparaPesquisa(); });
    }
    TfrmPadraoBusiness::FormShow();
    // If the base show already opened the lookup, a search has happened, so status toggles may
    // re-run it and FormActivate will not start another.
    m_pesquisou = m_pesquisou || LookUpForm->Form() != nullptr;
    const QString precoCusto = GetConfigGeral()->GetValue(QStringLiteral("habilitarPrecoCustoItem")).toString().trimmed();
    // An empty setting or "0" hides the cost column; any other value shows it.
    const bool mostra = !precoCusto.isEmpty() && precoCusto != QLatin1String("0");
    fraItens->PrecoCusto->setVisible(mostra);
    if (mostra && Direito(QStringLiteral("actOsWeb")))
        fraItens->PrecoCusto->SetCaption(QStringLiteral("Valor Hr. Adicional"));
}

void TFrmContrato::LeCliForDoCadastro()
{
    // Runs once, whichever of FormShow or FormActivate reaches it first.
    if (m_cliForLido)
        return;
    m_cliForLido = true;
    // Opened from the client register: its client, and the licence asked first when so configured.
    const QVariant cliFor = property("CliFor");
    // A missing, non-numeric, zero or negative CliFor leaves the search unfiltered by client.
    if (!cliFor.isValid() || cliFor.toLongLong() <= 0)
        return;
    FiltroCliFor = cliFor.toLongLong();
    if (!GetConfigGeral()->IsSet(QStringLiteral("HABILITARLICENCABUSCACONTRATO")))
        return;
    TFrmLicencaBuscaContrato busca(this);
    // The licence dialog reports its choice through this callback, which sets the registration
    // used by the search SQL.
    busca.SetRegistro = [this](const QString& registro) { SetRegistro(registro); };
    busca.CreateForm();
    KxExecModal(&busca);
}

void TFrmContrato::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    LeCliForDoCadastro();
    // Starts the first search only once per form; later activations leave the lookup as it is.
    if (m_pesquisou)
        return;
    m_pesquisou = true;
    KxProtege([&] { ExecutaLookUpForm(); });
}

void TFrmContrato::FormDestroy()
{
    KxProtege([&] { SalvaStatus(); });
    TfrmPadraoBusiness::FormDestroy();
}

void TFrmContrato::CarregaStatus()
{
    if (!m_ambiente)
        return;
    KxProtege([&] {
        m_ambiente->Load();
        m_carregandoStatus = true;
        for (int i = 0; i < chkStatus.size(); ++i) {
            // kCaixas and chkStatus share the same order, so index i gives the settings key of box
            // i; boxes with no saved value keep their current state.
            const QString chave = QString::fromLatin1(fct::kCaixas[i][1]);
            if (m_ambiente->HasValue(chave))
                chkStatus.at(i)->setChecked(m_ambiente->GetValue(chave).toBool());
        }
        // Cleared after the loop so later user toggles re-run the search again.
        m_carregandoStatus = false;
    });
}

void TFrmContrato::SalvaStatus()
{
    if (!m_ambiente)
        return;
    for (int i = 0; i < chkStatus.size(); ++i)
        m_ambiente->SetValue(QString::fromLatin1(fct::kCaixas[i][1]), QStringLiteral("Boolean"),
                             chkStatus.at(i)->isChecked());
    m_ambiente->Save();
}

QVector<int> TFrmContrato::StatusMarcados() const
{
    QVector<int> codigos;
    // Bounded by both lists; for example, with the first and third boxes checked the result is {1,
    // 3}, and with none checked it is empty.
    for (int i = 0; i < chkStatus.size() && i < CodigosStatus.size(); ++i)
        if (chkStatus.at(i)->isChecked())
            codigos << CodigosStatus.at(i);
    return codigos;
}

void TFrmContrato::ExecutaLookUpForm()
{
    PreparaPesquisa();
    // If the lookup window exists it is refreshed in place; otherwise it is opened only when the
    // form is visible, so a call before showing just prepares the SQL.
    if (LookUpForm->Form())
        LookUpForm->RefreshSearch();
    else if (isVisible())
        LookUpForm->Execute();
}

void TFrmContrato::PreparaPesquisa()
{
    const TSqlComando sql = TContratoManutencaoFacade::GetSQLPesquisa(FiltroCliFor, m_registro, StatusMarcados());
    QString status = TContratoManutencaoFacade::GetColunasStatus();
    LookUpForm->TitulosColunas = QStringLiteral("Status;") + status;
    LookUpForm->SetSQL({sql.Sql});
    // Each named parameter from the facade is typed by its value: a QString becomes ftString, and
    // any other value is sent as ftLargeint.
    for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
        TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(it.key());
        parametro.DataType = it.value().typeId() == QMetaType::QString ? ftString : ftLargeint;
        parametro.Value = it.value();
    }
}

void TFrmContrato::btnLicencaClick()
{
    TLookUpFrm* busca = LookUpForm->Form();
    // Filtering needs the open lookup's query; without one the button does nothing.
    TKxDataSet* dados = busca ? busca->Query : nullptr;
    if (!dados)
        return;
    const QString licenca = edtLicenca->text().trimmed();
    // Filtering is turned off before a new filter is set; an empty licence clears the filter and
    // leaves all rows shown.
    dados->SetFiltered(false);
    if (licenca.isEmpty()) {
        dados->SetFilter(QString());
        return;
    }
    QString filtro;
    TContratoManutencaoHandle::FiltroLicenca(licenca, filtro);
    // No contract holds the licence: the list shows none.
    dados->SetFilter(filtro.isEmpty() ? QStringLiteral("pk_contrato = -1") : filtro);
    dados->SetFiltered(true);
    // Moves to the first matching row, so the current row is never one that the filter hides.
    dados->First();
}

void TFrmContrato::KxPagDadosShow()
{
    TfrmPadraoBusiness::KxPagDadosShow();
    bool ok = false;
    // A key that is not a number resets PKAtual to -1, and chave stays 0, the value toLongLong
    // returns on failure.
    const qint64 chave = PKAtual.toLongLong(&ok);
    if (!ok)
        PKAtual = -1;
    // Shown with Brazilian grouping, a decimal comma and the R$ symbol; for example 1234.5 appears
    // as R$ 1.234,50.
    edtValorUltimaCobranca->setText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                        .toCurrencyString(TContratoManutencaoHandle::ValorUltimaCobranca(m_contrato).ToDouble(),
                                                          QStringLiteral("R$")));
    // The follow-up frame is pointed at this contract and its client only when a contract row is
    // open.
    if (fct::Aberto(m_contrato))
        fraFollowUp->SetDocumento(QStringLiteral("CR"), 36, chave, m_contrato->GetFieldAsLargeInt(TContrato::fk_clifor));
    AtualizaAcoes();
}

void TFrmContrato::KxPagPesquisaShow()
{
    TfrmPadraoBusiness::KxPagPesquisaShow();
    AtualizaAcoes();
}

void TFrmContrato::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // Blocks editing of a contract in the suspended status by throwing before the base navigator
    // handling runs.
    if (operation == kxNavEditar && fct::Aberto(m_contrato) &&
        m_contrato->GetFieldAsInteger(TContrato::fk_ContratoStatus) == TContrato::StatusSuspenso)
        throw EKxError(QString::fromUtf8("-Alteração não permitida, contrato bloqueado !"));
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TFrmContrato::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    // A new record always starts on the main contract tab.
    if (estado == dsInsert)
        pgContrato->setCurrentWidget(tsContrato);
    for (QGroupBox* g : {grpDadosCadastrais, grpDatas, grpPrestacao})
        g->setEnabled(editando);
    // Focus moves to the client field only when editing starts on the contract tab and focus is
    // not already inside one of the three editable groups, so typing in another field is not
    // interrupted.
    if (editando && pgContrato->currentWidget() == tsContrato && FK_CLIFOR->isVisible() &&
        !grpDadosCadastrais->isAncestorOf(focusWidget()) && !grpDatas->isAncestorOf(focusWidget()) &&
        !grpPrestacao->isAncestorOf(focusWidget()))
        FK_CLIFOR->setFocus();
    // The items frame's button is disabled while the contract is being edited or inserted.
    fraItens->btnRegistro->setEnabled(!editando);
    AtualizaAcoes();
}

void TFrmContrato::DSDataChange(TKxField* campo)
{
    // When the status field itself changes, the contract tab is disabled for the additional-item
    // status.
    if (campo && campo->FieldName().compare(QLatin1String("FK_CONTRATOSTATUS"), Qt::CaseInsensitive) == 0)
        tsContrato->setEnabled(campo->AsInteger() != TContrato::StatusItemAdicional);
    // With no field given, the status is read from the open contract instead, with the same rule.
    if (!campo && fct::Aberto(m_contrato))
        tsContrato->setEnabled(m_contrato->GetFieldAsInteger(TContrato::fk_ContratoStatus) !=
                               TContrato::StatusItemAdicional);
}

void TFrmContrato::AtualizaAcoes()
{
    // Operations apply only to an open contract viewed on the data page and not in edit mode;
    // status is 0 otherwise, which matches no rule below.
    const bool aberto = fct::Aberto(m_contrato) && PaginaDadosAtual();
    const bool editando = m_contrato && m_contrato->Active() && m_contrato->IsEditing();
    const int status = aberto ? m_contrato->GetFieldAsInteger(TContrato::fk_ContratoStatus) : 0;
    const bool livre = aberto && !editando;
    actContratoStatusLiberado->setEnabled(livre && (status == 1 || status == 2) &&
                                          Direito(QStringLiteral("actContratoStatusLiberado")));
    actContratoStatusFinalizado->setEnabled(livre && (status == 6 || status == 8) &&
                                            Direito(QStringLiteral("actContratoStatusFinalizado")));
    actContratoStatusCancelado->setEnabled(livre && (status == 6 || status == 8) &&
                                           Direito(QStringLiteral("actContratoStatusCancelado")));
    actContratoAprovarCobranca->setEnabled(livre && status == 3 && Direito(QStringLiteral("actContratoAprovarCobranca")));
    actContratoStatusSuspender->setEnabled(livre && status == 8 && Direito(QStringLiteral("actContratoStatusSuspender")));
    actContratoStatusDesbloquear->setEnabled(livre && status == 6 &&
                                             Direito(QStringLiteral("actContratoStatusDesbloquear")));
    actContratoComissao->setEnabled(livre && Direito(QStringLiteral("actContratoComissao")));
    // livre implies m_contrato is non-null, so GetItems is reached only for an existing contract;
    // notes need a current item row.
    actConsultaNota->setEnabled(livre && fct::Aberto(m_contrato->GetItems()));
    grpMotivoCancelamento->setVisible(aberto && status == TContrato::StatusCancelado);
    if (fraItens)
        fraItens->AtualizaEstado();
}

void TFrmContrato::actLiberarExecute()
{
    // "Liberar" asks its own right as well: the screen's rights do not cover a status change.
    if (!Direito(QStringLiteral("actContratoStatusLiberado")))
        throw EKxError(QString::fromUtf8("-Acesso Negado à atividade: Liberar contrato"));
    if (Pergunta(QString::fromUtf8("Confirma Liberação do contrato ?")) == IDYES)
        TContratoManutencaoFacade::LiberaContrato(m_contrato);
}

void TFrmContrato::actFinalizarExecute()
{
    if (Pergunta(QString::fromUtf8("Confirma Finalização do contrato ?")) == IDYES)
        TContratoManutencaoFacade::FinalizaContrato(m_contrato);
}

void TFrmContrato::actCancelarExecute()
{
    if (Pergunta(QStringLiteral("Confirma o Cancelamento do contrato ?")) == IDYES)
        TContratoManutencaoFacade::CancelaContrato(m_contrato);
}

void TFrmContrato::actBloquearExecute()
{
    TContratoManutencaoFacade::BloqueiaContrato(m_contrato);
}

void TFrmContrato::actDesbloquearExecute()
{
    TContratoManutencaoFacade::DesbloqueiaContrato(m_contrato);
}

void TFrmContrato::actAprovarCobrancaExecute()
{
    TContratoManutencaoFacade::AprovaCobranca(m_contrato);
}

void TFrmContrato::actComissaoExecute()
{
    // Works only on an open contract; the configuration decides whether commission is shown per
    // note or per note item.
    if (!fct::Aberto(m_contrato))
        return;
    if (!m_comissaoPorNota)
        m_comissaoPorNota = GetConfigGeral()->IsSet(QStringLiteral("ComissaoPorNotaFiscal"));
    // Key, client and validity start date of the current contract go to the commission screen.
    const qint64 chave = m_contrato->GetFieldAsLargeInt(TContrato::pk_contrato);
    const qint64 cliente = m_contrato->GetFieldAsLargeInt(TContrato::fk_clifor);
    const QDate inicio = m_contrato->GetFieldAsDateTime(TContrato::dataInicioValidade).date();
    if (m_comissaoPorNota)
        TfrmComissaoPorNotaFiscal::Executa(chave, cliente, inicio, true);
    else
        TfrmComissaoPorItemNotaFiscal::Executa(chave, cliente, inicio, true);
}

void TFrmContrato::actConsultaNotaExecute()
{
    TContratoItem* itens = m_contrato ? m_contrato->GetItems() : nullptr;
    // Notes are listed for the current item row, not for the whole contract.
    if (!fct::Aberto(itens))
        return;
    TFrmConsultaNotasGeradas::Executa(itens->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
}

void TFrmContrato::CepExit()
{
    // Address lookup runs only while editing and only for a non-empty CEP.
    if (!m_contrato || !m_contrato->IsEditing())
        return;
    const QString texto = m_contrato->GetFieldAsString(TContrato::cep).trimmed();
    if (texto.isEmpty())
        return;
    // Hyphens are dropped before the lookup; for example "01310-100" is looked up as "01310100".
    TCepHandle busca(QString(texto).remove(QLatin1Char('-')));
    // Street and district are replaced only when the lookup returns a street, so an unknown CEP
    // leaves the typed address untouched.
    if (!busca.Logradouro().trimmed().isEmpty()) {
        m_contrato->SetFieldAsString(TContrato::endereco, busca.Logradouro().trimmed());
        m_contrato->SetFieldAsString(TContrato::bairro, busca.Bairro().trimmed());
    }
    // When a municipality is found, its state is read from ALLMUNICIPIO by its key; with no row
    // the state field keeps its value.
    if (busca.Municipio() > 0) {
        m_contrato->SetFieldAsInteger(TContrato::fk_municipio, busca.Municipio());
        const auto linhas = kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT FK_UF FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :M"),
                                          {{QStringLiteral("M"), busca.Municipio()}});
        if (!linhas.isEmpty())
            m_contrato->SetFieldAsString(TContrato::fk_uf, kxsql::Text(linhas.first().value(0)).trimmed());
    }
}

void TFrmContrato::EscolheContratoVinculado(qint64 chave)
{
    // Keys of 0 or below, such as a cancelled lookup's 0, and calls made outside edit mode change
    // nothing.
    if (chave > 0 && m_contrato && m_contrato->IsEditing())
        m_contrato->SetFieldAsInteger(TContrato::Fk_ContratoVinculado, chave);
}
