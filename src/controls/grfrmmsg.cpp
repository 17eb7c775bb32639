#include "grfrmmsg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace GRFrmMsgImpl {

QPointer<TGRFrmMsg>& WaitForm()
{
    static QPointer<TGRFrmMsg> form;
    return form;
}

QWidget* MainForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

void CentreOver(QWidget* box, const QWidget* over)
{
    const QRect frame = over->frameGeometry();
    box->move(frame.x() + frame.width() / 2 - box->width() / 2,
              frame.y() + frame.height() / 2 - box->height() / 2);
}

} // namespace GRFrmMsgImpl

TGRFrmMsg::TGRFrmMsg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("GRFrmMsg"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(254, 70);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("FrameBorder"));
    frame->setStyleSheet(QStringLiteral("#FrameBorder { border: 1px solid rgb(255, 128, 0); background: white; }"));
    outer->addWidget(frame);

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(9 + 1, 1, 9 + 1, 4 + 1);
    inner->setSpacing(0);

    m_label = new QLabel(QStringLiteral("Aguarde...."), frame);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    inner->addWidget(m_label, 1);

    m_prog = new QProgressBar(frame);
    m_prog->setObjectName(QStringLiteral("Prog"));
    m_prog->setFixedHeight(13);
    m_prog->setTextVisible(false);
    m_prog->setVisible(false);
    inner->addWidget(m_prog);

    if (QWidget* main = GRFrmMsgImpl::MainForm())
        GRFrmMsgImpl::CentreOver(this, main);
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TGRFrmMsg::closeEvent(QCloseEvent* event)
{
    // Closing only hides the box; the bar goes with it until the next counted Show.
    m_prog->setVisible(false);
    QWidget::closeEvent(event);
}

TMessage::~TMessage()
{
    delete GRFrmMsgImpl::WaitForm().data();
    GRFrmMsgImpl::WaitForm() = nullptr;
}

TGRFrmMsg* TMessage::Form()
{
    return GRFrmMsgImpl::WaitForm().data();
}

void TMessage::Show(const QString& text, int max)
{
    QPointer<TGRFrmMsg>& form = GRFrmMsgImpl::WaitForm();
    if (!form)
        form = new TGRFrmMsg();
    if (max > 0) {
        form->Prog()->setVisible(true);
        form->Prog()->setRange(0, max);
        form->Prog()->setValue(0);
    }
    QWidget* active = QApplication::activeWindow();
    if (active && active != form.data())
        GRFrmMsgImpl::CentreOver(form, active);
    form->Label1()->setText(text);
    form->show();
    QCoreApplication::processEvents();
    if (form)
        form->Label1()->repaint();
}

void TMessage::Step()
{
    TGRFrmMsg* form = Form();
    if (!form)
        return;
    QProgressBar* prog = form->Prog();
    // A value past the maximum is refused by the bar, which then stays at its maximum.
    prog->setValue(prog->value() + 1);
    if (prog->value() >= prog->maximum() && !prog->isHidden()) {
        QThread::msleep(50);
        prog->setVisible(false);
    }
    if (form->isVisible())
        form->raise();
    QCoreApplication::processEvents();
}

void TMessage::Hide()
{
    if (TGRFrmMsg* form = Form())
        form->close();
}
