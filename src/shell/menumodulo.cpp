#include "menumodulo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

namespace menumodulo {

// What QMenuBar leaves around and between its entries, with a few pixels to
// spare so that the row never reaches the bar's own overflow button.
constexpr int Folga = 4;
// Wide enough for any module's entries side by side.
constexpr int LarguraMedida = 100000;

} // namespace menumodulo

TMenuModulo::TMenuModulo(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_linha = new QMenuBar(this);
    m_linha->setNativeMenuBar(false);
    m_linha->setObjectName(QStringLiteral("MenuModulo"));
    m_mais = new QMenu(QStringLiteral("Mais »"), this);
    m_mais->setObjectName(QStringLiteral("MenuModuloMais"));
    m_mais->setToolTip(QStringLiteral("As demais opções do módulo"));
    m_medidor = std::make_unique<QMenuBar>();
    m_medidor->setNativeMenuBar(false);
    m_medidor->setAttribute(Qt::WA_DontShowOnScreen);
    const QStyle* estilo = m_linha->style();
    const int painel = estilo->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, m_linha);
    m_espaco = estilo->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, m_linha);
    m_margem = painel + estilo->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_linha);
}

TMenuModulo::~TMenuModulo() = default;

QList<QMenuBar*> TMenuModulo::Linhas() const
{
    return {m_linha};
}

void TMenuModulo::Exibe(const QList<QAction*>& acoes)
{
    for (const QMetaObject::Connection& conexao : std::as_const(m_conexoes))
        disconnect(conexao);
    m_conexoes.clear();
    m_linha->clear();
    m_mais->clear();
    m_acoes = acoes;
    for (QAction* acao : std::as_const(m_acoes))
        m_conexoes << connect(acao, &QAction::changed, this, &TMenuModulo::AgendaDistribuicao);
    Distribui();
}

void TMenuModulo::AgendaDistribuicao()
{
    if (m_agendada)
        return;
    m_agendada = true;
    QTimer::singleShot(0, this, [this] {
        m_agendada = false;
        Distribui();
    });
}

void TMenuModulo::Mede()
{
    m_medidor->setFont(m_linha->font());
    m_medidor->clear();
    m_medidor->addActions(m_acoes);
    m_medidor->addAction(m_mais->menuAction());
    m_medidor->setGeometry(0, 0, menumodulo::LarguraMedida, qMax(1, m_linha->sizeHint().height()));
    m_larguras.clear();
    for (QAction* acao : std::as_const(m_acoes)) {
        const QRect r = m_medidor->actionGeometry(acao);
        m_larguras << (acao->isVisible() && !r.isNull() ? r.width() : 0);
    }
    m_larguraMais = m_medidor->actionGeometry(m_mais->menuAction()).width();
    m_medidor->clear();
}

int TMenuModulo::Cabem(int width) const
{
    const int inicio = 2 * m_margem + m_espaco + menumodulo::Folga;
    int total = inicio;
    for (int largura : m_larguras)
        if (largura > 0)
            total += largura + m_espaco;
    if (total <= width)
        return int(m_acoes.size());
    // Room for "Mais" at the end.
    int ocupado = inicio + m_larguraMais + m_espaco;
    for (qsizetype i = 0; i < m_acoes.size() && i < m_larguras.size(); ++i) {
        const int largura = m_larguras.at(i);
        if (largura <= 0)
            continue;
        if (ocupado + largura + m_espaco > width)
            return int(i);
        ocupado += largura + m_espaco;
    }
    return int(m_acoes.size());
}

void TMenuModulo::Distribui()
{
    Mede();
    const int cabem = Cabem(width());
    const QList<QAction*> naLinha = m_acoes.mid(0, cabem);
    const QList<QAction*> noMais = m_acoes.mid(cabem);
    QList<QAction*> desejadas = naLinha;
    if (!noMais.isEmpty())
        desejadas << m_mais->menuAction();
    // Rebuilt only when it changes: an open menu stays open.
    if (m_mais->actions() != noMais) {
        m_mais->clear();
        m_mais->addActions(noMais);
    }
    if (m_linha->actions() != desejadas) {
        m_linha->clear();
        m_linha->addActions(desejadas);
    }
    m_linha->setGeometry(0, 0, width(), AlturaLinha());
    if (height() != AlturaLinha())
        updateGeometry();
}

int TMenuModulo::AlturaLinha() const
{
    return m_linha->sizeHint().height();
}

QSize TMenuModulo::sizeHint() const
{
    int largura = 2 * m_margem + m_espaco + menumodulo::Folga;
    for (int medida : m_larguras)
        if (medida > 0)
            largura += medida + m_espaco;
    return QSize(largura, AlturaLinha());
}

QSize TMenuModulo::minimumSizeHint() const
{
    return QSize(2 * m_margem + 2 * m_espaco + menumodulo::Folga + m_larguraMais, AlturaLinha());
}

void TMenuModulo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        Distribui();
    else
        m_linha->setGeometry(0, 0, width(), AlturaLinha());
}
