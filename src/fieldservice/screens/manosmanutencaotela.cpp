/*
 * Screen for maintenance service orders, with a search page and a data page holding call,
 * technician-notification and attendance tabs; the attendance tab has data, interruption and
 * history pages. The order and its attendance live in the TManOSManutencao held by m_os, and
 * widgets bind to its OS and Atend datasets through dsOS and dsAtend. Navigator operations are run
 * by its Novo, Edita, Grava, Exclui and Cancela. Actions run inside Protegido, which shows an
 * EKxError message and moves to the page and field the order names as refused. After each
 * attendance step, AplicaSituacao sets buttons and fields from the order's Estado, and
 * CarregaOcorrencias reloads the history.
 */
#include "manosmanutencaotela.h"

#include "campotelas.h"
#include "classequipamento.h"
#include "dm.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manosmanutencao.h"
#include "msgstack.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A read-only display edit whose placeholder serves as its label. It is filled from queries, not
// from a dataset.
QLineEdit* Exibe(QWidget* pai, const char* nome, const QString& dica)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setPlaceholderText(dica);
    e->setReadOnly(true);
    return e;
}

// Runs the internal stock control on the order through the message stack.
void ControleInternoDaOS(qint64 os)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("ACTCOMESTCONINT")) : nullptr;
    // The leading '-' is stripped by Protegido before the text is shown.
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de controle interno de estoque não está disponível."));
    // The key is pushed before the action is triggered, so it is on the stack by the time the
    // action runs.
    DM()->MsgStack()->Push(nullptr, QStringLiteral("ManControleInternoEst"), {QStringLiteral("CONTROLEINTERNOEST"), os});
    acao->trigger();
}

} // namespace

