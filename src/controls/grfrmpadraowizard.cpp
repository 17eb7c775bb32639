#include "grfrmpadraowizard.h"

#include "kxformkeys.h"
#include "kxmessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

QEvent::Type TNavegaWizardEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(QEvent::User + WM_NAVEGAWIZARD));
    return type;
}

TGRFrmPadraoWizard::TGRFrmPadraoWizard(QWidget* parent) : TGRFrmPadrao(parent)
{
    setWindowTitle(QStringLiteral("Wizard"));
    resize(542, height());
    setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint) &
                   ~Qt::WindowMaximizeButtonHint & ~Qt::WindowContextHelpButtonHint);
    m_botoesPermitidos = {bwAvancar, bwVoltar, bwFinalizar, bwCancelar};

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: title, a line under it, and the page's picture on the right.
    pnlLeft = new QWidget(ClientArea());
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setFixedHeight(71);
    pnlLeft->setAutoFillBackground(true);
    QPalette white = pnlLeft->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlLeft->setPalette(white);
    auto* header = new QHBoxLayout(pnlLeft);
    header->setContentsMargins(12, 6, 2, 4);
    auto* titleBox = new QVBoxLayout;
    lblTitulo = new QLabel(QStringLiteral("Assistente"), pnlLeft);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont titleFont = lblTitulo->font();
    titleFont.setBold(true);
    titleFont.setPointSize(10);
    lblTitulo->setFont(titleFont);
    imgline = new QLabel(pnlLeft);
    imgline->setObjectName(QStringLiteral("imgline"));
    imgline->setFixedHeight(2);
    imgline->setFrameShape(QFrame::HLine);
    imgline->setFrameShadow(QFrame::Sunken);
    titleBox->addWidget(lblTitulo);
    titleBox->addWidget(imgline);
    titleBox->addStretch(1);
    header->addLayout(titleBox, 1);
    ImgTop = new QLabel(pnlLeft);
    ImgTop->setObjectName(QStringLiteral("ImgTop"));
    ImgTop->setFixedSize(67, 61);
    ImgTop->setAlignment(Qt::AlignCenter);
    header->addWidget(ImgTop);
    layout->addWidget(pnlLeft);
    auto* bevel1 = new QFrame(ClientArea());
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameShape(QFrame::HLine);
    bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel1);

    Panel1 = new QWidget(ClientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* body = new QVBoxLayout(Panel1);
    body->setContentsMargins(4, 4, 4, 4);
    Pages = new QTabWidget(Panel1);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setDocumentMode(true);
    tsBegin = new QWidget;
    tsBegin->setObjectName(QStringLiteral("tsBegin"));
    Label2 = new QLabel(tsBegin);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* intro = new QVBoxLayout(tsBegin);
    intro->addWidget(Label2);
    Pages->addTab(tsBegin, QStringLiteral("Apresentação"));
    body->addWidget(Pages);
    layout->addWidget(Panel1, 1);

    pnlTop->setFixedHeight(36);
    auto* bar = static_cast<QHBoxLayout*>(pnlTop->layout());
    auto makeButton = [this, bar](const char* name, const QString& text) {
        auto* button = new QPushButton(text, pnlTop);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(90, 25);
        bar->addWidget(button);
        return button;
    };
    btnBack = makeButton("btnBack", QStringLiteral("&Voltar"));
    btnBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    btnNext = makeButton("btnNext", QStringLiteral("&Avançar"));
    btnNext->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    btnNext->setLayoutDirection(Qt::RightToLeft);  // glyph on the right
    btnFinish = makeButton("btnFinish", QStringLiteral("&Finalizar"));
    btnCancFinish = makeButton("btnCancFinish", QStringLiteral("&Cancelar"));

    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinishClick(); });
    connect(btnCancFinish, &QPushButton::clicked, this, [this] { btnCancFinishClick(); });
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
}

TGRFrmPadraoWizard::~TGRFrmPadraoWizard() = default;

void TGRFrmPadraoWizard::FormCreate()
{
    TGRFrmPadrao::FormCreate();
    // A descendant that chose its walk before this ran keeps it.
    if (!m_paginasDefinidas) {
        m_paginas.clear();
        for (int i = 0; i < Pages->count(); ++i)
            m_paginas.append(Pages->widget(i));
    }
    m_maxSize = maximumSize();
}

void TGRFrmPadraoWizard::FormShow()
{
    TGRFrmPadrao::FormShow();
    Pages->tabBar()->hide();
    if (!m_paginas.isEmpty()) {
        const QSignalBlocker block(Pages);
        Pages->setCurrentWidget(m_paginas.first());
    }
    PagesChange();
    Navega(0);
}

void TGRFrmPadraoWizard::SetPaginas(const QList<QWidget*>& pages)
{
    m_paginas = pages;
    m_paginasDefinidas = true;
}

