#include "kxexitcontrol.h"

#include "kxcampodigitado.h"
#include "kxexception.h"
#include "kxfocusguard.h"
#include "kxmessages.h"

#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

namespace kxexitcontrol {

bool g_saidaAbortada = false;
bool g_ignorarSaida = false;

// Focus changes that are not a user leaving the control: another window came
// in front (a message box), a menu or popup opened.
bool IsTransient(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
        || reason == Qt::MenuBarFocusReason;
}

} // namespace kxexitcontrol

bool GetSaidaAbortada()
{
    return kxexitcontrol::g_saidaAbortada;
}

void SetIgnorarSaida(bool value)
{
    kxexitcontrol::g_ignorarSaida = value;
}

bool GetIgnorarSaida()
{
    return kxexitcontrol::g_ignorarSaida;
}

void KxSetSaidaAbortada(bool value)
{
    kxexitcontrol::g_saidaAbortada = value;
}

TKxExitControl::TKxExitControl(QWidget* control) : m_control(control)
{
    TKxFocusGuard::Install();
}

TKxExitControl::~TKxExitControl() = default;

void TKxExitControl::ExitFocusIn(QFocusEvent* event)
{
    if (m_entered)
        return;  // back from a message box or popup: not a new entry
    m_entered = true;
    m_exitChecked = false;
    kxcampodigitado::Limpa(m_control);
    try {
        DoEnter();
        if (OnEnter)
            OnEnter(m_control);
    } catch (const EKxAbort&) {
    } catch (const EKxError& e) {
        Mensagem(e.Message());
    } catch (const std::exception& e) {
        Mensagem(QString::fromLocal8Bit(e.what()));
    }
}

void TKxExitControl::ExitFocusOut(QFocusEvent* event)
{
    if (!m_entered || kxexitcontrol::IsTransient(event->reason()))
        return;
    if (m_exitChecked) {
        // The guard ran the exit before this focus change.
        m_exitChecked = false;
        m_entered = false;
        DoLeave();
        return;
    }
    if (!RunExit()) {
        TakeFocusBack();
        return;
    }
    m_exitChecked = false;
    m_entered = false;
    DoLeave();
    AfterExit();
}

bool TKxExitControl::KxLeaveMissed()
{
    if (!m_entered)
        return true;
    // Still the control its window would give the focus back to: not left.
    const QWidget* current = m_control->window()->focusWidget();
    if (m_control->hasFocus() || current == m_control || m_control->isAncestorOf(current))
        return true;
    if (!RunExit()) {
        TakeFocusBack();
        return false;
    }
    m_exitChecked = false;
    m_entered = false;
    DoLeave();
    AfterExit();
    return true;
}

bool TKxExitControl::KxCheckExit()
{
    if (m_exitChecked)
        return true;
    if (!RunExit()) {
        TakeFocusBack();
        return false;
    }
    ExitSettled();
    return true;
}

void TKxExitControl::KxSkipExit()
{
    if (m_entered)
        ExitSettled();
}

void TKxExitControl::ExitSettled()
{
    // Good for the focus change under way only.
    m_exitChecked = true;
    QTimer::singleShot(0, m_control, [this] {
        if (m_exitChecked && m_control->hasFocus())
            m_exitChecked = false;
    });
}

bool TKxExitControl::RunExit()
{
    if (m_inExit)
        return true;
    m_inExit = true;
    kxexitcontrol::g_saidaAbortada = false;
    bool ok = true;
    try {
        BeforeExit();
        if (!kxexitcontrol::g_ignorarSaida && OnExit)
            OnExit(m_control);
        kxexitcontrol::g_ignorarSaida = false;
    } catch (const EKxAbort&) {
        kxexitcontrol::g_ignorarSaida = false;
        ok = false;
    } catch (const EKxError& e) {
        kxexitcontrol::g_ignorarSaida = false;
        ok = false;
        Mensagem(e.Message());
    } catch (const std::exception& e) {
        kxexitcontrol::g_ignorarSaida = false;
        ok = false;
        Mensagem(QString::fromLocal8Bit(e.what()));
    }
    // No exception reaches the caller, so any refused exit marks the flag the
    // record navigator reads.
    if (!ok)
        kxexitcontrol::g_saidaAbortada = true;
    m_inExit = false;
    if (!ok)
        ExitRefused();
    return ok;
}

void TKxExitControl::TakeFocusBack()
{
    m_entered = true;
    m_exitChecked = false;
    if (!m_control->hasFocus() && m_control->isVisible() && m_control->isEnabled())
        m_control->setFocus(Qt::OtherFocusReason);
}

// --- whether the user acted on the control in this visit

namespace kxcampodigitado {

const char* const kDigitado = "kxDigitado";

// The captioned control that owns the widget (an inner line edit of a combo
// or look-up marks the control itself).
QWidget* Dono(QWidget* widget)
{
    if (auto* owner = dynamic_cast<QWidget*>(TKxFocusGuard::OwnerOf(widget)))
        return owner;
    return widget;
}

void Limpa(QWidget* control)
{
    if (control)
        control->setProperty(kDigitado, false);
}

} // namespace kxcampodigitado

bool KxSoPassou(QWidget* control)
{
    QWidget* dono = control ? kxcampodigitado::Dono(control) : nullptr;
    const auto* exit = dynamic_cast<const TKxExitControl*>(dono);
    return exit && exit->Entered() && !dono->property(kxcampodigitado::kDigitado).toBool();
}

void KxMarcaDigitado(QWidget* control)
{
    if (QWidget* dono = control ? kxcampodigitado::Dono(control) : nullptr)
        dono->setProperty(kxcampodigitado::kDigitado, true);
}
