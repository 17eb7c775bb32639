/*
 * An application-wide event filter that asks the focused captioned control to run its exit before
 * a click, Enter, Tab or shortcut moves the focus to another control. When the exit is refused, it
 * swallows the event. Install creates one guard parented to the application, and OwnerOf maps a
 * widget to its nearest TKxExitCheck ancestor within its window, which defines what leaving means.
 * Clicks on widgets marked by KxSaiSemValidar, or on the focused control's MDI frame, skip the
 * exit instead. Typing keys mark the owner as typed in, and KxFocusNext moves past compound
 * controls as a whole.
 */
#include "kxfocusguard.h"

#include "kxcampodigitado.h"
#include "kxexitcontrol.h"
#include "kxformkeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

namespace kxfocusguard {

// QPointer becomes null when the guard is destroyed along with qApp, so a later Install creates a
// fresh guard instead of using a dangling one.
QPointer<TKxFocusGuard> g_guard;

// The widget that would take the focus for a click on target, as Qt decides it.
QWidget* ClickFocusOf(QWidget* target)
{
    // Walks up from the click target to the first enabled widget that accepts click focus,
    // stopping at its window, then follows focus proxies to the widget that would really get the
    // focus. Gives null when nothing in the window takes clicks.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            QWidget* f = w;
            while (f->focusProxy())
                f = f->focusProxy();
            return f;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

const char* const kSaiSemValidar = "kxSaiSemValidar";

// The clicked widget, or the action of the clicked tool button, is a Cancel or Close.
bool SaiSemValidar(const QWidget* target)
{
    if (!target)
        return false;
    if (target->property(kSaiSemValidar).toBool())
        return true;
    // A tool button built on a QAction carries the mark on its default action.
    const auto* botao = qobject_cast<const QToolButton*>(target);
    return botao && botao->defaultAction() && botao->defaultAction()->property(kSaiSemValidar).toBool();
}

// The frame of the MDI window that holds the focused control (its title bar,
// its Close button): Qt gives that window the focus for a moment, which is no
// leaving of the control.
bool MolduraDoFocado(QWidget* target)
{
    QWidget* focused = QApplication::focusWidget();
    // Only a QMdiSubWindow containing the current focus widget counts; a click on another
    // subwindow's frame is a real leave.
    return qobject_cast<QMdiSubWindow*>(target) && focused && target->isAncestorOf(focused);
}

QWidget* TopLevelOf(QWindow* window)
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        // Maps the QWindow that got the mouse event back to its top-level widget. A window with no
        // such widget gives null, and the click is ignored.
        if (top->windowHandle() == window)
            return top;
    }
    return nullptr;
}

// A key that changes what the field holds (not one that only moves).
bool Digita(const QKeyEvent* key)
{
    // Backspace, Delete and the edit shortcuts count as typing whatever the modifiers. Otherwise
    // any Ctrl, Alt or Meta chord is not typing, and a plain key counts when its text starts with
    // a printable character.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->matches(QKeySequence::Paste)
        || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
        return true;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString texto = key->text();
    return !texto.isEmpty() && texto.at(0).isPrint();
}

} // namespace kxfocusguard

TKxFocusGuard::TKxFocusGuard(QObject* parent) : QObject(parent) {}

void TKxFocusGuard::Install()
{
    // Only one guard exists. A call made before the QApplication exists does nothing, so controls
    // built then go unguarded until a later Install.
    if (!kxfocusguard::g_guard && qApp) {
        kxfocusguard::g_guard = new TKxFocusGuard(qApp);
        qApp->installEventFilter(kxfocusguard::g_guard);
    }
}

