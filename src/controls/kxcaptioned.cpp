/*
 * Gives a control a caption label and an action button that sit beside it, outside its own
 * rectangle, and keeps both in step with it. TKxCaptioned becomes a child QObject of the control
 * and watches it through an event filter, so moves, resizes, reparenting, showing and enabling of
 * the control are passed on to the label and button. RunAction records the control in g_linkSender
 * while its action runs, and KxLinkSender reads it from there. KxReservaLegendas walks a screen's
 * layouts and widens their margins and spacing with the sizes EspacoLegenda and EspacoBotao
 * report, so the captions and buttons have room.
 */
#include "kxcaptioned.h"

#include "kxexception.h"
#include "kxmessages.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QPalette>
#include <QWidget>

namespace kxcaptioned {

// Set only while RunAction triggers an action and put back to its previous value afterwards, so
// nested runs unwind to the outer sender.
QWidget* g_linkSender = nullptr;

// The room a control's caption takes above (or below) it; 0 with none there.
int EspacoLegenda(QWidget* control, TLabelPosition posicao)
{
    // The TKxCaptioned is a direct child QObject of the control, so it is found without searching
    // deeper. A control with no caption, an empty caption, a hidden control or a caption on
    // another side takes no room.
    const auto* legenda = control ? control->findChild<TKxCaptioned*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!legenda || legenda->CaptionPosition() != posicao || control->isHidden() || !legenda->SubLabel()
        || legenda->Caption().trimmed().isEmpty())
        return 0;
    // Example: a label hint 15 high with CaptionSpace 3 needs 15 + 3 + 1 = 19 pixels.
    return legenda->SubLabel()->sizeHint().height() + legenda->CaptionSpace() + 1;
}

// The room the action button takes right of a control; 0 without an action.
int EspacoBotao(QWidget* control)
{
    const auto* legenda = control ? control->findChild<TKxCaptioned*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!legenda || !legenda->Action() || control->isHidden() || !legenda->Button())
        return 0;
    // With the 21-pixel button this gives 24, the same gap PlaceLabel leaves by putting the button
    // at l + w + 3.
    return legenda->Button()->width() + 3;
}

// Takes the largest caption room above and below and the widest button among this layout's
// widgets. Nested layouts are handled by the recursive call, and their widgets are not counted in
// this layout's own maxima.
void ReservaNoLayout(QLayout* layout)
{
    int acima = 0;
    int abaixo = 0;
    int direita = 0;
    bool primeiraLinha = false;
    bool ultimaLinha = false;
    auto* grade = qobject_cast<QGridLayout*>(layout);
    auto* caixa = qobject_cast<QBoxLayout*>(layout);
    const bool vertical = caixa && (caixa->direction() == QBoxLayout::TopToBottom || caixa->direction() == QBoxLayout::BottomToTop);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->layout()) {
            ReservaNoLayout(item->layout());
            continue;
        }
        const int a = EspacoLegenda(item->widget(), lpAbove);
        const int b = EspacoLegenda(item->widget(), lpBelow);
        direita = qMax(direita, EspacoBotao(item->widget()));
        if (!a && !b)
            continue;
        acima = qMax(acima, a);
        abaixo = qMax(abaixo, b);
        if (grade) {
            int linha = 0, coluna = 0, linhas = 0, colunas = 0;
            grade->getItemPosition(i, &linha, &coluna, &linhas, &colunas);
            // In a grid, only a caption above in row 0 needs the top margin, and only a caption
            // below whose span reaches the last row needs the bottom margin.
            primeiraLinha = primeiraLinha || (a && linha == 0);
            ultimaLinha = ultimaLinha || (b && linha + linhas >= grade->rowCount());
        } else if (vertical) {
            // In a vertical box only the first and last items border the margins.
            primeiraLinha = primeiraLinha || (a && i == 0);
            ultimaLinha = ultimaLinha || (b && i == layout->count() - 1);
        } else {
            // A horizontal box has a single row, so every caption touches the top or bottom
            // margin.
            primeiraLinha = primeiraLinha || a;
            ultimaLinha = ultimaLinha || b;
        }
    }
    QMargins margens = layout->contentsMargins();
    // The button sits right of its control, so the right margin and the horizontal gap between
    // controls must hold it.
    if (direita) {
        // The action buttons beside the controls.
        margens.setRight(qMax(margens.right(), direita));
        layout->setContentsMargins(margens);
        if (grade && grade->horizontalSpacing() < direita)
            grade->setHorizontalSpacing(direita);
        else if (caixa && !vertical && caixa->spacing() < direita)
            caixa->setSpacing(direita);
    }
    // Any right margin for buttons has already been applied before this early return.
    if (!acima && !abaixo)
        return;
    if (primeiraLinha)
        margens.setTop(qMax(margens.top(), acima));
    if (ultimaLinha)
        margens.setBottom(qMax(margens.bottom(), abaixo));
    layout->setContentsMargins(margens);
    // Between two rows there must be room for one row's caption below plus the next row's caption
    // above, e.g. 19 + 19 = 38.
    const int entre = acima + abaixo;
    if (grade && grade->verticalSpacing() < entre)
        grade->setVerticalSpacing(entre);
    else if (vertical && caixa->spacing() < entre)
        caixa->setSpacing(entre);
}

} // namespace kxcaptioned

