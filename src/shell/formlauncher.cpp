#include "formlauncher.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dm.h"
#include "erpinfo.h"
#include "formpadraogeral.h"
#include "formpadraosql.h"
#include "grfrmpadraowizard.h"
#include "kxboundedit.h"
#include "kxcaptioned.h"
#include "kxrolagemfoco.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "runtimeinfo.h"
#include "screenregistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include <memory>

namespace formlauncher {

QPointer<QMdiArea>& MdiArea()
{
    static QPointer<QMdiArea> area;
    return area;
}

QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

TKxModalRunner& ModalRunner()
{
    static TKxModalRunner runner;
    return runner;
}

const QString kModal = QStringLiteral("MODAL");

bool IsModal(const QAction* action)
{
    return action && action->toolTip() == kModal;
}

QString NomeAcao(const QAction* action)
{
    return action ? action->objectName().trimmed() : QString();
}

// Ends the activity log row however the show ends.
class TLogGuard {
public:
    TLogGuard() = default;
    ~TLogGuard()
    {
        if (!m_active)
            return;
        try {
            CheckAcess()->FinalizaLogAtividade(m_key);
        } catch (...) {
            // The screen was shown; a failed log end must not turn that into an error.
        }
    }
    void Start(const QString& apelido)
    {
        m_key = CheckAcess()->IniciaLogAtividade(apelido);
        m_active = true;
    }

private:
    qint64 m_key = 0;
    bool m_active = false;
};

TScreenRegistry::TEntry Entry(const QString& formClass)
{
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(formClass);
    if (!entry)
        throw EKxError(QStringLiteral("Formulário %1 não disponível nesta versão do sistema.").arg(formClass));
    return *entry;
}

QWidget* Cria(const TScreenRegistry::TEntry& entry)
{
    QWidget* screen = entry.Create(nullptr);
    if (auto* form = qobject_cast<TFormPadraoGeral*>(screen)) {
        try {
            form->CreateForm();
        } catch (...) {
            delete screen;
            throw;
        }
    }
    KxReservaLegendas(screen);
    // A screen grows with its window up to the whole work area (maximised): a
    // maximum size of its own would only squash or cut its controls.
    screen->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen;
}

// A register screen opened by the search sub-edit of a code lookup serves it
// in capture mode, searching within the lookup's own condition.
void EntregaCaptura(QWidget* screen, QAction* action, QObject* sender)
{
    auto* form = qobject_cast<TFormPadraoSql*>(screen);
    if (!form)
        return;
    auto* edit = qobject_cast<TKXBoundEdit*>(sender);
    if (!edit)
        edit = qobject_cast<TKXBoundEdit*>(KxLinkSender());
    TKxLocateCode* lookup = edit ? edit->KxLocateCode() : nullptr;
    // Only the lookup whose own action opens this screen.
    if (!lookup || !action || lookup->GetLocateAction() != action)
        return;
    form->SetLocateCode(lookup);
    form->SetModoCaptura(edit->Capturando());
    if (lookup->LocateWhereActiveInCad)
        form->SetFiltroAdicional(lookup->LocateWhere());
}

// What every screen opened from an action receives: the rights of its own
// activity, the action and its configuration. `acessoTotal`: the checker may be
// inactive only for a user with full access.
void EntregaAcao(QWidget* screen, QAction* action, QObject* sender)
{
    TCheckAcess* checker = CheckAcess();
    if (auto* form = qobject_cast<TFormPadraoGeral*>(screen)) {
        if (checker->Ativo()) {
            // The screen's creation may have consulted other activities.
            checker->TemAcesso(NomeAcao(action));
            form->SetDireitos(checker->GetDireitos());
            form->SetAcao(action);
            form->SetTagAcao(action ? action->data().toInt() : 0);
        } else {
            form->SetDireitos(QStringLiteral("1111"));
        }
    }
    if (auto* wizard = qobject_cast<TGRFrmPadraoWizard*>(screen)) {
        if (auto* senderAction = qobject_cast<QAction*>(sender))
            wizard->Acao = senderAction;
    }
    EntregaCaptura(screen, action, sender);
}

void Cresce(QWidget* screen, int pixels)
{
    screen->resize(screen->width() + pixels, screen->height() + pixels);
}

// The part of the display a window may take: the main window's screen, less the task bar.
QRect Disponivel()
{
    QWidget* main = KxMainWindow();
    const QScreen* tela = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry() : QRect();
}

void Centraliza(QWidget* screen)
{
    QWidget* main = KxMainWindow();
    const QRect area = main ? main->frameGeometry() : Disponivel();
    if (!area.isValid())
        return;
    QPoint canto = area.center() - screen->rect().center();
    // Never above or left of the display: the title bar stays within reach.
    if (const QRect tela = Disponivel(); tela.isValid()) {
        canto.setX(qMax(tela.left(), qMin(canto.x(), tela.right() + 1 - screen->width())));
        canto.setY(qMax(tela.top(), qMin(canto.y(), tela.bottom() + 1 - screen->height())));
    }
    screen->move(canto);
}

// What a screen needs with every page of its tabs as shown: pages not shown yet
// take their style (and their size) only when first shown.
void MedeInteira(QWidget* screen)
{
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (!w->isWindow())
            w->ensurePolished();
    if (QLayout* layout = screen->layout())
        layout->activate();
}

// The window of a screen in the work area: at the screen's own size (grown once,
// when it was made), within the area, never below what its layout needs. A
// screen larger than the area scrolls its own content: the window fits the
// area, its title and close button always in sight.
void AjustaNaArea(QMdiSubWindow* window, QMdiArea* area, const QSize& size)
{
    QWidget* screen = window->widget();
    MedeInteira(screen);
    const QSize moldura = window->size() - screen->size();
    const QSize sala = area->viewport()->size();
    QSize minimo = screen->minimumSizeHint().expandedTo(screen->minimumSize()) + moldura;
    QSize desejado = size;
    if (minimo.width() > sala.width() || minimo.height() > sala.height()) {
        if (QScrollArea* rolagem = KxRolaConteudo(screen)) {
            screen->setMinimumSize(screen->minimumSize().boundedTo(sala - moldura));
            screen->layout()->activate();
            minimo = screen->minimumSizeHint().expandedTo(screen->minimumSize()) + moldura;
            // As large as the content asks, as far as the work area allows.
            const int barra = rolagem->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            desejado = desejado.expandedTo(rolagem->widget()->minimumSizeHint() + QSize(barra, barra));
        }
    }
    window->setMinimumSize(minimo);
    window->resize((desejado + moldura).boundedTo(sala).expandedTo(minimo));
}

// A modal screen larger than the display scrolls its content and takes the display's size.
void CabeNaTela(QWidget* screen)
{
    MedeInteira(screen);
    const QRect tela = Disponivel();
    if (!tela.isValid())
        return;
    // Room for the window manager's frame and title bar.
    const QSize sala = tela.size() - QSize(16, 40);
    const QSize minimo = screen->minimumSizeHint().expandedTo(screen->minimumSize());
    QSize desejado = screen->size();
    if (minimo.width() > sala.width() || minimo.height() > sala.height()) {
        if (QScrollArea* rolagem = KxRolaConteudo(screen)) {
            screen->setMinimumSize(screen->minimumSize().boundedTo(sala));
            screen->layout()->activate();
            const int barra = rolagem->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            desejado = desejado.expandedTo(rolagem->widget()->minimumSizeHint() + QSize(barra, barra));
        }
    }
    screen->resize(desejado.boundedTo(sala));
}

void ExibeModal(QWidget* screen, int pixels)
{
    screen->setWindowFlag(Qt::Tool, true);
    // A screen taller than a small display can be maximised over it.
    screen->setWindowFlags(screen->windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    Cresce(screen, pixels);
    CabeNaTela(screen);
    Centraliza(screen);
    if (auto* dialog = qobject_cast<QDialog*>(screen)) {
        KxExecModal(dialog);
    } else {
        screen->setWindowModality(Qt::ApplicationModal);
        screen->show();
    }
}

bool AcessoTotal()
{
    return GetCooperador()->IsAdmin();
}

// Steps shared by both variants before a screen is made: the right, then the companies.
bool Prepara(QObject* sender)
{
    if (!AcessoTotal() && !VerificaAcessoFormulario(sender))
        return false;
    if (!CarregaEmpresasUsuario())
        throw EKxError(QStringLiteral("-Não existe empresa definida para o Usuário!"));
    return true;
}

void MostraErro(const EKxError& error)
{
    Mensagem(QStringLiteral("Ocorreu um erro no acesso ao Formulário Selecionado.\r\r") + error.Message(), 0);
}

} // namespace formlauncher

using namespace formlauncher;

QAction* AcaoDoSender(QObject* sender)
{
    if (!sender)
        return nullptr;
    if (auto* action = qobject_cast<QAction*>(sender))
        return action;
    return qobject_cast<QAction*>(sender->property("Action").value<QObject*>());
}

void KxSetMdiArea(QMdiArea* area)
{
    formlauncher::MdiArea() = area;
}

QMdiArea* KxMdiArea()
{
    return formlauncher::MdiArea().data();
}

void KxSetMainWindow(QWidget* window)
{
    formlauncher::MainWindow() = window;
}

QWidget* KxMainWindow()
{
    return formlauncher::MainWindow().data();
}

TKxModalRunner KxSetModalRunner(TKxModalRunner runner)
{
    TKxModalRunner previous = std::move(ModalRunner());
    ModalRunner() = std::move(runner);
    return previous;
}

int KxExecModal(QDialog* screen)
{
    if (ModalRunner())
        return ModalRunner()(screen);
    return screen->exec();
}

bool VerificaAcessoFormulario(QObject* sender)
{
    TCheckAcess* checker = CheckAcess();
    if (!checker->Ativo())
        return false;
    if (checker->TemAcesso(NomeAcao(AcaoDoSender(sender))))
        return true;
    Mensagem(QStringLiteral("Atenção!\r\rO Cooperador ") + GetCooperador()->Nome().trimmed() + QStringLiteral(" não tem")
                 + QStringLiteral("\r") + QStringLiteral("acesso a este Formulário"),
             0);
    return false;
}

bool CarregaEmpresasUsuario()
{
    std::unique_ptr<TKxDataSet> own;
    TKxDataSet* query = DM() ? DM()->qSelEmpresa() : nullptr;
    if (!query) {
        own = std::make_unique<TKxDataSet>();
        query = own.get();
    }
    if (query->Active())
        query->Close();
    QString sql = QStringLiteral("SELECT E.PK_EMPRESAS, E.NomeEmpresa as Nome, E.NomeEmpresa, E.FK_PREFERENCIA, "
                                 "E.FK_UF, E.FK_MUNICIPIO ");
    const bool acessoTotal = AcessoTotal();
    if (acessoTotal)
        sql += QStringLiteral("FROM ALLEMPRESAS E ");
    else
        sql += QStringLiteral("FROM ALLEMPRESAS E, WFCELULAEMPRESA C, WFCELULACOOPERADOR CC "
                              "WHERE CC.FK_COOPERADOR = :PK_COOPERADOR AND CC.FK_CELULA = C.FK_CELULA "
                              "AND E.PK_EMPRESAS = C.FK_EMPRESA ");
    query->SetCommandText(sql);
    if (!acessoTotal)
        query->SetParamByName(QStringLiteral("PK_COOPERADOR"), GetCooperador()->Id());
    query->Open();
    if (query->IsEmpty())
        return false;
    QStringList keys;
    for (query->First(); !query->Eof(); query->Next())
        keys << query->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsString();
    query->First();
    RunTimeInfo()->GetERPInfo()->EmpresasUsuario = keys.join(QStringLiteral(", "));
    return true;
}

void AbreFormulario(const QString& formClass, QObject* sender)
{
    if (GetCooperador()->UtilizarMDI())
        AbreFormularioMDI(formClass, sender);
    else
        AbreFormularioModal(formClass, sender);
}

void AbreFormularioMDI(const QString& formClass, QObject* sender)
{
    try {
        if (!Prepara(sender))
            return;
        QAction* action = AcaoDoSender(sender);
        const TScreenRegistry::TEntry entry = Entry(formClass);
        QMdiArea* area = KxMdiArea();

        QPointer<QWidget> screen;
        QMdiSubWindow* window = nullptr;
        if (area) {
            for (QMdiSubWindow* child : area->subWindowList()) {
                auto* form = qobject_cast<TFormPadraoGeral*>(child->widget());
                if (!form || !form->metaObject()->inherits(entry.MetaObject) || !form->Acao() || !action
                    || form->Acao()->objectName() != action->objectName())
                    continue;
                if (!IsModal(action)) {
                    screen = form;
                    window = child;
                } else {
                    const int answer = Pergunta(QStringLiteral("Atenção, a tela de ") + action->text()
                                                + QStringLiteral(" está aberta, para prosseguir é preciso fecha-la.")
                                                + QStringLiteral("\r\n") + QStringLiteral("Deseja Fecha-la agora para prosseguir ?"));
                    if (answer != IDYES)
                        return;
                    child->setAttribute(Qt::WA_DeleteOnClose, false);
                    child->close();
                    delete child;
                }
                break;
            }
        }
        const bool reused = !screen.isNull();
        if (!reused)
            screen = Cria(entry);
        // Owns the screen until it is shown: a failure on the way must not leave it behind.
        std::unique_ptr<QWidget> pending(reused ? nullptr : screen.data());

        EntregaAcao(screen, action, sender);

        TLogGuard log;
        if (qobject_cast<QAction*>(sender) && CheckAcess()->Ativo())
            log.Start(NomeAcao(action));

        if (!IsModal(action)) {
            if (!reused) {
                Cresce(screen, 24);
                if (area) {
                    window = area->addSubWindow(pending.release(), Qt::SubWindow | Qt::WindowSystemMenuHint
                                                                       | Qt::WindowMinimizeButtonHint
                                                                       | Qt::WindowMaximizeButtonHint
                                                                       | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
                    window->setAttribute(Qt::WA_DeleteOnClose);
                    // A dialog screen that ends (OK, Cancelar) takes its window along: no empty frame stays.
                    if (auto* dialogo = qobject_cast<QDialog*>(screen.data()))
                        QObject::connect(dialogo, &QDialog::finished, window, &QWidget::close, Qt::QueuedConnection);
                } else {
                    screen->setAttribute(Qt::WA_DeleteOnClose);
                    pending.release();
                }
            }
            if (window) {
                const QSize size = screen->size();
                window->move(0, 0);
                window->show();
                // The frame takes the screen at its own size (grown once, when it was made),
                // within the work area, never below what its layout needs.
                if (!reused) {
                    AjustaNaArea(window, area, size);
                    // Pages and data shown by the screen's first events may still grow it.
                    QPointer<QMdiSubWindow> moldura(window);
                    QTimer::singleShot(0, window, [moldura, area] {
                        if (moldura && moldura->widget())
                            AjustaNaArea(moldura, area, moldura->size() - (moldura->size() - moldura->widget()->size()));
                    });
                }
                // A screen opened again comes back from the task bar; any comes to the front
                // even while a menu or another screen holds the focus.
                if (window->isMinimized())
                    window->showNormal();
                window->raise();
                area->setActiveSubWindow(window);
            } else {
                screen->show();
            }
            screen->show();
            screen->raise();
        } else {
            ExibeModal(screen, 24);
            // Freed after its loop: nothing finds a modal screen again.
            if (pending)
                pending.reset();
        }
    } catch (const EKxAbort&) {
    } catch (const EKxError& error) {
        MostraErro(error);
    }
}

void AbreFormularioModal(const QString& formClass, QObject* sender)
{
    try {
        if (!Prepara(sender))
            return;
        QAction* action = AcaoDoSender(sender);
        std::unique_ptr<QWidget> screen(Cria(Entry(formClass)));
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        EntregaAcao(screen.get(), action, sender);
        {
            TLogGuard log;
            if (qobject_cast<QAction*>(sender) && CheckAcess()->Ativo())
                log.Start(NomeAcao(action));
            ExibeModal(screen.get(), 15);
        }
        screen.reset();
        QApplication::processEvents();
    } catch (const EKxAbort&) {
    } catch (const EKxError& error) {
        MostraErro(error);
    }
}