TmanOSManutencao::TmanOSManutencao(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_os(std::make_unique<TManOSManutencao>())
{
    setObjectName(QStringLiteral("manOSManutencao"));
    SetCaption(QStringLiteral("Ordem de Serviço"));
    // The button calls through this member, which defaults to the function above.
    AbreControleInterno = &ControleInternoDaOS;
    dsOS = new TKxDataSource(this);
    dsOS->SetDataSet(m_os->OS());
    dsAtend = new TKxDataSource(this);
    dsAtend->SetDataSet(m_os->Atend());

    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));
    // The search returns the column aliased "ORDEM SERVIÇO", which KxPageControlChange reads back.
    LookUpForm->ReturnFromField = QStringLiteral("ORDEM SERVIÇO");

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    pcDados = new QTabWidget(KxPagDados);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    pagina->addWidget(pcDados);
    // Each helper passes the same text as the edit's name and as its field in dsOS or dsAtend.
    auto os = [&](QWidget* pai, const char* nome, const QString& caption) {
        return TFinRegistro::Edit(pai, nome, caption, dsOS, nome);
    };
    auto at = [&](QWidget* pai, const char* nome, const QString& caption) {
        return TFinRegistro::Edit(pai, nome, caption, dsAtend, nome);
    };

    // The call.
    tsChamado = new QWidget(pcDados);
    auto* g = new QGridLayout(tsChamado);
    PK_OS = os(tsChamado, "PK_OS", QStringLiteral("Ordem Serviço"));
    TIPOOS = os(tsChamado, "TIPOOS", QStringLiteral("Tipo Atendimento"));
    OSINTERNAEXTERNA = os(tsChamado, "OSINTERNAEXTERNA", QStringLiteral("Grupo da O.S."));
    DATAABERTURA = os(tsChamado, "DATAABERTURA", QStringLiteral("Abertura"));
    HORAABERTURA = os(tsChamado, "HORAABERTURA", QStringLiteral("Hora"));
    DATAFECHAMENTO = os(tsChamado, "DATAFECHAMENTO", QStringLiteral("Fechamento"));
    HORAFECHAMENTO = os(tsChamado, "HORAFECHAMENTO", QStringLiteral("Hora"));
    FK_CLIFOR = os(tsChamado, "FK_CLIFOR", QStringLiteral("Código do Cliente"));
    FK_CONTRATOSERVICO = os(tsChamado, "FK_CONTRATOSERVICO", QStringLiteral(" Contrato"));
    SOLICITANTE = os(tsChamado, "SOLICITANTE", QStringLiteral("Solicitante"));
    LOCALSERVICO = os(tsChamado, "LOCALSERVICO", QStringLiteral("Endereço do Chamado"));
    CONTATO = os(tsChamado, "CONTATO", QStringLiteral("Contato"));
    DESCRICAODEFEITO = os(tsChamado, "DESCRICAODEFEITO", QStringLiteral(" Motivo do Chamado "));
    FK_EQUIPAMENTO = os(tsChamado, "FK_EQUIPAMENTO", QStringLiteral("Equipamento"));
    ERROCODIGO = os(tsChamado, "ERROCODIGO", QStringLiteral("Código do Erro"));
    edTelefone = Exibe(tsChamado, "edTelefone", QStringLiteral("Telefone"));
    edRamal = Exibe(tsChamado, "edRamal", QStringLiteral("Ramal"));
    edFax = Exibe(tsChamado, "edFax", QStringLiteral("Fax"));
    edTipo = Exibe(tsChamado, "edTipo", QStringLiteral("Tipo"));
    edModelo = Exibe(tsChamado, "edModelo", QStringLiteral("Modelo Máquina"));
    edSerie = Exibe(tsChamado, "edSerie", QStringLiteral("Série"));
    edIdentificacao = Exibe(tsChamado, "edIdentificacao", QStringLiteral("Identificação Interna"));
    btnAtendimento = new QPushButton(QStringLiteral("Atendimento"), tsChamado);
    btnAtendimento->setToolTip(QStringLiteral("dados do atendimento da OS."));
    btnTecnico = new QPushButton(QStringLiteral("Técnico"), tsChamado);
    btnTecnico->setToolTip(QStringLiteral("dados do técnico da OS."));
    btnControleInterno = new QPushButton(QStringLiteral("Controle Interno"), tsChamado);
    btnControleInterno->setToolTip(QStringLiteral("acessar controle interno estoque"));
    // Here linha counts columns: the seven header fields fill row 0, columns 0 to 6, which is why
    // later rows span up to 7 columns.
    int linha = 0;
    for (auto* w : std::initializer_list<QWidget*>{PK_OS, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, HORAABERTURA,
                                                   DATAFECHAMENTO, HORAFECHAMENTO})
        g->addWidget(w, 0, linha++);
    g->addWidget(FK_CLIFOR, 1, 0);
    g->addWidget(FK_CONTRATOSERVICO, 1, 1);
    g->addWidget(SOLICITANTE, 1, 2, 1, 2);
    g->addWidget(LOCALSERVICO, 1, 4, 1, 3);
    g->addWidget(CONTATO, 2, 0, 1, 2);
    g->addWidget(edTelefone, 2, 2);
    g->addWidget(edRamal, 2, 3);
    g->addWidget(edFax, 2, 4);
    g->addWidget(FK_EQUIPAMENTO, 3, 0, 1, 2);
    g->addWidget(edTipo, 3, 2);
    g->addWidget(edModelo, 3, 3);
    g->addWidget(edSerie, 3, 4);
    g->addWidget(edIdentificacao, 3, 5);
    g->addWidget(ERROCODIGO, 3, 6);
    g->addWidget(DESCRICAODEFEITO, 4, 0, 1, 7);
    auto* botoesChamado = new QHBoxLayout();
    for (QPushButton* b : {btnAtendimento, btnTecnico, btnControleInterno})
        botoesChamado->addWidget(b);
    botoesChamado->addStretch();
    g->addLayout(botoesChamado, 5, 0, 1, 7);
    pcDados->addTab(tsChamado, QStringLiteral("&Chamado"));

    // The technician's notification.
    tsNotificacao = new QWidget(pcDados);
    auto* n = new QGridLayout(tsNotificacao);
    FK_TECNICO = os(tsNotificacao, "FK_TECNICO", QStringLiteral("Técnico"));
    DATANOTIFICAOTEC = os(tsNotificacao, "DATANOTIFICAOTEC", QStringLiteral("Data Notificação"));
    HORANOTIFICAOTEC = os(tsNotificacao, "HORANOTIFICAOTEC", QStringLiteral("Hora"));
    n->addWidget(FK_TECNICO, 0, 0);
    n->addWidget(DATANOTIFICAOTEC, 0, 1);
    n->addWidget(HORANOTIFICAOTEC, 0, 2);
    n->setRowStretch(1, 1);
    pcDados->addTab(tsNotificacao, QStringLiteral("Notificação ao Técnico"));

    // The attendance.
    tsAtendimento = new QWidget(pcDados);
    auto* la = new QVBoxLayout(tsAtendimento);
    auto* barra = new QHBoxLayout();
    btnAtender = new QPushButton(QStringLiteral("&Atender"), tsAtendimento);
    btnInterromper = new QPushButton(QStringLiteral("&Interromper"), tsAtendimento);
    btnContinuar = new QPushButton(QStringLiteral("&Continuar"), tsAtendimento);
    btnFinalizar = new QPushButton(QStringLiteral("&Finalizar"), tsAtendimento);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), tsAtendimento);
    btnCancelar->setToolTip(QStringLiteral("Cancelar Fechamento da OS"));
    for (QPushButton* b : {btnAtender, btnInterromper, btnContinuar, btnFinalizar, btnCancelar})
        barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(new QLabel(QStringLiteral("Situação O.S."), tsAtendimento));
    lbSituacao = new QLabel(tsAtendimento);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    barra->addWidget(lbSituacao);
    la->addLayout(barra);
    pcAtendimento = new QTabWidget(tsAtendimento);
    la->addWidget(pcAtendimento);
    tsDados = new QWidget(pcAtendimento);
    auto* d = new QGridLayout(tsDados);
    DATAINIATEND = at(tsDados, "DATAINIATEND", QStringLiteral("Data Início"));
    HORAINIATEND = at(tsDados, "HORAINIATEND", QStringLiteral("Hora"));
    QTDEMEDICAOINI = at(tsDados, "QTDEMEDICAOINI", QStringLiteral("Medição Inicial "));
    DATAFIMATEND = at(tsDados, "DATAFIMATEND", QStringLiteral("Data Fim "));
    HORAFIMATEND = at(tsDados, "HORAFIMATEND", QStringLiteral("Hora"));
    QTDEMEDICAOFIM = at(tsDados, "QTDEMEDICAOFIM", QStringLiteral("Medição Final   "));
    // This field is bound to the order dataset, not the attendance dataset, though it sits on the
    // attendance data page.
    RELATORIOTECNICO = os(tsDados, "RELATORIOTECNICO", QStringLiteral("Histórico   "));
    d->addWidget(DATAINIATEND, 0, 0);
    d->addWidget(HORAINIATEND, 0, 1);
    d->addWidget(QTDEMEDICAOINI, 0, 2);
    d->addWidget(DATAFIMATEND, 1, 0);
    d->addWidget(HORAFIMATEND, 1, 1);
    d->addWidget(QTDEMEDICAOFIM, 1, 2);
    d->addWidget(RELATORIOTECNICO, 2, 0, 1, 3);
    pcAtendimento->addTab(tsDados, QStringLiteral("Dados"));
    tsInterrupcao = new QWidget(pcAtendimento);
    auto* li = new QGridLayout(tsInterrupcao);
    edDataInterrupcao = new QLineEdit(tsInterrupcao);
    edDataInterrupcao->setObjectName(QStringLiteral("DATAINTERRUPCAO"));
    edDataInterrupcao->setPlaceholderText(QStringLiteral("Data Interrupção"));
    // The mask demands eight digits in groups of two, two and four, with blanks shown as '_'. The
    // hour edit has only a length limit.
    edDataInterrupcao->setInputMask(QStringLiteral("99/99/9999;_"));
    edDataInterrupcao->setMaxLength(10);
    edHoraInterrupcao = new QLineEdit(tsInterrupcao);
    edHoraInterrupcao->setObjectName(QStringLiteral("HORAINTERRUPCAO"));
    edHoraInterrupcao->setPlaceholderText(QStringLiteral("Hora"));
    edHoraInterrupcao->setMaxLength(5);
    // The interruption date and hour are not bound to a dataset. Their text reaches the order on
    // editingFinished, and again just before Interromper and Grava.
    FK_OSATENDINTERRUPMOT = at(tsInterrupcao, "FK_OSATENDINTERRUPMOT", QStringLiteral("Motivo de Interrupção"));
    btnConfirmaInterrupcao = new QPushButton(QStringLiteral("Confirma Interrupção"), tsInterrupcao);
    btnCancelaInterrupcao = new QPushButton(QStringLiteral("Cancela Interrupção"), tsInterrupcao);
    li->addWidget(edDataInterrupcao, 0, 0);
    li->addWidget(edHoraInterrupcao, 0, 1);
    li->addWidget(FK_OSATENDINTERRUPMOT, 0, 2);
    li->addWidget(btnConfirmaInterrupcao, 1, 0);
    li->addWidget(btnCancelaInterrupcao, 1, 1);
    pcAtendimento->addTab(tsInterrupcao, QStringLiteral("Interrupção"));
    tsHistorico = new QWidget(pcAtendimento);
    auto* lh = new QVBoxLayout(tsHistorico);
    dbgHistorico = new QTableWidget(0, 5, tsHistorico);
    dbgHistorico->setObjectName(QStringLiteral("dbgHistorico"));
    dbgHistorico->setHorizontalHeaderLabels({QStringLiteral("Dt.Ocorrência"), QStringLiteral("Hora"),
                                             QStringLiteral("Evento"), QStringLiteral("Situação"),
                                             QStringLiteral("Usuário")});
    dbgHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgHistorico->verticalHeader()->setVisible(false);
    dbgHistorico->horizontalHeader()->setStretchLastSection(true);
    lh->addWidget(dbgHistorico);
    pcAtendimento->addTab(tsHistorico, QStringLiteral("&Histórico"));
    pcDados->addTab(tsAtendimento, QStringLiteral("&Atendimento"));

    // These stay read-only at all times; the other fields are switched by HabilitaEdicao and
    // AplicaSituacao.
    for (TLabelDBEdit* e : {PK_OS, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, HORAABERTURA, DATAFECHAMENTO, HORAFECHAMENTO,
                            CONTATO})
        e->SetReadOnly(true);

    connect(btnAtendimento, &QPushButton::clicked, this, [this] {
        pcDados->setCurrentWidget(tsAtendimento);
        pcAtendimento->setCurrentWidget(tsDados);
    });
    connect(btnTecnico, &QPushButton::clicked, this, [this] {
        pcDados->setCurrentWidget(tsNotificacao);
        if (m_os->EmEdicao())
            FK_TECNICO->setFocus();
    });
    connect(btnControleInterno, &QPushButton::clicked, this, [this] {
        Protegido([&] {
            // An order without a key (none opened, or new and unsaved) does nothing. Otherwise the
            // order is reopened from m_chave once the action returns.
            if (m_os->Chave() <= 0)
                return;
            AbreControleInterno(m_os->Chave());
            AbreOrdem(m_chave);
        });
    });
    connect(btnAtender, &QPushButton::clicked, this, [this] { Botao(&TManOSManutencao::Atender); });
    connect(btnInterromper, &QPushButton::clicked, this, [this] {
        Protegido([&] {
            // The current text is copied in, and whatever values the order leaves in these members
            // afterwards are written back to the edits.
            m_os->InterrupcaoData = edDataInterrupcao->text();
            m_os->InterrupcaoHora = edHoraInterrupcao->text();
            m_os->Interromper();
            edDataInterrupcao->setText(m_os->InterrupcaoData);
            edHoraInterrupcao->setText(m_os->InterrupcaoHora);
            AplicaSituacao();
            CarregaOcorrencias();
        });
    });
    connect(btnContinuar, &QPushButton::clicked, this, [this] { Botao(&TManOSManutencao::Continuar); });
    // Cancelling an interruption runs the same Continuar step as the Continuar button.
    connect(btnCancelaInterrupcao, &QPushButton::clicked, this, [this] { Botao(&TManOSManutencao::Continuar); });
    connect(btnConfirmaInterrupcao, &QPushButton::clicked, this, [this] {
        // Confirming calls nothing on the order; it only reapplies the state and returns to the
        // data page.
        AplicaSituacao();
        pcAtendimento->setCurrentWidget(tsDados);
    });
    connect(btnFinalizar, &QPushButton::clicked, this, [this] { Botao(&TManOSManutencao::Finalizar); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Botao(&TManOSManutencao::CancelaFechamento); });
    connect(edDataInterrupcao, &QLineEdit::editingFinished, this,
            [this] { m_os->InterrupcaoData = edDataInterrupcao->text(); });
    connect(edHoraInterrupcao, &QLineEdit::editingFinished, this,
            [this] { m_os->InterrupcaoHora = edHoraInterrupcao->text(); });
    connect(FK_EQUIPAMENTO, &QLineEdit::editingFinished, this, [this] {
        Protegido([&] {
            // The equipment details are refreshed before the contract lookup. An error from either
            // is shown by Protegido and skips the rest.
            MostraEquipamento();
            m_os->BuscaContratoSaida();
        });
    });
    connect(FK_CLIFOR, &QLineEdit::editingFinished, this, [this] {
        Protegido([&] {
            m_os->ClienteAlterado();
            MostraContatoCliente();
        });
    });
    connect(FK_TECNICO, &QLineEdit::editingFinished, this, [this] {
        // Only while editing, choosing a technician stamps HORANOTIFICAOTEC with the local time.
        if (m_os->EmEdicao())
            m_os->OS()->FieldByName(QStringLiteral("HORANOTIFICAOTEC"))->SetAsString(manutencao::HoraLocal());
    });
}

