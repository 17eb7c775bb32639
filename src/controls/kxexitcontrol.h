#pragma once

#include <QString>
#include <functional>

class QFocusEvent;
class QWidget;

// Program-wide flags of the exit validation, both false at start.
// SaidaAbortada: the last exit of a captioned control was refused (its exit
// handler aborted, or its value could not be written); cleared when any
// captioned control's exit starts. The record navigator reads it after taking
// the focus.
bool GetSaidaAbortada();
// IgnorarSaida: one-shot switch; the next exit of a captioned control skips
// its exit handler and clears the switch.
void SetIgnorarSaida(bool value);
bool GetIgnorarSaida();
// For the exit protocol below and its tests.
void KxSetSaidaAbortada(bool value);

// What the focus guard asks the focused control before a click, Tab, Enter or
// shortcut moves the focus elsewhere.
class TKxExitCheck {
public:
    virtual ~TKxExitCheck() = default;
    // Runs the control's exit (pending value, exit handler); false keeps the focus.
    virtual bool KxCheckExit() = 0;
    // The exit already ran for the focus change under way.
    virtual bool KxExitChecked() const = 0;
    // Enter stays in the control (memos).
    virtual bool KxKeepsEnter() const { return false; }
    // The focus change under way leaves the control without its exit.
    virtual void KxSkipExit() {}
};

// The exit protocol of the captioned controls. Qt cannot refuse a focus change,
// so the control runs its exit when the focus guard asks before the change, or
// else when the focus has left; when the exit fails the control takes the
// focus back. A failure other than the silent abort is shown to the user here,
// since no exception may cross the event loop.
class TKxExitControl : public TKxExitCheck {
public:
    explicit TKxExitControl(QWidget* control);
    ~TKxExitControl() override;

    // The screen's enter and exit handlers. The exit handler validates the
    // field; it throws EKxAbort (after its own message) or an EKxError to refuse.
    std::function<void(QWidget*)> OnEnter;
    std::function<void(QWidget*)> OnExit;

    bool KxCheckExit() override;
    bool KxExitChecked() const override { return m_exitChecked; }
    void KxSkipExit() override;

    // The control has the focus as far as its exit is concerned (entered, not left).
    bool Entered() const { return m_entered; }
    // The focus moved away while the control's window was not active (a
    // question box had just closed), so no focus-out told the control: runs
    // the exit it missed, as leaving would. False when the exit is refused
    // (the control takes the focus back).
    bool KxLeaveMissed();

protected:
    // Called by the control's focusInEvent/focusOutEvent after the base class.
    void ExitFocusIn(QFocusEvent* event);
    void ExitFocusOut(QFocusEvent* event);
    // Colour and other steps of entering and leaving (not the exit validation).
    virtual void DoEnter() {}
    virtual void DoLeave() {}
    // Steps before the exit handler: a data-aware control writes its pending
    // value here. Throws to refuse the exit.
    virtual void BeforeExit() {}
    // After a refused exit, before the focus returns (select the text).
    virtual void ExitRefused() {}
    // After a successful exit (MaxValor message of the data-aware edit).
    virtual void AfterExit() {}

    QWidget* m_control;

private:
    bool RunExit();
    void TakeFocusBack();
    // The exit counts as done for the focus change under way only.
    void ExitSettled();

    bool m_entered = false;
    bool m_exitChecked = false;
    bool m_inExit = false;
};