void KxReservaLegendas(QWidget* raiz)
{
    if (!raiz)
        return;
    // The root's own layout is included; each widget contributes only its top layout, and the
    // recursion reaches the nested ones.
    QList<QWidget*> widgets{raiz};
    widgets << raiz->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(widgets))
        if (QLayout* layout = w->layout())
            kxcaptioned::ReservaNoLayout(layout);
    // Pages of tab widgets not shown pass no change of size up: every layout
    // forgets the sizes it kept of its widgets.
    for (QWidget* w : std::as_const(widgets))
        w->updateGeometry();
}

QWidget* KxLinkSender()
{
    return kxcaptioned::g_linkSender;
}

// One list shared by every instance; it stays empty until something outside this class fills it.
QList<QIcon>& TKxCaptioned::Images()
{
    static QList<QIcon> images;
    return images;
}

TKxCaptioned::TKxCaptioned(QWidget* control, int imageIndex)
    : QObject(control), m_control(control), m_imageIndex(imageIndex)
{
    // The label stays hidden until the control has a parent, because it is meant to appear on that
    // parent.
    m_label = new TKXBoundLabel(control);
    m_label->setVisible(control->parentWidget() != nullptr);
    connect(m_label.data(), &TKXBoundLabel::Resized, this, &TKxCaptioned::PlaceLabel);
    // Created on the control's parent so it can sit beside the control; hidden until SetAction
    // gives it an action.
    m_button = new QToolButton(control->parentWidget());
    m_button->setObjectName(QStringLiteral("LinkButton"));
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setFixedSize(21, 21);
    m_button->hide();
    control->installEventFilter(this);
}

TKxCaptioned::~TKxCaptioned()
{
    // Label and button live beside the control, on its parent: they go with it.
    delete m_label.data();
    delete m_button.data();
}

QString TKxCaptioned::Caption() const
{
    return m_label ? m_label->text() : QString();
}

void TKxCaptioned::SetCaption(const QString& value)
{
    if (m_label)
        m_label->SetCaption(value);
    // The new text changes the label's size; updateGeometry makes layouts ask again for the hint
    // that MinimoComLegenda widens.
    PlaceLabel();
    m_control->updateGeometry();
}

QFont TKxCaptioned::CaptionFont() const
{
    return m_label ? m_label->font() : QFont();
}

void TKxCaptioned::SetCaptionFont(const QFont& value)
{
    if (m_label)
        m_label->SetCaptionFont(value);
    PlaceLabel();
    m_control->updateGeometry();
}

void TKxCaptioned::SetCaptionPosition(TLabelPosition value)
{
    m_position = value;
    PlaceLabel();
    m_control->updateGeometry();
}

QSize TKxCaptioned::MinimoComLegenda(const QSize& hint) const
{
    // Only captions above or below share the control's width. Example: a hint of 80x21 under a
    // caption 120 wide becomes 120x21, and the height is left as it was.
    if (!m_label || m_label->text().trimmed().isEmpty() || (m_position != lpAbove && m_position != lpBelow))
        return hint;
    return QSize(qMax(hint.width(), m_label->sizeHint().width()), hint.height());
}

void TKxCaptioned::SetCaptionSpace(int value)
{
    m_space = value;
    PlaceLabel();
}

void TKxCaptioned::SetAction(QAction* value)
{
    m_action = value;
    if (!m_button)
        return;
    if (value) {
        if (m_button->parentWidget() != m_control->parentWidget())
            m_button->setParent(m_control->parentWidget());
        // The button is enabled only when both the action and the control are enabled; the
        // EnabledChange case in eventFilter keeps this rule.
        m_button->setEnabled(value->isEnabled() && m_control->isEnabled());
        UpdateButtonPicture();
        // Drops every earlier clicked connection, so setting an action again does not run the
        // handler twice.
        disconnect(m_button.data(), &QToolButton::clicked, nullptr, nullptr);
        connect(m_button.data(), &QToolButton::clicked, this, [this] {
            // The control's own click (LinkClick); what it raises is shown here.
            try {
                // Called by name, so any control class with a LinkClick method gets the click.
                // EKxAbort ends it silently; other errors are shown as a message instead of
                // leaving the slot.
                QMetaObject::invokeMethod(m_control, "LinkClick");
            } catch (const EKxAbort&) {
            } catch (const EKxError& e) {
                Mensagem(e.Message());
            } catch (const std::exception& e) {
                Mensagem(QString::fromLocal8Bit(e.what()));
            }
        });
        m_button->setVisible(m_control->isVisible() || !m_control->parentWidget());
    } else {
        m_button->hide();
        m_button->setParent(nullptr);
        m_button->setParent(m_control->parentWidget());
        m_button->hide();
    }
    PlaceLabel();
}

