/*
 * The program's main window. Construction builds the module actions from the Modulos table, the
 * toolbar, the module menu row, the info panel with its task tree and the MDI work area, then
 * reads the saved position and company. The first show loads every module's menu through the
 * access checker, whose callback AdicionaAtividade fills the menu held in m_menus for
 * m_moduloAtual. The company and user labels reload the menus, the task tree drives a lazily built
 * TmanTarefaList, and closing asks about unsaved screens before saving settings. An
 * application-wide event filter turns wheel turns into arrow keys, and failures end in
 * AppException, which can mail a report with a screenshot.
 */
#include "tmain.h"

#include "business.h"
#include "checkacess.h"
#include "config.h"
#include "cooperador.h"
#include "dm.h"
#include "empresa.h"
#include "formlauncher.h"
#include "formpadraosql.h"
#include "frmkovabrowser.h"
#include "frmenviaremail.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxformkeys.h"
#include "kovaini.h"
#include "kxinifile.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxversion.h"
#include "grfrmmsg.h"
#include "manloginempresa.h"
#include "menumodulo.h"
#include "prefcomercial.h"
#include "relatorioerro.h"
#include "runtimeinfo.h"
#include "screenregistry.h"
#include "tarefalist.h"
#include "tarefamanager.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tmain {

// Set by the constructor and cleared by a failed construction or by the destructor, so Instance()
// answers null when no main window exists.
TMain* instancia = nullptr;

// Modulo true marks a module whose menu CarregaMenu builds from the access checker; false marks a
// plain action such as the tables, the configuration or exit.
struct TModulo {
    const char* Name;
    const char* Caption;
    bool Modulo;
    const char* Hint;
};

// The action list, in its order: a module builds its menu at every load.
const TModulo Modulos[] = {
    {"actCompras", "Compras", true, "Módulo de Compras"},
    {"actEstoque", "Estoque", true, "Módulo de Estoque"},
    {"actFin", "Financeiro", true, "Módulo Financeiro"},
    {"actVendas", "Vendas", true, "Módulo de Vendas"},
    {"actServicos", "Serviços", true, "Módulo de Serviços"},
    {"actLocacao", "Locação", true, "Módulo de Locação"},
    {"actContabil", "Contábil", true, "Módulo Contábil"},
    {"ACTTABGER", "Tabelas", false, "Tabelas Gerais"},
    {"ACTCON", "Configurações", false, "Configurações do Sistema"},
    {"actSair", "Sair", false, "Fechar o Sistema"},
    {"actFiscal", "Fiscal", true, ""},
    {"actFolha", "Folha", true, "Módulo Folha de Pagamento"},
    {"actPCP", "PCP", true, "Módulo de PCP"},
};

// The module toolbar's buttons, in their order.
const char* const Botoes[] = {"actCompras", "actEstoque", "actFin",  "actVendas", "actServicos", "actLocacao",
                              "actContabil", "actPCP",    "actFolha", "ACTTABGER", "ACTCON"};

// The task tree: text, image (kind and mode), parent index.
struct TNo {
    const char* Texto;
    int Imagem;
    int Pai;
};
// Each Pai indexes an earlier entry, because CriaArvoreTarefas looks up the parent among the items
// already made; a parent must stay ahead of its children. Image codes encode kind and mode as
// TipoModo reads them.
const TNo Nos[] = {
    {"Kova", 0, -1},          {"Cooperativo", 0, 0},  {"Minhas Tarefas", 1, 1}, {"Pendentes", 11, 2},
    {"Atrasadas", 15, 2},     {"Executadas", 12, 2},  {"Recusadas", 13, 2},      {"Transferidas", 14, 2},
    {"Tarefas Delegadas", 2, 1}, {"Pendentes", 21, 8}, {"Atrasadas", 25, 8},     {"Executadas", 22, 8},
    {"Recusadas", 23, 8},     {"Tarefas Públicas", 3, 1}, {"Pendentes", 31, 13}, {"Atrasadas", 32, 13},
    {"Executadas", 33, 13},   {"Recusadas", 34, 13},  {"Transferidas", 35, 13},
};
// Carries a node's image code, so TipoModo can recover its kind and mode after the counters have
// changed the node's text.
constexpr int RoleImagem = Qt::UserRole + 1;

// Kind and mode of the task list for a node's image.
void TipoModo(int imagem, int& tipo, int& modo)
{
    // Codes 0 to 3 are the group nodes: the root and the own, delegated and public task groups.
    switch (imagem) {
    case 0: tipo = 0; modo = 0; return;
    case 1: tipo = 1; modo = 0; return;
    case 2: tipo = 2; modo = 0; return;
    case 3: tipo = 8; modo = 0; return;
    default: break;
    }
    // Tens: the mode (1 own, 2 delegated, 3 public); units: the state.
    static const int estados[] = {3, 4, 5, 6, 7, 7};
    // Worked examples: 25 gives mode 1 and unit 5, so late delegated (7). 14 gives mode 0 and unit
    // 4, so transferred (6). 32 gives mode 2 and unit 2, which the public table maps to late (7).
    modo = imagem / 10 - 1;
    const int unidade = imagem % 10;
    if (modo == 0) {
        // 11 pending, 12 executed, 13 refused, 14 transferred, 15 late
        tipo = estados[unidade - 1];
    } else if (modo == 1) {
        // 21 pending, 22 executed, 23 refused, 25 late
        tipo = unidade == 5 ? 7 : estados[unidade - 1];
    } else {
        // 31 pending, 32 late, 33 executed, 34 refused, 35 transferred
        static const int publicas[] = {3, 7, 4, 5, 6};
        tipo = publicas[unidade - 1];
    }
}

// Monday comes first, matching QDate::dayOfWeek where 1 is Monday, so the index is dayOfWeek minus
// one.
const QStringList DiasSemana = {QStringLiteral("Segunda"), QStringLiteral("Terça"),  QStringLiteral("Quarta"),
                                QStringLiteral("Quinta"),  QStringLiteral("Sexta"),  QStringLiteral("Sábado"),
                                QStringLiteral("Domingo")};