TmanOSManutencao::~TmanOSManutencao() = default;

void TmanOSManutencao::Protegido(const std::function<void()>& acao)
{
    // Clears any earlier refusal, so the page and field of an old error are not reused.
    m_os->LimpaRecusa();
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        // For example, "-A tela..." is shown as "A tela...".
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
        const QString pagina = m_os->PaginaRecusa();
        // Page names are compared with the tab captions, including their '&'.
        if (pagina == QLatin1String("&Chamado"))
            pcDados->setCurrentWidget(tsChamado);
        else if (pagina == QLatin1String("Notificação ao Técnico"))
            pcDados->setCurrentWidget(tsNotificacao);
        else if (pagina == QLatin1String("Dados") || pagina == QLatin1String("Interrupção")) {
            pcDados->setCurrentWidget(tsAtendimento);
            pcAtendimento->setCurrentWidget(pagina == QLatin1String("Dados") ? tsDados : tsInterrupcao);
        }
        const QString campo = m_os->CampoRecusa();
        // Focus moves only when a child with that object name exists and is enabled.
        if (QWidget* w = campo.isEmpty() ? nullptr : findChild<QWidget*>(campo); w && w->isEnabled())
            w->setFocus();
    }
}

void TmanOSManutencao::Botao(void (TManOSManutencao::*acao)())
{
    // Because the refresh sits inside the same lambda, a throwing step skips it, and the screen
    // keeps its previous state display.
    Protegido([&] {
        ((*m_os).*acao)();
        AplicaSituacao();
        CarregaOcorrencias();
    });
}

