/*
 * Runs a two-page register screen, a search page and a record page, around one main navigator
 * (ToolNavigator1) and any other navigators among its children, which are treated as item
 * navigators. The F-key actions and the context menu forward to navigator buttons by the index
 * kept in each action's data. Before a navigator operation runs, hooks check the user's rights and
 * the closing date through FechamentoSistema, save pending items before the main record, and copy
 * a record about to be deleted; after a save or delete, the data log is written. FormCreate
 * prepares the navigators that exist by then, and FormShow prepares any made later, applies the
 * rights and wires the lookup buttons. The same rights string is shared with the item navigators'
 * handlers through m_direitosItens, so updating it reaches handlers that are already connected.
 */
#include "formpadraosql.h"

#include "calend.h"
#include "config.h"
#include "errormanagehandle.h"
#include "fechamentosistema.h"
#include "geradorrelatorio.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbeditcustom.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxboundedit.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "logkovahandle.h"
#include "logtable.h"
#include "lookupform.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace formpadraosql {

// Set on a navigator once PreparaNavegador has run, so it never gets a second LogView button or
// guard; the destructor only unhooks navigators that carry it.
const char* const PreparadoProperty = "kxFormPadraoSqlPreparado";
const char* const ImageIndexProperty = "kxImageIndex";
// Marks a lookup button whose column titles were already merged with the screen's captions, so a
// later FormShow does not append them again.
const char* const TitulosProperty = "kxTitulosDaTela";
// Key in the action's configuration that holds the id of the standard query, read by
// btnConsultaClick and PopupConsPopup and written by EscolheConsulta.
const QString kQueryId = QStringLiteral("GR.Query_ID");
// Used both as a tab title and as the text of actManutCons while the record page is shown;
// PaginaDadosAtual compares against it, so these strings also decide which page counts as current.
const QString kPesquisa = QStringLiteral("&Pesquisa");
const QString kDadosCadastrais = QStringLiteral("&Dados Cadastrais");

// The navigator's own KxDataSet wins over its generic DataSet; a null navigator gives null.
TKxClientDataSet* Vinculado(const TKxToolNavigator* navigator)
{
    if (!navigator)
        return nullptr;
    if (navigator->KxDataSet())
        return navigator->KxDataSet();
    return navigator->DataSet();
}

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The key field: the first whose name begins with "PK_".
TKxField* CampoChave(TKxClientDataSet* dataSet)
{
    // Fields are scanned in data-set order, so with fields ID, PK_CLIENTE and PK_OUTRO the result
    // is PK_CLIENTE; an inactive or null data set has no key.
    if (!dataSet || !dataSet->Active())
        return nullptr;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TKxField* field = dataSet->Fields(i);
        if (field->FieldName().startsWith(QLatin1String("PK_"), Qt::CaseInsensitive))
            return field;
    }
    return nullptr;
}

QVariant ChaveRegistro(TKxClientDataSet* dataSet)
{
    TKxField* field = CampoChave(dataSet);
    // An invalid QVariant stands for "no record"; Nulo treats it the same way as a null value.
    if (!field || dataSet->IsEmpty())
        return QVariant();
    return field->Value();
}

bool Nulo(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Rights of a navigator and of the user, character by character.
QString Combina(const QString& navegador, const QString& usuario)
{
    // Always four characters. Missing characters count as '0', and the user's fourth character is
    // ignored. Example: navigator "1101" and user "10" give position 0: 1 and 1 = 1; position 1: 1
    // and 0 = 0; position 2: 0 = 0; position 3: the navigator's 1 alone = 1, so the result is
    // "1001".
    QString result;
    for (int i = 0; i < 4; ++i) {
        const bool nav = navegador.mid(i, 1) == QLatin1String("1");
        const bool user = i >= 3 || usuario.mid(i, 1) == QLatin1String("1");
        result += nav && user ? QLatin1Char('1') : QLatin1Char('0');
    }
    return result;
}

// Guards the names that are concatenated into SQL text or into title lists: a letter or underscore
// first, then letters, digits, '_' or '$'; an empty name fails.
bool IdentificadorValido(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return pattern.match(name).hasMatch();
}

// Runs a handler from a signal: no exception may go back to Qt.
template <class F>
void Protegido(F&& handler)
{
    // The handler runs inside KxProtege so that a failure stays in the handler instead of passing
    // through the signal.
    KxProtege([&] {
        handler();
    });
}

// The titles a search takes from the screen itself: the caption of each edit
// bound to a column (the search shows "Descrição", not "DESCRICAO"), after
// the titles the search already has, which win.
QString TitulosDaTela(const QWidget* tela, const QString& existentes)
{
    QStringList titulos;
    // Titles already on the lookup come first in the joined list.
    if (!existentes.trimmed().isEmpty())
        titulos << existentes.trimmed();
    QStringList campos;
    for (const TKxDBEditCustom* edit : tela->findChildren<TKxDBEditCustom*>()) {
        const QString campo = edit->DataField().trimmed().toUpper();
        QString legenda = edit->Caption().trimmed();
        // The double quote delimits a title in the result, so it is removed from the caption along
        // with the accelerator '&'. Example: a caption of "&Descrição:" on column descricao gives
        // DESCRICAO"Descrição".
        legenda.remove(QLatin1Char('&')).remove(QLatin1Char('"'));
        while (legenda.endsWith(QLatin1Char(':')))
            legenda.chop(1);
        legenda = legenda.trimmed();
        // A second edit on the same column is skipped, so the first edit found names it.
        if (!IdentificadorValido(campo) || legenda.isEmpty() || campos.contains(campo))
            continue;
        campos << campo;
        titulos << campo + QLatin1Char('"') + legenda + QLatin1Char('"');
    }
    return titulos.join(QLatin1Char(','));
}

} // namespace formpadraosql

namespace fps = formpadraosql;

TFormPadraoSql::TFormPadraoSql(QWidget* parent)
    : TFormPadraoGeral(parent), m_direitosItens(std::make_shared<QString>(QStringLiteral("1111")))
{
    setWindowTitle(QStringLiteral("Formulário Padrão SQL"));
    setMinimumSize(500, 450);
    // A fixed design-time range; the launcher lifts the maximum again after it creates the screen.
    setMaximumSize(750, 570);
    resize(732, 528);
    CriaLayout();
    CriaAcoes();
}

