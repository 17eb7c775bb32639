#pragma once

#include <QString>

#include <functional>

class QAction;
class QDialog;
class QMdiArea;
class QObject;
class QWidget;

// The one door through which the actions of the main data module open their
// screens. It checks the logged user's right to the opening action, makes sure
// the user has a company, reuses an MDI screen already open for the same
// action, hands the screen its action, rights string and per-action
// configuration, writes the activity log, and shows the screen as an MDI child
// of the main window (users with the MDI choice) or as a modal tool window.
//
// The sender is the action itself, or an object (a captioned edit's search
// button) whose "Action" property holds the action. The action's objectName is
// the activity's nickname; its toolTip "MODAL" asks for a modal screen; its
// data() carries the module key (the main window's tag).
//
// Outcomes are told to the user through message boxes; nothing is returned.
void AbreFormulario(const QString& formClass, QObject* sender);
void AbreFormularioMDI(const QString& formClass, QObject* sender);
void AbreFormularioModal(const QString& formClass, QObject* sender);

// Whether the logged user may open the sender's activity; shows the refusal.
// Leaves the checker's current activity on it. False at once (silently) when
// the rights were never loaded.
bool VerificaAcessoFormulario(QObject* sender);
// Loads the user's companies into the main data module's qSelEmpresa and
// TERPInfo::EmpresasUsuario; false (text unchanged) when the user has none.
bool CarregaEmpresasUsuario();

// The opening action of a sender; nil for a sender of another kind.
QAction* AcaoDoSender(QObject* sender);

// Where MDI screens live: the main window's area, which it sets.
void KxSetMdiArea(QMdiArea* area);
QMdiArea* KxMdiArea();
// Parent of the modal screens (the main window); nil: none.
void KxSetMainWindow(QWidget* window);
QWidget* KxMainWindow();
// Runs a modal screen's loop; tests put a scripted runner in its place.
// Returns the previous runner. Nil restores QDialog::exec.
using TKxModalRunner = std::function<int(QDialog* screen)>;
TKxModalRunner KxSetModalRunner(TKxModalRunner runner);
int KxExecModal(QDialog* screen);