// Only the digits count: "11222333000181" and an already punctuated form both give
// "11.222.333/0001-81". Any other number of digits returns the input unchanged.
QString FormataCnpj(const QString& cnpj)
{
    QString digitos;
    for (const QChar c : cnpj)
        if (c.isDigit())
            digitos += c;
    if (digitos.size() != 14)
        return cnpj;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4), digitos.mid(12, 2));
}

QString MensagemDe(std::exception_ptr error, bool& silencioso)
{
    // An abort sets silencioso and returns empty text, telling callers to show nothing; an
    // exception of unknown type gets a fixed message.
    silencioso = false;
    try {
        std::rethrow_exception(error);
    } catch (const EKxAbort&) {
        silencioso = true;
    } catch (const EKxError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
    return QString();
}

QString IniPadrao()
{
    return TKovaIni::FileName();
}

} // namespace tmain

// Replaceable static; by default it gives the program's ini file name.
std::function<QString()> TMain::ArquivoIni = tmain::IniPadrao;
// Queued, so the quit takes effect once control returns to the event loop, after the caller has
// finished.
std::function<void()> TMain::Encerra = [] { QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection); };

TMain* TMain::Instance()
{
    return tmain::instancia;
}

TMain::TMain(QWidget* parent)
    : QMainWindow(parent)
{
    tmain::instancia = this;
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Kova ERP - "));
    PastaCaptura = QDir::tempPath();
    // Builds the mail form on the stack, fills in the support recipient, subject, attachment and
    // report, and presses direct send; the form is gone when the lambda returns.
    EnviaRelatorio = [this](const QString& assunto, const QString& relatorio, const QString& anexo) {
        TfrmEnviarEmail form(this);
        form.CreateForm();
        form.edPara->setText(KovaEmailSuporte);
        form.edAssunto->setText(assunto);
        form.AddAnexo(anexo);
        form.mMensagem->appendPlainText(relatorio);
        form.btnEnviarDireto->click();
    };
    try {
        // Actions come first because CriaPainel puts them on the toolbar by name, and CriaPopup
        // attaches its menu to that toolbar.
        CriaAcoes();
        CriaPainel();
        CriaPopup();
        TestaFuncoesServidor();
        // Lets showEvent load the menus on the first show only.
        m_firstShow = true;
        // Runs after CriaPainel has set the default size, which serves as the fallback for a
        // missing saved position.
        CarregaConfiguracao();
        // Years, keys and codes read as typed: never "2.026".
        QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        brasil.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(brasil);
        // Every event of the application passes through eventFilter; this is how wheel events
        // anywhere reach AppMessage.
        qApp->installEventFilter(this);
        // Errors reported through the shared handler reach AppException with no sender.
        KxSetErrorHandler([this](std::exception_ptr error) { AppException(nullptr, error); });
        KxSetMainWindow(this);
        KxSetMdiArea(m_mdiArea);
        QPalette fundo = palette();
        fundo.setColor(QPalette::Window, QColor(251, 251, 251));
        setPalette(fundo);
        // The data-correction form opens before the window shows; only for an administrator.
        if (Argumento(3) == QLatin1String("RECALC") && RunTimeInfo()->GetERPInfo()->IsAdmin &&
            TScreenRegistry::IsRegistered(QStringLiteral("TFrmApplyPatch"))) {
            // Find cannot return null here, because the same condition checked IsRegistered.
            QWidget* patch = TScreenRegistry::Find(QStringLiteral("TFrmApplyPatch"))->Create(this);
            if (auto* dialog = qobject_cast<QDialog*>(patch))
                KxExecModal(dialog);
            delete patch;
            // The unattended recalculation is all this run was for.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    } catch (const EKxError& e) {
        // A failed construction leaves no instance behind; an EKxError is rethrown with a prefix
        // on its message.
        tmain::instancia = nullptr;
        throw EKxError(QStringLiteral("Erro no Create: ") + e.Message());
    }
}

TMain::~TMain()
{
    // Global hooks are reset only while they still point at this window, so a newer main window
    // keeps its own.
    qApp->removeEventFilter(this);
    KxSetErrorHandler(nullptr);
    if (KxMainWindow() == this)
        KxSetMainWindow(nullptr);
    if (KxMdiArea() == m_mdiArea)
        KxSetMdiArea(nullptr);
    // The task list and the workflow form are deleted before the managers are freed.
    delete m_tarefaList;
    delete m_frmWF;
    // Freeing the managers processes pending events: a close that asked for
    // this window's deletion must not delete it a second time.
    QCoreApplication::removePostedEvents(this, QEvent::DeferredDelete);
    RunTimeInfo()->FreeManagers();
    if (tmain::instancia == this)
        tmain::instancia = nullptr;
}

QString TMain::Argumento(int index) const
{
    // value() gives empty text for an index beyond the arguments, so a missing argument simply
    // compares unequal.
    return TTools::Argumentos().value(index);
}

void TMain::CriaAcoes()
{
    // Exclusive: checking one module unchecks the others, so the toolbar shows a single module
    // pressed.
    m_grupoModulos = new QActionGroup(this);
    m_grupoModulos->setExclusive(true);
    for (const tmain::TModulo& modulo : tmain::Modulos) {
        auto* action = new QAction(QString::fromUtf8(modulo.Caption), this);
        action->setObjectName(QString::fromUtf8(modulo.Name));
        action->setToolTip(QString::fromUtf8(modulo.Hint));
        action->setStatusTip(QString::fromUtf8(modulo.Hint));
        action->setProperty("Modulo", modulo.Modulo);
        const bool sair = action->objectName() == QLatin1String("actSair");
        if (!sair) {
            action->setCheckable(true);
            // Fiscal is checkable but outside the group, so its checked state does not depend on
            // the other modules.
            if (action->objectName() != QLatin1String("actFiscal"))
                m_grupoModulos->addAction(action);
            connect(action, &QAction::triggered, this, [this, action] { ModuloClick(action); });
        } else {
            m_actSair = action;
            // Exit is not checkable and only closes the window, which then passes through
            // closeEvent's checks for unsaved screens.
            connect(action, &QAction::triggered, this, &QWidget::close);
        }
        m_actionList.append(action);
    }
}

void TMain::CriaPainel()
{
    m_toolBarModulos = new QToolBar(QStringLiteral("Módulos"), this);
    m_toolBarModulos->setObjectName(QStringLiteral("ToolBarModulos"));
    m_toolBarModulos->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBarModulos->setMovable(false);
    m_toolBarModulos->setContextMenuPolicy(Qt::CustomContextMenu);
    // Buttons follow the order of Botoes, not of Modulos; FindModulo matches names without regard
    // to case.
    for (const char* nome : tmain::Botoes)
        m_toolBarModulos->addAction(FindModulo(QString::fromUtf8(nome)));
    auto* relatorios = m_toolBarModulos->addAction(QStringLiteral("Relatórios"));
    relatorios->setObjectName(QStringLiteral("btnBtnRel"));
    m_btnRelatorios = relatorios;
    connect(relatorios, &QAction::triggered, this, [this] {
        // The reports button does nothing when that screen class is not registered, and
        // MostraTelasExistentes hides it in that case.
        if (const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(QStringLiteral("TFrmSelQuery"))) {
            QWidget* form = entry->Create(this);
            if (auto* dialog = qobject_cast<QDialog*>(form))
                KxExecModal(dialog);
            delete form;
        }
    });
    auto* helpDesk = m_toolBarModulos->addAction(QStringLiteral("Help Desk"));
    helpDesk->setObjectName(QStringLiteral("btn"));
    connect(helpDesk, &QAction::triggered, this, [] {
        KxProtege([&] {
            TFrmKovaBrowser::Navegar(TFrmKovaBrowser::EnderecoHelpDesk);
        });
    });
    m_toolBarModulos->addAction(m_actSair);
    addToolBar(Qt::TopToolBarArea, m_toolBarModulos);
    // The break starts a new toolbar row below the module buttons.
    addToolBarBreak(Qt::TopToolBarArea);

    // Under the modules, across the whole window: a long menu wraps.
    m_menuModulo = new TMenuModulo(this);

    m_pnlInfo = new QWidget(this);
    m_pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    m_pnlInfo->setMinimumWidth(180);
    auto* info = new QVBoxLayout(m_pnlInfo);
    // rotulo adds a bold caption. clicavel adds a label whose hover and click are handled in
    // eventFilter, through the filter installed on it.
    auto rotulo = [this, info](const QString& texto) {
        auto* label = new QLabel(texto, m_pnlInfo);
        QFont negrito = label->font();
        negrito.setBold(true);
        label->setFont(negrito);
        info->addWidget(label);
    };
    auto clicavel = [this, info](const QString& nome) {
        auto* label = new QLabel(m_pnlInfo);
        label->setObjectName(nome);
        label->setCursor(Qt::PointingHandCursor);
        label->setWordWrap(true);
        label->installEventFilter(this);
        info->addWidget(label);
        return label;
    };
    rotulo(QStringLiteral("Empresa:"));
    m_lbEmpresaL = clicavel(QStringLiteral("lbEmpresaL"));
    rotulo(QStringLiteral("Usuário:"));
    m_lbUsuarioL = clicavel(QStringLiteral("lbUsuarioL"));
    rotulo(QStringLiteral("Data do Servidor:"));
    m_lbDataL = new QLabel(m_pnlInfo);
    m_lbDataL->setObjectName(QStringLiteral("lbDataL"));
    m_lbDataL->setWordWrap(true);
    info->addWidget(m_lbDataL);
    // Called here because the tree's parent, m_pnlInfo, must already exist.
    CriaArvoreTarefas();
    info->addWidget(m_trvKova, 1);
    info->addStretch();

    auto* trabalho = new QWidget(this);
    auto* trabalhoLayout = new QVBoxLayout(trabalho);
    trabalhoLayout->setContentsMargins(0, 0, 0, 0);
    m_pnlTask = new QWidget(trabalho);
    m_pnlTask->setObjectName(QStringLiteral("pnlTask"));
    m_pnlTask->setLayout(new QVBoxLayout);
    m_pnlTask->layout()->setContentsMargins(0, 0, 0, 0);
    // Shown only when a task node is chosen while the user works without MDI windows.
    m_pnlTask->hide();
    m_mdiArea = new QMdiArea(trabalho);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_mdiArea->setBackground(QColor(251, 251, 251));
    // A screen taller or wider than the work area is scrolled into reach.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Ctrl+F4 closes the screen in front, as on every MDI desktop.
    auto* fecha = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    fecha->setObjectName(QStringLiteral("AtalhoFechaTela"));
    connect(fecha, &QShortcut::activated, m_mdiArea, &QMdiArea::closeActiveSubWindow);
    trabalhoLayout->addWidget(m_pnlTask, 1);
    trabalhoLayout->addWidget(m_mdiArea, 1);

    m_splitEsconde = new QSplitter(Qt::Horizontal, this);
    m_splitEsconde->setObjectName(QStringLiteral("SplitEsconde"));
    m_splitEsconde->addWidget(m_pnlInfo);
    m_splitEsconde->addWidget(trabalho);
    // The info panel can be collapsed by dragging the splitter; the work area never collapses and
    // takes all extra width.
    m_splitEsconde->setCollapsible(0, true);
    m_splitEsconde->setCollapsible(1, false);
    m_splitEsconde->setStretchFactor(1, 1);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(m_menuModulo);
    centralLayout->addWidget(m_splitEsconde, 1);
    setCentralWidget(central);
    // The default size, which CarregaConfiguracao uses as the fallback when the ini file has no
    // saved position.
    resize(1024, 700);
}

void TMain::CriaArvoreTarefas()
{
    m_trvKova = new QTreeWidget(m_pnlInfo);
    m_trvKova->setObjectName(QStringLiteral("trvKova"));
    m_trvKova->setHeaderHidden(true);
    m_trvKova->setRootIsDecorated(false);
    m_trvKova->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_trvKova->setMouseTracking(true);
    for (const tmain::TNo& no : tmain::Nos) {
        // Parents come from m_nos by index, which is why Nos lists each parent before its
        // children.
        auto* item = no.Pai < 0 ? new QTreeWidgetItem(m_trvKova) : new QTreeWidgetItem(m_nos.at(no.Pai));
        item->setText(0, QString::fromUtf8(no.Texto));
        item->setData(0, tmain::RoleImagem, no.Imagem);
        m_nos.append(item);
    }
    // Hidden until CarregaMenu shows it according to the workflow parameter.
    m_trvKova->hide();
    connect(m_trvKova, &QTreeWidget::itemSelectionChanged, this, &TMain::ArvoreSelecionada);
}

void TMain::CriaPopup()
{
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The admin check runs at click time, so a user switch takes effect without rebuilding the
    // popup; an unregistered class does nothing.
    auto administrador = [this](const QString& classe, bool modal) {
        if (!RunTimeInfo()->GetERPInfo()->IsAdmin)
            return;
        const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(classe);
        if (!entry)
            return;
        // A modal screen gets this window as parent and is deleted after it runs; any other screen
        // becomes an MDI subwindow that is deleted when closed.
        QWidget* form = entry->Create(modal ? static_cast<QWidget*>(this) : nullptr);
        // The cost recalculation: the corrections screen runs it at once.
        if (classe == QLatin1String("TFrmApplyPatch"))
            form->setProperty("AutoRecalculo", true);
        auto* dialog = qobject_cast<QDialog*>(form);
        if (modal && dialog) {
            KxExecModal(dialog);
            delete form;
        } else {
            form->setAttribute(Qt::WA_DeleteOnClose);
            m_mdiArea->addSubWindow(form)->show();
        }
    };
    auto entrada = [this, administrador](const QString& texto, const QString& classe, bool modal) {
        QAction* action =
            m_popupMenu->addAction(texto, this, [administrador, classe, modal] { administrador(classe, modal); });
        // Recorded so MostraTelasExistentes can hide the entries whose screen is not registered.
        m_popupTelas.append({action, classe});
    };
    entrada(QStringLiteral(".: Kova Reports "), QStringLiteral("TFrmKovaReports"), true);
    entrada(QStringLiteral(".: Editor SQL"), QStringLiteral("TFrmEditorSQL"), true);
    m_popupMenu->addSeparator();
    entrada(QStringLiteral(".: Recálculo de custos"), QStringLiteral("TFrmApplyPatch"), false);
    m_popupMenu->addSeparator();
    m_popupMenu->addAction(QStringLiteral(".: INFO :."), this, [] {
        const QFileInfo programa(QCoreApplication::applicationFilePath());
        Mensagem(programa.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                     QStringLiteral("\nNF-e: "),
                 1);
    });
    // The popup opens on a right click on the module toolbar, which was set to custom context
    // menus in CriaPainel.
    connect(m_toolBarModulos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popupMenu->popup(m_toolBarModulos->mapToGlobal(pos)); });
}