TFormPadraoSql::~TFormPadraoSql()
{
    // The navigators outlive this part of the form: their handlers must not reach it.
    for (TKxToolNavigator* navigator : findChildren<TKxToolNavigator*>()) {
        // Only prepared navigators had this form's handlers put on them. The after handler was set
        // by this form only on the main navigator, so only that one is cleared.
        if (navigator->property(fps::PreparadoProperty).toBool()) {
            navigator->OnBeforeManagerRec = nullptr;
            if (navigator == ToolNavigator1)
                navigator->OnAfterManagerRec = nullptr;
        }
    }
    // These callbacks capture this, and the navigator may call them after this part of the form is
    // gone.
    if (ToolNavigator1) {
        ToolNavigator1->ForaDosDados = nullptr;
        ToolNavigator1->NovoForaDosDados = nullptr;
    }
    // The QPointer is null if the browser was already deleted, so it is never deleted twice.
    if (m_queryBrowser)
        delete m_queryBrowser.data();
}

void TFormPadraoSql::CriaLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolNavigator1 = new TKxToolNavigator(this);
    ToolNavigator1->setObjectName(QStringLiteral("ToolNavigator1"));
    ToolNavigator1->ActionCommit = true;
    ToolNavigator1->ActiveUpRelation = true;
    ToolNavigator1->SetShowNavigator(false);
    // The before handler can veto an operation: it sets trap to false and throws EKxAbort.
    ToolNavigator1->OnBeforeManagerRec = [this](int operation, bool& trap) {
        ToolNavigator1BeforeManagerRec(operation, trap);
    };
    ToolNavigator1->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        ToolNavigator1AfterManagerRec(operation, erroTrans);
    };
    // "Novo" on the search page opens the record page and inserts there.
    ToolNavigator1->ForaDosDados = [this] {
        // True only while the search page is current, which lets the navigator hand "Novo" over to
        // NovoForaDosDados.
        return KxPageControl && KxPagDados && actManutCons && !PaginaDadosAtual();
    };
    ToolNavigator1->NovoForaDosDados = [this] {
        KxPageControl->setCurrentWidget(KxPagDados);
        // The page change can be refused or can fail (PaginaMudou shows the error); Novo is
        // clicked only if the record page really became current.
        if (PaginaDadosAtual())
            ToolNavigator1->ButtonClick(nbNovo);
    };
    layout->addWidget(ToolNavigator1);

    PopupRelat = new QMenu(this);
    PopupRelat->setObjectName(QStringLiteral("PopupRelat"));
    Gerarumrelatrio1 = PopupRelat->addAction(QStringLiteral("&Emitir relatórios..."));
    connect(Gerarumrelatrio1, &QAction::triggered, this, [this] { fps::Protegido([this] { TbPrintClick(); }); });
    Definirgruposparaesteformulrio1 = PopupRelat->addAction(QStringLiteral("&Grupos de relatório..."));
    connect(Definirgruposparaesteformulrio1, &QAction::triggered, this,
            [this] { fps::Protegido([this] { Definirgruposparaesteformulrio1Click(); }); });

    PopupCons = new QMenu(this);
    PopupCons->setObjectName(QStringLiteral("PopupCons"));
    // The query menu is built on first opening and rebuilt only after the report groups change.
    connect(PopupCons, &QMenu::aboutToShow, this, [this] { fps::Protegido([this] { PopupConsPopup(); }); });

    tbSep1 = ToolNavigator1->addSeparator();
    TbPrint = ToolNavigator1->addAction(QStringLiteral("&Imprimir"));
    TbPrint->setObjectName(QStringLiteral("TbPrint"));
    TbPrint->setToolTip(QStringLiteral("Imprimir relatórios"));
    TbPrint->setMenu(PopupRelat);
    connect(TbPrint, &QAction::triggered, this, [this] { fps::Protegido([this] { TbPrintClick(); }); });
    TbSep2 = ToolNavigator1->addSeparator();
    TbCalc = ToolNavigator1->addAction(QStringLiteral("&Calculadora"));
    TbCalc->setObjectName(QStringLiteral("TbCalc"));
    TbCalc->setToolTip(QStringLiteral("Calculadora"));
    connect(TbCalc, &QAction::triggered, this, [] { fps::Protegido([] { ExecutaCalculadora(); }); });
    TbCalend = ToolNavigator1->addAction(QStringLiteral("&Calendário"));
    TbCalend->setObjectName(QStringLiteral("TbCalend"));
    TbCalend->setToolTip(QStringLiteral("Calendário"));
    connect(TbCalend, &QAction::triggered, this, [] { fps::Protegido([] { ExibeCalendario(); }); });
    ToolButton2 = ToolNavigator1->addSeparator();
    btnConsulta = ToolNavigator1->addAction(QString());
    btnConsulta->setObjectName(QStringLiteral("btnConsulta"));
    btnConsulta->setToolTip(QStringLiteral("Exibir a consulta padrão"));
    btnConsulta->setCheckable(true);
    btnConsulta->setMenu(PopupCons);
    // Not wrapped in Protegido: a checkable action has already toggled before this runs, so on
    // failure the check is set back to whether a browser is open, and the error is shown here.
    connect(btnConsulta, &QAction::triggered, this, [this] {
        try {
            btnConsultaClick();
        } catch (...) {
            btnConsulta->setChecked(!m_queryBrowser.isNull());
            KxShowError(std::current_exception());
        }
    });
    // With MenuButtonPopup, a click runs the action and the arrow opens its menu.
    for (QAction* action : {TbPrint, btnConsulta}) {
        if (auto* button = qobject_cast<QToolButton*>(ToolNavigator1->widgetForAction(action)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    KxPageControl = new QTabWidget(this);
    KxPageControl->setObjectName(QStringLiteral("KxPageControl"));
    KxPagPesquisa = new QWidget;
    KxPagPesquisa->setObjectName(QStringLiteral("KxPagPesquisa"));
    // Only the search page gets a layout here; KxLayoutDaPagina makes one for a page on demand.
    auto* pesquisaLayout = new QVBoxLayout(KxPagPesquisa);
    pesquisaLayout->setContentsMargins(0, 0, 0, 0);
    KxPagDados = new QWidget;
    KxPagDados->setObjectName(QStringLiteral("KxPagDados"));
    KxPageControl->addTab(KxPagPesquisa, fps::kPesquisa);
    KxPageControl->addTab(KxPagDados, fps::kDadosCadastrais);
    KxPageControl->setCurrentIndex(0);
    // The first page gets no currentChanged signal; FormShow runs its show handling itself.
    connect(KxPageControl, &QTabWidget::currentChanged, this, [this](int index) { PaginaMudou(index); });
    layout->addWidget(KxPageControl, 1);
}

QAction* TFormPadraoSql::NovaAcao(const QString& name, const QString& caption, const QString& hint,
                                  const QKeySequence& shortcut, int tag)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // The tooltip falls back to the caption; the tag goes into data(), where the record actions
    // keep the navigator button index they forward.
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    action->setShortcut(shortcut);
    // Several screens may be open in one main window: the keys belong to the focused one.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setData(tag);
    addAction(action);
    return action;
}

void TFormPadraoSql::CriaAcoes()
{
    actCapturar = NovaAcao(QStringLiteral("actCapturar"), QStringLiteral("&Capturar"), QString(), Qt::Key_F9, 0);
    actManutCons = NovaAcao(QStringLiteral("actManutCons"), fps::kDadosCadastrais, QString(), Qt::Key_F10, 0);
    actNovo = NovaAcao(QStringLiteral("actNovo"), QStringLiteral("Novo"), QStringLiteral("Inclui Novo Registro"),
                       Qt::Key_F2, nbNovo);
    actEditar = NovaAcao(QStringLiteral("actEditar"), QStringLiteral("Editar"), QStringLiteral("Edita Registro Corrente"),
                         Qt::Key_F3, nbEditar);
    actDeletar = NovaAcao(QStringLiteral("actDeletar"), QStringLiteral("Excluir"),
                          QStringLiteral("Exclui Registro Corrente"), Qt::Key_F4, nbDeletar);
    actGravar = NovaAcao(QStringLiteral("actGravar"), QStringLiteral("Gravar"), QStringLiteral("Grava Registro Corrente"),
                         Qt::Key_F5, nbGravar);
    actCancelar = NovaAcao(QStringLiteral("actCancelar"), QStringLiteral("Cancelar Edição"),
                           QStringLiteral("Cancela situação corrente do registro"), Qt::Key_F6, nbCancelar);
    actNovoItem = NovaAcao(QStringLiteral("actNovoItem"), QStringLiteral("Novo Ítem"),
                           QStringLiteral("Inclui Novo Registro"), Qt::SHIFT | Qt::Key_F2, nbNovo);
    actEditarItem = NovaAcao(QStringLiteral("actEditarItem"), QStringLiteral("Editar Ítem"),
                             QStringLiteral("Edita Registro Corrente"), Qt::SHIFT | Qt::Key_F3, nbEditar);
    actDeletarItem = NovaAcao(QStringLiteral("actDeletarItem"), QStringLiteral("Excluir Ítem"),
                              QStringLiteral("Exclui Registro Corrente"), Qt::SHIFT | Qt::Key_F4, nbDeletar);
    actGravarItem = NovaAcao(QStringLiteral("actGravarItem"), QStringLiteral("Gravar Ítem"),
                             QStringLiteral("Grava Registro Corrente"), Qt::SHIFT | Qt::Key_F5, nbGravar);
    actCancelarItem = NovaAcao(QStringLiteral("actCancelarItem"), QStringLiteral("Cancelar Edição do Ítem"),
                               QStringLiteral("Cancela situação corrente do registro"), Qt::SHIFT | Qt::Key_F6,
                               nbCancelar);
    actNextTabSheet = NovaAcao(QStringLiteral("actNextTabSheet"), QStringLiteral("Próxima Página"), QString(),
                               Qt::SHIFT | Qt::Key_Right, 0);
    actPriorTabSheet = NovaAcao(QStringLiteral("actPriorTabSheet"), QStringLiteral("Página Anterior"), QString(),
                                Qt::SHIFT | Qt::Key_Left, 0);

    // A trigger is dropped while the action is disabled, which covers trigger() calls made from
    // code as well as key presses.
    auto liga = [this](QAction* action, void (TFormPadraoSql::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, handler] {
            if (action->isEnabled())
                fps::Protegido([this, handler] { (this->*handler)(); });
        });
    };
    liga(actCapturar, &TFormPadraoSql::actCapturarExecute);
    liga(actManutCons, &TFormPadraoSql::actManutConsExecute);
    liga(actNextTabSheet, &TFormPadraoSql::actNextTabSheetExecute);
    liga(actPriorTabSheet, &TFormPadraoSql::actPriorTabSheetExecute);
    // The main record actions click the button of ToolNavigator1 whose index is the action's tag.
    for (QAction* action : {actNovo, actEditar, actDeletar, actGravar, actCancelar}) {
        connect(action, &QAction::triggered, this, [this, action] {
            if (action->isEnabled())
                fps::Protegido([this, action] { ClicaNavegador(action); });
        });
    }
    // The item actions act on the first item navigator that is visible and enabled, and only when
    // the user's rights allow that button's operation.
    for (QAction* action : {actNovoItem, actEditarItem, actDeletarItem, actGravarItem, actCancelarItem}) {
        connect(action, &QAction::triggered, this, [this, action] {
            if (action->isEnabled())
                fps::Protegido([this, action] { ClicaNavegadorItens(action); });
        });
    }

    PopupMenuForm = new QMenu(this);
    PopupMenuForm->setObjectName(QStringLiteral("PopupMenuForm"));
    PopupMenuForm->addActions({actCapturar, actManutCons, actNextTabSheet, actPriorTabSheet});
    PopupMenuForm->addSeparator();
    PopupMenuForm->addActions({actNovo, actEditar, actDeletar, actGravar, actCancelar});
    PopupMenuForm->addSeparator();
    PopupMenuForm->addActions({actNovoItem, actEditarItem, actDeletarItem, actGravarItem, actCancelarItem});
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup opens at the click point, mapped to screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuForm->popup(mapToGlobal(at)); });
}

