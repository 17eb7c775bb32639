/*
 * Shows frameless, always-on-top hint windows in tooltip style, tracked through QPointer so that
 * windows deleted on close read as null. Timed hints collect in m_hints and share one timer. The
 * timer's firing closes all of them and stops it, so the next ShowHint starts a fresh period. The
 * fixed hint is a single slot that each ShowFixedHint replaces. A click on a hint's link runs
 * MainForm once and closes the timed hints.
 */
#include "hintmanager.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

namespace hintmanager {

constexpr int ExtraHeight = 30;

} // namespace hintmanager

THintManager::THintManager()
    : m_timer(new QTimer(this))
{
    // 4000 ms by default; SetInterval changes the wait for the next start.
    m_timer->setInterval(4000);
    m_timer->setSingleShot(false);
    // The stop makes each start last a single period even though the timer is set to repeat.
    connect(m_timer, &QTimer::timeout, this, [this] {
        ReleaseTimedHints();
        m_timer->stop();
    });
}

THintManager::~THintManager()
{
    HideHints();
}

void THintManager::SetInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

int THintManager::Interval() const
{
    return m_timer->interval();
}

QWidget* THintManager::CreateHintWindow(const QString& text, QWidget* control, int maxWidth)
{
    // Placed at the control's bottom-left corner in screen coordinates, or at the mouse when there
    // is no control.
    QPoint position = control ? control->mapToGlobal(QPoint(0, control->height())) : QCursor::pos();
    auto* window = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setPalette(QToolTip::palette());
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("lbHint"));
    label->setWordWrap(true);
    label->setFont(QToolTip::font());
    layout->addWidget(label);
    layout->addStretch();
    const QFontMetrics metrics(QToolTip::font());
    // The text is measured word-wrapped within maxWidth (at least 1). The 8 adds the layout's two
    // 4-pixel side margins, and ExtraHeight leaves room below the text. For example, text
    // measuring 200 x 40 gives a 208 x 70 window.
    QRect needed = metrics.boundingRect(QRect(0, 0, qMax(1, maxWidth), 10000), Qt::TextWordWrap, text);
    needed.moveTopLeft(position);
    needed.setWidth(needed.width() + 8);
    needed.setHeight(needed.height() + hintmanager::ExtraHeight);
    window->setGeometry(needed);
    window->show();
    return window;
}

void THintManager::ShowHint(const QString& text, QWidget* control, int maxWidth)
{
    QWidget* window = CreateHintWindow(text, control, maxWidth);
    if (MainForm) {
        auto* link = new QPushButton(QStringLiteral("Clique aqui para acessar."), window);
        link->setObjectName(QStringLiteral("LinkButton"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                           "text-decoration: underline; color: blue; }"));
        window->layout()->addWidget(link);
        // Only the most recent link is kept here.
        m_linkButton = link;
        connect(link, &QPushButton::clicked, this, &THintManager::LinkClick);
    }
    m_hints.append(window);
    // Not restarted when running: every timed hint closes at the same firing.
    if (!m_timer->isActive())
        m_timer->start();
}

void THintManager::ShowFixedHint(const QString& text, QWidget* control, int maxWidth)
{
    if (m_fixedHint)
        m_fixedHint->close();
    m_fixedHint = CreateHintWindow(text, control, maxWidth);
}

void THintManager::HideHints()
{
    for (int i = m_hints.size() - 1; i >= 0; --i)
        if (m_hints.at(i))
            m_hints.at(i)->close();
    m_hints.clear();
    if (m_fixedHint)
        m_fixedHint->close();
    m_fixedHint = nullptr;
}

void THintManager::ReleaseTimedHints()
{
    // The member list is emptied before any window closes, so the closing works on a copy.
    const QList<QPointer<QWidget>> hints = m_hints;
    m_hints.clear();
    for (const QPointer<QWidget>& hint : hints)
        if (hint)
            hint->close();
}

void THintManager::LinkClick()
{
    // Taken first: the link leads once, then later hints carry none.
    std::function<void()> open = std::move(MainForm);
    // Cleared explicitly because a moved-from std::function is not guaranteed to be empty.
    MainForm = nullptr;
    if (open)
        open();
    ReleaseTimedHints();
}

THintManager* GetHintManager()
{
    // Created on the first call and never deleted here.
    static THintManager* manager = new THintManager();
    return manager;
}
