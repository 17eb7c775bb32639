#pragma once

#include "kxmessagesink.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;
class TKxToolNavigator;

// The widget-showing message box: a modal QMessageBox over the active window,
// the sink of the program while no other is installed (KxInstallMessageHooks
// puts it in).
int KxDefaultMessageSink(const QString& caption, const QString& text, int flags);

// Puts the message box in as the default sink and points the core's hooks (the
// data set's warnings, the core notices) at it; called once at start-up.
void KxInstallMessageHooks();

// A failure caught where it must not go on (a control's event handler, since no
// exception may cross the event loop): a silent abort shows nothing, a refusal
// ("-...") and any other error show their text. The shell installs its own
// error handler in place of the default one.
using TKxErrorHandler = std::function<void(std::exception_ptr error)>;
void KxSetErrorHandler(TKxErrorHandler handler);
void KxShowError(std::exception_ptr error);

// The question about edits not saved yet, with the buttons "Gravar",
// "Descartar" and "Cancelar" (Gravar the default, Cancelar the escape):
// answers IDYES, IDNO or IDCANCEL. A box nobody answers (any other code) is
// taken as Cancelar, so nothing is lost.
constexpr int MB_GRAVARDESCARTAR = 3;
constexpr int IDCANCEL = 2;
int PerguntaGravar(const QString& text);

// The standard boxes of the screens, with a beep.
void MensagemErroGravar();
void MensagemErroExcluir();
void MensagemCampoEmBranco(QString fieldCaption);
void MensagemCampoZero(QString fieldCaption);
// Body of a screen's close query and page-changing event: with the navigator's
// data set editing it clicks Cancelar (which asks first) and answers whether
// the edit is gone. The page control is not used.
bool PermiteSairEdicao(QWidget* pageControl, TKxToolNavigator* navigator);