// --- life cycle

bool TFormPadraoSql::PermiteFechar()
{
    try {
        // Any failure while leaving the edits is shown and refuses the close.
        return PermiteSairEdicao(KxPageControl, ToolNavigator1);
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
}

void TFormPadraoSql::FormCreate()
{
    // The form's own state is reset before the base creation runs, and navigators that exist by
    // now are prepared.
    m_temNavegadorItens = false;
    SetModoCaptura(false);
    m_inclusaoPendente = false;
    m_filtroAdicional.clear();
    PreparaNavegadores();
    TFormPadraoGeral::FormCreate();
}

void TFormPadraoSql::FormShow()
{
    // The base show runs first; navigators built during it or by frames are prepared after it.
    TFormPadraoGeral::FormShow();
    // Frames made after the creation get their log button and guards now.
    PreparaNavegadores();
    // This must be set before AtualizaAcoes, which shows the item actions only when item
    // navigators exist.
    m_temNavegadorItens = !NavegadoresItens().isEmpty();
    AplicaDireitos();
    AtualizaAcoes();
    // Only lookup buttons that are direct children of the search page are wired.
    const QList<TLookUpForm*> buttons = KxPagPesquisa->findChildren<TLookUpForm*>(QString(), Qt::FindDirectChildrenOnly);
    for (TLookUpForm* button : buttons) {
        button->OnDblClick = [this](TLookUpForm* sender) { fps::Protegido([this, sender] { Escolhe(sender); }); };
        // Reset on every show, so a filter given by the launcher in capture mode applies to the
        // search.
        button->AdditionalWhere = m_filtroAdicional;
        if (!button->property(fps::TitulosProperty).toBool()) {
            button->setProperty(fps::TitulosProperty, true);
            button->TitulosColunas = fps::TitulosDaTela(KxPagDados, button->TitulosColunas);
        }
    }
    // currentChanged is never emitted for the page shown first, so its show handling runs here,
    // once.
    if (m_primeiraPagina) {
        // The page shown first gets its show handling, as every later one does.
        m_primeiraPagina = false;
        m_paginaAnterior = KxPageControl->currentIndex();
        if (KxPageControl->currentWidget() == KxPagDados)
            KxPagDadosShow();
        else
            KxPagPesquisaShow();
    }
}

void TFormPadraoSql::FormDestroy()
{
    TFormPadraoGeral::FormDestroy();
    LimpaConsultasMenu();
}

void TFormPadraoSql::FormActivate()
{
    AplicaDireitos();
}

void TFormPadraoSql::FormKeyPress(int& key, Qt::KeyboardModifiers shift)
{
    TFormPadraoGeral::FormKeyPress(key, shift);
}

bool TFormPadraoSql::event(QEvent* event)
{
    // Rights are applied again each time the window is activated; a failure there does not stop
    // the event.
    if (event->type() == QEvent::WindowActivate)
        fps::Protegido([this] { FormActivate(); });
    return TFormPadraoGeral::event(event);
}

// --- navigators

QList<TKxToolNavigator*> TFormPadraoSql::NavegadoresItens() const
{
    QList<TKxToolNavigator*> list;
    for (TKxToolNavigator* navigator : findChildren<TKxToolNavigator*>()) {
        // A navigator is left out when it is the main one by pointer or by object name.
        if (navigator != ToolNavigator1 && navigator->objectName() != QLatin1String("ToolNavigator1"))
            list.append(navigator);
    }
    return list;
}

namespace formpadraosql {

bool Editando(const TKxToolNavigator* navigator)
{
    if (!navigator)
        return false;
    const TKxClientDataSet* dataSet = navigator->KxDataSet();
    if (!dataSet)
        dataSet = navigator->DataSet();
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

} // namespace formpadraosql

// Item navigators come first and the main one last, so GravaEdicoes saves the items before the
// main record.
QList<TKxToolNavigator*> TFormPadraoSql::NavegadoresEditando() const
{
    QList<TKxToolNavigator*> list;
    for (TKxToolNavigator* navigator : NavegadoresItens())
        if (formpadraosql::Editando(navigator))
            list.append(navigator);
    if (formpadraosql::Editando(ToolNavigator1))
        list.append(ToolNavigator1);
    return list;
}

bool TFormPadraoSql::GravaEdicoes()
{
    try {
        for (TKxToolNavigator* navigator : NavegadoresEditando()) {
            navigator->ButtonClick(nbGravar);
            // The save did not take (for example, it was vetoed): stop at the first navigator
            // still editing.
            if (formpadraosql::Editando(navigator))
                return false;
        }
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    // True only when no navigator is left editing after every save.
    return NavegadoresEditando().isEmpty();
}

void TFormPadraoSql::DescartaEdicoes()
{
    KxProtege([&] {
        for (TKxToolNavigator* navigator : NavegadoresEditando())
            navigator->CancelaSemPerguntar();
    });
}

TKxToolNavigator* TFormPadraoSql::FindItemNavigator(bool onlyFocusable) const
{
    // Candidates come in findChildren order; with onlyFocusable false the first item navigator is
    // returned whatever its state.
    for (TKxToolNavigator* navigator : NavegadoresItens()) {
        // Focusable: shown on the visible page and enabled.
        if (!onlyFocusable || (navigator->isVisible() && navigator->isEnabled()))
            return navigator;
    }
    return nullptr;
}

QAction* TFormPadraoSql::BotaoLogView(TKxToolNavigator* navigator)
{
    if (!navigator)
        return nullptr;
    // Only the buttons added after the standard ones (above nbUltimo) are searched, from the last
    // one back.
    for (int i = navigator->ButtonCount() - 1; i > nbUltimo; --i) {
        QAction* button = navigator->Buttons(i);
        if (button && button->objectName() == QLatin1String("LogView"))
            return button;
    }
    return nullptr;
}

void TFormPadraoSql::PreparaNavegadores()
{
    for (TKxToolNavigator* navigator : findChildren<TKxToolNavigator*>()) {
        if (!navigator->property(fps::PreparadoProperty).toBool())
            PreparaNavegador(navigator);
    }
}

void TFormPadraoSql::PreparaNavegador(TKxToolNavigator* navigator)
{
    // Marked first, so PreparaNavegadores never prepares this navigator again.
    navigator->setProperty(fps::PreparadoProperty, true);

    auto* logView = new QAction(QStringLiteral("LogView"), navigator);
    logView->setObjectName(QStringLiteral("LogView"));
    logView->setToolTip(QStringLiteral("Visualizar Log dos Dados"));
    logView->setProperty(fps::ImageIndexProperty, 43);
    logView->setEnabled(false);
    navigator->AddButton(logView);
    connect(logView, &QAction::triggered, this,
            [this, navigator] { fps::Protegido([this, navigator] { MostraLogDados(navigator); }); });

    // The button follows the data set; whatever the navigator's owner hooked stays hooked.
    QPointer<QAction> guarded(logView);
    // Enabled only while the bound data set is open and has rows; the QPointer covers a LogView
    // action that was deleted with its navigator.
    auto atualiza = [navigator, guarded] {
        if (!guarded)
            return;
        const TKxClientDataSet* dataSet = fps::Vinculado(navigator);
        guarded->setEnabled(dataSet && dataSet->Active() && !dataSet->IsEmpty());
    };
    // The handler already on the navigator is kept and runs after the button update, so the
    // owner's handlers still fire.
    auto onState = navigator->OnStateChange;
    navigator->OnStateChange = [atualiza, onState](TKxToolNavigator* sender) {
        atualiza();
        if (onState)
            onState(sender);
    };
    auto onNavigator = navigator->OnAfterNavigator;
    navigator->OnAfterNavigator = [atualiza, onNavigator](int sender) {
        atualiza();
        if (onNavigator)
            onNavigator(sender);
    };
    // Sets the button once for the data set's current state, before any state change arrives.
    atualiza();

    // The main navigator's rights and closing-date checks live in ToolNavigator1BeforeManagerRec.
    if (navigator == ToolNavigator1)
        return;

    // Item navigators: the closing-date guard and the user's rights, whatever
    // the frame that owns the navigator does on its own.
    auto before = navigator->OnBeforeManagerRec;
    // The form's guard runs first; the owner's before handler runs only if the guard left trap
    // true. A closing-date refusal throws out of here instead.
    navigator->OnBeforeManagerRec = [this, navigator, before](int operation, bool& trap) {
        GuardaItens(navigator, operation, trap);
        if (trap && before)
            before(operation, trap);
    };
    // A copy of the shared pointer, not of the string: later AplicaDireitos calls reach these
    // handlers through the same QString.
    std::shared_ptr<QString> direitos = m_direitosItens;
    for (int index : {int(nbNovo), int(nbEditar), int(nbDeletar)}) {
        QPointer<QAction> button(navigator->Buttons(index));
        // Whenever the navigator enables Novo, Editar or Deletar again, the user's right at that
        // button index disables it once more. The connection ends with the navigator.
        connect(button.data(), &QAction::enabledChanged, navigator, [navigator, button, index, direitos](bool enabled) {
            if (!button)
                return;
            if (enabled && direitos->mid(index, 1) != QLatin1String("1"))
                button->setEnabled(false);
            // Typing in the item's controls follows the same rights.
            if (TKxClientDataSet* dataSet = fps::Vinculado(navigator))
                TKxDataSource::SetDireitos(dataSet, fps::Combina(navigator->Direitos(), *direitos));
        });
    }
}

void TFormPadraoSql::AplicaDireitos()
{
    ToolNavigator1->SetDireitos(Direitos());
    *m_direitosItens = Direitos();
    for (TKxToolNavigator* navigator : NavegadoresItens())
        AplicaDireitosItens(navigator);
}

void TFormPadraoSql::AplicaDireitosItens(TKxToolNavigator* navigator)
{
    for (int index : {int(nbNovo), int(nbEditar), int(nbDeletar)}) {
        QAction* button = navigator->Buttons(index);
        // Rights only ever disable buttons here; a button the navigator left disabled stays
        // disabled.
        if (button && button->isEnabled() && m_direitosItens->mid(index, 1) != QLatin1String("1"))
            button->setEnabled(false);
    }
    if (TKxClientDataSet* dataSet = fps::Vinculado(navigator))
        TKxDataSource::SetDireitos(dataSet, fps::Combina(navigator->Direitos(), *m_direitosItens));
}

bool TFormPadraoSql::PermiteOperacao(int operation) const
{
    // Operations outside Novo..Deletar are always allowed; inside that range the right is the
    // character at position operation − 1 of the rights string.
    if (operation < kxNavNovo || operation > kxNavDeletar)
        return true;
    return Direitos().mid(operation - 1, 1) == QLatin1String("1");
}

void TFormPadraoSql::GuardaItens(TKxToolNavigator* navigator, int operation, bool& trap)
{
    // A missing right vetoes silently, without a message or an exception.
    if (!PermiteOperacao(operation)) {
        trap = false;
        return;
    }
    // Novo is not checked against the closing date; only edit, delete and save are.
    if (operation != kxNavEditar && operation != kxNavDeletar && operation != kxNavGravar)
        return;
    // An item belongs to the document: the document's date decides, and the
    // item's own when its table has one.
    if (!VerificaFechamento(DataSetPrincipal()) || !VerificaFechamento(fps::Vinculado(navigator))) {
        // VerificaFechamento has already told the user; EKxAbort ends the operation with no
        // further message.
        trap = false;
        throw EKxAbort();
    }
}

TKxClientDataSet* TFormPadraoSql::DataSetPrincipal() const
{
    return fps::Vinculado(ToolNavigator1);
}

bool TFormPadraoSql::VerificaFechamento(TKxClientDataSet* dataSet)
{
    // Screens opened without an action (by other screens) are not guarded.
    if (!Acao() || !dataSet)
        return true;
    auto* kx = dynamic_cast<TKxDataSet*>(dataSet);
    // Data sets that are not TKxDataSet, and those that are closed or empty, are never refused.
    if (!kx || !kx->Active() || kx->IsEmpty())
        return true;
    TFechamentoSistema* fechamento = FechamentoSistema();
    if (fechamento->PermiteAlteracao(kx))
        return true;
    // The refusal message names the latest closing date, formatted dd/MM/yyyy.
    const QDate ultimo = fechamento->UltimoFechamento();
    Mensagem(QStringLiteral("Não é permitido fazer alterações no sistema\rcuja a data de movimentação seja menor que ")
                 + ultimo.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'),
             0);
    return false;
}

bool TFormPadraoSql::GravaPendentesItens()
{
    for (TKxToolNavigator* navigator : NavegadoresItens()) {
        // Only item navigators whose data set is in edit or insert are saved.
        if (!fps::Editando(fps::Vinculado(navigator)))
            continue;
        // A hidden or disabled item navigator has its page brought forward before its save runs.
        if (!navigator->isVisible() || !navigator->isEnabled())
            TErrorManageHandle::ShowControlPage(navigator);
        try {
            navigator->ButtonClick(nbGravar);
        } catch (...) {
            // The detail's own failure is shown; the main save stops.
            KxShowError(std::current_exception());
            return false;
        }
        // The item is still editing, so its save did not take: the main save stops as well.
        if (fps::Editando(fps::Vinculado(navigator)))
            return false;
    }
    return true;
}

void TFormPadraoSql::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // The closing-date check comes before the per-operation steps, so a refused delete copies
    // nothing and a refused save saves no items.
    if (operation == kxNavEditar || operation == kxNavDeletar || operation == kxNavGravar) {
        if (!VerificaFechamento(DataSetPrincipal())) {
            trap = false;
            throw EKxAbort();
        }
    }
    switch (operation) {
    case kxNavNovo:
        m_inclusaoPendente = false;
        break;
    case kxNavEditar:
        // A record just inserted and now edited again runs the page-change handling first, which
        // closes the query browser when the search page is current.
        if (m_inclusaoPendente)
            KxPageControlChange();
        break;
    case kxNavDeletar:
        if (auto* kx = dynamic_cast<TKxDataSet*>(DataSetPrincipal()))
            GuardaRegistroExcluido(kx, m_tabelaLog.trimmed().isEmpty() ? kx->TableName() : m_tabelaLog.trimmed());
        break;
    case kxNavGravar:
        if (!GravaPendentesItens()) {
            trap = false;
            throw EKxAbort();
        }
        // Remembers whether this save is of a new record, which a later Editar looks at.
        m_inclusaoPendente = DataSetPrincipal() && DataSetPrincipal()->State() == dsInsert;
        break;
    default:
        break;
    }
}

void TFormPadraoSql::AnotaOperacao(int operation)
{
    // Gravar is never recorded, so a save is logged with the operation that opened the edit (Novo
    // or Editar).
    if (operation >= kxNavNovo && operation <= kxNavDeletar)
        m_ultimaOperacao = operation;
}

void TFormPadraoSql::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    Q_UNUSED(erroTrans);
    AnotaOperacao(operation);
    // A failed save or delete raises before this point: only what was saved is logged.
    if (operation == kxNavDeletar || operation == kxNavGravar)
        GravaLogDados(dynamic_cast<TKxDataSet*>(DataSetPrincipal()), operation, m_tabelaLog);
}

void TFormPadraoSql::GuardaRegistroExcluido(TKxDataSet* dataSet, const QString& tableName)
{
    // Cleared first, so a copy from an earlier delete can never be logged for this one.
    m_registroExcluido.reset();
    TKxField* key = fps::CampoChave(dataSet);
    const QString table = tableName.trimmed();
    // The table and key names are concatenated into the SQL, so both must be plain identifiers;
    // the key's value goes in as a bound parameter.
    if (!key || dataSet->IsEmpty() || !fps::IdentificadorValido(table) || !fps::IdentificadorValido(key->FieldName()))
        return;
    if (!LogKovaHandle()->TabelaLogada(table))
        return;
    // After the delete the data set stands on another row: the log reads this copy.
    auto copy = std::make_unique<TKxDataSet>();
    copy->SetConnection(dataSet->Connection());
    copy->SetCommandText(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + key->FieldName()
                         + QStringLiteral(" = :CHAVE"));
    copy->SetParamByName(QStringLiteral("CHAVE"), key->Value());
    copy->Open();
    // The copy is kept only when the row was found; otherwise the delete is not logged.
    if (!copy->IsEmpty())
        m_registroExcluido = std::move(copy);
}

void TFormPadraoSql::GravaLogDados(TKxDataSet* dataSet, int operation, const QString& tableName)
{
    // Taken out of the member, so each copy serves one log at most and is freed when this returns.
    std::unique_ptr<TKxDataSet> excluido = std::move(m_registroExcluido);
    if (operation == kxNavDeletar) {
        // A delete logs the copy made before it and ignores the live data set, which now stands on
        // another row.
        if (excluido)
            LogKovaHandle()->Grava(excluido.get(), kxNavDeletar, false, tableName);
        return;
    }
    if (dataSet)
        LogKovaHandle()->Grava(dataSet, m_ultimaOperacao, false, tableName);
}

void TFormPadraoSql::MostraLogDados(TKxToolNavigator* navigator)
{
    auto* dataSet = dynamic_cast<TKxDataSet*>(fps::Vinculado(navigator));
    if (!dataSet || !dataSet->Active())
        return;
    // The screen's log table names its main record; an item keeps its own table.
    const QString table =
        navigator == ToolNavigator1 && !m_tabelaLog.trimmed().isEmpty() ? m_tabelaLog.trimmed() : dataSet->TableName();
    TLogTable* log = GetLogTable();
    log->SetTableName(table);
    TKxField* key = fps::CampoChave(dataSet);
    // The log is filtered by the current key's text; with no key field the key is empty.
    log->Chave = key ? key->AsString() : QString();
    log->Exibe();
}

void TFormPadraoSql::ClicaNavegador(QAction* action)
{
    ToolNavigator1->ButtonClick(action->data().toInt());
}

void TFormPadraoSql::ClicaNavegadorItens(QAction* action)
{
    TKxToolNavigator* navigator = FindItemNavigator(true);
    if (!navigator)
        return;
    const int index = action->data().toInt();
    QAction* button = navigator->Buttons(index);
    // The button's own data holds its operation code, which is checked against the user's rights
    // before the click.
    if (!button || !PermiteOperacao(button->data().toInt()))
        return;
    navigator->ButtonClick(index);
}

// --- pages and actions

bool TFormPadraoSql::PaginaDadosAtual() const
{
    // KxPagDadosShow sets this text and KxPagPesquisaShow sets it back, so the page test follows
    // the last show handling run.
    return actManutCons->text() == fps::kPesquisa;
}

void TFormPadraoSql::AtualizaAcoes()
{
    const bool dados = PaginaDadosAtual();
    for (QAction* action : {actNovo, actEditar, actDeletar, actGravar, actCancelar, actNextTabSheet, actPriorTabSheet}) {
        action->setVisible(dados);
        action->setEnabled(dados);
    }
    // Item actions are offered only on the record page, and only when the screen has item
    // navigators.
    const bool itens = dados && m_temNavegadorItens;
    for (QAction* action : {actNovoItem, actEditarItem, actDeletarItem, actGravarItem, actCancelarItem}) {
        action->setVisible(itens);
        action->setEnabled(itens);
    }
}

TKxLocateCode* TFormPadraoSql::LocateCode() const
{
    return qobject_cast<TKxLocateCode*>(m_locateCode.data());
}

void TFormPadraoSql::SetLocateCode(TKxLocateCode* value)
{
    m_locateCode = value;
}

void TFormPadraoSql::SetModoCaptura(bool value)
{
    m_modoCaptura = value;
    // Capture is visible and enabled only in capture mode.
    actCapturar->setVisible(value);
    actCapturar->setEnabled(value);
}

void TFormPadraoSql::KxPagDadosShow()
{
    actManutCons->setText(fps::kPesquisa);
    AtualizaAcoes();
    ToolNavigator1->UpdateButtons();
}

void TFormPadraoSql::KxPagPesquisaShow()
{
    actManutCons->setText(fps::kDadosCadastrais);
    AtualizaAcoes();
    // Leaving for the search page forgets a pending insert.
    m_inclusaoPendente = false;
    ToolNavigator1->UpdateButtons();
}

void TFormPadraoSql::KxPageControlChange()
{
    // Index 0 is the search page by construction; going there closes any query browser.
    if (KxPageControl->currentIndex() == 0)
        FechaConsulta();
}

bool TFormPadraoSql::KxPageControlChanging()
{
    // Always allows the change; PaginaMudou sends the tab back to the previous page when this
    // returns false.
    return true;
}

void TFormPadraoSql::PaginaMudou(int index)
{
    // The revert below emits currentChanged again; this flag stops that from being handled.
    if (m_revertendoPagina)
        return;
    try {
        if (!KxPageControlChanging()) {
            m_revertendoPagina = true;
            KxPageControl->setCurrentIndex(m_paginaAnterior);
            m_revertendoPagina = false;
            return;
        }
        m_paginaAnterior = index;
        QWidget* page = KxPageControl->widget(index);
        if (page == KxPagDados)
            KxPagDadosShow();
        else if (page == KxPagPesquisa)
            KxPagPesquisaShow();
        KxPageControlChange();
    } catch (...) {
        m_revertendoPagina = false;
        // A change made by SetPaginaAtiva keeps the error for its caller to rethrow; a change by
        // the user shows it at once.
        if (m_paginaPorCodigo)
            m_erroPagina = std::current_exception();
        else
            KxShowError(std::current_exception());
    }
}

void TFormPadraoSql::SetPaginaAtiva(int index)
{
    if (KxPageControl->currentIndex() == index)
        return;
    // Cleared before the change, so only an error raised by this change is rethrown; by then the
    // tab itself has already moved.
    m_erroPagina = nullptr;
    m_paginaPorCodigo = true;
    KxPageControl->setCurrentIndex(index);
    m_paginaPorCodigo = false;
    if (std::exception_ptr error = std::exchange(m_erroPagina, nullptr))
        std::rethrow_exception(error);
}

void TFormPadraoSql::actManutConsExecute()
{
    const int count = KxPageControl->count();
    // Cycles forward: with two pages, index 1 gives (1 + 1) % 2 = 0.
    if (count > 0)
        SetPaginaAtiva((KxPageControl->currentIndex() + 1) % count);
}

void TFormPadraoSql::MudaPagina(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    QTabWidget* pages = nullptr;
    // The innermost tab widget holding the focus is used, up to but not including the form itself.
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        if ((pages = qobject_cast<QTabWidget*>(w)))
            break;
    }
    if (!pages || pages->count() == 0)
        return;
    const int count = pages->count();
    int index = pages->currentIndex();
    for (int step = 0; step < count; ++step) {
        // Going back adds count − 1: with three pages, index 0 gives 2. Hidden tabs are skipped,
        // and one full lap at most is tried.
        index = (index + (next ? 1 : count - 1)) % count;
        if (pages->isTabVisible(index)) {
            // The main pages go through SetPaginaAtiva so their show handling runs and failures
            // reach the caller.
            if (pages == KxPageControl)
                SetPaginaAtiva(index);
            else
                pages->setCurrentIndex(index);
            return;
        }
    }
}

