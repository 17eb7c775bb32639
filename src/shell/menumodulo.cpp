#include "menumodulo.h"

#include <QAction>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

namespace menumodulo {

// What QMenuBar leaves around and between its entries, with a few pixels to
// spare so that a row never reaches the bar's own overflow button.
constexpr int Folga = 4;

} // namespace menumodulo

TMenuModulo::TMenuModulo(QWidget* parent) : QWidget(parent)
{
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    QMenuBar* primeira = NovaLinha();
    primeira->setObjectName(QStringLiteral("MenuModulo"));
    const QStyle* estilo = primeira->style();
    const int painel = estilo->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, primeira);
    m_espaco = estilo->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, primeira);
    m_margem = painel + estilo->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, primeira);
}

QMenuBar* TMenuModulo::NovaLinha()
{
    auto* linha = new QMenuBar(this);
    linha->setNativeMenuBar(false);
    if (!m_linhas.isEmpty())
        linha->setObjectName(QStringLiteral("MenuModulo%1").arg(m_linhas.size() + 1));
    m_linhas << linha;
    return linha;
}

QList<QMenuBar*> TMenuModulo::Linhas() const
{
    return m_linhas.mid(0, m_linhasEmUso);
}

void TMenuModulo::Exibe(const QList<QAction*>& acoes)
{
    for (const QMetaObject::Connection& conexao : std::as_const(m_conexoes))
        disconnect(conexao);
    m_conexoes.clear();
    for (QMenuBar* linha : std::as_const(m_linhas))
        linha->clear();
    m_acoes = acoes;
    // Measured on one row, then spread over as many as the width asks.
    m_linhas.first()->addActions(m_acoes);
    m_linhasEmUso = 1;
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
    m_larguras.clear();
    for (QAction* acao : std::as_const(m_acoes)) {
        int largura = 0;
        for (QMenuBar* linha : std::as_const(m_linhas)) {
            if (!linha->actions().contains(acao))
                continue;
            const QRect r = linha->actionGeometry(acao);
            largura = r.isNull() ? 0 : r.width();
            break;
        }
        m_larguras << (acao->isVisible() ? largura : 0);
    }
}

QList<QList<QAction*>> TMenuModulo::Quebra(int width) const
{
    QList<QList<QAction*>> linhas{{}};
    const int inicio = 2 * m_margem + m_espaco + menumodulo::Folga;
    int ocupado = inicio;
    for (qsizetype i = 0; i < m_acoes.size() && i < m_larguras.size(); ++i) {
        const int largura = m_larguras.at(i);
        if (largura <= 0)
            continue;
        if (!linhas.last().isEmpty() && ocupado + largura + m_espaco > width) {
            linhas.append(QList<QAction*>());
            ocupado = inicio;
        }
        linhas.last() << m_acoes.at(i);
        ocupado += largura + m_espaco;
    }
    return linhas;
}

void TMenuModulo::Distribui()
{
    Mede();
    const QList<QList<QAction*>> visiveis = Quebra(width());
    // Hidden entries stay in the row of the entry before them, ready to show.
    QList<QList<QAction*>> linhas(visiveis.size());
    int atual = 0;
    for (QAction* acao : std::as_const(m_acoes)) {
        for (int i = atual; i < visiveis.size(); ++i) {
            if (visiveis.at(i).contains(acao)) {
                atual = i;
                break;
            }
        }
        linhas[atual] << acao;
    }
    while (m_linhas.size() < linhas.size())
        NovaLinha();
    for (qsizetype i = 0; i < m_linhas.size(); ++i) {
        QMenuBar* linha = m_linhas.at(i);
        const QList<QAction*> desejadas = i < linhas.size() ? linhas.at(i) : QList<QAction*>();
        if (linha->actions() != desejadas) {
            linha->clear();
            linha->addActions(desejadas);
        }
    }
    const int emUso = int(linhas.size());
    const int altura = AlturaLinha();
    for (int i = 0; i < m_linhas.size(); ++i) {
        m_linhas.at(i)->setGeometry(0, i * altura, width(), altura);
        m_linhas.at(i)->setVisible(i < emUso);
    }
    if (emUso != m_linhasEmUso || height() != emUso * altura) {
        m_linhasEmUso = emUso;
        updateGeometry();
    }
}

int TMenuModulo::AlturaLinha() const
{
    int altura = 0;
    for (QMenuBar* linha : m_linhas)
        altura = qMax(altura, linha->sizeHint().height());
    return altura;
}

QSize TMenuModulo::sizeHint() const
{
    int largura = 2 * m_margem + m_espaco + menumodulo::Folga;
    for (int medida : m_larguras)
        if (medida > 0)
            largura += medida + m_espaco;
    return QSize(largura, heightForWidth(width()));
}

QSize TMenuModulo::minimumSizeHint() const
{
    int maior = 0;
    for (int medida : m_larguras)
        maior = qMax(maior, medida);
    return QSize(2 * m_margem + 2 * m_espaco + menumodulo::Folga + maior, AlturaLinha());
}

int TMenuModulo::heightForWidth(int width) const
{
    return int(Quebra(width).size()) * AlturaLinha();
}

void TMenuModulo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        Distribui();
    else
        for (int i = 0; i < m_linhasEmUso; ++i)
            m_linhas.at(i)->setGeometry(0, i * AlturaLinha(), width(), AlturaLinha());
}