void TKxCaptioned::SetImageIndex(int value)
{
    if (value == m_imageIndex)
        return;
    m_imageIndex = value;
    UpdateButtonPicture();
}

void TKxCaptioned::UpdateButtonPicture()
{
    if (!m_button)
        return;
    // Cleared first, so with no action, or no usable picture, the button stays blank. The action's
    // own icon wins over Images().
    m_button->setIcon(QIcon());
    if (!m_action)
        return;
    if (!m_action->icon().isNull())
        m_button->setIcon(m_action->icon());
    else if (m_imageIndex >= 0 && m_imageIndex < Images().size())
        m_button->setIcon(Images().at(m_imageIndex));
    m_button->update();
}

void TKxCaptioned::PlaceLabel()
{
    if (!m_label)
        return;
    const QRect r = m_control->geometry();
    // The geometry is in the parent's coordinates, the same ones the label and button use.
    // Example: a control at (10,40) 100x21 with a label 15 high and space 3 puts a caption above
    // at (10,22).
    const int l = r.x(), t = r.y(), w = r.width(), h = r.height();
    const int lw = m_label->width(), lh = m_label->height();
    const bool buttonShown = m_button && m_action;
    const int b = buttonShown ? m_button->width() + m_space : 0;
    QPoint at;
    switch (m_position) {
    case lpAbove:
        at = QPoint(l, t - lh - m_space);
        break;
    case lpBelow:
        at = QPoint(l, t + h + m_space);
        break;
    case lpLeft:
        at = QPoint(l - lw - m_space, t + (h - lh) / 2);
        break;
    case lpRight:
        // A caption on the right skips the button: 10 + 100 + (21 + 3) + 3 = 137.
        at = QPoint(l + w + b + m_space, t + (h - lh) / 2);
        break;
    }
    m_label->move(at);
    if (m_button)
        m_button->move(l + w + 3, t + (h - m_button->height()) / 2);
}

void TKxCaptioned::EnterColour()
{
    const QColor current = m_control->palette().color(QPalette::Base);
    m_colourSwitched = false;
    // The colour is only switched, and the old one remembered, when the base colour is not already
    // ColorFocus.
    if (current != ColorFocus) {
        m_colorBefore = current;
        m_colourSwitched = true;
        QPalette p = m_control->palette();
        p.setColor(QPalette::Base, ColorFocus);
        m_control->setPalette(p);
    }
}

void TKxCaptioned::LeaveColour()
{
    // Restores only a colour that EnterColour replaced, so the control's own palette is not
    // overwritten otherwise.
    if (!m_colourSwitched)
        return;
    m_colourSwitched = false;
    QPalette p = m_control->palette();
    p.setColor(QPalette::Base, m_colorBefore);
    m_control->setPalette(p);
}

bool TKxCaptioned::RunAction()
{
    if (!m_action || !m_action->isEnabled())
        return false;
    if (OnBeforeLink)
        OnBeforeLink(m_control);
    // The previous sender is restored both when the action throws and when it returns, and the
    // exception is passed on to the caller.
    QWidget* previous = kxcaptioned::g_linkSender;
    kxcaptioned::g_linkSender = m_control;
    try {
        m_action->trigger();
    } catch (...) {
        kxcaptioned::g_linkSender = previous;
        throw;
    }
    kxcaptioned::g_linkSender = previous;
    // Not reached when the action throws.
    if (OnAfterLink)
        OnAfterLink(m_control);
    return true;
}

bool TKxCaptioned::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false on every path, so the control itself still receives all of its events.
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        PlaceLabel();
        break;
    case QEvent::ParentChange:
        // The label and button follow the control to its new parent; without a parent both are
        // hidden.
        if (m_label) {
            m_label->setParent(m_control->parentWidget());
            m_label->setVisible(m_control->parentWidget() && !m_control->isHidden());
        }
        if (m_button) {
            m_button->setParent(m_control->parentWidget());
            m_button->setVisible(m_action && m_control->parentWidget() && !m_control->isHidden());
        }
        PlaceLabel();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    // Hidden or shown before its window ever shows, the control gets no hide or show event.
    case QEvent::ShowToParent:
    case QEvent::HideToParent: {
        // isHidden reflects the control's own hide state even before its window has been shown,
        // unlike isVisible.
        const bool shown = !m_control->isHidden();
        if (m_label)
            m_label->setVisible(shown);
        if (m_button)
            m_button->setVisible(shown && m_action);
        break;
    }
    case QEvent::EnabledChange:
        if (m_button)
            m_button->setEnabled(m_control->isEnabled() && m_action && m_action->isEnabled());
        break;
    case QEvent::LayoutDirectionChange:
        // Keeps the label and button in the control's layout direction.
        if (m_label)
            m_label->setLayoutDirection(m_control->layoutDirection());
        if (m_button)
            m_button->setLayoutDirection(m_control->layoutDirection());
        break;
    default:
        break;
    }
    return false;
}