void TFormPadraoSql::Escolhe(TLookUpForm* sender)
{
    Q_UNUSED(sender);
    // A double click on a search result captures it in capture mode; otherwise it opens the record
    // page.
    if (m_modoCaptura)
        actCapturar->trigger();
    else
        actManutConsExecute();
}

void TFormPadraoSql::actCapturarExecute()
{
    if (TKxClientDataSet* dataSet = DataSetPrincipal()) {
        // From the search page the screen is hidden while the next page loads the chosen record;
        // on failure the cursor is restored, the screen is shown again and the error passes on.
        if (KxPageControl->currentWidget() == KxPagPesquisa) {
            hide();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                SetPaginaAtiva((KxPageControl->currentIndex() + 1) % KxPageControl->count());
            } catch (...) {
                QApplication::restoreOverrideCursor();
                show();
                throw;
            }
            QApplication::restoreOverrideCursor();
        }
        // The captured value is the current record's key, invalid when there is none; the screen
        // closes even without a data set.
        TKxLocateCode::SetValorRetorno(fps::ChaveRegistro(DataSetPrincipal() ? DataSetPrincipal() : dataSet));
    }
    close();
}

void TFormPadraoSql::ShowValidationErrors(TBusiness* business)
{
    TErrorManageHandle::ShowErros(business, this);
}