void TmanOSManutencao::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_os->OS());
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    // Errors while registering the questionnaire are shown rather than stopping the screen's
    // creation.
    Protegido([&] { m_os->ClasseOS()->CadastraQuestionario(1, 1, QStringLiteral("Ordem de Serviço")); });
    HabilitaEdicao(false);
}

void TmanOSManutencao::FormActivate()
{
    TFormPadraoSql::FormActivate();
    QString sql = TManOSManutencao::SqlPesquisa();
    // The company key is substituted as text into the search SQL before the search is opened.
    sql.replace(QStringLiteral(":PK_EMPRESAS"), QString::number(TFinRegistro::EmpresaDaSessao()));
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm, sql);
}

void TmanOSManutencao::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    // Only messages whose first parameter is "CADASTROOS", in any case, and that carry a key are
    // handled. For example, {"cadastroos", 42} sets m_chave to 42, hides the search tab and shows
    // the data page, where KxPageControlChange opens order 42 because m_chave is above 0.
    if (params.size() < 2 || params[0].toString().toUpper() != QLatin1String("CADASTROOS"))
        return;
    m_chave = params[1].toLongLong();
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
}

void TmanOSManutencao::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // Pending changes to the order are cancelled before the base close runs.
    m_os->Cancela();
    TFormPadraoSql::closeEvent(event);
}

