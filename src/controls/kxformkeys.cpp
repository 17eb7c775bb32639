/*
 * Gives every screen its shared keys by key preview. Each TKxFormKeys installs itself as an
 * application-wide event filter. For each key press it takes only the first receiver, finds the
 * nearest widget marked as a form, and hands the event to its own form's callback. Forms and a
 * dialog's Enter button are marked with dynamic properties, so any widget can carry the mark.
 * Enter asks the focus guard first, then presses the window's Enter button or moves the focus.
 * Help paths from HelpSource are confined to the help folder and to document suffixes before
 * OpenDocument opens them.
 */
#include "kxformkeys.h"

#include "kxexitcontrol.h"
#include "kxfocusguard.h"
#include "kxmessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

namespace kxformkeys {

// Both names are set with setProperty, so they are dynamic properties; on a widget that never got
// one, property() is invalid and toBool() gives false.
const char* const FormProperty = "kxForm";
const char* const EnterButtonProperty = "kxBotaoEnter";

// Documents a help path may name; anything else (a program, a script, a
// desktop launcher) is not opened.
const QStringList DocumentSuffixes = {
    QStringLiteral("chm"), QStringLiteral("pdf"), QStringLiteral("htm"), QStringLiteral("html"),
    QStringLiteral("txt"), QStringLiteral("rtf"), QStringLiteral("doc"), QStringLiteral("docx"),
    QStringLiteral("odt"), QStringLiteral("hlp"), QStringLiteral("mht"), QStringLiteral("mhtml"),
};

// A box or dialog opened over a form is a window of its own: its keys are its
// own (Enter presses its button), never the form's, even though the form is
// its parent.
QWidget* NearestForm(QWidget* widget)
{
    // Walks up from the widget, so the innermost marked form wins and an outer form never takes
    // the keys of an inner one.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (KxIsForm(w))
            return w;
        // Tested after KxIsForm, so a form that is itself a top-level window still counts before
        // the walk stops at its boundary.
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

bool DefaultOpenDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kxformkeys

std::function<QString(const QString&)> TKxFormKeys::HelpSource;
// Defaults to the desktop opener; HelpFolder starts empty, which HelpDocumentPath reads as the
// program's own folder.
std::function<bool(const QString&)> TKxFormKeys::OpenDocument = kxformkeys::DefaultOpenDocument;
QString TKxFormKeys::HelpFolder;

void KxMarkAsForm(QWidget* form)
{
    form->setProperty(kxformkeys::FormProperty, true);
}

bool KxIsForm(const QWidget* widget)
{
    return widget && widget->property(kxformkeys::FormProperty).toBool();
}

void KxSetEnterButton(QPushButton* button)
{
    if (button)
        button->setProperty(kxformkeys::EnterButtonProperty, true);
}

bool KxPressEnterButton(QWidget* focused)
{
    // A focused button keeps its own Enter, so the window's Enter button is not pressed over it.
    if (!focused || qobject_cast<QAbstractButton*>(focused))
        return false;
    QWidget* window = focused->window();
    // findChildren searches the whole tree, including windows parented to this one, so buttons of
    // another window are skipped by the window() test.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->property(kxformkeys::EnterButtonProperty).toBool() || button->window() != window)
            continue;
        // The first marked button of the window decides: when it is hidden or disabled the answer
        // is false, and no other button is tried.
        if (!button->isVisible() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
    return false;
}

// The form is the QObject parent, so the filter is deleted with the form; m_form is a QPointer and
// reads null if the form goes first.
TKxFormKeys::TKxFormKeys(QWidget* form, std::function<bool(QKeyEvent*)> onKey)
    : QObject(form), m_form(form), m_onKey(std::move(onKey))
{
    KxMarkAsForm(form);
    // A filter on qApp sees every key press before the target widget does, which is what lets the
    // form act before its controls.
    qApp->installEventFilter(this);
}

TKxFormKeys::~TKxFormKeys()
{
    // At shutdown qApp may already be gone, and then there is no filter left to remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TKxFormKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_form || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A key the focused control ignored travels up to its parents: only its
    // first receiver counts, so that a form never sees the same press twice.
    QWidget* window = widget->window();
    // Example: a press on a focused line edit is a first receiver; when the edit ignores it, Qt
    // resends it to the parent, which is not the focus widget, so it is skipped. A window with no
    // focus widget takes its keys itself.
    const bool firstReceiver = widget == window->focusWidget() || (widget == window && !window->focusWidget());
    // Every form has its own filter on the application, so each one only handles presses whose
    // nearest form is its own.
    if (!firstReceiver || kxformkeys::NearestForm(widget) != m_form)
        return false;
    // True from the callback stops delivery, so the control never sees the key.
    return m_onKey(static_cast<QKeyEvent*>(event));
}

QString TKxFormKeys::HelpDocumentPath(const QString& helpText)
{
    QString relative = helpText.trimmed();
    if (relative.isEmpty())
        return QString();
    // Backslashes become slashes, so "manuais\vendas.pdf" is taken relative, and "\\server\x"
    // becomes "//server/x" and is refused by the next test.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1Char('/')))
        return QString();
    const QString folder = HelpFolder.isEmpty() ? QCoreApplication::applicationDirPath() : HelpFolder;
    // canonicalFilePath is empty when the folder does not exist, and then no path can be checked
    // against it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return QString();
    const QFileInfo info(QDir(root).filePath(relative));
    const QString path = info.canonicalFilePath();  // links and ".." resolved; empty when missing
    // Appending "/" keeps a sibling such as ".../helpX" from passing as inside ".../help";
    // "../x.pdf" resolves outside the root and is refused.
    if (path.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return QString();
    const QFileInfo target(path);
    if (!target.isFile() || target.isExecutable())
        return QString();
    // The suffix is compared in lower case, so "MANUAL.PDF" is accepted.
    if (!kxformkeys::DocumentSuffixes.contains(target.suffix().toLower()))
        return QString();
    return path;
}

bool TKxFormKeys::OpenHelp(const QString& activity)
{
    if (!HelpSource)
        return false;
    const QString path = HelpDocumentPath(HelpSource(activity));
    if (path.isEmpty())
        return false;
    // OpenDocument may have been cleared; then no document opens.
    return OpenDocument && OpenDocument(path);
}

void TKxFormKeys::ShowActionInfo(const QString& actionName, const QString& className)
{
    KxShowMessage(QStringLiteral("Nome do Action: ") + actionName + QStringLiteral("\r\n") +
                  QStringLiteral("ClassName: ") + className);
}

bool TKxFormKeys::IsMemo(QWidget* widget)
{
    // A captioned control can claim Enter for itself through KxKeepsEnter even when it is not a
    // text editor.
    if (TKxExitCheck* owner = TKxFocusGuard::OwnerOf(widget))
        if (owner->KxKeepsEnter())
            return true;
    return qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
}

bool TKxFormKeys::EnterMovesFocus(QWidget* focused, bool forward)
{
    if (!focused || IsMemo(focused))
        return false;
    // When the focused control refuses to be left, the key is still swallowed (true) and the focus
    // stays. The check comes before the button, so the dialog acts on a value that passed its
    // check.
    if (TKxFocusGuard::AskFocused() && !KxPressEnterButton(focused))
        KxFocusNext(focused, forward);
    return true;
}

bool TKxFormKeys::IsShiftAltK(int key, Qt::KeyboardModifiers shift)
{
    // Only Shift, Alt and Control are compared, so keypad or meta bits do not spoil the match;
    // Control must be absent.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    return key == Qt::Key_K && mods == (Qt::ShiftModifier | Qt::AltModifier);
}

bool TKxFormKeys::IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