void TFormPadraoSql::QueryBrowserCreated(QWidget* browser)
{
    Q_UNUSED(browser);
}

// --- reports and the standard query

void TFormPadraoSql::TbPrintClick()
{
    // The report host's hooks are optional; a missing one is reported as unavailable.
    if (!TGeradorRelatorio::Hooks.SelQuery)
        throw EKxError(TGeradorRelatorio::MsgIndisponivel);
    const QStringList grupos = TGeradorRelatorio::GruposDoFormulario(QString::fromLatin1(metaObject()->className()));
    TGeradorRelatorio::Hooks.SelQuery(this, grupos);
}

void TFormPadraoSql::Definirgruposparaesteformulrio1Click()
{
    if (!TGeradorRelatorio::Hooks.ConfigGruposRelat)
        throw EKxError(TGeradorRelatorio::MsgIndisponivel);
    TGeradorRelatorio::Hooks.ConfigGruposRelat(this, QString::fromLatin1(metaObject()->className()).toUpper());
    // The groups may have changed, so the query menu is rebuilt on its next opening.
    m_menuConsultasMontado = false;
}

void TFormPadraoSql::FechaConsulta()
{
    if (m_queryBrowser)
        delete m_queryBrowser.data();
    m_queryBrowser = nullptr;
    // The check follows the browser: it is unchecked once none is open.
    btnConsulta->setChecked(false);
}