void TmanOSManutencao::HabilitaEdicao(bool sim)
{
    tsNotificacao->setEnabled(sim);
    // A client key of 0 or non-numeric text counts as no client.
    const bool temCliente = TCampoTelas::Texto(m_os->OS(), "FK_CLIFOR").toLongLong() > 0;
    const QString equipamento = TCampoTelas::Texto(m_os->OS(), "FK_EQUIPAMENTO");
    // An empty equipment key or "0" counts as no equipment.
    const bool temEquipamento = !equipamento.isEmpty() && equipamento != QLatin1String("0");
    for (QWidget* w : std::initializer_list<QWidget*>{FK_CLIFOR, FK_CONTRATOSERVICO, SOLICITANTE, LOCALSERVICO,
                                                      DESCRICAODEFEITO})
        w->setEnabled(sim && (!temCliente || m_os->OS()->State() == dsInsert));
    for (QWidget* w : std::initializer_list<QWidget*>{FK_EQUIPAMENTO, ERROCODIGO})
        w->setEnabled(sim && (!temEquipamento || m_os->OS()->State() == dsInsert));
    // Runs even when disabling, so the attendance buttons follow the edit state too.
    AplicaSituacao();
    if (sim)
        pcAtendimento->setCurrentWidget(tsDados);
}