TKxExitCheck* TKxFocusGuard::OwnerOf(QWidget* widget)
{
    // Stops at the window boundary, so a widget in a dialog never resolves to an owner in the
    // window behind it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* check = dynamic_cast<TKxExitCheck*>(w))
            return check;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool TKxFocusGuard::AskFocused()
{
    TKxExitCheck* owner = OwnerOf(QApplication::focusWidget());
    // No focus widget or no owner lets the change go. An exit already run for this change is not
    // run twice.
    return !owner || owner->KxExitChecked() || owner->KxCheckExit();
}

bool TKxFocusGuard::WouldLeave(QWidget* target) const
{
    QWidget* focused = QApplication::focusWidget();
    if (!target || !focused || target == focused)
        return false;
    TKxExitCheck* owner = OwnerOf(focused);
    // Moving between inner widgets of one compound control is no leave. A target without an owner
    // still counts as leaving when the focused widget has one.
    return owner && OwnerOf(target) != owner;
}

bool TKxFocusGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Seen at the window, before Qt moves the focus to the clicked widget.
        auto* window = qobject_cast<QWindow*>(watched);
        // While a popup is open the press belongs to it, so no check is made.
        if (!window || QApplication::activePopupWidget())
            break;
        QWidget* top = kxfocusguard::TopLevelOf(window);
        if (!top)
            break;
        // The position is in the window's coordinates, which for a top-level widget are its own,
        // so childAt finds the deepest child under the cursor. Empty space maps to the top-level
        // itself.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        QWidget* target = top->childAt(pos);
        if (!target)
            target = top;
        if (kxfocusguard::SaiSemValidar(target) || kxfocusguard::MolduraDoFocado(target)) {
            if (TKxExitCheck* owner = OwnerOf(QApplication::focusWidget()))
                owner->KxSkipExit();
            break;
        }
        // Returning true swallows the press, so the clicked widget never gets it and never takes
        // the focus. The refused owner has already taken the focus back.
        if (WouldLeave(kxfocusguard::ClickFocusOf(target)) && !AskFocused())
            return true;
        break;
    }
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // An application filter sees the key at each widget it propagates through. Acting only at
        // the focus widget keeps the check from running more than once.
        if (!widget || widget != QApplication::focusWidget())
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        TKxExitCheck* owner = OwnerOf(widget);
        if (!owner)
            break;
        const bool isEnter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool isTab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Outside memos, Enter is always consumed. After a passed exit, if KxPressEnterButton
        // returns false the focus moves on as with Tab, and Shift moves it backward. After a
        // refused exit nothing happens.
        if (isEnter && !owner->KxKeepsEnter()) {
            if (AskFocused() && !KxPressEnterButton(widget))
                KxFocusNext(widget, !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // Tab is swallowed only on a refused exit. A passed Tab goes on to Qt's own focus move,
        // where the exit already counts as checked.
        if (isTab && !AskFocused())
            return true;
        // Typing keys still reach the control; they only set the typed mark that KxSoPassou reads.
        if (kxfocusguard::Digita(key))
            KxMarcaDigitado(widget);
        break;
    }
    case QEvent::Shortcut: {
        // An accelerator that moves the focus (a caption's buddy, a button).
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            break;
        QWidget* target = widget;
        // A caption's accelerator focuses its buddy. A target without focus, such as a plain
        // button's, becomes null, so its shortcut is never checked.
        if (auto* label = qobject_cast<QLabel*>(widget))
            target = label->buddy();
        else if (widget->focusPolicy() == Qt::NoFocus)
            target = nullptr;
        if (WouldLeave(target) && !AskFocused())
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KxSaiSemValidar(QObject* botao)
{
    if (botao)
        botao->setProperty(kxfocusguard::kSaiSemValidar, true);
}

void KxFocusNext(QWidget* from, bool forward)
{
    if (!from)
        return;
    QWidget* start = from;
    // Leave a compound control (the line edit of a combo box) as a whole.
    if (TKxExitCheck* owner = TKxFocusGuard::OwnerOf(from)) {
        if (auto* ownerWidget = dynamic_cast<QWidget*>(owner))
            start = ownerWidget;
    }
    QWidget* w = start;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // A full turn of the focus chain without a candidate, or a break in the chain, leaves the
        // focus where it is.
        if (!w || w == start)
            return;
        if (w->window() != start->window())
            continue;
        // Widgets of other windows are passed over. So are hidden, disabled or Tab-less widgets
        // and those that forward focus to a proxy.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && !start->isAncestorOf(w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}
