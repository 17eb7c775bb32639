#include "grfrmpadrao.h"

#include "kxcaptioned.h"
#include "kxformkeys.h"
#include "kxrolagemfoco.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace grfrmpadrao {

// The form's default button, when one is set, visible and enabled.
QPushButton* DefaultButton(QWidget* form)
{
    const auto buttons = form->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->isDefault() && button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

}  // namespace grfrmpadrao

TGRFrmPadrao::TGRFrmPadrao(QWidget* parent) : QDialog(parent)
{
    resize(405, 416);
    setMaximumSize(770, 570);
    KxInstalaRolagemFoco();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(m_clientArea, 1);

    Bevel3 = new QFrame(this);
    Bevel3->setObjectName(QStringLiteral("Bevel3"));
    Bevel3->setFrameShape(QFrame::HLine);
    Bevel3->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel3);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(33);
    auto* bar = new QHBoxLayout(pnlTop);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addStretch(1);
    layout->addWidget(pnlTop);

    m_keys = new TKxFormKeys(this, [this](QKeyEvent* e) { return PreviewKey(e); });
}

TGRFrmPadrao::~TGRFrmPadrao() = default;

void TGRFrmPadrao::CreateForm()
{
    if (m_formCriado)
        return;
    m_formCriado = true;
    FormCreate();
}

void TGRFrmPadrao::FormActivate()
{
    m_formAtivado = true;
}

void TGRFrmPadrao::FormKeyPress(int& key, Qt::KeyboardModifiers shift)
{
    if (!TKxFormKeys::IsEnter(key))
        return;
    if (TKxFormKeys::EnterMovesFocus(focusWidget(), !(shift & Qt::ShiftModifier)))
        key = 0;
}

bool TGRFrmPadrao::PreviewKey(QKeyEvent* event)
{
    int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers();
    FormKeyDown(key, shift);
    if (key == 0)
        return true;
    if (TKxFormKeys::IsEnter(key)) {
        // A focused button takes Enter itself; otherwise the default button, as in any dialog.
        if (qobject_cast<QPushButton*>(focusWidget()))
            return false;
        if (!TKxFormKeys::IsMemo(focusWidget())) {
            if (QPushButton* button = grfrmpadrao::DefaultButton(this)) {
                button->click();
                return true;
            }
        }
    }
    FormKeyPress(key, shift);
    return key == 0;
}

bool TGRFrmPadrao::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TGRFrmPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Dialogs a screen opens itself reach the user without the launcher: the captions
    // take their room in the layouts here, so that none covers the field above it.
    if (!property("KxLegendasReservadas").toBool()) {
        setProperty("KxLegendasReservadas", true);
        KxReservaLegendas(this);
        // The room taken may make the layout need more than the designed size.
        if (layout()) {
            layout()->activate();
            resize(size().expandedTo(minimumSizeHint()));
        }
    }
    CreateForm();
    FormShow();
    // A form on screen counts as activated even when the window system never
    // says so (a tool window under some window managers): pages and loads
    // that wait for the activation would otherwise never run. The system's own
    // activation, when it comes with the show, is taken first.
    if (!m_formAtivado) {
        QTimer::singleShot(0, this, [this] {
            if (!m_formAtivado && isVisible())
                FormActivate();
        });
    }
}

void TGRFrmPadrao::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the form behind the back of its close checks.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