void TmanOSManutencao::AplicaSituacao()
{
    const TEstadoAtendimento e = m_os->Estado();
    lbSituacao->setText(e.Texto);
    const bool editando = m_os->EmEdicao();
    // Each attendance button needs both edit mode and the state's flag for it.
    btnAtender->setEnabled(editando && e.Atender);
    btnInterromper->setEnabled(editando && e.Interromper);
    btnContinuar->setEnabled(editando && e.Continuar);
    btnFinalizar->setEnabled(editando && e.Finalizar);
    btnCancelar->setEnabled(editando && e.Cancelar);
    btnCancelaInterrupcao->setEnabled(editando && e.Continuar);
    btnConfirmaInterrupcao->setEnabled(editando && e.Continuar);
    // These navigation buttons depend only on the order not being finalized, so they also work
    // while viewing.
    const bool aberto = m_os->Situacao() != TManOSManutencao::Finalizado;
    btnAtendimento->setEnabled(aberto);
    btnTecnico->setEnabled(aberto);
    btnControleInterno->setEnabled(aberto);
    for (QWidget* w : std::initializer_list<QWidget*>{DATAINIATEND, HORAINIATEND, QTDEMEDICAOINI})
        w->setEnabled(editando && e.CamposInicio);
    for (QWidget* w : std::initializer_list<QWidget*>{FK_TECNICO, DATANOTIFICAOTEC, HORANOTIFICAOTEC})
        w->setEnabled(editando && e.CamposNotificacao);
    for (QWidget* w : std::initializer_list<QWidget*>{edDataInterrupcao, edHoraInterrupcao, FK_OSATENDINTERRUPMOT})
        w->setEnabled(editando && e.CamposInterrupcao);
    for (QWidget* w : std::initializer_list<QWidget*>{DATAFIMATEND, HORAFIMATEND, QTDEMEDICAOFIM, RELATORIOTECNICO})
        w->setEnabled(editando && e.CamposFim);
    // The interruption page is visible only when the state asks for it, and then it is selected.
    // If it is hidden while current, the data page is selected instead.
    pcAtendimento->setTabVisible(pcAtendimento->indexOf(tsInterrupcao), e.PaginaInterrupcao);
    if (e.PaginaInterrupcao)
        pcAtendimento->setCurrentWidget(tsInterrupcao);
    else if (pcAtendimento->currentWidget() == tsInterrupcao)
        pcAtendimento->setCurrentWidget(tsDados);
}