void TMain::MostraTelasExistentes()
{
    // Runs after each menu load.
    m_btnRelatorios->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TFrmSelQuery")));
    for (const auto& [action, classe] : m_popupTelas)
        action->setVisible(TScreenRegistry::IsRegistered(classe));
}

QAction* TMain::FindModulo(const QString& name) const
{
    // Case-insensitive: "ACTCOMPRAS" finds the "actCompras" action, and an unknown name gives
    // nullptr.
    for (QAction* action : m_actionList)
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

bool TMain::TestaFuncoesServidor()
{
    // The functions themselves, on the one-row system table: no register needs to exist.
    TKxConnection* connection = GetDefaultConnection();
    // Oracle reads from dual. Other servers read from rdb$database and also call the date
    // function.
    const QString sql = connection->ServerType() == KxConOracle
                            ? QStringLiteral("select kx_substr('Kova ERP', 1, 5) as TESTE from dual where rownum <= 1")
                            : QStringLiteral("select first 1 kx_substr('Kova ERP', 1, 5) as TESTE, "
                                             "kx_current_date() as HOJE from rdb$database");
    try {
        std::unique_ptr<TKxDataSet> teste(TKxDataSet::CreateQuery(sql));
        teste->Name = QStringLiteral("SqlTesteUDF");
        teste->Open();
        return true;
    } catch (const EKxError&) {
        // On failure the user is warned with the server and database names, and the window is
        // still built.
        Mensagem(QStringLiteral("As UDF´s não estão registradas! \n\r\n\rBanco de Dados: ") + connection->Server() +
                     QStringLiteral(":") + connection->DataBase() + QStringLiteral("\n\r\n\r") +
                     QStringLiteral("Se a mensagem persistir, não use o sistema, entre em contao com o Suporte!") +
                     QStringLiteral("\n\r\n\r") + QStringLiteral("Suporte: ") + KovaEmailSuporte,
                 0);
        return false;
    }
}

void TMain::CarregaConfiguracao()
{
    const TKxIniFile ini(ArquivoIni());
    m_ultimaEmpresa = ini.ReadInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 0);
    // A company key on the command line wins; one that is not a number is ignored.
    bool numero = false;
    // Argument 4 wins when it parses: " 12 " gives company 12, while "abc" or a missing argument
    // falls back to the company saved in the ini file.
    const int argumento = Argumento(4).trimmed().toInt(&numero);
    RunTimeInfo()->SetCompany(numero ? argumento : m_ultimaEmpresa);
    const QString posicao = QStringLiteral("Posição");
    const QRect desenho = geometry();
    const int topo = ini.ReadInteger(posicao, QStringLiteral("Topo"), desenho.top());
    const int esquerda = ini.ReadInteger(posicao, QStringLiteral("Esquerda"), desenho.left());
    const int largura = ini.ReadInteger(posicao, QStringLiteral("Largura"), desenho.width());
    const int altura = ini.ReadInteger(posicao, QStringLiteral("Comprimento"), desenho.height());
    // Saved sizes below 200×150 are raised to that minimum; a missing key keeps the current
    // geometry's value.
    setGeometry(esquerda, topo, qMax(largura, 200), qMax(altura, 150));
    // A missing flag means maximized.
    if (ini.ReadBool(posicao, QStringLiteral("Janela"), true))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMain::SalvaConfiguracao()
{
    try {
        TKxIniFile ini(ArquivoIni());
        const QString posicao = QStringLiteral("Posição");
        // While the window is maximized, its restored geometry is saved, so reopening it
        // unmaximized does not fill the screen.
        const QRect bounds = isMaximized() ? normalGeometry() : geometry();
        ini.WriteInteger(posicao, QStringLiteral("Topo"), bounds.top());
        ini.WriteInteger(posicao, QStringLiteral("Esquerda"), bounds.left());
        ini.WriteInteger(posicao, QStringLiteral("Largura"), bounds.width());
        ini.WriteInteger(posicao, QStringLiteral("Comprimento"), bounds.height());
        ini.WriteBool(posicao, QStringLiteral("Janela"), isMaximized());
        ini.WriteInteger(QStringLiteral("Geral"), QStringLiteral("Empresa"), RunTimeInfo()->GetERPInfo()->IdEmpresa);
        ini.UpdateFile();
    } catch (...) {
        // Settings that cannot be saved must not keep the program from closing.
    }
}

bool TMain::CarregaMenu(bool relogin)
{
    // Database ids are reloaded before any login or menu work.
    TKxConnection::LoadDatabaseIds();
    // A failed re-login closes the window and ends the program.
    if (relogin && !RunTimeInfo()->Login(false)) {
        close();
        if (Encerra)
            Encerra();
        return false;
    }
    TMessage::Show(QStringLiteral("Aguarde... Carregando Menu"));
    try {
        // Every module's menu is rebuilt from scratch, which also decides whether the module is
        // visible; the other actions just drop their cached menus and are shown.
        for (QAction* action : m_actionList) {
            if (action->property("Modulo").toBool()) {
                MontaMenuModulo(action, true);
            } else {
                // A new user or company: the menus built on the first click are built again.
                if (QMenu* antigo = m_menus.take(action))
                    delete antigo;
                action->setVisible(true);
            }
        }
    } catch (...) {
        // The wait box is hidden on both paths.
        TMessage::Hide();
        throw;
    }
    TMessage::Hide();
    MostraTelasExistentes();
    // The last module built that the user may use is the one shown.
    for (int i = m_actionList.size() - 1; i >= 0; --i) {
        QAction* action = m_actionList.at(i);
        if (action->property("Modulo").toBool() && action->isVisible()) {
            MontaMenuModulo(action, false);
            break;
        }
    }
    // A company selection refused at this point closes the window and ends the program.
    if (!SelecionaEmpresa(true)) {
        close();
        if (Encerra)
            Encerra();
        return false;
    }
    AtualizaStatus();
    m_usarWorkflow = false;
    try {
        m_usarWorkflow = GetConfigGeral()->IsSet(QStringLiteral("UtiliarWorkFlow"));
    } catch (const EKxError&) {
        // A database without the parameter works without the workflow.
    }
    TKxConnection* connection = GetDefaultConnection();
    // SQL Server databases get no task tree and no task list.
    if (connection->ServerType() == KxConSQLServer)
        return true;
    m_trvKova->setVisible(m_usarWorkflow);
    m_nos.first()->setExpanded(true);
    // An existing task list is pointed at the new user. On the first load there is none yet;
    // ExibeTarefas creates it.
    if (m_tarefaList) {
        TListaNomeChave lista;
        CheckAcess()->ListaCooperadores(lista);
        m_tarefaList->UsuarioSelecionado = lista.isEmpty() ? 0 : lista.first().Key;
        m_tarefaList->IdUsuario = RunTimeInfo()->GetERPInfo()->IdCooperador;
        m_tarefaList->SetNomeUsuario(RunTimeInfo()->GetERPInfo()->NomeCooperador);
        m_tarefaList->PreparaConsultas();
    }
    // Alerts use the first cooperator that the access checker lists, or 0 when the list is empty.
    TarefaManager()->SetAlertas(RunTimeInfo()->GetERPInfo()->IdCooperador,
                                m_tarefaList ? m_tarefaList->UsuarioSelecionado : 0);
    m_trvKova->setCurrentItem(m_nos.first());
    const QDate hoje = QDate::currentDate();
    // The weekday comes from QDate::dayOfWeek, which gives 1 for Monday, as the index into
    // DiasSemana.
    m_lbDataL->setText(tmain::DiasSemana.at(hoje.dayOfWeek() - 1) + QStringLiteral(", ") +
                       DateToLongText(connection->DATETIME().date()));
    TCheckProAtvHandle verificacao;
    verificacao.Executa();
    return true;
}

void TMain::MontaMenuModulo(QAction* modulo, bool reconstruir)
{
    if (!modulo)
        return;
    // The row is emptied first, since its old entries belong to the previous module's menu.
    m_menuModulo->Limpa();
    if (modulo->isCheckable())
        modulo->setChecked(true);
    if (reconstruir) {
        if (QMenu* antigo = m_menus.take(modulo))
            delete antigo;
    }
    // A cached menu is shown as it is, and its module keeps the visibility its last build set.
    if (QMenu* cache = m_menus.value(modulo)) {
        MostraMenu(cache);
        m_moduloExibido = modulo;
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu_") + modulo->objectName());
    // The menu is cached, and m_moduloAtual set, before the checker runs, because
    // AdicionaAtividade finds the menu to fill through both.
    m_menus.insert(modulo, menu);
    m_moduloAtual = modulo;
    TCheckAcess* checker = CheckAcess();
    checker->OnAdicionaAtividade = [this](const TActivityReg& reg, QMenu*& parent) { AdicionaAtividade(reg, parent); };
    try {
        checker->MontaMenu(modulo->objectName());
    } catch (...) {
        // The callback captures this, so it is cleared on the failing path as well as the normal
        // one.
        checker->OnAdicionaAtividade = nullptr;
        throw;
    }
    checker->OnAdicionaAtividade = nullptr;
    bool algum = false;
    for (QAction* item : menu->actions())
        algum = Habilita(item) || algum;
    MostraMenu(menu);
    m_moduloExibido = modulo;
    // A module with no enabled entry is hidden from the toolbar.
    modulo->setVisible(algum);
    m_actSair->setVisible(true);
}

void TMain::AdicionaAtividade(const TActivityReg& reg, QMenu*& parent)
{
    // With no parent submenu, the activity goes into the menu of the module being built.
    QMenu* destino = parent ? parent : m_menus.value(m_moduloAtual);
    if (!destino)
        return;
    if (reg.Grupo) {
        auto* submenu = new QMenu(reg.Nome, destino);
        submenu->menuAction()->setProperty("Tag", reg.Key);
        destino->addMenu(submenu);
        // parent is changed through the reference, so the checker can hand the new submenu back
        // for the group's members.
        parent = submenu;
        return;
    }
    auto* item = new QAction(reg.Nome, destino);
    item->setProperty("Tag", reg.Key);
    destino->addAction(item);
    // Entries without access, or not meant for the menu, stay without a linked action, so Habilita
    // disables and hides them.
    if (!reg.ShowMenu || !CheckAcess()->TemAcessoId(reg.Key))
        return;
    QAction* acao = DM() ? DM()->FindAction(reg.Apelido) : nullptr;
    if (!acao)
        return;
    // An action without a caption of its own shows the activity's name.
    if (!acao->text().isEmpty() && acao->text() != acao->objectName())
        item->setText(acao->text());
    item->setIcon(acao->icon());
    item->setStatusTip(acao->statusTip());
    item->setEnabled(acao->isEnabled());
    item->setProperty("Acao", QVariant::fromValue<QObject*>(acao));
    // The launched screen knows its module.
    acao->setData(m_moduloAtual ? m_moduloAtual->objectName() : QString());
    // Because of the QPointer, triggering the menu item does nothing once the data module's action
    // has been deleted.
    QPointer<QAction> alvo(acao);
    connect(item, &QAction::triggered, this, [alvo] {
        if (alvo)
            alvo->trigger();
    });
}

bool TMain::Habilita(QAction* item)
{
    // Separators never count as enabled.
    if (item->isSeparator())
        return false;
    bool habilitado = false;
    // A submenu is enabled and visible only if some descendant leaf is; an empty submenu is
    // hidden.
    if (QMenu* submenu = item->menu()) {
        for (QAction* filho : submenu->actions())
            habilitado = Habilita(filho) || habilitado;
    } else {
        auto* acao = qobject_cast<QAction*>(item->property("Acao").value<QObject*>());
        // A leaf is enabled only when it has a linked action that is itself enabled.
        habilitado = acao && acao->isEnabled();
    }
    item->setEnabled(habilitado);
    item->setVisible(habilitado);
    return habilitado;
}

QMenuBar* TMain::MenuBarModulo() const
{
    return m_menuModulo->PrimeiraLinha();
}

void TMain::MostraMenu(QMenu* menu)
{
    m_menuModulo->Exibe(menu->actions());
}

void TMain::ModuloClick(QAction* modulo)
{
    try {
        MontaMenuModulo(modulo, false);
    } catch (...) {
        // The clicked module action is reported as the sender.
        AppException(modulo, std::current_exception());
    }
}

void TMain::AtualizaStatus()
{
    const TERPInfo* info = RunTimeInfo()->GetERPInfo();
    // Padded with zeros: company 7 shows "0007 - " followed by its name, and user 42 shows "00042
    // - " followed by the login.
    m_lbEmpresaL->setText(QStringLiteral("%1 - %2").arg(info->IdEmpresa, 4, 10, QLatin1Char('0')).arg(info->NomeEmpresa));
    m_lbUsuarioL->setText(
        QStringLiteral("%1 - %2").arg(info->IdCooperador, 5, 10, QLatin1Char('0')).arg(GetCooperador()->Login()));
}

void TMain::FecharFormularios()
{
    // Only MDI users have subwindows to close; screens in windows of their own are left open.
    if (!GetCooperador()->UtilizarMDI())
        return;
    m_mdiArea->closeAllSubWindows();
}

void TMain::AtualizaCaption()
{
    TEmpresa* empresa = RunTimeInfo()->GetSession()->GetEmpresa();
    QString cnpj;
    try {
        cnpj = tmain::FormataCnpj(empresa->GetFieldAsString(TEmpresa::CNPJ));
    } catch (const EKxError&) {
        // A company not loaded shows no CNPJ.
    }
    // A failure reading the version leaves versao as it was constructed.
    TKovaVersion versao;
    try {
        GetKovaVersion(versao);
    } catch (const EKxError&) {
    }
    // A company without a CNPJ leaves no empty " -  - " in the caption.
    const QString parteCnpj = cnpj.trimmed().isEmpty() ? QString() : QStringLiteral(" - ") + cnpj;
    setWindowTitle(QStringLiteral("Kova ERP - ") + RunTimeInfo()->GetERPInfo()->NomeEmpresa + parteCnpj +
                   QStringLiteral(" - Ver.: ") + versao.FullVersion + QStringLiteral(" - NF-e 4.00"));
}

void TMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    try {
        if (m_firstShow) {
            m_firstShow = false;
            // A failed first load has already closed the window, so nothing more is done for this
            // show.
            if (!CarregaMenu(false))
                return;
        }
        AtualizaCaption();
        // The info panel gets 220 px and the work area the rest, at least 400: a width of 1024
        // gives 220 and 804, and a width of 500 gives 220 and 400.
        m_splitEsconde->setSizes({220, qMax(400, width() - 220)});
        TEmpresa* empresa = RunTimeInfo()->GetSession()->GetEmpresa();
        // The rounding method follows the session company's commercial preferences on every show;
        // a company without preferences leaves the current method.
        if (TPrefComercial* preferencias = empresa->GetPrefComercial())
            TBusiness::SetRoundingMethod(preferencias->GetFieldAsInteger(TPrefComercial::MetodoArred));
    } catch (...) {
        AppException(this, std::current_exception());
    }
}

bool TMain::FechaTelas()
{
    // QPointer because closing one window can delete another before the loop reaches it; a null
    // one is skipped.
    QList<QPointer<QWidget>> janelas;
    if (m_mdiArea)
        for (QMdiSubWindow* janela : m_mdiArea->subWindowList())
            janelas.append(janela);
    // Screens shown as windows of their own, when the user works without the work area.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != this && janela->isVisible() && !janela->isModal() && KxIsForm(janela))
            janelas.append(janela);
    for (const QPointer<QWidget>& janela : std::as_const(janelas)) {
        if (!janela)
            continue;
        auto* sub = qobject_cast<QMdiSubWindow*>(janela.data());
        QWidget* tela = sub ? sub->widget() : janela.data();
        // Only screens with navigators still editing are asked about; the others are simply
        // closed.
        if (auto* form = qobject_cast<TFormPadraoSql*>(tela); form && !form->NavegadoresEditando().isEmpty()) {
            // The screen asked about is the one the user sees.
            if (sub) {
                if (sub->isMinimized())
                    sub->showNormal();
                m_mdiArea->setActiveSubWindow(sub);
            } else {
                janela->raise();
            }
            const QString nome = form->CaptionBase().trimmed().isEmpty() ? form->windowTitle().trimmed()
                                                                         : form->CaptionBase().trimmed();
            const int resposta = PerguntaGravar(QStringLiteral("A tela \"") + nome
                                                + QStringLiteral("\" tem alterações não gravadas.\r\n")
                                                + QStringLiteral("Gravar antes de sair do sistema?"));
            // Cancel stops the whole exit, and so does a failed save.
            if (resposta == IDCANCEL)
                return false;
            if (resposta == IDYES) {
                if (!form->GravaEdicoes())
                    return false;
            } else {
                // If any navigator is still editing after the discard, the exit stops as well.
                form->DescartaEdicoes();
                if (!form->NavegadoresEditando().isEmpty())
                    return false;
            }
        }
        // A screen that refuses to close keeps the program open.
        if (janela && !janela->close())
            return false;
    }
    return true;
}

void TMain::closeEvent(QCloseEvent* event)
{
    if (!FechaTelas()) {
        // Ignoring the event keeps the window open; settings are saved only when the close goes
        // ahead.
        event->ignore();
        return;
    }
    SalvaConfiguracao();
    QMainWindow::closeEvent(event);
}

void TMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only a minimize with argument 3 equal to "RMWEB" moves the window to the tray.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || Argumento(3) != QLatin1String("RMWEB"))
        return;
    // The tray icon is made once and reused. A double click restores and raises the window and
    // hides the icon.
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
        m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
        m_trayIcon->setToolTip(QStringLiteral("Kova ERP"));
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::DoubleClick)
                return;
            m_trayIcon->hide();
            showNormal();
            activateWindow();
            raise();
        });
    }
    // The window is hidden on the next pass of the event loop rather than inside the state-change
    // handling.
    QTimer::singleShot(0, this, &QWidget::hide);
    m_trayIcon->show();
}

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lbEmpresaL || watched == m_lbUsuarioL) {
        auto* label = static_cast<QLabel*>(watched);
        switch (event->type()) {
        case QEvent::Enter: label->setStyleSheet(QStringLiteral("color: blue;")); break;
        case QEvent::Leave: label->setStyleSheet(QStringLiteral("color: black;")); break;
        case QEvent::MouseButtonRelease:
            if (watched == m_lbEmpresaL)
                EmpresaClick();
            else
                UsuarioClick();
            // The release is consumed, so the label does not process it further.
            return true;
        default: break;
        }
        return false;
    }
    // Events of every other object go to AppMessage, since this filter is installed on the
    // application.
    return AppMessage(watched, event);
}