void TFormPadraoSql::btnConsultaClick()
{
    if (m_queryBrowser) {
        FechaConsulta();
        return;
    }
    // Unchecked up front, so any failure below leaves the button unchecked.
    btnConsulta->setChecked(false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
    TKxClientDataSet* dataSet = DataSetPrincipal();
    const QVariant key = fps::ChaveRegistro(dataSet);
    // The record page is made current first; a query needs a key field and a non-null key value.
    if (!fps::CampoChave(dataSet) || fps::Nulo(key))
        throw EKxError(QStringLiteral("-Não há dados a consultar."));
    if (!ConfigAcao() || !ConfigAcao()->IsSet(fps::kQueryId))
        throw EKxError(QStringLiteral("-Este formulário não possui uma consulta configurada."));
    const QString queryId = ConfigAcao()->GetValue(fps::kQueryId).toString().trimmed();
    const QString data = TGeradorRelatorio::DadosConsulta(queryId);

    using Hooks = TGeradorRelatorio::THooks;
    const Hooks& hooks = TGeradorRelatorio::Hooks;
    // Data without a <ROOT> node is taken as a report template and handed to the host, and no
    // browser is kept.
    if (!data.contains(QLatin1String("<ROOT>"))) {
        // A report template: printed by the report host, nothing stays on the page.
        const QString file = TGeradorRelatorio::ResolveModelo(data);
        if (!hooks.ExibeModelo)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        hooks.ExibeModelo(file, key.toString());
        return;
    }
    if (!hooks.CriaQueryBrowser || !hooks.SetParentSheet || !hooks.SetDataSet || !hooks.ExecuteQuery)
        throw EKxError(TGeradorRelatorio::MsgIndisponivel);
    QWidget* browser = hooks.CriaQueryBrowser(this);
    if (!browser)
        throw EKxError(TGeradorRelatorio::MsgIndisponivel);
    // The browser counts as open only after every hook succeeded; on failure it is deleted and the
    // error passes on.
    try {
        hooks.SetParentSheet(browser, KxPagDados);
        hooks.SetDataSet(browser, dynamic_cast<TKxDataSet*>(dataSet));
        hooks.ExecuteQuery(browser, queryId);
        m_queryBrowser = browser;
        QueryBrowserCreated(browser);
    } catch (...) {
        m_queryBrowser = nullptr;
        delete browser;
        throw;
    }
    btnConsulta->setChecked(true);
}

void TFormPadraoSql::LimpaConsultasMenu()
{
    // The menu actions are deleted along with their ids, and the menu is emptied.
    for (const auto& item : std::as_const(m_consultasMenu))
        delete item.first;
    m_consultasMenu.clear();
    if (PopupCons)
        PopupCons->clear();
}

void TFormPadraoSql::PopupConsPopup()
{
    // Built once; Definirgruposparaesteformulrio1Click clears the flag so the groups are read
    // again.
    if (m_menuConsultasMontado)
        return;
    LimpaConsultasMenu();
    const QString atual =
        ConfigAcao() && ConfigAcao()->IsSet(fps::kQueryId) ? ConfigAcao()->GetValue(fps::kQueryId).toString().trimmed() : QString();

    struct TLinha {
        QString Descr;
        QString ID;
    };
    QVector<TLinha> linhas;
    const QStringList grupos = TGeradorRelatorio::GruposDoFormulario(QString::fromLatin1(metaObject()->className()));
    for (const QString& grupo : grupos) {
        std::unique_ptr<TKxDataSet> query = TGeradorRelatorio::GroupQueries(grupo);
        for (query->First(); !query->Eof(); query->Next()) {
            // Descriptions are cut to 100 characters and ids to 50.
            linhas.append({query->FieldByName(QStringLiteral("DESCRIP"))->AsString().left(100),
                           query->FieldByName(QStringLiteral("ID"))->AsString().left(50)});
        }
    }
    // The stable sort keeps rows with equal descriptions, compared without case, in their group
    // order.
    std::stable_sort(linhas.begin(), linhas.end(), [](const TLinha& a, const TLinha& b) {
        return a.Descr.compare(b.Descr, Qt::CaseInsensitive) < 0;
    });
    for (const TLinha& linha : std::as_const(linhas)) {
        QAction* item = PopupCons->addAction(linha.Descr);
        item->setCheckable(true);
        // The configured query is checked, its id compared after trimming.
        item->setChecked(linha.ID.trimmed() == atual);
        connect(item, &QAction::triggered, this, [this, item] { fps::Protegido([this, item] { EscolheConsulta(item); }); });
        m_consultasMenu.append({item, linha.ID});
    }
    m_menuConsultasMontado = true;
}

void TFormPadraoSql::EscolheConsulta(QAction* item)
{
    QString id;
    for (const auto& entry : std::as_const(m_consultasMenu)) {
        // Works like a radio group: only the chosen item stays checked. The id is empty if the
        // item is not in the list.
        entry.first->setChecked(entry.first == item);
        if (entry.first == item)
            id = entry.second;
    }
    if (ConfigAcao())
        ConfigAcao()->SetValue(fps::kQueryId, QStringLiteral("String"), id);
}

// An existing vertical layout is returned and a page with no layout gets a new one; any other kind
// of layout gives null.
QVBoxLayout* KxLayoutDaPagina(QWidget* page)
{
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout()))
        return layout;
    if (!page->layout())
        return new QVBoxLayout(page);
    return nullptr;
}