void TmanOSManutencao::CarregaOcorrencias()
{
    // The table is cleared first, so a keyless or failed load leaves it empty.
    dbgHistorico->setRowCount(0);
    const qint64 os = m_os->Chave();
    if (os <= 0)
        return;
    try {
        const auto linhas = kxsql::Select(TKxConnection::GetDefault(), TManOSManutencao::SqlOcorrencias(os));
        for (const kxsql::TRow& l : linhas) {
            const int i = dbgHistorico->rowCount();
            dbgHistorico->insertRow(i);
            // Columns 4 to 8 of the history query fill the five grid columns. The event text is
            // cut to 200 characters and upper-cased.
            const QDate data = l.value(4).toDate();
            dbgHistorico->setItem(i, 0, new QTableWidgetItem(data.toString(QStringLiteral("dd/MM/yyyy"))));
            dbgHistorico->setItem(i, 1, new QTableWidgetItem(kxsql::Text(l.value(5)).trimmed()));
            dbgHistorico->setItem(i, 2, new QTableWidgetItem(kxsql::Text(l.value(6)).left(200).toUpper()));
            dbgHistorico->setItem(i, 3, new QTableWidgetItem(kxsql::Text(l.value(7)).trimmed()));
            dbgHistorico->setItem(i, 4, new QTableWidgetItem(kxsql::Text(l.value(8)).trimmed()));
        }
    } catch (const EKxError& erro) {
        Mensagem(QStringLiteral("Erro na busca das informações do histórico (log) de atendimento !\r\n>> ") +
                 erro.Message());
    }
}

void TmanOSManutencao::MostraEquipamento()
{
    // Cleared first, so an order without equipment leaves them blank. Query errors here are not
    // caught and reach the caller.
    for (QLineEdit* e : {edTipo, edModelo, edSerie, edIdentificacao})
        e->clear();
    const QString equipamento = TCampoTelas::Texto(m_os->OS(), "FK_EQUIPAMENTO");
    if (equipamento.isEmpty())
        return;
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT TIPO, MODELOMAQUINA, SERIE, IDENTIFICACAOINTERNA FROM "
                                                     "MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :E"),
                                      {{QStringLiteral("E"), equipamento}});
    if (!linhas.isEmpty()) {
        QLineEdit* const campos[] = {edTipo, edModelo, edSerie, edIdentificacao};
        for (int i = 0; i < 4; ++i)
            campos[i]->setText(kxsql::Text(linhas.first().value(i)).trimmed());
    }
    auto classe = TEntidadeCustom::Create<TClassEquipamento>();
    const QString medidor = classe->NomeMedidor(equipamento);
    if (!medidor.isEmpty()) {
        // For example, the meter name "HORIMETRO" gives "Horimetro Inicial" and "Horimetro Final".
        // With no meter name, the captions are left as they are.
        const QString nome = medidor.left(1).toUpper() + medidor.mid(1).toLower();
        QTDEMEDICAOINI->SetCaption(nome + QStringLiteral(" Inicial"));
        QTDEMEDICAOFIM->SetCaption(nome + QStringLiteral(" Final"));
    }
}