void TMain::EmpresaClick()
{
    try {
        FecharFormularios();
        SelecionaEmpresa(false);
        AtualizaStatus();
        if (CarregaMenu(false))
            AtualizaCaption();
    } catch (...) {
        AppException(m_lbEmpresaL, std::current_exception());
    }
}

void TMain::UsuarioClick()
{
    try {
        FecharFormularios();
        if (CarregaMenu(true))
            AtualizaCaption();
    } catch (...) {
        AppException(m_lbUsuarioL, std::current_exception());
    }
}

bool TMain::AppMessage(QObject* watched, QEvent* event)
{
    // Only wheel events on widgets are turned into keys; when no widget has focus, the wheel works
    // as usual.
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    QWidget* foco = QApplication::focusWidget();
    if (!foco)
        return false;
    // Turned towards the user: down; away: up. Once per wheel event, at its
    // first delivery; the event does not go on to scroll anything.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // An angleDelta().y() of 120 sends Key_Up; -120 or 0 sends Key_Down.
    const int tecla = wheel->angleDelta().y() <= 0 ? Qt::Key_Down : Qt::Key_Up;
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(foco, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(foco, &release);
    return true;
}

void TMain::AppException(QObject* sender, std::exception_ptr error)
{
    bool silencioso = false;
    const QString mensagem = tmain::MensagemDe(error, silencioso);
    // Aborts end here with nothing shown.
    if (!silencioso)
        AppException(sender, mensagem);
}

void TMain::AppException(QObject*, const QString& message)
{
    // A failure inside the handler itself is shown plainly.
    if (m_tratandoErro) {
        Mensagem(message, 0);
        return;
    }
    // TFim resets the flag on every way out of this function.
    m_tratandoErro = true;
    struct TFim {
        bool& flag;
        ~TFim() { flag = false; }
    } fim{m_tratandoErro};

    bool controle = false;
    try {
        controle = GetConfigGeral()->IsSet(QStringLiteral("UtilizarControleExcecoes"));
    } catch (...) {
        // No readable parameter: the plain message.
    }
    // A message beginning with "-" is always shown plainly, and so is every message when exception
    // control is off or its parameter cannot be read.
    if (message.startsWith(QLatin1Char('-')) || !controle) {
        Mensagem(message, 0);
        return;
    }
    QString tela = QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : objectName();
    if (tela.isEmpty())
        tela = QStringLiteral("Kova");
    // The file name is the active window's object name, an underscore, the day, month and
    // two-digit year, and ".jpg", placed in PastaCaptura, which defaults to the temp folder.
    const QString arquivo = QDir(PastaCaptura).filePath(
        tela + QStringLiteral("_") + QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".jpg"));
    try {
        // The capture is saved as JPEG at quality 85 before the report is built; the user then
        // decides whether to send both.
        CapturaTela(AreaDoPrograma()).save(arquivo, "JPG", 85);
        const QString relatorio = RelatorioErro(message, m_lbUsuarioL->text());
        if (CaixaMensagem(message, QStringLiteral("Confirma o envio do erro para a Kova?"), 64, MB_YESNO) == IDYES &&
            EnviaRelatorio)
            EnviaRelatorio(QStringLiteral("Tratamento de Exceções - ") + RunTimeInfo()->GetERPInfo()->NomeEmpresa,
                           relatorio, arquivo);
    } catch (...) {
        // The capture is removed on both paths. A failure here is shown unless it is an abort, and
        // it does not go through the full handler again.
        QFile::remove(arquivo);
        bool silencioso = false;
        const QString falha = tmain::MensagemDe(std::current_exception(), silencioso);
        if (!silencioso)
            Mensagem(falha, 0);
        return;
    }
    QFile::remove(arquivo);
}

