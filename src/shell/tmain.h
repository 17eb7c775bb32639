#pragma once

#include <QAction>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QSplitter;
class QSystemTrayIcon;
class QToolBar;
class TMenuModulo;
class QTreeWidget;
class QTreeWidgetItem;
#include "tarefalist.h"
struct TActivityReg;

// The program's main window: module toolbar, the chosen module's menu, the
// side panel with the session company, the user, the server date and the task
// tree, and the work area where MDI screens live. After each login it builds
// one menu per module from the activities the user may use; each leaf runs
// the main data module's action of the activity's nickname.
class TMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The module actions, in their order; names are the modules' nicknames.
    const QList<QAction*>& ActionList() const { return m_actionList; }
    QAction* FindModulo(const QString& name) const;
    // The menu a module action caches; nil before it is built.
    QMenu* MenuDoModulo(QAction* modulo) const { return m_menus.value(modulo); }
    // The module whose menu the menu bar shows.
    QAction* ModuloExibido() const { return m_moduloExibido; }

    void CarregaConfiguracao();
    void SalvaConfiguracao();
    // Optional re-login, then menus, company check, status, task tree and the
    // start-up checks. False when the re-login was refused (the window closes)
    // or the user has no company (the program ends).
    bool CarregaMenu(bool relogin);
    void MontaMenuModulo(QAction* modulo, bool reconstruir);
    void AdicionaAtividade(const TActivityReg& reg, QMenu*& parent);
    void AtualizaStatus();
    void FecharFormularios();
    // Before the program ends: every open screen through its own close query.
    // Edits not saved yet are asked about screen by screen ("Gravar" saves,
    // "Descartar" drops them); "Cancelar", a failed save or a screen that
    // refuses to close keeps the program running. True when all are closed.
    bool FechaTelas();
    // "Kova ERP - " + company + " - " + CNPJ + " - Ver.: " + version + " - NF-e 4.00".
    void AtualizaCaption();

    // The server functions answer; otherwise the user is warned and the
    // program goes on. False when they are missing.
    bool TestaFuncoesServidor();

    // --- application messages and errors
    // A mouse wheel over the program becomes an arrow key for the focused control.
    bool AppMessage(QObject* watched, QEvent* event);
    // The last catch of the program: a refusal or, with the exception control
    // off, any message is shown as it stands; otherwise the user may mail an
    // error report with a capture of the program's windows to the support.
    void AppException(QObject* sender, std::exception_ptr error);
    void AppException(QObject* sender, const QString& message);
    // Sends the report (the e-mail form's direct sending); tests replace it.
    std::function<void(const QString& assunto, const QString& relatorio, const QString& anexo)> EnviaRelatorio;
    // Where the capture file goes while the handler runs.
    QString PastaCaptura;

    // --- task tree
    QTreeWidget* trvKova() const { return m_trvKova; }
    QTreeWidgetItem* NoTarefa(int index) const;
    void ExibeTarefas(int tipo, int modo);
    void AtualizaContadores();
    TmanTarefaList* TarefaList() const { return m_tarefaList; }
    QWidget* pnlTask() const { return m_pnlTask; }

    QLabel* lbEmpresaL() const { return m_lbEmpresaL; }
    QLabel* lbUsuarioL() const { return m_lbUsuarioL; }
    QLabel* lbDataL() const { return m_lbDataL; }
    QToolBar* ToolBarModulos() const { return m_toolBarModulos; }
    // The module's menu, in rows that wrap to the window's width; the first row.
    TMenuModulo* MenuModulo() const { return m_menuModulo; }
    QMenuBar* MenuBarModulo() const;
    QMdiArea* MdiArea() const { return m_mdiArea; }
    QMenu* PopupMenu() const { return m_popupMenu; }
    bool UsarWorkflow() const { return m_usarWorkflow; }
    int UltimaEmpresa() const { return m_ultimaEmpresa; }

    // The settings file; the program's "kova.ini" unless a test sets another.
    static std::function<QString()> ArquivoIni;
    // Ends the program (the company dialog found no company, a re-login was refused).
    static std::function<void()> Encerra;
    // The main window while it exists.
    static TMain* Instance();
    // Closes the screens, asks for another company and rebuilds the menus for it.
    void TrocaEmpresa() { EmpresaClick(); }

    // Texts of the menu entries as shown (visible items only), for checks.
    static QStringList TextosVisiveis(QMenu* menu);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriaAcoes();
    void CriaPainel();
    void CriaArvoreTarefas();
    void CriaPopup();
    bool Habilita(QAction* item);
    void MostraMenu(QMenu* menu);
    void ModuloClick(QAction* modulo);
    void EmpresaClick();
    void UsuarioClick();
    void ArvoreSelecionada();
    QString Argumento(int index) const;
    // Buttons and entries whose screens are not built stay hidden.
    void MostraTelasExistentes();

    QList<QAction*> m_actionList;
    QActionGroup* m_grupoModulos;
    QAction* m_actSair;
    QHash<QAction*, QMenu*> m_menus;
    QPointer<QAction> m_moduloAtual;
    QPointer<QAction> m_moduloExibido;
    QToolBar* m_toolBarModulos;
    TMenuModulo* m_menuModulo;
    QWidget* m_pnlInfo;
    QWidget* m_pnlTask;
    QSplitter* m_splitEsconde;
    QMdiArea* m_mdiArea;
    QLabel* m_lbEmpresaL;
    QLabel* m_lbUsuarioL;
    QLabel* m_lbDataL;
    QTreeWidget* m_trvKova;
    QList<QTreeWidgetItem*> m_nos;
    QMenu* m_popupMenu;
    QAction* m_btnRelatorios = nullptr;
    // Entries of the pop-up menu by the class of the screen they open.
    QList<QPair<QAction*, QString>> m_popupTelas;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QPointer<TmanTarefaList> m_tarefaList;
    QPointer<QWidget> m_frmWF;
    bool m_firstShow = true;
    bool m_usarWorkflow = false;
    int m_ultimaEmpresa = 0;
    bool m_tratandoErro = false;
};