void TmanOSManutencao::MostraContatoCliente()
{
    for (QLineEdit* e : {edTelefone, edRamal, edFax})
        e->clear();
    const qint64 cliente = TCampoTelas::Texto(m_os->OS(), "FK_CLIFOR").toLongLong();
    if (cliente <= 0)
        return;
    // FIRST 1 with ORDER BY pk_contatoclifor takes the client's contact with the lowest key.
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT FIRST 1 fone, ramal, fax, nome FROM allcontatoclifor "
                                                     "WHERE fk_clifor = :C ORDER BY pk_contatoclifor"),
                                      {{QStringLiteral("C"), cliente}});
    if (linhas.isEmpty())
        return;
    edTelefone->setText(manutencao::FormataFone(kxsql::Text(linhas.first().value(0))));
    edRamal->setText(kxsql::Text(linhas.first().value(1)).trimmed());
    edFax->setText(manutencao::FormataFone(kxsql::Text(linhas.first().value(2))));
    // The contact name is copied into the order only while editing, cut to 30 characters.
    if (m_os->EmEdicao())
        m_os->OS()->FieldByName(QStringLiteral("CONTATO"))
            ->SetAsString(kxsql::Text(linhas.first().value(3)).trimmed().left(30));
}

void TmanOSManutencao::AbreOrdem(qint64 os)
{
    // m_chave is set before Abre, so it keeps the requested key even if Abre throws. The display
    // loads below read the freshly opened order.
    m_chave = os;
    m_os->Abre(os);
    pcDados->setCurrentWidget(tsChamado);
    edDataInterrupcao->clear();
    edHoraInterrupcao->clear();
    MostraEquipamento();
    MostraContatoCliente();
    CarregaOcorrencias();
    HabilitaEdicao(false);
}

void TmanOSManutencao::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        // Leaving the data page drops the key and closes both datasets, so nothing stays open
        // behind the search.
        m_chave = -1;
        m_os->OS()->Close();
        m_os->Atend()->Close();
        return;
    }
    // A key above 0 comes from PopMessage or an earlier save. Otherwise the search row is read,
    // and text that is not a number opens -1.
    if (m_chave <= 0) {
        bool ok = false;
        const qint64 escolhida = LookUpForm->GetFieldValue(QStringLiteral("ORDEM SERVIÇO")).trimmed().toLongLong(&ok);
        m_chave = ok ? escolhida : -1;
    }
    Protegido([&] { AbreOrdem(m_chave); });
}

bool TmanOSManutencao::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanOSManutencao::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    // A false trap from the base means the operation is refused, so nothing is run.
    if (!trap)
        return;
    // The order and its attendance keep their own transaction.
    trap = false;
    Protegido([&] {
        switch (operation) {
        case kxNavNovo:
            // A new order has no equipment or client, so the display edits are cleared.
            m_os->Novo();
            for (QLineEdit* e : {edTipo, edModelo, edSerie, edIdentificacao, edTelefone, edRamal, edFax})
                e->clear();
            HabilitaEdicao(true);
            FK_CLIFOR->setFocus();
            break;
        case kxNavEditar:
            m_os->Edita();
            HabilitaEdicao(true);
            break;
        case kxNavDeletar:
            m_os->ValidaExclusao();
            // Any answer but yes returns from the lambda, leaving the order as it was.
            if (Pergunta(QStringLiteral("Confirma \"exclusão\" desta Ordem de Serviço ?")) != IDYES)
                return;
            m_os->Exclui();
            // Told once the order is gone, not before.
            Mensagem(QStringLiteral("Exclusão Realizada !"), 1);
            m_chave = -1;
            HabilitaEdicao(false);
            CarregaOcorrencias();
            break;
        case kxNavGravar:
            // The interruption edits are copied in before saving, since editingFinished may not
            // have fired yet.
            m_os->InterrupcaoData = edDataInterrupcao->text();
            m_os->InterrupcaoHora = edHoraInterrupcao->text();
            m_os->Grava();
            // The key is read after the save, so a new order's key is kept for the next reopen.
            m_chave = m_os->Chave();
            HabilitaEdicao(false);
            CarregaOcorrencias();
            break;
        case kxNavCancelar:
            m_os->Cancela();
            HabilitaEdicao(false);
            break;
        default:
            // Only operations not handled here set trap back to true.
            trap = true;
            break;
        }
    });
}