QTreeWidgetItem* TMain::NoTarefa(int index) const
{
    // value() gives null for an index outside the tree.
    return m_nos.value(index);
}

void TMain::ArvoreSelecionada()
{
    const QList<QTreeWidgetItem*> selecionados = m_trvKova->selectedItems();
    if (selecionados.isEmpty())
        return;
    try {
        const int indice = m_nos.indexOf(selecionados.first());
        // Choosing the root node closes the workflow form and deletes it together with the list,
        // then shows the home page and hides the task panel.
        if (indice == 0) {
            if (m_frmWF) {
                m_frmWF->close();
                delete m_tarefaList;
                delete m_frmWF;
            }
            ExibeTarefas(0, 0);
            m_pnlTask->hide();
            return;
        }
        // Without MDI the list appears in the window's task panel. With MDI, a "Cooperativo"
        // subwindow with its own pnlTask is made once and shown again on later selections.
        if (!GetCooperador()->UtilizarMDI()) {
            m_pnlTask->show();
        } else if (!m_frmWF) {
            auto* form = new QWidget;
            form->setObjectName(QStringLiteral("FrmWF"));
            form->setWindowTitle(QStringLiteral("Cooperativo"));
            auto* pnl = new QWidget(form);
            pnl->setObjectName(QStringLiteral("pnlTask"));
            pnl->setLayout(new QVBoxLayout);
            auto* layout = new QVBoxLayout(form);
            layout->addWidget(pnl);
            m_frmWF = form;
            m_mdiArea->addSubWindow(form)->show();
        } else {
            m_frmWF->show();
        }
        int tipo = 0;
        int modo = 0;
        // Kind and mode come from the node's image code: the delegated "Atrasadas" node has 25,
        // which gives kind 7 and mode 1.
        tmain::TipoModo(selecionados.first()->data(0, tmain::RoleImagem).toInt(), tipo, modo);
        ExibeTarefas(tipo, modo);
    } catch (...) {
        AppException(m_trvKova, std::current_exception());
    }
}

