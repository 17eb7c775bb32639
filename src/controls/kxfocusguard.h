#pragma once

#include <QObject>

class QWidget;
class TKxExitCheck;

// The application's event filter for the exit validation: before a click,
// Tab, Enter or shortcut moves the focus away from a captioned control it asks
// that control (TKxExitCheck), and swallows the event when the control keeps
// the focus. Enter in a captioned control (not a memo) moves to the next
// control, as on every screen of the program. Installed once, by the first
// captioned control created.
class TKxFocusGuard final : public QObject {
    Q_OBJECT
public:
    static void Install();
    // The captioned control that owns the widget (itself or an ancestor), or nullptr.
    static TKxExitCheck* OwnerOf(QWidget* widget);
    // Asks the control that holds the focus whether it may be left.
    static bool AskFocused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TKxFocusGuard(QObject* parent);
    bool WouldLeave(QWidget* target) const;
};

// Moves the focus to the next control in tab order, as Tab does (after the exit check).
void KxFocusNext(QWidget* from, bool forward = true);

// A click on this button (a widget, or the action of a tool button) leaves the
// focused control without its exit check: a Cancel or Close throws the edit
// away, so a value the check refuses must not keep the user from it.
void KxSaiSemValidar(QObject* botao);