void TGRFrmPadraoWizard::HabilitaBotoes(const QList<TBotaoWizard>& buttons)
{
    for (TBotaoWizard button : buttons)
        m_botoesPermitidos.insert(button);
    AtualizaBotoes(-1);
}

void TGRFrmPadraoWizard::DesabilitaBotoes(const QList<TBotaoWizard>& buttons)
{
    for (TBotaoWizard button : buttons)
        m_botoesPermitidos.remove(button);
    AtualizaBotoes(-1);
}

void TGRFrmPadraoWizard::LiberaTamanho(bool liberar)
{
    if (liberar)
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else if (m_maxSize.isValid())
        setMaximumSize(m_maxSize);
}

void TGRFrmPadraoWizard::AtualizaBotoes(int index)
{
    if (index == -1)
        index = m_paginas.indexOf(Pages->currentWidget());
    const int count = m_paginas.size();
    btnBack->setEnabled(index > 0 && m_botoesPermitidos.contains(bwVoltar));
    btnNext->setEnabled(index < count - 1 && m_botoesPermitidos.contains(bwAvancar));
    btnFinish->setEnabled(index == count - 1 && m_botoesPermitidos.contains(bwFinalizar));
    btnCancFinish->setEnabled(m_botoesPermitidos.contains(bwCancelar));
}

void TGRFrmPadraoWizard::Navega(int direction)
{
    int index = m_paginas.indexOf(Pages->currentWidget());
    switch (direction) {
    case 3:
        close();
        return;
    case 1:
        --index;
        break;
    case 2:
        ++index;
        break;
    default:
        AtualizaBotoes(index);
        return;
    }
    // A move past either end (a posted request has no enabled state to stop it) is ignored.
    if (index < 0 || index >= m_paginas.size())
        return;
    QWidget* target = m_paginas.at(index);
    QWidget* active = Pages->currentWidget();
    if (target == active)
        return;
    if (direction == 2 && !PodeAvancar(target))
        return;
    m_paginaAnterior = active;
    lblTitulo->setText(PageCaption(target));
    lblTitulo->repaint();
    {
        const QSignalBlocker block(Pages);
        Pages->setCurrentWidget(target);
    }
    PagesChange();
    AtualizaBotoes(index);
}

void TGRFrmPadraoWizard::PostNavega(int wParam)
{
    QCoreApplication::postEvent(this, new TNavegaWizardEvent(wParam));
}

QString TGRFrmPadraoWizard::PageCaption(QWidget* sheet) const
{
    const int index = Pages->indexOf(sheet);
    return index < 0 ? QString() : Pages->tabText(index);
}

void TGRFrmPadraoWizard::PagesChange()
{
    QWidget* sheet = Pages->currentWidget();
    const int pageIndex = Pages->currentIndex();
    if (pageIndex >= 0 && pageIndex <= ImageList.size() - 1) {
        ImgTop->clear();
        ImgTop->setPixmap(ImageList.at(pageIndex));
    }
    lblTitulo->setText(PageCaption(sheet));
    lblTitulo->repaint();
    if (sheet)
        PaginaExibida(sheet);
}

void TGRFrmPadraoWizard::btnBackClick()
{
    Navega(1);
}

void TGRFrmPadraoWizard::btnNextClick()
{
    Navega(2);
}

void TGRFrmPadraoWizard::btnFinishClick()
{
    Navega(3);
}

void TGRFrmPadraoWizard::btnCancFinishClick()
{
    if (Pergunta(QStringLiteral("Deseja fechar o assistente?")) == IDYES)
        Navega(3);
}

void TGRFrmPadraoWizard::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TGRFrmPadrao::FormKeyDown(key, shift);
    if (!Acao)
        return;
    if (TKxFormKeys::IsShiftAltK(key, shift)) {
        TKxFormKeys::ShowActionInfo(Acao->objectName(), QString::fromLatin1(metaObject()->className()));
        key = 0;
    } else if (key == Qt::Key_F1) {
        TKxFormKeys::OpenHelp(Acao->objectName());
        key = 0;
    }
}

bool TGRFrmPadraoWizard::event(QEvent* event)
{
    if (event->type() == TNavegaWizardEvent::EventType()) {
        // Pressing runs the button's handler whatever its enabled state.
        const int wParam = static_cast<TNavegaWizardEvent*>(event)->WParam;
        if (wParam == NAVEGA_AVANCAR)
            btnNextClick();
        else if (wParam == NAVEGA_VOLTAR)
            btnBackClick();
        return true;
    }
    return TGRFrmPadrao::event(event);
}

void TGRFrmPadraoWizard::closeEvent(QCloseEvent* event)
{
    TGRFrmPadrao::closeEvent(event);
    if (!event->isAccepted() || m_closing)
        return;
    // As an MDI child the wizard goes away with its window; a modal one belongs to its caller.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        m_closing = true;
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->close();
    }
}