void TMain::ExibeTarefas(int tipo, int modo)
{
    // There is no task list on SQL Server.
    if (GetDefaultConnection()->ServerType() == KxConSQLServer)
        return;
    // Built once on first use, registered for alerts, and wired so that changes in its counts
    // refresh the tree texts.
    if (!m_tarefaList) {
        TListaNomeChave lista;
        CheckAcess()->ListaCooperadores(lista);
        auto* tarefas = new TmanTarefaList(this);
        tarefas->Connection = GetDefaultConnection();
        tarefas->Acoes = DM();
        tarefas->UsuarioSelecionado = lista.isEmpty() ? 0 : lista.first().Key;
        tarefas->IdUsuario = RunTimeInfo()->GetERPInfo()->IdCooperador;
        tarefas->SetNomeUsuario(RunTimeInfo()->GetERPInfo()->NomeCooperador);
        tarefas->Janela = this;
        tarefas->PreparaConsultas();
        tarefas->OnChange = [this](TmanTarefaList*) { AtualizaContadores(); };
        m_tarefaList = tarefas;
        AtualizaContadores();
    }
    QWidget* host = m_pnlTask;
    if (m_frmWF)
        if (auto* pnl = m_frmWF->findChild<QWidget*>(QStringLiteral("pnlTask")))
            host = pnl;
    // The list is moved when its host changes between the window's panel and the subwindow's
    // panel.
    if (m_tarefaList->parentWidget() != host) {
        m_tarefaList->setParent(host);
        host->layout()->addWidget(m_tarefaList);
    }
    m_tarefaList->show();
    QString titulo;
    if (QTreeWidgetItem* atual = m_trvKova->currentItem()) {
        titulo = atual->text(0);
        // The title joins the parent's text: "Minhas Tarefas" and "Pendentes (3)" give "Minhas
        // Tarefas Pendentes (3)", count included.
        if (atual->parent())
            titulo = atual->parent()->text(0) + QStringLiteral(" ") + titulo;
    }
    m_tarefaList->Exibe(tipo, titulo, modo);
    if (m_tarefaList->InfoPendencia()->isVisible() && m_tarefaList->InfoPendencia()->isEnabled())
        m_tarefaList->InfoPendencia()->setFocus();
}

void TMain::AtualizaContadores()
{
    if (!m_tarefaList)
        return;
    // Indexes into Nos of the state nodes; the group nodes 0, 1, 2, 8 and 13 keep their text.
    // Index 4, "Atrasadas" with image 15, maps to kind 7 and mode 0, so it shows the count stored
    // under key 70.
    static const int estados[] = {3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, 16, 17, 18};
    for (int indice : estados) {
        QTreeWidgetItem* no = m_nos.at(indice);
        int tipo = 0;
        int modo = 0;
        tmain::TipoModo(no->data(0, tmain::RoleImagem).toInt(), tipo, modo);
        no->setText(0, AtualizaTextoNo(no->text(0), m_tarefaList->Contador(tipo, modo)));
    }
}

QStringList TMain::TextosVisiveis(QMenu* menu)
{
    QStringList textos;
    if (!menu)
        return textos;
    for (QAction* item : menu->actions()) {
        if (!item->isVisible() || item->isSeparator())
            continue;
        // Nested paths: a visible group "A" holding "B", which itself holds "C", gives "A", "A/B"
        // and "A/B/C"; hidden entries are left out together with their children.
        textos << item->text();
        if (item->menu())
            for (const QString& filho : TextosVisiveis(item->menu()))
                textos << item->text() + QStringLiteral("/") + filho;
    }
    return textos;
}
